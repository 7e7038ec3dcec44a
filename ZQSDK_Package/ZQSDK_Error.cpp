/*
 * Passes a failure to its callback with the text unchanged; without a callback, logs the text
 * after ZQSDK_LogText has processed it.
 */
#include "ZQSDK_Package/ZQSDK_Error.h"

#include "T7Framework/Utils/Log.h"
#include "ZQSDK_Package/ZQSDK_LogText.h"

namespace ZQSDK_Package {

void ZQSDK_DealFailOrLog(const ZQSDK_FailCallback& fail, std::int32_t code, const std::string& text) {
  if (fail)
    fail(code, text);
  else
    T7Framework::Utils::Log::E("{0}", "【ZQSDK_Engine_Error】" + ZQSDK_LogText(text) + " (" + std::to_string(code) + ")");
}

}  // namespace ZQSDK_Package

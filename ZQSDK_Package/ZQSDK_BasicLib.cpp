/*
 * Turns each "zq" and "sys" call into one message to the phone platform: a main and a sub order,
 * the arguments as JSON text or "" when there are none, and a reply handler that holds both
 * callbacks. SendText serves calls whose reply is handed on as text, SendModel those whose reply
 * is parsed into a record. Calls with a required text pass it through Missing first and return
 * without sending when it is empty.
 */
#include "ZQSDK_Package/ZQSDK_BasicLib.h"

#include <memory>

#include "ZQSDK_Package/ZQSDK.h"
#include "ZQSDK_Package/ZQSDK_CallbackMgr.h"

namespace ZQSDK_Package {
namespace {

// Both callbacks are moved into the handler, so nothing is left in them afterwards. Anything that
// still needs failure has to use it before this call, as Missing does.
void SendText(const char* main, const char* sub, const std::string& args, ZQSDK_TextCallback success,
              ZQSDK_FailCallback failure) {
  ZQSDK::sendMsgToPhonePlatform(main, sub, args,
                                std::make_shared<ZQSDK_CallbackDealer_Action>(std::move(success), std::move(failure)));
}

// T is deduced from the success callback's type, so no caller names it. A reply that cannot be
// parsed into a T still reaches success, with nullopt.
template <class T>
void SendModel(const char* main, const char* sub, const std::string& args, ZQSDK_ModelCallback<T> success,
               ZQSDK_FailCallback failure) {
  ZQSDK::sendMsgToPhonePlatform(
      main, sub, args, std::make_shared<ZQSDK_CallbackDealer_Model<T>>(std::move(success), std::move(failure)));
}

// A missing parameter fails at once, without a request.
bool Missing(const std::string& value, const ZQSDK_FailCallback& failure, const char* message) {
  // Only a text of length zero counts as missing, which is what the messages call null. A single
  // space passes and is sent.
  if (!value.empty()) return false;
  ZQSDK_DealFailOrLog(failure, ZQSDK_Error::C_Engine_Param_Miss, message);
  return true;
}

}  // namespace

void ZQSDK_BasicLib::zq_initSDK(ZQSDK_TextCallback success, ZQSDK_FailCallback failure) {
  std::string release = ZQSDK_Engine_Version::printZQSDKEngineVersion();
  SendText("zq", "initSDK", ArgsJson({{"engineVersion", release}}), std::move(success), std::move(failure));
}

void ZQSDK_BasicLib::zq_componentInfo(ZQSDK_ModelCallback<ZQSDK_Basic_2Engine_zq_componentInfo> success,
                                      ZQSDK_FailCallback failure) {
  SendModel("zq", "componentInfo", "", std::move(success), std::move(failure));
}

void ZQSDK_BasicLib::sys_info(const std::string& _tag, ZQSDK_TextCallback success, ZQSDK_FailCallback failure) {
  if (Missing(_tag, failure, "sys_info --> Parameters are missing,_tag is null")) return;
  SendText("sys", "info", ArgsJson({{"tag", _tag}}), std::move(success), std::move(failure));
}

void ZQSDK_BasicLib::sys_version(const std::string& _componentTag, ZQSDK_ModelCallback<ZQSDK_Version_Model> success,
                                 ZQSDK_FailCallback failure) {
  // The argument travels under the JSON name "tag", the same name that sys_info uses.
  if (Missing(_componentTag, failure, "sys_version --> Parameters are missing,_componentTag is null")) return;
  SendModel("sys", "version", ArgsJson({{"tag", _componentTag}}), std::move(success), std::move(failure));
}

void ZQSDK_BasicLib::sys_appStore(const std::string& app_store_url, ZQSDK_TextCallback success,
                                  ZQSDK_FailCallback failure) {
  if (Missing(app_store_url, failure, "sys_appStore --> Parameters are missing,app_store_url is null")) return;
  SendText("sys", "appStore", ArgsJson({{"app_store_url", app_store_url}}), std::move(success), std::move(failure));
}

// The number is sent as decimal text, so 250 becomes "250". There is no range test here: zero and
// negative numbers are sent in the same way.
void ZQSDK_BasicLib::sys_vibrator(std::int64_t ms, ZQSDK_TextCallback success, ZQSDK_FailCallback failure) {
  SendText("sys", "vibrator", ArgsJson({{"ms", std::to_string(ms)}}), std::move(success), std::move(failure));
}

void ZQSDK_BasicLib::sys_zqAdfrom(ZQSDK_ModelCallback<ZQSDK_Basic_2Engine_sys_zqAdfrom> success,
                                  ZQSDK_FailCallback failure) {
  SendModel("sys", "zqAdfrom", "", std::move(success), std::move(failure));
}

void ZQSDK_BasicLib::sys_appReview(ZQSDK_TextCallback success, ZQSDK_FailCallback failure) {
  SendText("sys", "appReview", "", std::move(success), std::move(failure));
}

void ZQSDK_BasicLib::sys_openUrl(const std::string& _url, ZQSDK_TextCallback success, ZQSDK_FailCallback failure) {
  if (Missing(_url, failure, "sys_openUrl --> Parameters are missing,_url is null")) return;
  SendText("sys", "openUrl", ArgsJson({{"url", _url}}), std::move(success), std::move(failure));
}

void ZQSDK_BasicLib::sys_appQuit(ZQSDK_TextCallback success, ZQSDK_FailCallback failure) {
  SendText("sys", "appQuit", "", std::move(success), std::move(failure));
}

}  // namespace ZQSDK_Package

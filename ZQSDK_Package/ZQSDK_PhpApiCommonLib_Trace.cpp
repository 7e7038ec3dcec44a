#include "ZQSDK_Package/ZQSDK_PhpApiCommonLib_Trace.h"

#include <memory>

#include "ZQSDK_Package/ZQSDK.h"

namespace ZQSDK_Package {

void ZQSDK_PhpApiCommonLib_Trace::trace_gameStep(const ZQSDK_PhpApiCommon_2SDK_trace_gameStep& r,
                                                 ZQSDK_TextCallback success, ZQSDK_FailCallback failure) {
  auto fail = [&failure](const char* text) { ZQSDK_DealFailOrLog(failure, ZQSDK_Error::C_Engine_JsonErr, text); };
  if (r.platform_id.empty() || r.area_id.empty())
    return fail("trace_gameStep --> Parameters are missing,platform_id/area_id is null");
  const auto& s = r.step_info;
  if (s.uid.empty() || s.cid.empty() || s.op_time.empty() || s.step_id <= 0)
    return fail("trace_gameStep --> Parameters are missing,step_info is null or uid/cid/step_id/op_time is null");
  if (r.support_gpu_instancing != "0" && r.support_gpu_instancing != "1")
    return fail("trace_gameStep --> Parameters are error,support_gpu_instancing only = 0/1");
  ZQSDK::sendMsgToPhonePlatform(
      "trace", "gameStep", ToJson(r),
      std::make_shared<ZQSDK_CallbackDealer_Action>(std::move(success), std::move(failure)));
}

}  // namespace ZQSDK_Package

/*
 * Checks trace events and sends them to the native layer as "trace" requests, each with its own
 * operation name and the record as JSON. A refused record ends the call before anything is sent;
 * otherwise both callbacks move into a ZQSDK_CallbackDealer_Action that goes with the request. No
 * state is kept between calls, so they may come in any order.
 */
#include "ZQSDK_Package/ZQSDK_PhpApiCommonLib_Trace.h"

#include <memory>

#include "ZQSDK_Package/ZQSDK.h"

namespace ZQSDK_Package {

void ZQSDK_PhpApiCommonLib_Trace::trace_gameStep(const ZQSDK_PhpApiCommon_2SDK_trace_gameStep& r,
                                                 ZQSDK_TextCallback success, ZQSDK_FailCallback failure) {
  // Holds a reference to failure, so it may be used only before the callback is moved into the
  // request below. This method reports C_Engine_JsonErr, whereas the other traces report
  // C_Engine_Param_Miss.
  auto fail = [&failure](const char* text) { ZQSDK_DealFailOrLog(failure, ZQSDK_Error::C_Engine_JsonErr, text); };
  if (r.platform_id.empty() || r.area_id.empty())
    return fail("trace_gameStep --> Parameters are missing,platform_id/area_id is null");
  const auto& s = r.step_info;
  // A record's step_id starts at 0, so a step whose number was never set is refused here.
  if (s.uid.empty() || s.cid.empty() || s.op_time.empty() || s.step_id <= 0)
    return fail("trace_gameStep --> Parameters are missing,step_info is null or uid/cid/step_id/op_time is null");
  if (r.support_gpu_instancing != "0" && r.support_gpu_instancing != "1")
    return fail("trace_gameStep --> Parameters are error,support_gpu_instancing only = 0/1");
  ZQSDK::sendMsgToPhonePlatform(
      "trace", "gameStep", ToJson(r),
      std::make_shared<ZQSDK_CallbackDealer_Action>(std::move(success), std::move(failure)));
}

namespace {

void Send(const char* op, const std::string& args, ZQSDK_TextCallback success, ZQSDK_FailCallback failure) {
  ZQSDK::sendMsgToPhonePlatform("trace", op, args,
                                std::make_shared<ZQSDK_CallbackDealer_Action>(std::move(success), std::move(failure)));
}

// Accepts an exact name or plain digits: "warn", "2" and "004" pass, while "Warn", "-1" and "5" do
// not.
bool IsErrLevel(const std::string& level) {
  static constexpr const char* kNames[] = {"none", "debug", "warn", "info", "error"};
  for (const char* n : kNames)
    if (level == n) return true;
  // Keeps std::stoi from throwing: an empty text has no digits to read, and nine digits give at
  // most 999999999, which fits an int.
  if (level.empty() || level.size() > 9 || level.find_first_not_of("0123456789") != std::string::npos) return false;
  return std::stoi(level) <= 4;
}

}  // namespace

void ZQSDK_PhpApiCommonLib_Trace::trace_gameActivate(const std::optional<ZQSDK_PhpApiCommon_2SDK_trace_gameActivty>& r,
                                                     ZQSDK_TextCallback success, ZQSDK_FailCallback failure) {
  if (!r) {
    if (failure) failure(ZQSDK_Error::C_Engine_Param_Miss, "trace_gameActivate --> Parameters are missing,object is null");
    return;
  }
  Send("gameActivate", ToJson(*r), std::move(success), std::move(failure));
}

void ZQSDK_PhpApiCommonLib_Trace::trace_gameErr(const ZQSDK_PhpApiCommon_2SDK_trace_gameErr& r, ZQSDK_TextCallback success,
                                                ZQSDK_FailCallback failure) {
  if (r.err_level.empty() || r.step.empty() || r.content.empty() || r.login_tag.empty()) {
    if (failure)
      failure(ZQSDK_Error::C_Engine_Param_Miss,
              "trace_gameErr --> Parameters are missing,content/err_level/step/login_tag is null");
    return;
  }
  // Runs after the empty check, so an absent level gets the missing-fields message and not this
  // one.
  if (!IsErrLevel(r.err_level)) {
    if (failure)
      failure(ZQSDK_Error::C_Engine_Param_Miss, "trace_gameErr --> err_Level error,err_levle exp:debug、warn、info、error");
    return;
  }
  Send("gameErr", ToJson(r), std::move(success), std::move(failure));
}

void ZQSDK_PhpApiCommonLib_Trace::trace_gameAd(const std::optional<ZQSDK_PhpApiCommon_2SDK_trace_gameAd>& r,
                                               ZQSDK_TextCallback success, ZQSDK_FailCallback failure) {
  if (!r) {
    if (failure) failure(ZQSDK_Error::C_Engine_Param_Miss, "trace_gameAd --> Parameters are missing");
    return;
  }
  Send("gameAd", ToJson(*r), std::move(success), std::move(failure));
}

}  // namespace ZQSDK_Package

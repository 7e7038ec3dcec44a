#pragma once
// The event traces, carried to the maker's web service as bridge requests: activation, the
// launch's steps, errors and adverts. No readiness check; every result is text.
#include <cstdint>
#include <optional>
#include <string>

#include "ZQSDK_Package/ZQSDK_Error.h"
#include "ZQSDK_Package/ZQSDK_Json.h"
#include "ZQSDK_Package/ZQSDK_PhpApiCommon_Records.h"

namespace ZQSDK_Package {

struct ZQSDK_SDKEvent_2SDK_step_info {
  std::string uid;
  std::string cid;
  std::int32_t step_id = 0;
  std::string op_time;
  template <class V>
  static void Fields(V& v, ZQSDK_SDKEvent_2SDK_step_info& r) {
    v("uid", r.uid);
    v("cid", r.cid);
    v("step_id", r.step_id);
    v("op_time", r.op_time);
  }
};

struct ZQSDK_PhpApiCommon_2SDK_trace_gameStep {
  std::string platform_id;
  std::string area_id;
  std::string server_id;
  std::string sdkId;
  ZQSDK_SDKEvent_2SDK_step_info step_info;
  std::string extend;
  std::string mark2;
  std::string mark3;
  std::string support_gpu_instancing = "0";
  std::string login_tag;
  template <class V>
  static void Fields(V& v, ZQSDK_PhpApiCommon_2SDK_trace_gameStep& r) {
    v("platform_id", r.platform_id);
    v("area_id", r.area_id);
    v("server_id", r.server_id);
    v("sdkId", r.sdkId);
    v("step_info", r.step_info);
    v("extend", r.extend);
    v("mark2", r.mark2);
    v("mark3", r.mark3);
    v("support_gpu_instancing", r.support_gpu_instancing);
    v("login_tag", r.login_tag);
  }
};

struct ZQSDK_PhpApiCommonLib_Trace {
  // Checks the record (failures are 10101) and sends "trace"/"gameStep"; the result is text.
  static void trace_gameStep(const ZQSDK_PhpApiCommon_2SDK_trace_gameStep& record, ZQSDK_TextCallback success,
                             ZQSDK_FailCallback failure);
  static void trace_gameActivate(const std::optional<ZQSDK_PhpApiCommon_2SDK_trace_gameActivty>& record,
                                 ZQSDK_TextCallback success, ZQSDK_FailCallback failure);
  // `err_level` is a level's name in exact case or its number.
  static void trace_gameErr(const ZQSDK_PhpApiCommon_2SDK_trace_gameErr& record, ZQSDK_TextCallback success,
                            ZQSDK_FailCallback failure);
  static void trace_gameAd(const std::optional<ZQSDK_PhpApiCommon_2SDK_trace_gameAd>& record, ZQSDK_TextCallback success,
                           ZQSDK_FailCallback failure);
};

}  // namespace ZQSDK_Package

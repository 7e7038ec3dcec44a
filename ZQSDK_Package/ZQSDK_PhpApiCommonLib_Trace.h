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
  T7_ZQ_FIELDS(ZQSDK_SDKEvent_2SDK_step_info, uid, cid, step_id, op_time)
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
  T7_ZQ_FIELDS(ZQSDK_PhpApiCommon_2SDK_trace_gameStep, platform_id, area_id, server_id, sdkId, step_info, extend, mark2,
               mark3, support_gpu_instancing, login_tag)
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

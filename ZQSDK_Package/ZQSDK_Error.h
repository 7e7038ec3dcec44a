#pragma once
// The bridge's own failure codes, and the log tags every line of the subsystem carries.
#include <cstdint>
#include <functional>
#include <string>

namespace ZQSDK_Package {

struct ZQSDK_Error {
  static constexpr std::int32_t C_Engine_SysErr = 10001;
  static constexpr std::int32_t C_Engine_ComponentVersionErr = 10002;
  static constexpr std::int32_t C_Engine_Pro_Unregistered = 10003;
  static constexpr std::int32_t C_Engine_MsgDealFail = 10100;
  static constexpr std::int32_t C_Engine_JsonErr = 10101;
  static constexpr std::int32_t C_Engine_Param_Miss = 10102;
  static constexpr std::int32_t C_Engine_Dependence_Platform_ComponentVersionErr = 10303;
  static constexpr std::int32_t C_Engine_Auto_Init_Lib_Err = 900001;
  static constexpr std::int32_t C_Engine_Exception_Err = 990001;
};

// Failure callbacks throughout the subsystem: a 32-bit code and a text.
using ZQSDK_FailCallback = std::function<void(std::int32_t, const std::string&)>;
using ZQSDK_TextCallback = std::function<void(const std::string&)>;

// Calls `fail` with the failure, or logs it as an error when there is no callback.
void ZQSDK_DealFailOrLog(const ZQSDK_FailCallback& fail, std::int32_t code, const std::string& text);

}  // namespace ZQSDK_Package

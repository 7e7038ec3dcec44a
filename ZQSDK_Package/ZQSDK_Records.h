#pragma once
// The wire records between the shell and the native SDK layer.
#include <cstdint>
#include <string>

#include "ZQSDK_Package/ZQSDK_Json.h"

namespace ZQSDK_Package {

// Shell to native, one per request. `callbackId` 0: no reply is awaited. `args` is the
// operation's argument: a JSON text (carried escaped, as a string), a plain text or "".
struct ZQSDK_SendSDKMsg {
  std::string mainOrder;
  std::string subOrder;
  std::int64_t callbackId = 0;
  std::string args;
  T7_ZQ_FIELDS(ZQSDK_SendSDKMsg, mainOrder, subOrder, callbackId, args)
};

// Native to shell: the reply to one request. `code` 0 is success with the result in
// `content`; any other code is a failure with its message there.
struct ZQSDK_CallbackMsg {
  std::int32_t code = 0;
  std::int64_t callbackId = 0;
  std::string content;
  T7_ZQ_FIELDS(ZQSDK_CallbackMsg, code, callbackId, content)
};

// Native to shell, unsolicited; also what the scripts receive.
struct ZQSDK_SDKMsg {
  std::string mainOrder;
  std::string subOrder;
  std::string msg;
  T7_ZQ_FIELDS(ZQSDK_SDKMsg, mainOrder, subOrder, msg)
};

// Native to shell, an unsolicited error.
struct ZQSDK_SDKErr {
  std::int32_t errCode = 0;
  std::string errMsg;
  T7_ZQ_FIELDS(ZQSDK_SDKErr, errCode, errMsg)
};

}  // namespace ZQSDK_Package

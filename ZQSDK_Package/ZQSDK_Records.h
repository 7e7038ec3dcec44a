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
  template <class V>
  static void Fields(V& v, ZQSDK_SendSDKMsg& r) {
    v("mainOrder", r.mainOrder);
    v("subOrder", r.subOrder);
    v("callbackId", r.callbackId);
    v("args", r.args);
  }
};

// Native to shell: the reply to one request. `code` 0 is success with the result in
// `content`; any other code is a failure with its message there.
struct ZQSDK_CallbackMsg {
  std::int32_t code = 0;
  std::int64_t callbackId = 0;
  std::string content;
  template <class V>
  static void Fields(V& v, ZQSDK_CallbackMsg& r) {
    v("code", r.code);
    v("callbackId", r.callbackId);
    v("content", r.content);
  }
};

// Native to shell, unsolicited; also what the scripts receive.
struct ZQSDK_SDKMsg {
  std::string mainOrder;
  std::string subOrder;
  std::string msg;
  template <class V>
  static void Fields(V& v, ZQSDK_SDKMsg& r) {
    v("mainOrder", r.mainOrder);
    v("subOrder", r.subOrder);
    v("msg", r.msg);
  }
};

// Native to shell, an unsolicited error.
struct ZQSDK_SDKErr {
  std::int32_t errCode = 0;
  std::string errMsg;
  template <class V>
  static void Fields(V& v, ZQSDK_SDKErr& r) {
    v("errCode", r.errCode);
    v("errMsg", r.errMsg);
  }
};

}  // namespace ZQSDK_Package

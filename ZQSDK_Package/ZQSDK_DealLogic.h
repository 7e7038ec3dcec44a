#pragma once
// The logic interface, through which the bridge hands over replies, errors and the
// unsolicited messages nobody in the dispatcher took, and the game's implementation of it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "T7Framework/ScriptContracts/ScriptInterfaces.h"
#include "ZQSDK_Package/ZQSDK_Records.h"

namespace Engine::Lua {
class Env;
}

namespace ZQSDK_Package {

class _IZQSDK_DealLogicInterface {
 public:
  virtual ~_IZQSDK_DealLogicInterface() = default;
  // A reply is ready; running the action delivers it to its handler. Wrapped so that an
  // implementation can choose the thread the handler runs on.
  virtual void onSDKDealFail(const std::function<void()>& action) = 0;
  virtual void onSDKDealDone(const std::function<void()>& action) = 0;
  virtual void onZQSDKError(std::int32_t errCode, const std::string& errMsg) = 0;
  virtual void onZQSDKMsg(const ZQSDK_SDKMsg& msg) = 0;
};

// Runs every reply at once on the delivering thread, logs errors, and forwards messages
// to the scripts' global table "SDK" once the Lua environment exists.
class ZQSDK_DealLogic : public _IZQSDK_DealLogicInterface {
 public:
  void onSDKDealFail(const std::function<void()>& action) override { action(); }
  void onSDKDealDone(const std::function<void()>& action) override { action(); }
  void onZQSDKError(std::int32_t errCode, const std::string& errMsg) override;
  void onZQSDKMsg(const ZQSDK_SDKMsg& msg) override;

 private:
  // The "SDK" table of the environment it was read from; read again when the scripts'
  // environment has been replaced, or while it held no "SDK".
  std::shared_ptr<T7Framework::ForScript::ISDKMsg<ZQSDK_SDKMsg>> sdk_;
  std::weak_ptr<Engine::Lua::Env> sdkEnv_;
};

}  // namespace ZQSDK_Package

#include "ZQSDK_Package/ZQSDK_DealLogic.h"

#include "Engine/Lua/Error.h"
#include "T7Framework/ForScript/LuaManager.h"
#include "T7Framework/ForScript/ScriptBridges.h"
#include "T7Framework/Utils/Log.h"

namespace ZQSDK_Package {

using T7Framework::Utils::Log;

void ZQSDK_DealLogic::onZQSDKError(std::int32_t errCode, const std::string& errMsg) {
  Log::E("{0}", "ZQSDK Error Msg:" + errMsg + " _errCode:" + std::to_string(errCode));
}

void ZQSDK_DealLogic::onZQSDKMsg(const ZQSDK_SDKMsg& msg) {
  Log::I("{0}", "ZQSDK Msg:" + msg.mainOrder + "-" + msg.subOrder + " msg: " + msg.msg);
  auto env = T7Framework::ForScript::LuaManager::Instance().Env;
  if (!env || env->Disposed()) return;
  try {
    // Read again while the scripts have not defined it yet.
    if (!sdk_ || sdkEnv_.lock() != env) {
      sdk_ = T7Framework::ForScript::BindSDKMsg<ZQSDK_SDKMsg>(*env);
      sdkEnv_ = env;
    }
    if (sdk_) sdk_->OnZQSDKMsg(msg);
  } catch (const std::exception& e) {
    // A script that fails on one message must not stop the next from arriving.
    Log::E("{0}", "SDK.OnZQSDKMsg " + msg.mainOrder + "-" + msg.subOrder + ": " + e.what());
  }
}

}  // namespace ZQSDK_Package

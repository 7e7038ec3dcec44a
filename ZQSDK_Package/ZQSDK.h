#pragma once
// The facade of the SDK bridge: start-up, the one outbound call, and the inbound entry
// points (`ZQSDK_MainMono`, the callback proxy) that bring replies, errors and unsolicited
// messages back.
//
// The outbound path is the engine's Java bridge: the player class's current activity gets
// every request through its method "engineCallFunc". Where nothing is registered with the
// bridge (a plain desktop run) the check fails, `isInit` stays false, and each request is
// logged as not handed over; its handler stays registered and is never called.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Engine/Core/ProcessState.h"
#include "Engine/Core/Scene.h"
#include "Engine/Native/JavaBridge.h"
#include "ZQSDK_Package/ZQSDK_CallbackMgr.h"
#include "ZQSDK_Package/ZQSDK_DealLogic.h"
#include "ZQSDK_Package/ZQSDK_MsgDispather.h"
#include "ZQSDK_Package/ZQSDK_Version.h"

namespace ZQSDK_Package {

class ZQSDK_MainMono;

class ZQSDK {
 public:
  static inline const std::string g_zqEngineSdk_error_logTag = "【ZQSDK_Engine_Error】";
  static inline const std::string g_zqEngineSdk_logTag = "【ZQSDK_Engine】";
  static inline const std::string g_zqEngineSdk_SendMsg_logTag = "【ZQSDK_Engine_SendMsg】";
  static inline const std::string g_zqEngineSdk_ReceiveMsg_logTag = "【ZQSDK_Engine_SendMsg_ReceiveMsg】";
  static inline const std::string g_zqEngineSdk_ReceiveMsg_SDKApi_logTag = "【ZQSDK_Engine_Get_SDKApi】";
  static const ZQSDK_Component_Version g_Version;

  // The native classes the bridge reaches.
  static constexpr const char* kCallbackProxyClass = "com.quillrest.zqsdk_engine.ZQSDK_Engine_CallBack_Proxy";
  static constexpr const char* kCallbackProxyInterface = "com.quillrest.sdk_common_lib.ZQSDK_Common._IZQSDK_CallBack_Proxy";
  static constexpr const char* kReceiverObjectName = "ZQSDK";

  using InitCallback = std::function<void(bool ok, const std::string& message)>;

  // Starts the bridge; `callback` reports the component start-up's outcome.
  static void init(std::shared_ptr<_IZQSDK_DealLogicInterface> logic, InitCallback callback);
  static bool isInit() { return _g_bIsInit; }
  static const std::shared_ptr<_IZQSDK_DealLogicInterface>& logicInterface() { return _g_liLogicInterface; }

  // A request that awaits no reply (callbackId 0).
  static void sendMsgToPhonePlatform(const std::string& mainOrder, const std::string& subOrder, const std::string& msg);
  // Registers `dealer` (when given) and sends; every SDK operation leaves the shell here.
  static void sendMsgToPhonePlatform(const std::string& mainOrder, const std::string& subOrder, const std::string& msg,
                                     std::shared_ptr<_IZQSDK_CallbackDealer> dealer);
  // Hands a finished request text to the native side.
  static void CallPhonePlatformFuntion(const std::string& request);
  static void regMsgDealer(const std::string& mainOrder, const std::string& subOrder,
                           std::shared_ptr<_AZQSDK_MsgSubDealer> dealer);
  // Native components "ZQSDK_Common" and "ZQSDK_Engine" recent enough; only reported.
  static void judgePlatformDependenceVersion();
  // Are the player class and its activity held (and the callback proxy set up)?
  static bool checkAndroidJavaClassStatus();

  // The receiver component, once init has made it.
  static ZQSDK_MainMono* mainMono() { return _g_mmMainMono.get(); }

 private:
  static inline bool _g_bIsInit = false;
  static inline Engine::Ref<Engine::GameObject> _g_goSDKInterfaceGo;
  static inline Engine::Ref<ZQSDK_MainMono> _g_mmMainMono;
  static inline std::shared_ptr<_IZQSDK_DealLogicInterface> _g_liLogicInterface;
  static inline bool _g_jcJavaClass = false;  // the player class was found
  static inline std::shared_ptr<Engine::Native::JavaObject> _g_joActivityObj;

  static void ResetState();
  static const Engine::ProcessStateReset processReset_;
};

// The persistent receiver: the native side calls "ReceivePlatformReceipt", "onZQPhoneError"
// and "onRecZQPhoneMsg" on the scene object named "ZQSDK". The three handlers are also the
// callback proxy's.
class ZQSDK_MainMono : public Engine::Native::MessageReceiver {
 public:
  bool ReceiveMessage(const std::string& method, const std::string& arg) override;

  static void dealSDKDealMsg(const std::string& text);
  static void dealZQSDKError(const std::string& text);
  static void dealZQSDKMsg(const std::string& text);
};

// The object that the native side calls back through, registered once per process.
class ZQSDK_Engine_CallBack_Proxy {
 public:
  static void initData();
  static bool initStatus() { return _g_initStatus; }

 private:
  friend class ZQSDK;
  static inline bool _g_initStatus = false;
  static inline std::shared_ptr<Engine::Native::JavaObject> javaObject_;
};

}  // namespace ZQSDK_Package

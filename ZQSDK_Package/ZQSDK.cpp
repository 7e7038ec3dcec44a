/*
 * Carries requests to the Android side and brings the answers back. A send packs its orders,
 * arguments and callback id into JSON and passes the text to the activity. Answers arrive through
 * the Java proxy or as messages to the scene object, and both routes end in the same three static
 * handlers of ZQSDK_MainMono, which parse the text and pass it to a registered dealer or to the
 * logic interface. init has to come first with a logic object: until the bridge counts as started,
 * replies and errors are logged and go no further.
 */
#include "ZQSDK_Package/ZQSDK.h"

#include <exception>

#include "T7Framework/Utils/Log.h"
#include "ZQSDK_Package/ZQSDK_BasicLib.h"
#include "ZQSDK_Package/ZQSDK_LogText.h"
#include "ZQSDK_Package/ZQSDK_Tool_Lib.h"

namespace ZQSDK_Package {

using T7Framework::Utils::Log;

const ZQSDK_Component_Version ZQSDK::g_Version{"ZQSDK_Common", 0, 1, 15, 1};

// A static member rather than a file-local object, because ResetState is private.
const Engine::ProcessStateReset ZQSDK::processReset_{"ZQSDK", Engine::ResetStage::Services, &ZQSDK::ResetState};

namespace {

const std::string& ErrTag() { return ZQSDK::g_zqEngineSdk_error_logTag; }

// The shell's side of the native callback interface: its four methods go to the receiver's
// handlers.
class setAndrodCallback_Proxy final : public Engine::Native::JavaProxy {
 public:
  setAndrodCallback_Proxy() : JavaProxy(ZQSDK::kCallbackProxyInterface) {}
  void Invoke(const std::string& method, const std::string& arg) override {
    // Success and failure share one handler, since the reply's own code field decides between them
    // later.
    if (method == "onSDKDealDone" || method == "onSDKDealFail")
      ZQSDK_MainMono::dealSDKDealMsg(arg);
    else if (method == "onZQSDKError")
      ZQSDK_MainMono::dealZQSDKError(arg);
    else if (method == "onZQSDKMsg")
      ZQSDK_MainMono::dealZQSDKMsg(arg);
    else
      throw Engine::Native::JavaException("java.lang.AbstractMethodError: " + interfaceName() + "." + method);
  }
};

}  // namespace

void ZQSDK::init(std::shared_ptr<_IZQSDK_DealLogicInterface> logic, InitCallback callback) {
  ZQSDK_Engine_Version::printZQSDKEngineVersion();
  // Decided before the null checks: a repeated call still gets callback(true) and leaves the logic
  // interface already in place untouched.
  if (_g_bIsInit) {
    const std::string text = ErrTag() + " ZQSDK is Already Inited!";
    if (callback) callback(true, text);
    Log::E("{0}", text);
    return;
  }
  // A refused argument is only logged; callback is not called for a null logic, and nothing has
  // been changed yet.
  if (!logic) {
    Log::E("{0}", ErrTag() + " ZQSDK init with _IZQSDK_DealLogicInterface is null!");
    return;
  }
  if (!callback) {
    Log::E("{0}", ErrTag() + " ZQSDK init with _initResultDelegate is null!");
    return;
  }
  try {
    _g_liLogicInterface = std::move(logic);
    // A further init after a failed start reuses the receiver, which the native side finds by its
    // object name. It must outlive scene changes for replies to keep arriving.
    if (!_g_goSDKInterfaceGo) {
      auto* go = Engine::GameObject::Create(kReceiverObjectName);
      Engine::Scene::DontDestroyOnLoad(go);
      _g_goSDKInterfaceGo = Engine::Ref<Engine::GameObject>(go);
      _g_mmMainMono = Engine::Ref<ZQSDK_MainMono>(go->AddComponent<ZQSDK_MainMono>());
    }
    // True only if both the player class and its activity were found. False does not end the
    // start-up: the steps below still run and report through callback, and a later init may try
    // again because the flag is still down.
    _g_bIsInit = checkAndroidJavaClassStatus();
    judgePlatformDependenceVersion();
    try {
      // The lambdas hold their own copies of callback because the outcome may come after init has
      // returned. A failed engine library step ends the chain; otherwise zq_initSDK decides. Its
      // failure with code 7 and message "x" reaches the caller as "errorCode:7 errorMsg:x".
      ZQSDK_Tool_Lib::initEngineLib([callback](bool ok, const std::string& text) {
        if (!ok) {
          callback(false, text);
          return;
        }
        ZQSDK_BasicLib::zq_initSDK([callback](const std::string& result) { callback(true, result); },
                                   [callback](std::int32_t code, const std::string& message) {
                                     callback(false, "errorCode:" + std::to_string(code) + " errorMsg:" + message);
                                   });
      });
    } catch (const std::exception& e) {
      const std::string text = ErrTag() + "initEngineLib_PlatfromLib error:" + e.what();
      Log::E("{0}", text);
      callback(false, text);
    }
  } catch (const std::exception& e) {
    Log::E("{0}", ErrTag() + "初始化失败,error:" + e.what());
    callback(false, e.what());
  }
}

void ZQSDK::sendMsgToPhonePlatform(const std::string& mainOrder, const std::string& subOrder, const std::string& msg) {
  sendMsgToPhonePlatform(mainOrder, subOrder, msg, nullptr);
}

void ZQSDK::sendMsgToPhonePlatform(const std::string& mainOrder, const std::string& subOrder, const std::string& msg,
                                   std::shared_ptr<_IZQSDK_CallbackDealer> dealer) {
  ZQSDK_SendSDKMsg request;
  request.mainOrder = mainOrder;
  request.subOrder = subOrder;
  // The handler is registered before the request is serialized, because the id it gets must travel
  // in the JSON for the reply to be matched to it.
  request.callbackId = dealer ? ZQSDK_CallbackMgr::instance().regCallback(std::move(dealer)) : 0;
  request.args = msg;
  CallPhonePlatformFuntion(ToJson(request));
}

void ZQSDK::CallPhonePlatformFuntion(const std::string& request) {
  try {
    // Checked on each send, so an activity that was missing earlier can still be picked up here.
    // Failures are logged and not thrown, so the sender gets no signal.
    if (!checkAndroidJavaClassStatus() || !_g_joActivityObj) {
      Log::E("{0}", ErrTag() + " Call SDK func ZQSDK Android Engine Activity is null!");
      return;
    }
    // Held across the call: the native side may answer by sending again.
    auto activity = _g_joActivityObj;
    activity->Call("engineCallFunc", {request});
  } catch (const std::exception& e) {
    Log::E("{0}", ErrTag() + "CallPhonePlatformFuntion error:" + e.what());
  }
}

void ZQSDK::regMsgDealer(const std::string& mainOrder, const std::string& subOrder,
                         std::shared_ptr<_AZQSDK_MsgSubDealer> dealer) {
  ZQSDK_MsgDispather::instance().regSubDealer(mainOrder, subOrder, std::move(dealer));
}

bool ZQSDK::checkAndroidJavaClassStatus() {
  // Once both are held, later calls skip the bridge lookups and the proxy set-up.
  if (_g_jcJavaClass && _g_joActivityObj) return true;
  using Engine::Native::JavaBridge;
  if (!JavaBridge::HasClass(Engine::Native::kPlayerClass)) {
    Log::E("{0}", ErrTag() + " ZQSDK get Android Java Class fail!");
    return false;
  }
  _g_jcJavaClass = true;
  std::shared_ptr<Engine::Native::JavaObject> activity;
  try {
    // A throwing lookup is treated like a null activity. The class flag stays set, but the
    // shortcut above also needs the activity, so the next call looks again.
    activity = JavaBridge::GetStatic(Engine::Native::kPlayerClass, Engine::Native::kCurrentActivityField);
  } catch (const std::exception&) {
    activity = nullptr;
  }
  if (!activity) {
    Log::E("{0}", ErrTag() + " ZQSDK get Android Engine Activity fail!");
    return false;
  }
  _g_joActivityObj = std::move(activity);
  // The outcome of the proxy set-up does not affect the result of this check.
  ZQSDK_Engine_CallBack_Proxy::initData();
  return true;
}

void ZQSDK::judgePlatformDependenceVersion() {
  g_Version.judgePlatformDependenceVersionIsEnoughBysys_version(0, 2, 4, 0);
  ZQSDK_Component_Version engine("ZQSDK_Engine", 0, 0, 0, 0);
  engine.judgePlatformDependenceVersionIsEnoughBysys_version(0, 1, 2, 0);
}

void ZQSDK::ResetState() {
  _g_bIsInit = false;
  // The object must be destroyed before its reference is cleared, as the reference is how it is
  // reached here. With the proxy's flag and object cleared as well, the next init builds a new
  // receiver and registers a new proxy.
  if (auto* go = _g_goSDKInterfaceGo.get()) Engine::Scene::Destroy(go);
  _g_goSDKInterfaceGo = {};
  _g_mmMainMono = {};
  _g_liLogicInterface.reset();
  _g_jcJavaClass = false;
  _g_joActivityObj.reset();
  ZQSDK_Engine_CallBack_Proxy::_g_initStatus = false;
  ZQSDK_Engine_CallBack_Proxy::javaObject_.reset();
}

void ZQSDK_Engine_CallBack_Proxy::initData() {
  if (_g_initStatus) return;
  try {
    auto object = Engine::Native::JavaBridge::New(ZQSDK::kCallbackProxyClass);
    auto proxy = std::make_shared<setAndrodCallback_Proxy>();
    if (object) {
      _g_initStatus = true;
      // Keeps the Java object held after this function returns.
      javaObject_ = object;
      object->Call("registerCallBack", {std::shared_ptr<Engine::Native::JavaProxy>(proxy)});
    } else {
      Log::E("{0}", "ZQSDK_Engine_CallBack_Proxy 初始化失败");
    }
  } catch (const std::exception& e) {
    Log::E("{0}", std::string("ZQSDK_Engine_CallBack_Proxy 初始化异常 ex:") + e.what());
  }
}

bool ZQSDK_MainMono::ReceiveMessage(const std::string& method, const std::string& arg) {
  // These names differ from the proxy's but lead to the same handlers. An unknown name returns
  // false, where the proxy throws.
  if (method == "ReceivePlatformReceipt")
    dealSDKDealMsg(arg);
  else if (method == "onZQPhoneError")
    dealZQSDKError(arg);
  else if (method == "onRecZQPhoneMsg")
    dealZQSDKMsg(arg);
  else
    return false;
  return true;
}

void ZQSDK_MainMono::dealZQSDKMsg(const std::string& text) {
  std::optional<ZQSDK_SDKMsg> msg;
  try {
    msg = FromJson<ZQSDK_SDKMsg>(text);
    // Text that parses to no record is thrown on purpose, so that it shares the log line for
    // malformed JSON.
    if (!msg) throw ZQSDK_JsonError("no record");
  } catch (const std::exception& e) {
    Log::W("{0}", ErrTag() + "Read SDK Msg json error! errorMessage[" + e.what() + "] json[" + ZQSDK_LogText(text) + "]");
    return;
  }
  // Dealers registered for the two orders come first and get the raw text, even before init. The
  // logic interface sees the parsed message only if dealMsg returns false.
  if (ZQSDK_MsgDispather::instance().dealMsg(msg->mainOrder, msg->subOrder, text)) return;
  if (!ZQSDK::isInit() || !ZQSDK::logicInterface()) {
    Log::E("{0}", ErrTag() + "Call SDK func onRecZQPhoneMsg when ZQSDK is not inited!");
    return;
  }
  // A copy of the shared pointer, not a reference, so the object survives a reset made during the
  // call.
  auto logic = ZQSDK::logicInterface();
  logic->onZQSDKMsg(*msg);
}

void ZQSDK_MainMono::dealZQSDKError(const std::string& text) {
  Log::I("{0}", ErrTag() + ZQSDK_LogText(text));
  std::optional<ZQSDK_SDKErr> err;
  try {
    err = FromJson<ZQSDK_SDKErr>(text);
    if (!err) throw ZQSDK_JsonError("no record");
  } catch (const std::exception& e) {
    Log::E("{0}", ErrTag() + "Read SDK Error json error! errorMessage[" + e.what() + "] json[" + ZQSDK_LogText(text) + "]");
    return;
  }
  if (!ZQSDK::isInit() || !ZQSDK::logicInterface()) {
    Log::E("{0}", ErrTag() + "Call SDK func onZQPhoneError when ZQSDK is not inited!");
    return;
  }
  auto logic = ZQSDK::logicInterface();
  logic->onZQSDKError(err->errCode, err->errMsg);
}

void ZQSDK_MainMono::dealSDKDealMsg(const std::string& text) {
  std::optional<ZQSDK_CallbackMsg> reply;
  try {
    reply = FromJson<ZQSDK_CallbackMsg>(text);
  } catch (const std::exception& e) {
    Log::E("{0}", ErrTag() + "Read SDK callback json error! errorMessage[" + e.what() + "] json[" + ZQSDK_LogText(text) + "]");
    return;
  }
  if (!reply) {
    Log::E("{0}", ErrTag() + "Read SDK callback json error! json[" + ZQSDK_LogText(text) + "]");
    return;
  }
  // The id is the one written into the request. If it yields no handler, the reply is logged and
  // dropped.
  auto dealer = ZQSDK_CallbackMgr::instance().popCallback(reply->callbackId);
  if (!dealer) {
    Log::E("{0}", ErrTag() + "Can not find callback[" + std::to_string(reply->callbackId) + "]");
    return;
  }
  if (!ZQSDK::isInit() || !ZQSDK::logicInterface()) {
    Log::E("{0}", ErrTag() + "Call SDK func ReceivePlatformReceipt when ZQSDK is not inited!");
    return;
  }
  auto logic = ZQSDK::logicInterface();
  // Code 0 means success: content "ok" leads to onSDKDealDone("ok"), while code 3 leads to
  // onSDKDealFail(3, content). The closures own the handler and a copy of the content, so the
  // logic interface may run them after this function has returned.
  if (reply->code == 0) {
    logic->onSDKDealDone([dealer, content = reply->content] { dealer->onSDKDealDone(content); });
  } else {
    logic->onSDKDealFail(
        [dealer, code = reply->code, content = reply->content] { dealer->onSDKDealFail(code, content); });
  }
}

}  // namespace ZQSDK_Package

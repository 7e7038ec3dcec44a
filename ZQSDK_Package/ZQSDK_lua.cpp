// The SDK bridge as the scripts see it: the facade, the game's logic, the message record,
// versions, and the basic and business libraries. Callbacks are Lua functions (nil leaves
// one out); record results arrive as tables of their fields, an absent one as nil.
#include <optional>

#include "Engine/Lua/Class.h"
#include "Engine/Lua/Function.h"
#include "ZQSDK_Package/ZQSDK.h"
#include "ZQSDK_Package/ZQSDK_BasicLib.h"
#include "ZQSDK_Package/ZQSDK_EnumUtil.h"
#include "ZQSDK_Package/ZQSDK_MethodUtil.h"
#include "ZQSDK_Package/ZQSDK_Tool_Lib.h"

namespace ZQSDK_Package {
namespace {

using LuaText = std::function<void(std::string)>;
using LuaFail = std::function<void(std::int32_t, std::string)>;

ZQSDK_TextCallback Text(LuaText fn) {
  if (!fn) return nullptr;
  return [fn](const std::string& s) { fn(s); };
}
ZQSDK_FailCallback Fail(LuaFail fn) {
  if (!fn) return nullptr;
  return [fn](std::int32_t code, const std::string& s) { fn(code, s); };
}

template <class R>
using LuaModel = std::function<void(std::optional<R>)>;

template <class R>
ZQSDK_ModelCallback<R> Model(LuaModel<R> fn) {
  if (!fn) return nullptr;
  return [fn](const std::optional<R>& r) { fn(r); };
}

// A sub dealer that is a script function, given the whole message text.
class LuaSubDealer final : public _AZQSDK_MsgSubDealer {
 public:
  explicit LuaSubDealer(LuaText fn) : fn_(std::move(fn)) {}
  void dealMsg(const std::string& msg) override { fn_(msg); }

 private:
  LuaText fn_;
};

void BindZQSDK(lua_State* L) {
  Engine::Lua::Class<ZQSDK_SDKMsg>(L, "ZQSDK_Package.ZQSDK_SDKMsg")
      .Factory([] { return ZQSDK_SDKMsg{}; })
      .Property("mainOrder", &ZQSDK_SDKMsg::mainOrder)
      .Property("subOrder", &ZQSDK_SDKMsg::subOrder)
      .Property("msg", &ZQSDK_SDKMsg::msg);

  Engine::Lua::Class<_IZQSDK_DealLogicInterface>(L, "ZQSDK_Package._IZQSDK_DealLogicInterface");
  Engine::Lua::Class<ZQSDK_DealLogic, _IZQSDK_DealLogicInterface>(L, "ZQSDK_Package.ZQSDK_DealLogic")
      .Factory([] { return std::make_shared<ZQSDK_DealLogic>(); })
      .Method("onZQSDKError", &ZQSDK_DealLogic::onZQSDKError, "(code, msg) -- logs it as an error")
      .Method("onZQSDKMsg", &ZQSDK_DealLogic::onZQSDKMsg, "(msg) -- logs it and hands it to the global \"SDK\"");

  using VM = ZQSDK_Version_Model;
  Engine::Lua::Class<VM>(L, "ZQSDK_Package.ZQSDK_Version_Model")
      .Factory([] { return VM{}; })
      .Property("majorV", &VM::majorV)
      .Property("minorV", &VM::minorV)
      .Property("buildV", &VM::buildV)
      .Property("fixV", &VM::fixV);
  using CI = ZQSDK_Basic_ComponentInfo;
  Engine::Lua::Class<CI>(L, "ZQSDK_Package.ZQSDK_Basic_ComponentInfo")
      .Factory([] { return CI{}; })
      .Property("status", &CI::status)
      .Property("version", &CI::version)
      .Property("tag", &CI::tag)
      .Property("mark", &CI::mark)
      .Property("mark2", &CI::mark2)
      .Property("mark3", &CI::mark3);
  using CL = ZQSDK_Basic_2Engine_zq_componentInfo;
  Engine::Lua::Class<CL>(L, "ZQSDK_Package.ZQSDK_Basic_2Engine_zq_componentInfo")
      .Factory([] { return CL{}; })
      .Property("component", &CL::component);
  using AF = ZQSDK_Basic_2Engine_sys_zqAdfrom;
  Engine::Lua::Class<AF>(L, "ZQSDK_Package.ZQSDK_Basic_2Engine_sys_zqAdfrom")
      .Factory([] { return AF{}; })
      .Property("adfrom", &AF::adfrom)
      .Property("adfrom2", &AF::adfrom2);

  using CV = ZQSDK_Component_Version;
  Engine::Lua::Class<CV>(L, "ZQSDK_Package.ZQSDK_Component_Version")
      .Factory([](std::string tag, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
        return std::make_shared<CV>(std::move(tag), a, b, c, d);
      }, "(tag, major, minor, build, fix)")
      .Method("getVersionString", [](CV& v) { return v.getVersionString(); })
      .Method("getComponentTag", [](CV& v) { return v.getComponentTag(); })
      .Method("printHeader", [](CV& v) { return v.printHeader(); })
      .Method("judgeVersionIsEnough", &CV::judgeVersionIsEnough, "(major, minor, build, fix, requiringTag)")
      .Method("judgePlatformDependenceVersionIsEnough", &CV::judgePlatformDependenceVersionIsEnough,
          "(nativeVersion, major, minor, build, fix)")
      .Method("judgePlatformDependenceVersionIsEnoughBysys_version",
              &CV::judgePlatformDependenceVersionIsEnoughBysys_version, "(major, minor, build, fix)");

  Engine::Lua::StaticClass(L, "ZQSDK_Package.ZQSDK")
      .Constant("g_zqEngineSdk_error_logTag", ZQSDK::g_zqEngineSdk_error_logTag)
      .Constant("g_zqEngineSdk_logTag", ZQSDK::g_zqEngineSdk_logTag)
      .Constant("g_zqEngineSdk_SendMsg_logTag", ZQSDK::g_zqEngineSdk_SendMsg_logTag)
      .Constant("g_zqEngineSdk_ReceiveMsg_logTag", ZQSDK::g_zqEngineSdk_ReceiveMsg_logTag)
      .Constant("g_zqEngineSdk_ReceiveMsg_SDKApi_logTag", ZQSDK::g_zqEngineSdk_ReceiveMsg_SDKApi_logTag)
      .StaticProperty("g_Version", [] { return std::make_shared<CV>(ZQSDK::g_Version); },
          "a copy of the bridge's version, \"ZQSDK_Common\" 0.1.15.1")
      .StaticProperty("isInit", [] { return ZQSDK::isInit(); })
      .StaticProperty("logicInterface", [] { return ZQSDK::logicInterface(); }, "the logic given to `init`, or nil")
      .Static("init",
              [](std::shared_ptr<_IZQSDK_DealLogicInterface> logic, std::function<void(bool, std::string)> cb) {
                ZQSDK::InitCallback callback;
                if (cb) callback = [cb](bool ok, const std::string& text) { cb(ok, text); };
                ZQSDK::init(std::move(logic), std::move(callback));
              }, "(logic, callback) -- starts the bridge; `callback(ok, text)` once the components have started")
      .Static("judgePlatformDependenceVersion", &ZQSDK::judgePlatformDependenceVersion,
          "asks the native side for its two core versions; failures are reported as 10303")
      .Static("CallPhonePlatformFuntion", &ZQSDK::CallPhonePlatformFuntion,
          "(request) -- hands a finished request text to the native side")
      .Static("sendMsgToPhonePlatform",
              [](std::string main, std::string sub, std::optional<std::string> msg, LuaText done, LuaFail fail) {
                std::shared_ptr<_IZQSDK_CallbackDealer> dealer;
                if (done || fail) dealer = std::make_shared<ZQSDK_CallbackDealer_Action>(Text(done), Fail(fail));
                ZQSDK::sendMsgToPhonePlatform(main, sub, msg.value_or(""), std::move(dealer));
              },
          "(mainOrder, subOrder, msg?, done?, fail?) -- `done(text)`, `fail(code, text)`; without either no reply "
          "is awaited (callbackId 0)")
      .Static("regMsgDealer", [](std::string main, std::string sub, LuaText fn) {
        ZQSDK::regMsgDealer(main, sub, std::make_shared<LuaSubDealer>(std::move(fn)));
      }, "(mainOrder, subOrder, fn) -- `fn(text)` gets the whole message text; a pair registered twice is an error");

  using B = ZQSDK_BasicLib;
  Engine::Lua::StaticClass(L, "ZQSDK_Package.ZQSDK_BasicLib")
      .Static("zq_initSDK", [](LuaText s, LuaFail f) { B::zq_initSDK(Text(s), Fail(f)); }, "(done?, fail?)")
      .Static("zq_componentInfo",
              [](LuaModel<ZQSDK_Basic_2Engine_zq_componentInfo> s, LuaFail f) {
                B::zq_componentInfo(Model(std::move(s)), Fail(f));
              }, "(done?, fail?) -- `done(ZQSDK_Basic_2Engine_zq_componentInfo or nil)`")
      .Static("sys_info", [](std::optional<std::string> tag, LuaText s, LuaFail f) {
        B::sys_info(tag.value_or(""), Text(s), Fail(f));
      }, "(tag, done?, fail?) -- `done(text)`; a missing tag fails with 10102")
      .Static("sys_version",
              [](std::optional<std::string> tag, LuaModel<ZQSDK_Version_Model> s, LuaFail f) {
                B::sys_version(tag.value_or(""), Model(std::move(s)), Fail(f));
              }, "(tag, done?, fail?) -- `done(ZQSDK_Version_Model or nil)`")
      .Static("sys_appStore", [](std::optional<std::string> url, LuaText s, LuaFail f) {
        B::sys_appStore(url.value_or(""), Text(s), Fail(f));
      }, "(url, done?, fail?)")
      .Static("sys_vibrator", [](std::int64_t ms, LuaText s, LuaFail f) { B::sys_vibrator(ms, Text(s), Fail(f)); },
          "(ms, done?, fail?) -- sends {\"ms\": ms as text}")
      .Static("sys_zqAdfrom",
              [](LuaModel<ZQSDK_Basic_2Engine_sys_zqAdfrom> s, LuaFail f) {
                B::sys_zqAdfrom(Model(std::move(s)), Fail(f));
              }, "(done?, fail?) -- `done(ZQSDK_Basic_2Engine_sys_zqAdfrom or nil)`")
      .Static("sys_appReview", [](LuaText s, LuaFail f) { B::sys_appReview(Text(s), Fail(f)); }, "(done?, fail?)")
      .Static("sys_openUrl", [](std::optional<std::string> url, LuaText s, LuaFail f) {
        B::sys_openUrl(url.value_or(""), Text(s), Fail(f));
      }, "(url, done?, fail?)")
      .Static("sys_appQuit", [](LuaText s, LuaFail f) { B::sys_appQuit(Text(s), Fail(f)); }, "(done?, fail?)");

  Engine::Lua::StaticClass(L, "ZQSDK_Package.ZQSDK_BusinessLib")
      .Constant("g_tag", std::string(ZQSDK_BusinessLib::g_tag))
      .StaticProperty("g_isInit", [] { return ZQSDK_BusinessLib::g_isInit; })
      .StaticProperty("g_Version", [] { return std::make_shared<CV>(ZQSDK_BusinessLib::g_Version); })
      .Static("checkInitState", [](LuaFail f) { return ZQSDK_BusinessLib::checkInitState(Fail(f)); },
          "(fail?) -- true when the business component is ready; otherwise reports 10002");

  Engine::Lua::StaticClass(L, "ZQSDK_Package.ZQSDK_Tool_Lib")
      .Static("checkInitState",
              [](std::string tag, bool ready, LuaFail f) { return ZQSDK_Tool_Lib::checkInitState(tag, ready, Fail(f)); },
          "(tag, ready, fail?)")
      .Static("getComponentErrorMsg", &ZQSDK_Tool_Lib::getComponentErrorMsg, "(tag) -- the stored error text, or \"\"");

  Engine::Lua::StaticClass(L, "ZQSDK_Package.ZQSDK_Error")
      .Constant("C_Engine_SysErr", ZQSDK_Error::C_Engine_SysErr)
      .Constant("C_Engine_ComponentVersionErr", ZQSDK_Error::C_Engine_ComponentVersionErr)
      .Constant("C_Engine_Pro_Unregistered", ZQSDK_Error::C_Engine_Pro_Unregistered)
      .Constant("C_Engine_MsgDealFail", ZQSDK_Error::C_Engine_MsgDealFail)
      .Constant("C_Engine_JsonErr", ZQSDK_Error::C_Engine_JsonErr)
      .Constant("C_Engine_Param_Miss", ZQSDK_Error::C_Engine_Param_Miss)
      .Constant("C_Engine_Dependence_Platform_ComponentVersionErr",
                ZQSDK_Error::C_Engine_Dependence_Platform_ComponentVersionErr)
      .Constant("C_Engine_Auto_Init_Lib_Err", ZQSDK_Error::C_Engine_Auto_Init_Lib_Err)
      .Constant("C_Engine_Exception_Err", ZQSDK_Error::C_Engine_Exception_Err);

  Engine::Lua::Enum<E_ZQSDK_AccountType>(L, "ZQSDK_Package.E_ZQSDK_AccountType",
                                         {{"guest", E_ZQSDK_AccountType::guest},
                                          {"gamecenter", E_ZQSDK_AccountType::gamecenter},
                                          {"apple", E_ZQSDK_AccountType::apple},
                                          {"google", E_ZQSDK_AccountType::google},
                                          {"facebook", E_ZQSDK_AccountType::facebook},
                                          {"vk", E_ZQSDK_AccountType::vk},
                                          {"line", E_ZQSDK_AccountType::line},
                                          {"twitter", E_ZQSDK_AccountType::twitter},
                                          {"qq", E_ZQSDK_AccountType::qq},
                                          {"wx", E_ZQSDK_AccountType::wx},
                                          {"zqacc", E_ZQSDK_AccountType::zqacc}});
  Engine::Lua::Enum<E_ZQSDK_PayType>(L, "ZQSDK_Package.E_ZQSDK_PayType",
                                     {{"apple", E_ZQSDK_PayType::apple},
                                      {"google", E_ZQSDK_PayType::google},
                                      {"huawei", E_ZQSDK_PayType::huawei}});
  Engine::Lua::StaticClass(L, "ZQSDK_Package.ZQSDK_EnumUtil")
      .Static("GetBindString", [](E_ZQSDK_AccountType v) { return ZQSDK_EnumUtil::GetBindString(v); },
          "(accountType) -- the bound text of an `E_ZQSDK_AccountType`")
      .Static("GetPayBindString", [](E_ZQSDK_PayType v) { return ZQSDK_EnumUtil::GetBindString(v); },
          "(payType) -- the bound text of an `E_ZQSDK_PayType`");
}

const Engine::Lua::AutoBind g_bind("ZQSDK", &BindZQSDK);

}  // namespace
}  // namespace ZQSDK_Package

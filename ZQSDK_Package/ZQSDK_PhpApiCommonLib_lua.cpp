// The account web API library as the scripts see it: readiness, the network tools and the
// translation, and the service's error object with its parser. Callbacks are Lua functions
// (nil leaves one out); record results arrive as objects of their class, an absent one as nil.
#include <optional>

#include "Engine/Lua/Class.h"
#include "Engine/Lua/Function.h"
#include "ZQSDK_Package/ZQSDK_LuaCallbacks.h"
#include "ZQSDK_Package/ZQSDK_PhpApiCommonLib.h"

namespace ZQSDK_Package {
namespace {

using namespace ZQSDK_Lua;

void BindPhpApi(lua_State* L) {
  Engine::Lua::Class<ZQSDK_PhpApiCommon_2Engine_net_info>(L, "ZQSDK_Package.ZQSDK_PhpApiCommon_2Engine_net_info")
      .Factory([] { return ZQSDK_PhpApiCommon_2Engine_net_info{}; }, "() -- an empty network state")
      .Property("type", &ZQSDK_PhpApiCommon_2Engine_net_info::type, "the connection's kind, as the native side names it");
  Engine::Lua::Class<ZQSDK_PhpApiCommon_2Engine_net_ip>(L, "ZQSDK_Package.ZQSDK_PhpApiCommon_2Engine_net_ip")
      .Factory([] { return ZQSDK_PhpApiCommon_2Engine_net_ip{}; }, "() -- an empty address record")
      .Property("ip", &ZQSDK_PhpApiCommon_2Engine_net_ip::ip, "the address, as the native side reports it")
      .Property("city", &ZQSDK_PhpApiCommon_2Engine_net_ip::city, "city of that address")
      .Property("region", &ZQSDK_PhpApiCommon_2Engine_net_ip::region, "region of that address");
  Engine::Lua::Class<ZQSDK_PhpApiCommon_2SDK_translation_google>(L, "ZQSDK_Package.ZQSDK_PhpApiCommon_2SDK_translation_google")
      .Factory([] { return ZQSDK_PhpApiCommon_2SDK_translation_google{}; }, "() -- an empty translation request")
      .Property("content", &ZQSDK_PhpApiCommon_2SDK_translation_google::content, "the text to translate (required)")
      .Property("target", &ZQSDK_PhpApiCommon_2SDK_translation_google::target, "language to translate into (required)")
      .Property("source", &ZQSDK_PhpApiCommon_2SDK_translation_google::source, "language of the text, sent as is");
  Engine::Lua::Class<ZQSDK_PhpErrInfo>(L, "ZQSDK_Package.ZQSDK_PhpErrInfo")
      .Factory([] { return ZQSDK_PhpErrInfo{}; }, "() -- code 0, no text")
      .Property("code", &ZQSDK_PhpErrInfo::code, "the service's error code, 0 when the text did not read")
      .Property("msg", &ZQSDK_PhpErrInfo::msg, "the service's error text");

  using P = ZQSDK_PhpApi_CommonLib;
  Engine::Lua::StaticClass(L, "ZQSDK_Package.ZQSDK_PhpApi_CommonLib")
      .Constant("_g_ZQSDK_LibName", std::string(P::_g_ZQSDK_LibName), "\"ZQSDK_PhpApi_Common\"")
      .StaticProperty("g_isInit", [] { return P::g_isInit(); }, "ready: set by `init` when both version checks pass")
      .Static("init", [](std::optional<ZQSDK_Basic_ComponentInfo> info) { P::init(info); },
          "(componentInfo?) -- ready when the bridge is at least 0.1.10.0 and the native component at least 0.1.2.3")
      .Static("checkInitState", [](LuaFail f) { return P::checkInitState(Fail(f)); },
          "(fail?) -- true when ready; otherwise reports 10002 with the component error text")
      .Static("net_info", [](LuaModel<ZQSDK_PhpApiCommon_2Engine_net_info> s, LuaFail f) {
        P::net_info(Model(std::move(s)), Fail(f));
      }, "(done?, fail?) -- `done(ZQSDK_PhpApiCommon_2Engine_net_info or nil)`")
      .Static("net_ip", [](LuaModel<ZQSDK_PhpApiCommon_2Engine_net_ip> s, LuaFail f) {
        P::net_ip(Model(std::move(s)), Fail(f));
      }, "(done?, fail?) -- `done(ZQSDK_PhpApiCommon_2Engine_net_ip or nil)`")
      .Static("translation_google", [](std::optional<ZQSDK_PhpApiCommon_2SDK_translation_google> r, LuaText s, LuaFail f) {
        ZQSDK_TextCallback done;
        if (s) done = [s](const std::string& t) { s(t); };
        P::translation_google(r.value_or(ZQSDK_PhpApiCommon_2SDK_translation_google{}), done, Fail(f));
      }, "(record?, done?, fail?) -- the target language code converted first; `done(text)`");

  Engine::Lua::StaticClass(L, "ZQSDK_Package.ZQSDK_PhpApi_LoginOrPay_ErrorCode")
      .Static("parsePhpErrorMsg",
              [](std::optional<std::string> msg) { return ZQSDK_PhpApi_LoginOrPay_ErrorCode::parsePhpErrorMsg(msg.value_or("")); },
          "(text?) -- the service's error object; code 0 when the text does not read");
  Engine::Lua::StaticClass(L, "ZQSDK_Package.ZQSDK_ZQUtil")
      .Static("convertZQLanType", [](std::optional<std::string> lan) { return ZQSDK_ZQUtil::convertZQLanType(lan.value_or("")); },
          "(lan?) -- zh_CN/zh-Hans to zh-CN, zh_TW/zh_HK/zh-Hant to zh-TW");
}

const Engine::Lua::AutoBind g_bind("ZQSDK_PhpApiCommonLib", &BindPhpApi);

}  // namespace
}  // namespace ZQSDK_Package

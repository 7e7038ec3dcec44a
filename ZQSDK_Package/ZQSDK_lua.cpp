// The SDK bridge as the scripts see it: the facade, the game's logic, the message record,
// versions, and the basic and business libraries. Callbacks are Lua functions (nil leaves
// one out); record results arrive as tables of their fields, an absent one as nil.
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Lua/Class.h"
#include "Engine/Lua/Function.h"
#include "ZQSDK_Package/ZQSDK.h"
#include "ZQSDK_Package/ZQSDK_BasicLib.h"
#include "ZQSDK_Package/ZQSDK_EnumUtil.h"
#include "ZQSDK_Package/ZQSDK_LuaCallbacks.h"
#include "ZQSDK_Package/ZQSDK_MethodUtil.h"
#include "ZQSDK_Package/ZQSDK_Tool_Lib.h"

namespace ZQSDK_Package {
namespace {

using namespace ZQSDK_Lua;

// A sub dealer that is a script function, given the whole message text.
class LuaSubDealer final : public _AZQSDK_MsgSubDealer {
 public:
  // The function is taken by value and moved in, so the dealer keeps its own hold on the script
  // function for as long as the dealer itself lives.
  explicit LuaSubDealer(LuaText fn) : fn_(std::move(fn)) {}
  // The call is direct, with no queue between, so the script function runs inside whatever call
  // delivers the message. It gets the text unparsed; picking fields out of it is left to the
  // script.
  void dealMsg(const std::string& msg) override { fn_(msg); }

 private:
  LuaText fn_;
};

// Registers the enum with "bound text ..." as each value's page entry.
template <class E, std::size_t N>
void BoundEnum(lua_State* L, const char* fullName, const std::pair<const char*, E> (&values)[N]) {
  // The texts are built in a loop of their own, before any pointer to them is taken. Were c_str()
  // called while this vector still grew, a later push_back could move the strings and leave the
  // earlier pointers dangling.
  std::vector<std::string> bound;
  for (const auto& v : values) bound.push_back("bound text \"" + ZQSDK_EnumUtil::GetBindString(v.second) + "\"");
  // Pairs values[i] with bound[i] by index, so both loops must walk the values in the same order.
  // An enum of three values gives three texts and three documented rows.
  std::vector<Engine::Lua::EnumValue<E>> documented;
  for (std::size_t i = 0; i < N; ++i) documented.emplace_back(values[i].first, values[i].second, bound[i].c_str());
  // The text pointers inside `documented` belong to `bound`, which dies when this function
  // returns. Nothing may hold on to them past that point without copying the characters.
  Engine::Lua::Enum<E>(L, fullName, documented);
}

// Declares the SDK types to one Lua state, records first, then the static classes whose functions
// take or return them. The text after each entry is its page entry for script authors, so a change
// in a signature or an error code has to be made there as well.
void BindZQSDK(lua_State* L) {
  // The factory returns the message by value, as do those of the other plain records below. Types
  // that the bridge shares with the scripts, such as the logic and the component version, are made
  // as shared pointers instead.
  Engine::Lua::Class<ZQSDK_SDKMsg>(L, "ZQSDK_Package.ZQSDK_SDKMsg")
      .Factory([] { return ZQSDK_SDKMsg{}; }, "() -- an empty message")
      .Property("mainOrder", &ZQSDK_SDKMsg::mainOrder, "the request's group (\"sys\", \"pay\")")
      .Property("subOrder", &ZQSDK_SDKMsg::subOrder, "the request within the group")
      .Property("msg", &ZQSDK_SDKMsg::msg, "the message's JSON text");

  // Registered without a factory, so a script cannot make one through this entry. The type is
  // declared ahead of ZQSDK_DealLogic, which names it as its base, and it is what `init` accepts
  // and `logicInterface` returns.
  Engine::Lua::Class<_IZQSDK_DealLogicInterface>(L, "ZQSDK_Package._IZQSDK_DealLogicInterface");
  // Made as a shared pointer because `init` takes shared ownership of the logic: the object stays
  // alive in the bridge even after the script drops its own reference.
  Engine::Lua::Class<ZQSDK_DealLogic, _IZQSDK_DealLogicInterface>(L, "ZQSDK_Package.ZQSDK_DealLogic")
      .Factory([] { return std::make_shared<ZQSDK_DealLogic>(); }, "() -- the stock logic, to hand to `ZQSDK.init`")
      .Method("onZQSDKError", &ZQSDK_DealLogic::onZQSDKError, "(code, msg) -- logs it as an error")
      .Method("onZQSDKMsg", &ZQSDK_DealLogic::onZQSDKMsg, "(msg) -- logs it and hands it to the global \"SDK\"");

  using VM = ZQSDK_Version_Model;
  // Four separate numbers, the form in which `sys_version` hands a version to its done callback.
  // The text form "a.b.c.d" appears in the component records instead, so the two are not
  // interchangeable.
  Engine::Lua::Class<VM>(L, "ZQSDK_Package.ZQSDK_Version_Model")
      .Factory([] { return VM{}; }, "() -- version 0.0.0.0")
      .Property("majorV", &VM::majorV, "first number")
      .Property("minorV", &VM::minorV, "second number")
      .Property("buildV", &VM::buildV, "third number")
      .Property("fixV", &VM::fixV, "fourth number");
  using CI = ZQSDK_Basic_ComponentInfo;
  // Here `version` is text and not a ZQSDK_Version_Model. Scripts meet these entries inside the
  // `component` list of the record declared next.
  Engine::Lua::Class<CI>(L, "ZQSDK_Package.ZQSDK_Basic_ComponentInfo")
      .Factory([] { return CI{}; }, "() -- an empty entry")
      .Property("status", &CI::status, "the component's state as the native side reports it")
      .Property("version", &CI::version, "\"a.b.c.d\", checked against the library's minimum")
      .Property("tag", &CI::tag, "the component's tag (\"ZQSDK_Facebook\")")
      .Property("mark", &CI::mark, "native side's note, passed through")
      .Property("mark2", &CI::mark2, "native side's second note, passed through")
      .Property("mark3", &CI::mark3, "native side's third note, passed through");
  using CL = ZQSDK_Basic_2Engine_zq_componentInfo;
  // The result record of `zq_componentInfo`. A done callback must tell an empty list, where the
  // record arrived with no entries, from nil, where no record arrived at all.
  Engine::Lua::Class<CL>(L, "ZQSDK_Package.ZQSDK_Basic_2Engine_zq_componentInfo")
      .Factory([] { return CL{}; }, "() -- an empty list")
      .Property("component", &CL::component, "one entry per native component present");
  using AF = ZQSDK_Basic_2Engine_sys_zqAdfrom;
  // The result record of `sys_zqAdfrom`, with the same split between an empty record and nil.
  Engine::Lua::Class<AF>(L, "ZQSDK_Package.ZQSDK_Basic_2Engine_sys_zqAdfrom")
      .Factory([] { return AF{}; }, "() -- an empty record")
      .Property("adfrom", &AF::adfrom, "the install's advert source")
      .Property("adfrom2", &AF::adfrom2, "its second source field");

  using CV = ZQSDK_Component_Version;
  // The three getters go through lambdas, whose deduced return type drops any reference, so a
  // script is handed a value of its own and not a reference into the object. The judge methods are
  // bound directly and take the four numbers in the order major, minor, build, fix, the same order
  // as the factory.
  Engine::Lua::Class<CV>(L, "ZQSDK_Package.ZQSDK_Component_Version")
      .Factory([](std::string tag, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
        // The tag arrives by value and is not needed again here, so it is moved on instead of
        // copied.
        return std::make_shared<CV>(std::move(tag), a, b, c, d);
      }, "(tag, major, minor, build, fix) -- a component's version")
      .Method("getVersionString", [](CV& v) { return v.getVersionString(); }, "\"major.minor.build.fix\"")
      .Method("getComponentTag", [](CV& v) { return v.getComponentTag(); }, "the tag it was made with")
      .Method("printHeader", [](CV& v) { return v.printHeader(); }, "the tag, as log lines start")
      .Method("judgeVersionIsEnough", &CV::judgeVersionIsEnough,
          "(major, minor, build, fix, requiringTag) -- true when this version reaches the given one; a failure is "
          "reported as 10303 and stored for `requiringTag`")
      .Method("judgePlatformDependenceVersionIsEnough", &CV::judgePlatformDependenceVersionIsEnough,
          "(nativeVersion, major, minor, build, fix) -- true when the native text \"a.b.c.d\" reaches the given "
          "version; a failure is reported and stored for this tag")
      .Method("judgePlatformDependenceVersionIsEnoughBysys_version",
              &CV::judgePlatformDependenceVersionIsEnoughBysys_version,
          "(major, minor, build, fix) -- asks the native side (sys.version) for this tag's version and checks it "
          "when the reply comes; a failure is reported and stored");

  // Constants are read once, while binding. What can change later, such as `isInit` and
  // `logicInterface`, is bound as a lambda that reads the bridge when it runs; bound as a constant
  // it would stay at its value from binding time. `g_Version` hands out a fresh copy, so a script
  // holds an object of its own and not the bridge's.
  Engine::Lua::StaticClass(L, "ZQSDK_Package.ZQSDK")
      .Constant("g_zqEngineSdk_error_logTag", ZQSDK::g_zqEngineSdk_error_logTag, "prefix of the bridge's error log lines")
      .Constant("g_zqEngineSdk_logTag", ZQSDK::g_zqEngineSdk_logTag, "prefix of the bridge's other log lines")
      .Constant("g_zqEngineSdk_SendMsg_logTag", ZQSDK::g_zqEngineSdk_SendMsg_logTag,
          "prefix of the log line of each request sent")
      .Constant("g_zqEngineSdk_ReceiveMsg_logTag", ZQSDK::g_zqEngineSdk_ReceiveMsg_logTag,
          "prefix of the log line of each reply received")
      .Constant("g_zqEngineSdk_ReceiveMsg_SDKApi_logTag", ZQSDK::g_zqEngineSdk_ReceiveMsg_SDKApi_logTag,
          "prefix of the log line of each unsolicited message received")
      .StaticProperty("g_Version", [] { return std::make_shared<CV>(ZQSDK::g_Version); },
          "a copy of the bridge's version, \"ZQSDK_Common\" 0.1.15.1")
      .StaticProperty("isInit", [] { return ZQSDK::isInit(); },
          "true once `init` found the native bridge; false on a plain desktop run")
      .StaticProperty("logicInterface", [] { return ZQSDK::logicInterface(); }, "the logic given to `init`, or nil")
      .Static("init",
              [](std::shared_ptr<_IZQSDK_DealLogicInterface> logic, std::function<void(bool, std::string)> cb) {
                // Stays empty when the script passes no callback. Wrapping an empty `cb` in the
                // lambda would give a callback that looks set and throws std::bad_function_call
                // when it is run.
                ZQSDK::InitCallback callback;
                // Bridges the two signatures: the bridge passes the text by const reference, the
                // script function takes it by value. `cb` is captured by copy because this scope
                // has ended by the time a late reply comes.
                if (cb) callback = [cb](bool ok, const std::string& text) { cb(ok, text); };
                // Both arguments are moved, so neither `logic` nor `callback` may be used after
                // this line.
                ZQSDK::init(std::move(logic), std::move(callback));
              }, "(logic, callback) -- starts the bridge; `callback(ok, text)` once the components have started")
      .Static("judgePlatformDependenceVersion", &ZQSDK::judgePlatformDependenceVersion,
          "asks the native side for its two core versions; failures are reported as 10303")
      .Static("CallPhonePlatformFuntion", &ZQSDK::CallPhonePlatformFuntion,
          "(request) -- hands a finished request text to the native side")
      .Static("sendMsgToPhonePlatform",
              [](std::string main, std::string sub, std::optional<std::string> msg, LuaText done, LuaFail fail) {
                // A null dealer is the sign that no reply is wanted. One callback is enough to
                // make a dealer: with `done` alone, a failure still reaches the dealer, which then
                // has no script function to run for it.
                std::shared_ptr<_IZQSDK_CallbackDealer> dealer;
                if (done || fail) dealer = std::make_shared<ZQSDK_CallbackDealer_Action>(Text(done), Fail(fail));
                // A nil message becomes the empty string, so the bridge sees no difference between
                // leaving `msg` out and passing "".
                ZQSDK::sendMsgToPhonePlatform(main, sub, msg.value_or(""), std::move(dealer));
              },
          "(mainOrder, subOrder, msg?, done?, fail?) -- `done(text)`, `fail(code, text)`; without either no reply "
          "is awaited (callbackId 0)")
      .Static("regMsgDealer", [](std::string main, std::string sub, LuaText fn) {
        // Each registration gets a LuaSubDealer of its own, so the same script function can serve
        // several order pairs.
        ZQSDK::regMsgDealer(main, sub, std::make_shared<LuaSubDealer>(std::move(fn)));
      }, "(mainOrder, subOrder, fn) -- `fn(text)` gets the whole message text; a pair registered twice is an error");

  using B = ZQSDK_BasicLib;
  // Every entry here follows one pattern: Text wraps a callback that gets plain text, Model one
  // that gets a record or nil, and Fail the error callback. Arguments a script may leave out are
  // taken as optionals and turned into "", so that nil reaches the library's own check and comes
  // back through `fail`.
  Engine::Lua::StaticClass(L, "ZQSDK_Package.ZQSDK_BasicLib")
      .Static("zq_initSDK", [](LuaText s, LuaFail f) { B::zq_initSDK(Text(s), Fail(f)); },
          "(done?, fail?) -- sends zq.initSDK with the engine's release text; `done(text)`")
      .Static("zq_componentInfo",
              [](LuaModel<ZQSDK_Basic_2Engine_zq_componentInfo> s, LuaFail f) {
                // The record type is fixed by the LuaModel parameter, so a new request with a
                // record result needs that parameter changed and the same Model call.
                B::zq_componentInfo(Model(std::move(s)), Fail(f));
              }, "(done?, fail?) -- `done(ZQSDK_Basic_2Engine_zq_componentInfo or nil)`")
      .Static("sys_info", [](std::optional<std::string> tag, LuaText s, LuaFail f) {
        // A nil tag and an empty one take the same path, and both end in the 10102 failure.
        B::sys_info(tag.value_or(""), Text(s), Fail(f));
      }, "(tag, done?, fail?) -- `done(text)`; a missing tag fails with 10102")
      .Static("sys_version",
              [](std::optional<std::string> tag, LuaModel<ZQSDK_Version_Model> s, LuaFail f) {
                // The tag is treated as in `sys_info`; only the form of the result differs, a
                // record of four numbers in place of text.
                B::sys_version(tag.value_or(""), Model(std::move(s)), Fail(f));
              }, "(tag, done?, fail?) -- `done(ZQSDK_Version_Model or nil)`")
      .Static("sys_appStore", [](std::optional<std::string> url, LuaText s, LuaFail f) {
        B::sys_appStore(url.value_or(""), Text(s), Fail(f));
      }, "(url, done?, fail?) -- opens the store page at `url` (sys.appStore); an empty url fails with 10102")
      .Static("sys_vibrator", [](std::int64_t ms, LuaText s, LuaFail f) { B::sys_vibrator(ms, Text(s), Fail(f)); },
          "(ms, done?, fail?) -- sends {\"ms\": ms as text}")
      .Static("sys_zqAdfrom",
              [](LuaModel<ZQSDK_Basic_2Engine_sys_zqAdfrom> s, LuaFail f) {
                B::sys_zqAdfrom(Model(std::move(s)), Fail(f));
              }, "(done?, fail?) -- `done(ZQSDK_Basic_2Engine_sys_zqAdfrom or nil)`")
      .Static("sys_appReview", [](LuaText s, LuaFail f) { B::sys_appReview(Text(s), Fail(f)); },
          "(done?, fail?) -- asks the native side for the store's review prompt (sys.appReview)")
      .Static("sys_openUrl", [](std::optional<std::string> url, LuaText s, LuaFail f) {
        B::sys_openUrl(url.value_or(""), Text(s), Fail(f));
      }, "(url, done?, fail?) -- opens `url` outside the game (sys.openUrl); an empty url fails with 10102")
      .Static("sys_appQuit", [](LuaText s, LuaFail f) { B::sys_appQuit(Text(s), Fail(f)); },
          "(done?, fail?) -- asks the native side to quit the app (sys.appQuit)");

  // `g_isInit` is read through a lambda because `checkInitState` changes it later. A script that
  // reads it before the first such call sees false even if the component is present, so
  // `checkInitState` is the one to ask.
  Engine::Lua::StaticClass(L, "ZQSDK_Package.ZQSDK_BusinessLib")
      .Constant("g_tag", std::string(ZQSDK_BusinessLib::g_tag), "the business component's tag")
      .StaticProperty("g_isInit", [] { return ZQSDK_BusinessLib::g_isInit; },
          "ready: set by the first `checkInitState` whose version checks pass")
      .StaticProperty("g_Version", [] { return std::make_shared<CV>(ZQSDK_BusinessLib::g_Version); },
          "a copy of the business component's version")
      .Static("checkInitState", [](LuaFail f) { return ZQSDK_BusinessLib::checkInitState(Fail(f)); },
          "(fail?) -- true when the business component is ready; otherwise reports 10002");

  // `ready` is the caller's own flag: this check looks nothing up itself but turns a false flag
  // into a report. With tag "ZQSDK_Facebook" and false, the error stored for that tag is what gets
  // reported.
  Engine::Lua::StaticClass(L, "ZQSDK_Package.ZQSDK_Tool_Lib")
      .Static("checkInitState",
              [](std::string tag, bool ready, LuaFail f) { return ZQSDK_Tool_Lib::checkInitState(tag, ready, Fail(f)); },
          "(tag, ready, fail?) -- returns `ready`; when false, logs the tag's stored error (or a generic one) and "
          "hands it to `fail`, or to the logic's onZQSDKError")
      .Static("getComponentErrorMsg", &ZQSDK_Tool_Lib::getComponentErrorMsg, "(tag) -- the stored error text, or \"\"");

  // Codes are bound from the C++ constants and not written out as numbers, so scripts that compare
  // against these names follow any change of value.
  Engine::Lua::StaticClass(L, "ZQSDK_Package.ZQSDK_Error")
      .Constant("C_Engine_SysErr", ZQSDK_Error::C_Engine_SysErr, "system error; the shell raises none itself")
      .Constant("C_Engine_ComponentVersionErr", ZQSDK_Error::C_Engine_ComponentVersionErr,
          "a library used before it is ready")
      .Constant("C_Engine_Pro_Unregistered", ZQSDK_Error::C_Engine_Pro_Unregistered,
          "unregistered request; the shell raises none itself")
      .Constant("C_Engine_MsgDealFail", ZQSDK_Error::C_Engine_MsgDealFail,
          "a message could not be dealt with; the shell raises none itself")
      .Constant("C_Engine_JsonErr", ZQSDK_Error::C_Engine_JsonErr, "a record that fails its checks (trace_gameStep)")
      .Constant("C_Engine_Param_Miss", ZQSDK_Error::C_Engine_Param_Miss, "a required argument or field is missing")
      .Constant("C_Engine_Dependence_Platform_ComponentVersionErr",
                ZQSDK_Error::C_Engine_Dependence_Platform_ComponentVersionErr,
          "a version check failed, reported to the logic's onZQSDKError")
      .Constant("C_Engine_Auto_Init_Lib_Err", ZQSDK_Error::C_Engine_Auto_Init_Lib_Err,
          "a library's automatic init failed; the shell raises none itself")
      .Constant("C_Engine_Exception_Err", ZQSDK_Error::C_Engine_Exception_Err,
          "an operation called by name is unknown or threw");

  // Each value's page entry is its bound text: the component tag the value stands for.
  const std::pair<const char*, E_ZQSDK_AccountType> accounts[] = {
      {"guest", E_ZQSDK_AccountType::guest},     {"gamecenter", E_ZQSDK_AccountType::gamecenter},
      {"apple", E_ZQSDK_AccountType::apple},     {"google", E_ZQSDK_AccountType::google},
      {"facebook", E_ZQSDK_AccountType::facebook}, {"vk", E_ZQSDK_AccountType::vk},
      {"line", E_ZQSDK_AccountType::line},       {"twitter", E_ZQSDK_AccountType::twitter},
      {"qq", E_ZQSDK_AccountType::qq},           {"wx", E_ZQSDK_AccountType::wx},
      {"zqacc", E_ZQSDK_AccountType::zqacc}};
  // "apple" and "google" appear in both lists but belong to different enums. The lists stay apart
  // because BoundEnum works on a single enum type and looks up the bound text by that type.
  const std::pair<const char*, E_ZQSDK_PayType> stores[] = {
      {"apple", E_ZQSDK_PayType::apple}, {"google", E_ZQSDK_PayType::google}, {"huawei", E_ZQSDK_PayType::huawei}};
  // The array length is deduced from the argument, so a row added to a list is registered without
  // a count to keep in step. A value missing from its list is simply not named to scripts.
  BoundEnum<E_ZQSDK_AccountType>(L, "ZQSDK_Package.E_ZQSDK_AccountType", accounts);
  BoundEnum<E_ZQSDK_PayType>(L, "ZQSDK_Package.E_ZQSDK_PayType", stores);
  // In C++ the argument's type picks the right GetBindString. A script calls by name alone, so the
  // two cases need two names, and each lambda's parameter type settles which one is meant.
  Engine::Lua::StaticClass(L, "ZQSDK_Package.ZQSDK_EnumUtil")
      .Static("GetBindString", [](E_ZQSDK_AccountType v) { return ZQSDK_EnumUtil::GetBindString(v); },
          "(accountType) -- the bound text of an `E_ZQSDK_AccountType`")
      .Static("GetPayBindString", [](E_ZQSDK_PayType v) { return ZQSDK_EnumUtil::GetBindString(v); },
          "(payType) -- the bound text of an `E_ZQSDK_PayType`");
}

// Nothing else refers to this object; its constructor does the work during static initialisation.
// It passes on just the name and the function's address, since the binding itself needs a Lua
// state.
const Engine::Lua::AutoBind g_bind("ZQSDK", &BindZQSDK);

}  // namespace
}  // namespace ZQSDK_Package

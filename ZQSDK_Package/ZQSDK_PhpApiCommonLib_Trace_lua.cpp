// The event traces as the scripts see them: the four records and their operations.
// Callbacks are Lua functions (nil leaves one out); every result is text.
#include <optional>

#include "Engine/Lua/Class.h"
#include "Engine/Lua/Function.h"
#include "ZQSDK_Package/ZQSDK_LuaCallbacks.h"
#include "ZQSDK_Package/ZQSDK_PhpApiCommonLib_Trace.h"

namespace ZQSDK_Package {
namespace {

using namespace ZQSDK_Lua;

// Registers the record classes and then the operations. The property names are written out by
// hand, separately from the field lists that the records use for JSON, so a field added to a
// record stays out of reach of scripts until a Property line is added here too.
void BindTrace(lua_State* L) {
  // The factory returns a step that trace_gameStep would refuse: its texts are empty and its
  // step_id is 0. A script has to fill in all four properties before sending.
  Engine::Lua::Class<ZQSDK_SDKEvent_2SDK_step_info>(L, "ZQSDK_Package.ZQSDK_SDKEvent_2SDK_step_info")
      .Factory([] { return ZQSDK_SDKEvent_2SDK_step_info{}; }, "() -- an empty step, its step_id 0")
      .Property("uid", &ZQSDK_SDKEvent_2SDK_step_info::uid, "the player's account id; required by trace_gameStep")
      .Property("cid", &ZQSDK_SDKEvent_2SDK_step_info::cid, "sent as is; required by trace_gameStep")
      .Property("step_id", &ZQSDK_SDKEvent_2SDK_step_info::step_id, "above 0 to be sent")
      .Property("op_time", &ZQSDK_SDKEvent_2SDK_step_info::op_time, "when the step happened, as text; required by trace_gameStep");
  // The class name is spelled "gameActivty" while the operation is "trace_gameActivate"; scripts
  // must use each exactly as registered. No field is checked on sending, so even an untouched
  // record goes out.
  Engine::Lua::Class<ZQSDK_PhpApiCommon_2SDK_trace_gameActivty>(L, "ZQSDK_Package.ZQSDK_PhpApiCommon_2SDK_trace_gameActivty")
      .Factory([] { return ZQSDK_PhpApiCommon_2SDK_trace_gameActivty{}; }, "() -- an empty activation event")
      .Property("platform_id", &ZQSDK_PhpApiCommon_2SDK_trace_gameActivty::platform_id, "sent as is")
      .Property("uid", &ZQSDK_PhpApiCommon_2SDK_trace_gameActivty::uid, "the player's account id, sent as is")
      .Property("cid", &ZQSDK_PhpApiCommon_2SDK_trace_gameActivty::cid, "sent as is")
      .Property("sdkId", &ZQSDK_PhpApiCommon_2SDK_trace_gameActivty::sdkId, "sent as is")
      .Property("extend", &ZQSDK_PhpApiCommon_2SDK_trace_gameActivty::extend, "extra text, sent as is")
      .Property("login_tag", &ZQSDK_PhpApiCommon_2SDK_trace_gameActivty::login_tag, "sent as is");
  // A new record already passes the GPU flag check, since support_gpu_instancing starts as "0".
  // What a script still has to supply is platform_id, area_id and a complete step_info; the other
  // fields may stay empty.
  Engine::Lua::Class<ZQSDK_PhpApiCommon_2SDK_trace_gameStep>(L, "ZQSDK_Package.ZQSDK_PhpApiCommon_2SDK_trace_gameStep")
      .Factory([] { return ZQSDK_PhpApiCommon_2SDK_trace_gameStep{}; }, "() -- an empty launch step event")
      .Property("platform_id", &ZQSDK_PhpApiCommon_2SDK_trace_gameStep::platform_id, "required")
      .Property("area_id", &ZQSDK_PhpApiCommon_2SDK_trace_gameStep::area_id, "required")
      .Property("server_id", &ZQSDK_PhpApiCommon_2SDK_trace_gameStep::server_id, "the game server, sent as is")
      .Property("sdkId", &ZQSDK_PhpApiCommon_2SDK_trace_gameStep::sdkId, "sent as is")
      .Property("step_info", &ZQSDK_PhpApiCommon_2SDK_trace_gameStep::step_info, "ZQSDK_SDKEvent_2SDK_step_info")
      .Property("extend", &ZQSDK_PhpApiCommon_2SDK_trace_gameStep::extend, "extra text, sent as is")
      .Property("mark2", &ZQSDK_PhpApiCommon_2SDK_trace_gameStep::mark2, "sent as is")
      .Property("mark3", &ZQSDK_PhpApiCommon_2SDK_trace_gameStep::mark3, "sent as is")
      .Property("support_gpu_instancing", &ZQSDK_PhpApiCommon_2SDK_trace_gameStep::support_gpu_instancing,
          "\"0\" (default) or \"1\"")
      .Property("login_tag", &ZQSDK_PhpApiCommon_2SDK_trace_gameStep::login_tag, "sent as is");
  // The level is held as text, so a number is given as digits, for example "3" for info. The check
  // also lets "none" and "0" through. Of the remaining fields only mark1 may be left empty.
  Engine::Lua::Class<ZQSDK_PhpApiCommon_2SDK_trace_gameErr>(L, "ZQSDK_Package.ZQSDK_PhpApiCommon_2SDK_trace_gameErr")
      .Factory([] { return ZQSDK_PhpApiCommon_2SDK_trace_gameErr{}; }, "() -- an empty error event")
      .Property("err_level", &ZQSDK_PhpApiCommon_2SDK_trace_gameErr::err_level,
          "a level name in exact case (debug, warn, info, error) or its number")
      .Property("step", &ZQSDK_PhpApiCommon_2SDK_trace_gameErr::step, "where the error happened (required)")
      .Property("content", &ZQSDK_PhpApiCommon_2SDK_trace_gameErr::content, "the error text (required)")
      .Property("mark1", &ZQSDK_PhpApiCommon_2SDK_trace_gameErr::mark1, "sent as is")
      .Property("login_tag", &ZQSDK_PhpApiCommon_2SDK_trace_gameErr::login_tag, "required");
  // trace_gameAd tests only that a record is present, so a misspelt or forgotten value here brings
  // no error from the check and is sent as it stands.
  Engine::Lua::Class<ZQSDK_PhpApiCommon_2SDK_trace_gameAd>(L, "ZQSDK_Package.ZQSDK_PhpApiCommon_2SDK_trace_gameAd")
      .Factory([] { return ZQSDK_PhpApiCommon_2SDK_trace_gameAd{}; }, "() -- an empty advert event")
      .Property("platform_id", &ZQSDK_PhpApiCommon_2SDK_trace_gameAd::platform_id, "sent as is")
      .Property("area_id", &ZQSDK_PhpApiCommon_2SDK_trace_gameAd::area_id, "sent as is")
      .Property("server_id", &ZQSDK_PhpApiCommon_2SDK_trace_gameAd::server_id, "the game server, sent as is")
      .Property("event_id", &ZQSDK_PhpApiCommon_2SDK_trace_gameAd::event_id, "sent as is")
      .Property("uid", &ZQSDK_PhpApiCommon_2SDK_trace_gameAd::uid, "the player's account id, sent as is")
      .Property("cid", &ZQSDK_PhpApiCommon_2SDK_trace_gameAd::cid, "sent as is")
      .Property("level", &ZQSDK_PhpApiCommon_2SDK_trace_gameAd::level, "sent as is")
      .Property("vip_level", &ZQSDK_PhpApiCommon_2SDK_trace_gameAd::vip_level, "sent as is")
      .Property("source", &ZQSDK_PhpApiCommon_2SDK_trace_gameAd::source, "sent as is")
      .Property("ad_type", &ZQSDK_PhpApiCommon_2SDK_trace_gameAd::ad_type, "sent as is")
      .Property("role_ct", &ZQSDK_PhpApiCommon_2SDK_trace_gameAd::role_ct, "sent as is")
      .Property("ar_version", &ZQSDK_PhpApiCommon_2SDK_trace_gameAd::ar_version, "sent as is")
      .Property("ar_adfrom2", &ZQSDK_PhpApiCommon_2SDK_trace_gameAd::ar_adfrom2, "sent as is")
      .Property("ar_nation", &ZQSDK_PhpApiCommon_2SDK_trace_gameAd::ar_nation, "sent as is")
      .Property("login_tag", &ZQSDK_PhpApiCommon_2SDK_trace_gameAd::login_tag, "sent as is");

  using Tr = ZQSDK_PhpApiCommonLib_Trace;
  // Each wrapper takes its record as an optional, so a script may leave it out. Activation and
  // adverts pass the empty optional on and get a message about the absent object; steps and errors
  // swap in a blank record and leave the refusal to the field checks.
  Engine::Lua::StaticClass(L, "ZQSDK_Package.ZQSDK_PhpApiCommonLib_Trace")
      .Static("trace_gameActivate",
              [](std::optional<ZQSDK_PhpApiCommon_2SDK_trace_gameActivty> r, LuaText s, LuaFail f) {
                // Text and Fail wrap the Lua functions as the callbacks the C++ side expects. Each
                // function is used once, so it is moved in.
                Tr::trace_gameActivate(r, Text(std::move(s)), Fail(std::move(f)));
              }, "(record?, done?, fail?) -- \"trace\"/\"gameActivate\"; no record: 10102; `done(text)`")
      .Static("trace_gameStep",
              [](std::optional<ZQSDK_PhpApiCommon_2SDK_trace_gameStep> r, LuaText s, LuaFail f) {
                // Without a record, the blank one stops at the first test, because platform_id is
                // empty: the script gets 10101 with the platform_id/area_id message, and nothing
                // is sent.
                Tr::trace_gameStep(r.value_or(ZQSDK_PhpApiCommon_2SDK_trace_gameStep{}), Text(std::move(s)),
                                   Fail(std::move(f)));
              },
          "(record?, done?, fail?) -- \"trace\"/\"gameStep\"; missing ids, step or a bad GPU flag: 10101; "
          "`done(text)`")
      .Static("trace_gameErr",
              [](std::optional<ZQSDK_PhpApiCommon_2SDK_trace_gameErr> r, LuaText s, LuaFail f) {
                // The refusal of an absent record rests on the blank one failing the empty-field
                // test. If err_level, step, content and login_tag were all given valid defaults,
                // leaving out the record would send an event instead of failing.
                Tr::trace_gameErr(r.value_or(ZQSDK_PhpApiCommon_2SDK_trace_gameErr{}), Text(std::move(s)),
                                  Fail(std::move(f)));
              },
          "(record?, done?, fail?) -- \"trace\"/\"gameErr\"; missing fields or an unknown level: 10102; "
          "`done(text)`")
      .Static("trace_gameAd", [](std::optional<ZQSDK_PhpApiCommon_2SDK_trace_gameAd> r, LuaText s, LuaFail f) {
        // The optional goes through unchanged, so the method itself can tell an absent record from
        // an empty one: the first fails with 10102, the second is sent.
        Tr::trace_gameAd(r, Text(std::move(s)), Fail(std::move(f)));
      }, "(record?, done?, fail?) -- \"trace\"/\"gameAd\"; no record: 10102; `done(text)`");
}

// Constructing this object at program start hands BindTrace over under the given name; nothing
// else here calls it. If the code is put in a static library, make sure the linker keeps this
// object file, or the classes never reach the scripts.
const Engine::Lua::AutoBind g_bind("ZQSDK_PhpApiCommonLib_Trace", &BindTrace);

}  // namespace
}  // namespace ZQSDK_Package

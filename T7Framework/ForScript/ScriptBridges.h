#pragma once
// The script tables behind the interfaces of ScriptInterfaces.h. Each Bind* reads its
// global from an environment once: a table gives a bridge that keeps a reference to it,
// nil gives nullptr (the service then skips its calls), anything else throws ScriptError.
#include <memory>

#include "Engine/Lua/Bridge.h"
#include "Engine/Lua/Doc.h"
#include "T7Framework/ScriptContracts/ScriptInterfaces.h"

namespace T7Framework::ForScript {

// The global names the shell reads.
inline constexpr const char* kLoopsGlobal = "loops";
inline constexpr const char* kLuaLanguageGlobal = "LuaLanguage";
inline constexpr const char* kScreenBinderGlobal = "screenbinder";
inline constexpr const char* kExtensionBinderGlobal = "extensionBinder";
inline constexpr const char* kSDKGlobal = "SDK";

std::shared_ptr<ILoops> BindLoops(const Engine::Lua::Env& env);
std::shared_ptr<ILuaLanguage> BindLuaLanguage(const Engine::Lua::Env& env);
std::shared_ptr<IScreenComponentBindLua> BindScreenBinder(const Engine::Lua::Env& env);
std::shared_ptr<IScreenComponentExtensionBindLua> BindExtensionBinder(const Engine::Lua::Env& env);
// A script table of path points (not a global: the scripts hand it over); none for nil.
std::shared_ptr<IPathPointSequence> BindPathPointSequence(Engine::Lua::Table table);

enum class SDKMsgFn { OnZQSDKMsg };
inline constexpr const char* kSDKMsgNames[] = {"OnZQSDKMsg"};
inline constexpr Engine::Lua::CalledFunction kSDKMsgDoc[] = {
    {"OnZQSDKMsg", "(msg: ZQSDK_Package.ZQSDK_SDKMsg)",
     "a message from the native SDK (`mainOrder`, `subOrder`, `msg`); an error in it is logged and the next "
     "message still arrives"},
};
static_assert(Engine::Lua::SameNames(kSDKMsgNames, kSDKMsgDoc));

template <class Msg>
class SDKMsgBridge final : public ISDKMsg<Msg> {
 public:
  explicit SDKMsgBridge(Engine::Lua::Bridge<SDKMsgFn> bridge) : bridge_(std::move(bridge)) {}
  void OnZQSDKMsg(const Msg& message) override { bridge_.Call(SDKMsgFn::OnZQSDKMsg, message); }

 private:
  Engine::Lua::Bridge<SDKMsgFn> bridge_;
};

template <class Msg>
std::shared_ptr<ISDKMsg<Msg>> BindSDKMsg(const Engine::Lua::Env& env) {
  auto bridge = Engine::Lua::BindGlobal<SDKMsgFn>(env, kSDKGlobal, kSDKMsgNames);
  if (!bridge) return nullptr;
  return std::make_shared<SDKMsgBridge<Msg>>(std::move(*bridge));
}

}  // namespace T7Framework::ForScript

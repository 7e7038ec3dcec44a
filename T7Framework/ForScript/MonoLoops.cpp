/*
 * Forwards engine events to the bridge in `loops`, and skips them while it is null. Awake binds it
 * from LuaManager's current environment, so Init has to come first. OnDestroy un-initialises
 * Language and then drops the bridge.
 */
#include "T7Framework/ForScript/MonoLoops.h"

#include <exception>

#include "T7Framework/ForScreen/Language.h"
#include "T7Framework/ForScript/LuaManager.h"
#include "T7Framework/ForScript/ScriptBridges.h"

namespace T7Framework::ForScript {

MonoLoops::QuitHooks& MonoLoops::quitHooks() {
  // Built on the first call, so other modules can install hooks whatever the order of static
  // initialisation.
  static QuitHooks hooks;
  return hooks;
}

void MonoLoops::Awake() {
  Engine::Scene::DontDestroyOnLoad(gameObject());
  auto env = LuaManager::Instance().Env;
  if (env && !env->Disposed()) loops = BindLoops(*env);
}

void MonoLoops::Update() {
  if (loops) loops->Update();
}

void MonoLoops::LateUpdate() {
  if (loops) loops->LateUpdate();
}

void MonoLoops::FixedUpdate() {
  if (loops) loops->FixedUpdate();
}

void MonoLoops::OnApplicationPause(bool paused) {
  if (loops) loops->OnApplicationPause(paused);
}

void MonoLoops::OnApplicationFocus(bool hasFocus) {
  if (loops) loops->OnApplicationFocus(hasFocus);
}

void MonoLoops::OnApplicationQuit() {
  // A failing script must not keep the connections open: release first, report after.
  std::exception_ptr scriptError;
  if (loops) {
    try {
      loops->OnApplicationQuit();
    } catch (...) {
      scriptError = std::current_exception();
    }
  }
  auto& hooks = quitHooks();
  // Array order is release order. Calling an empty std::function would throw
  // std::bad_function_call, hence the test.
  for (auto* hook : {&hooks.releaseBlurUtility, &hooks.disconnectGameServer, &hooks.disconnectLoginServer})
    if (*hook) (*hook)();
  if (scriptError) std::rethrow_exception(scriptError);
}

void MonoLoops::OnDestroy() {
  ForScreen::Language::UnInit();
  loops.reset();
}

}  // namespace T7Framework::ForScript

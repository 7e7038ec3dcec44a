#pragma once
// The bridge started once against the desktop native layer, with waiting handlers under
// the first ids and a dealer for one message pair. Each input is one text at one inbound
// entry point: it is taken or logged and dropped, the process goes on, and no handler runs
// more than once for it.
#include <cstdlib>
#include <memory>
#include <string>

#include "Engine/Core/FrameLoop.h"
#include "Engine/Core/ProcessState.h"
#include "ZQSDK_Package/ZQSDK.h"
#include "fuzz/support/Quiet.h"
#include "tools/nativesdk/NativeSdk.h"

namespace sdkfuzz {

using namespace ZQSDK_Package;

inline int g_calls = 0;

class CountingLogic : public _IZQSDK_DealLogicInterface {
 public:
  void onSDKDealFail(const std::function<void()>& action) override { action(); }
  void onSDKDealDone(const std::function<void()>& action) override { action(); }
  void onZQSDKError(std::int32_t, const std::string&) override { ++g_calls; }
  void onZQSDKMsg(const ZQSDK_SDKMsg&) override { ++g_calls; }
};

class CountingSub : public _AZQSDK_MsgSubDealer {
 public:
  void dealMsg(const std::string&) override { ++g_calls; }
};

inline void SetUpOnce() {
  static const bool ready = [] {
    Engine::ResetProcessState();
    Tools::NativeSdk::NativeSdk::Install(Tools::NativeSdk::Profile::Parse(
        R"({"components": [{"tag": "ZQSDK_Common", "version": "0.2.4.0"}, {"tag": "ZQSDK_Engine", "version": "0.1.2.0"}]})",
        "fuzz profile"));
    // Static: a fuzzed reply to the start-up's own ids calls this again later.
    static bool started = false;
    ZQSDK::init(std::make_shared<CountingLogic>(), [](bool, const std::string&) { started = true; });
    for (int i = 0; i < 20 && !started; ++i) Engine::FrameLoop::Main().Step(1.0 / 60);
    if (!started || !ZQSDK::isInit()) std::abort();
    for (int i = 0; i < 8; ++i)
      ZQSDK_CallbackMgr::instance().regCallback(std::make_shared<ZQSDK_CallbackDealer_Action>(
          [](const std::string&) { ++g_calls; }, [](std::int32_t, const std::string&) { ++g_calls; }));
    ZQSDK::regMsgDealer("a", "b", std::make_shared<CountingSub>());
    return true;
  }();
  (void)ready;
}

// One text at one entry: at most one handler call, and nothing thrown. A reply to one of the
// start-up's own ids runs its real handler, which may count once through the logic.
template <class Entry>
int OneInput(const std::uint8_t* data, std::size_t size, Entry entry) {
  SetUpOnce();
  const std::string text(reinterpret_cast<const char*>(data), size);
  g_calls = 0;
  try {
    entry(text);
  } catch (...) {
    std::abort();
  }
  if (g_calls > 1) std::abort();
  // What a handler sent meanwhile is never answered: no frames run here.
  Tools::NativeSdk::NativeSdk::Clear();
  return 0;
}

}  // namespace sdkfuzz

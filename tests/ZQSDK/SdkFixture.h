#pragma once
// The bridge against the desktop native layer, stepped by hand: a profile installed, and
// (for most cases) the bridge started with a logic that records what it is handed.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/EngineFixture.h"
#include "tools/nativesdk/NativeSdk.h"
#include "ZQSDK_Package/ZQSDK.h"
#include "ZQSDK_Package/ZQSDK_EnumUtil.h"

namespace sdktest {

using namespace ZQSDK_Package;
using Tools::NativeSdk::NativeSdk;
using Tools::NativeSdk::Profile;

// Runs every reply at once, as the game's logic does, and keeps errors and messages.
class RecordingLogic : public _IZQSDK_DealLogicInterface {
 public:
  void onSDKDealFail(const std::function<void()>& action) override { action(); }
  void onSDKDealDone(const std::function<void()>& action) override { action(); }
  void onZQSDKError(std::int32_t code, const std::string& msg) override { errors.emplace_back(code, msg); }
  void onZQSDKMsg(const ZQSDK_SDKMsg& msg) override { messages.push_back(msg); }
  std::vector<std::pair<std::int32_t, std::string>> errors;
  std::vector<ZQSDK_SDKMsg> messages;
};

inline const char* kComponents = R"("components": [{"tag": "ZQSDK_Engine", "version": "0.1.2.0"},
                                                  {"tag": "ZQSDK_Common", "version": "0.2.4.0"}])";

class SdkTest : public t7test::EngineTest {
 protected:
  void Install(const std::string& profileBody = kComponents) {
    NativeSdk::Install(Profile::Parse("{" + profileBody + "}", "test profile"));
  }
  // Starts the bridge and steps until its callback; false when it never came.
  bool Start(const std::string& profileBody = kComponents) {
    Install(profileBody);
    logic = std::make_shared<RecordingLogic>();
    ZQSDK::init(logic, [this](bool ok, const std::string& text) {
      initResults.emplace_back(ok, text);
    });
    for (int i = 0; i < 20 && initResults.empty(); ++i) Frames();
    Frames(3);  // the version checks' replies
    return !initResults.empty();
  }
  // Steps frames until nothing is waiting to be delivered.
  void Settle() {
    for (int i = 0; i < 50 && NativeSdk::Pending() > 0; ++i) Frames();
  }
  std::vector<Tools::NativeSdk::ReceivedRequest> Sent(const std::string& mainOrder, const std::string& subOrder) {
    std::vector<Tools::NativeSdk::ReceivedRequest> out;
    for (auto& r : NativeSdk::Received())
      if (r.mainOrder == mainOrder && r.subOrder == subOrder) out.push_back(r);
    return out;
  }
  int Count(Engine::LogType type, const std::string& substring) const {
    int n = 0;
    for (auto& l : logs) n += l.type == type && l.condition.find(substring) != std::string::npos;
    return n;
  }
  static std::string Reply(std::int32_t code, std::int64_t id, const std::string& content) {
    return ToJson(ZQSDK_CallbackMsg{code, id, content});
  }

  std::shared_ptr<RecordingLogic> logic;
  std::vector<std::pair<bool, std::string>> initResults;
};

}  // namespace sdktest

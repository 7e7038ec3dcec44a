#include <gtest/gtest.h>

#include "Engine/Core/ProcessState.h"
#include "T7Framework/launch/Entrance.h"

namespace {

// A program that links the launch holds the shell services it drives; each must be
// registered with the one reset point, or its state would leak from one test (or one boot)
// into the next. Naming them throws for any that is not.
TEST(ShellState, EveryServiceOfALaunchIsRegisteredForReset) {
  T7Framework::Entrance* unused = nullptr;  // links the launch in
  (void)unused;
  EXPECT_NO_THROW(Engine::ResetProcessState(
      {"GameConfig", "SDKTool", "Language", "PHP_URL", "PHP_ClientConfig", "PHP_AreaMap", "PHP_NoticeVersion",
       "PHP_LoginServer", "PHP_ServerList", "Assets", "AssetVersionManager", "AssetHotfixManager", "DownloadTask",
       "EntranceLoading", "CommonComfirm", "RecommendedUpdate", "UI", "Scene", "AssetBundle", "Settings",
       "Scheduler", "Routines", "HttpClient", "Time", "Application"}));
}

}  // namespace

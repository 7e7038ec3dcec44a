// The launch sequence of the launch window: from the language settling to the entry
// script. Each stage moves the progress bar, reports a numbered step, and on a failed
// remote call asks the user through the confirm dialog before it tries again.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "Engine/Async/Scheduler.h"
#include "Engine/Core/Ascii.h"
#include "Engine/Core/Application.h"
#include "Engine/Net/Reachability.h"
#include "Engine/Storage/Settings.h"
#include "T7Framework/Asset/AssetHotfixManager.h"
#include "T7Framework/Asset/AssetVersionManager.h"
#include "T7Framework/Asset/Assets.h"
#include "T7Framework/ForScreen/Language.h"
#include "T7Framework/ForScript/LuaManager.h"
#include "T7Framework/Network/PHP/PHP_AreaMap.h"
#include "T7Framework/Network/PHP/PHP_ClientConfig.h"
#include "T7Framework/Network/PHP/PHP_LoginServer.h"
#include "T7Framework/Network/PHP/PHP_NoticeVersion.h"
#include "T7Framework/Network/PHP/PHP_ServerList.h"
#include "T7Framework/Network/PHP/PHP_URL.h"
#include "T7Framework/Utils/CoroutineManager.h"
#include "T7Framework/Utils/FileUtility.h"
#include "T7Framework/Utils/Log.h"
#include "T7Framework/Utils/RetryBackoff.h"
#include "T7Framework/Utils/SizeText.h"
#include "T7Framework/launch/ConfirmDialog.h"
#include "T7Framework/launch/EntranceLoading.h"
#include "T7Framework/Config/GameConfig.h"
#include "T7Framework/Config/LaunchSteps.h"
#include "T7Framework/Config/SDKTool.h"
#include "T7Framework/launch/UpdatePrompt.h"
#include "ZQSDK_Package/ZQSDK.h"
#include "ZQSDK_Package/ZQSDK_BasicLib.h"
#include "ZQSDK_Package/ZQSDK_ComponentLibs.h"

namespace T7Framework {

using Engine::Async::Task;
using Engine::Async::WaitUntil;
using ForScreen::Language;
using Network::PHP::PHP_AreaMap;
using Network::PHP::PHP_ClientConfig;
using Network::PHP::PHP_LoginServer;
using Network::PHP::PHP_NoticeVersion;
using Network::PHP::PHP_ServerList;
using Network::PHP::PHP_URL;
using Utils::Log;

namespace {

// Runs the launch as one coroutine, DoLoadingStep, that passes through language, host, client
// configuration, client update, bundles, language tables and server directory before it loads the
// entry script. A hotfix run enters at the bundle stage. Callbacks from the SDK, dialogs and
// downloads write into a shared RunState, and the coroutine sleeps until the flag it needs
// changes. PHPServerInfo runs beside the bundle stage and reports through two window flags, which
// the directory stage waits on. The SDK_ routines also run alongside, and nothing here waits for
// them.
constexpr const char* kLanguageKey = "LS_KEY_LANGUAGE_TYPE";
// Version of the local language tables as text. The same key with "_" and a language name appended
// holds the version for that language.
constexpr const char* kLanguageVersionKey = "LOCAL_CACHE_LANGUAGE_VER";

void Trace(int step, const std::string& extend = {}) { SDKTool::TraceGameStep("-1", -1, step, extend); }

// The state one run shares with the callbacks it hands out.
struct RunState {
  // Starts true so that the first wait passes straight through when no SDK initialisation was
  // requested. A stage sets it to false before it hands out the callback that sets it back.
  bool done = true;
  bool ok = false;
  // 0 means a question is open, 1 means yes and -1 means no. Waits end on any value but 0, so a
  // question must set 0 first.
  int choice = -1;
  int retry = 0;
  std::string storedLanguage;
  std::string resourceRoot;
  std::int64_t totalSize = 0;
  // Highest ten-percent mark already reported for the current download, so that no mark is
  // reported twice.
  int lastMark = 0;
};

// Callers reset the flag they wait on before calling this: a dialog may be answered at once, and a
// reset made afterwards would wipe out the answer and leave the launch waiting.
void Dialog(const std::string& content, int sizePage, int buttonPage, CommonComfirm::Action left,
            CommonComfirm::Action right) {
  CommonComfirm::Open(Language::Get("Common_Title_Tips"), content, sizePage, buttonPage, std::move(left),
                      std::move(right));
}

// The free download limit for the connection the device reports.
std::int64_t FreeLimit() {
  // Limits in bytes: 50 MB on a local network, 20 MB on carrier data and 10 MB when no connection
  // is reported, with 1 MB = 1048576. A download above the limit needs the user's consent.
  switch (Engine::Net::GetReachability()) {
    case Engine::Net::Reachability::ReachableViaLocalAreaNetwork: return 52428800;
    case Engine::Net::Reachability::ReachableViaCarrierDataNetwork: return 20971520;
    case Engine::Net::Reachability::NotReachable: return 10485760;
  }
  // Reached for a value outside the named cases, which gets the smallest limit.
  return 10485760;
}

// The whole text must be used up by the number: "3" gives 3, while "3a" and an empty text give no
// value. strtol skips leading white space, so " 3" is accepted too.
std::optional<int> ParseDecimal(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0') return std::nullopt;
  return static_cast<int>(v);
}

// Before the next attempt of a failed stage: a stage that fails at once (a refused
// manifest, a dialog answered automatically) would otherwise retry at frame rate.
Engine::Async::Delay Pause(Utils::RetryBackoff& backoff) { return Engine::Async::DelayRealtime(backoff.Next()); }

// A document that fails to parse counts as a failed query, so the user gets the retry.
Task<bool> Guarded(Task<bool> query, const char* what) {
  // The await has to stand inside the try: an exception from the query surfaces when its result is
  // taken, and returning the task unawaited would carry it past this handler.
  try {
    co_return co_await query;
  } catch (const std::exception& e) {
    Log::E("{0}: {1}", what, e.what());
    co_return false;
  }
}

}  // namespace

// Awaiters are named before they are awaited: GCC 12 destroys a capturing lambda twice
// when it is built inside the co_await expression itself.
Task<void> EntranceLoading::DoLoadingStep() {
  auto self = Self();  // the routine outlives a Close of the window
  // Shared ownership, because an SDK reply or dialog action can come after this routine has moved
  // on or ended; its copy of the pointer keeps the target of the write alive.
  auto st = std::make_shared<RunState>();
  // These waits are reused by all stages and read the live state, so a flag left over from an
  // earlier stage would let a later wait pass at once.
  const WaitUntil untilDone{[st] { return st->done; }};
  const WaitUntil untilOk{[st] { return st->ok; }};
  const WaitUntil untilChoice{[st] { return st->choice != 0; }};
  const WaitUntil untilServerInfo{[self] { return self->mPHPServerInfoDone; }};

  bool hotfix = mStartStep == "hotfix";
  // Cleared once read, so that a later run on the same window is a full launch again.
  if (hotfix) mStartStep.clear();

  if (!hotfix) {
    const bool phoneRelease =
        Engine::Application::isMobilePlatform() && GameConfig::BuildType == EnumBuildType::Release;
    if (phoneRelease && !ZQSDK_Package::ZQSDK::isInit()) {
      Trace(LaunchStep::SdkInitRequested);
      // Set before init is called, since a callback that ran at once would otherwise have its true
      // overwritten.
      st->done = false;
      // The callback holds the window weakly and the state strongly: it does not prolong the
      // window's life, yet the wait is released even if the window is gone.
      std::weak_ptr<EntranceLoading> weak = self;
      ZQSDK_Package::ZQSDK::init(std::make_shared<ZQSDK_Package::ZQSDK_DealLogic>(),
                                 [st, weak](bool, const std::string&) {
                                   if (auto w = weak.lock()) w->SetProgress(5, 0);
                                   st->done = true;
                                   Trace(LaunchStep::SdkInitReturned);
                                 });
    }
    SetProgress(5, 1);
    co_await untilDone;

    st->storedLanguage = Engine::Settings::GetString(kLanguageKey, "");
    if (phoneRelease) {
      // At most two passes. A failed request leaves storedLanguage empty, so the second pass asks
      // the device again; after a second failure the launch goes on with no stored language.
      for (;;) {
        st->done = false;
        Trace(LaunchStep::DeviceLanguageRequested);
        if (st->storedLanguage.empty()) {
          // This channel takes "ru" without asking the device. Storing it sends the next start
          // down the cached branch below.
          if (GameConfig::ChannelId == "5000") {
            st->storedLanguage = "ru";
            Engine::Settings::SetString(kLanguageKey, "ru");
            st->done = st->ok = true;
          } else {
            ZQSDK_Package::ZQSDK_BasicLib::sys_info(
                "lan",
                [st](const std::string& lan) {
                  Trace(LaunchStep::DeviceLanguageReceived);
                  const auto& active = Language::ActiveLanguages;
                  // The device's answer counts only on an exact match with an active language;
                  // anything else selects the default. Either result is stored, so the next start
                  // does not ask again.
                  if (std::find(active.begin(), active.end(), lan) != active.end()) {
                    st->storedLanguage = lan;
                    Log::I("{0}", "its support language, set language：" + lan);
                  } else {
                    st->storedLanguage = EnumName(GameConfig::DefaultLanguage);
                    Log::I("its unSupport language, set language：{0}", st->storedLanguage);
                  }
                  Engine::Settings::SetString(kLanguageKey, st->storedLanguage);
                  st->done = st->ok = true;
                },
                [st](std::int32_t, const std::string&) {
                  Trace(LaunchStep::DeviceLanguageFailed);
                  // The wait must end on failure as well; ok = false is what sends the loop round
                  // again. Nothing is stored, so the key stays empty.
                  st->done = true;
                  st->ok = false;
                });
          }
        } else {
          Log::I("{0}", "获取到本地缓存语言为：" + st->storedLanguage);
          st->done = st->ok = true;
        }
        co_await untilDone;
        // Runs after failed attempts too, as ok is not tested until further down.
        Language::InitForLoading();
        Utils::CoroutineManager::Instance()->Run(RandomTips());
        ShowLangDiff();
        SetProgress(10, 1);
        if (st->ok) break;
        // The first failure makes retry 1 and loops; the second makes it 2 and falls through to
        // the log line.
        if (++st->retry < 2) continue;
        Log::E("尝试{0}次无法从SDK获取设备语言", st->retry);
        break;
      }
      Engine::Async::Forget(SDK_DeviceId(), "EntranceLoading.SDK_DeviceId");
      Engine::Async::Forget(SDK_AIHelper(), "EntranceLoading.SDK_AIHelper");
      Engine::Async::Forget(SDK_Appsflyer(), "EntranceLoading.SDK_Appsflyer");
    } else if (st->storedLanguage.empty()) {
      // Outside a phone release build the device is not asked: an empty key gets the default
      // language, and a stored one is kept.
      Engine::Settings::SetString(kLanguageKey, EnumName(GameConfig::DefaultLanguage));
    }

    // Host.
    Utils::RetryBackoff hostBackoff;
    // There is no attempt limit, because the stages below need a host. Each failure costs one
    // confirmed dialog and one backoff pause.
    for (;;) {
      Trace(LaunchStep::HostPickStarted);
      st->ok = co_await Guarded(PHP_URL::Pick(), "PHP_URL.Pick");
      SetProgress(15, 1);
      if (st->ok) break;
      Trace(LaunchStep::HostPickFailed);
      st->done = false;
      // With no left action passed, the right one is what releases the wait.
      Dialog(Language::Get("Common_Txt_RemoteProblem"), 1, 0, nullptr, [st] { st->done = true; });
      co_await untilDone;
      Trace(LaunchStep::HostPickFailureConfirmed);
      const auto pause = Pause(hostBackoff);
      co_await pause;
    }
    Trace(LaunchStep::HostPicked, PHP_URL::GetCdn());

    // Client configuration, rotating the front end after each failure.
    Utils::RetryBackoff configBackoff;
    for (;;) {
      Trace(LaunchStep::ClientConfigStarted);
      st->ok = co_await Guarded(PHP_ClientConfig::Query(), "PHP_ClientConfig.Query");
      SetProgress(20, 1);
      if (st->ok) break;
      Trace(LaunchStep::ClientConfigFailed, PHP_URL::GetCdn());
      st->done = false;
      Dialog(Language::Get("Common_Txt_RemoteProblem"), 1, 0, nullptr, [st] { st->done = true; });
      co_await untilDone;
      Trace(LaunchStep::ClientConfigFailureConfirmed);
      PHP_URL::SetDirty(true);
      const auto pause = Pause(configBackoff);
      co_await pause;
    }
    Trace(LaunchStep::ClientConfigDone);
    Trace(LaunchStep::NoticeVersionStarted);
    // The result is ignored on purpose of the flow: a failed notice query is no reason to hold up
    // the launch.
    co_await Guarded(PHP_NoticeVersion::Query(), "PHP_NoticeVersion.Query");

    // Client update. A missing or malformed type is offered as a recommended update (it
    // can be dismissed): a broken document must not lock players out. A missing version
    // offers nothing.
    std::string typeText = PHP_ClientConfig::Get("clientUpdateType");
    std::optional<int> type = ParseDecimal(typeText);
    if (!type) Log::W("clientUpdateType \"{0}\" is not a number; treated as a recommended update", typeText);
    std::string newVersion = PHP_ClientConfig::Get("newClientVersion");
    // Type 2 offers nothing. Type 3, or an unreadable type, opens a prompt that can be closed; any
    // other number opens one with canClose false. Versions are compared for equality only, so with
    // "1.2.0" installed both "1.3.0" and "1.1.0" lead to a prompt.
    if (type.value_or(3) != 2 && !newVersion.empty() && newVersion != Engine::Application::version()) {
      st->done = false;
      RecommendedUpdate::Open(type.value_or(3) == 3, [st](bool) { st->done = true; });
      co_await untilDone;
    }

    // Set before the fetch starts, so that the directory stage does not launch a second one. The
    // fetch then overlaps with the bundle stage, which saves waiting later.
    mPHPServerInfoStarted = true;
    Engine::Async::Forget(PHPServerInfo(), "EntranceLoading.PHPServerInfo");
  }

  // Bundle update (also where the hotfix path starts).
  Utils::RetryBackoff bundleBackoff;
  // Leaves through a break when there is nothing to update, the download is finished or the user
  // declined it. A failed comparison and an exception both come back here for a full new check.
  for (;;) {
    Trace(LaunchStep::BundleCheckStarted);
    std::string updatePath = PHP_ClientConfig::Get("gameUpdatePath");
    if (GameConfig::AssetLoadMode != EnumAssetLoadMode::AssetBundle || updatePath.empty()) {
      Trace(LaunchStep::NoBundleUpdate);
      SetProgress(90, 10);
      break;
    }
    // Read inside the loop, so a retry asks for the root again after the failure paths have set
    // DownloadUrlDirty.
    st->resourceRoot = PHP_ClientConfig::GetResCdnURL();
    std::string location = Engine::CompositeFormat(
        "{0}/{1}/{2}", Engine::Args(st->resourceRoot, updatePath, EnumName(GameConfig::RuntimeEnvironment)));

    std::string failure;
    bool restart = false;
    try {
      auto& versions = Asset::AssetVersionManager::Instance();
      auto& hotfixer = Asset::AssetHotfixManager::Instance();
      auto compared = co_await versions.CompareLocalAndRemote(location);
      if (compared != Asset::CompareErrorType::None) {
        // A failed comparison is retried without asking the user. The flag is only recorded here,
        // and the pause and the new pass follow after the try block.
        PHP_ClientConfig::DownloadUrlDirty = true;
        restart = true;
      } else {
        hotfixer.AddRange(st->resourceRoot, versions.UpdateBundles);
        Trace(LaunchStep::UpdateListBuilt);
        st->totalSize = hotfixer.CalculateTotalSize();
        Log::I("本次一共需要下载:{0}", st->totalSize);
        // Consent is assumed, and withdrawn below only if the size calls for a question.
        st->choice = 1;
        const std::int64_t limit = FreeLimit();
        // On a local network 60 MB (62914560) is above 52428800 and asks; exactly 50 MB does not,
        // since the comparison is strict.
        if (st->totalSize > limit) {
          st->choice = 0;
          Engine::FormatArgs sizeArg{Utils::MegabytesForText(st->totalSize)};
          // Declining does not stop the launch: -1 skips the download and the sequence continues
          // with the bundles as they are.
          Dialog(Language::Format("Common_Txt_Hotfix", sizeArg), 2, 0, [st] { st->choice = -1; },
                 [st] { st->choice = 1; });
          co_await untilChoice;
          if (st->choice == 1) Trace(LaunchStep::DownloadAccepted);
        } else {
          Trace(LaunchStep::DownloadWithinFreeLimit);
          SetProgress(100, 10);
        }
        if (st->choice != 1) {
          Trace(LaunchStep::NoDownload);
        } else {
          st->done = false;
          Trace(LaunchStep::DownloadStarted);
          st->lastMark = 0;
          // Scripts can read this flag while the download runs. It is reset after the wait below
          // and again on the failure path, which an exception reaches without passing that first
          // reset.
          isDoingHotfix = true;
          if (progressTxt) progressTxt->SetVisible(true);
          std::weak_ptr<EntranceLoading> weak = self;
          const float oneMb = ONE_MB;
          hotfixer.Start(
              [st, weak, oneMb](int p) {
                // Reports at most one mark per call, lowest first. If p jumps from 8 to 35, this
                // call reports 10, the next 20 and the one after that 30; step advances together
                // with mark, so each mark has its own step number.
                for (int mark = 10, step = LaunchStep::FirstProgressMark; mark <= 100; mark += 10, ++step) {
                  if (p >= mark && st->lastMark < mark) {
                    st->lastMark = mark;
                    Trace(step);
                    break;
                  }
                }
                // Marks are traced before this check, so they are still reported when the window
                // no longer exists; only the display is skipped.
                auto w = weak.lock();
                if (!w) return;
                float total = static_cast<float>(st->totalSize) / oneMb;
                // Derived from the percentage, not from a byte count: 25 % of 40 MB shows as
                // 10.00MB/40.00MB.
                float got = static_cast<float>(p) * 0.01f * static_cast<float>(st->totalSize) / oneMb;
                if (w->progressTxt)
                  w->progressTxt->SetText(Engine::CompositeFormat("{0:0.00}MB/{1:0.00}MB", Engine::Args(got, total)));
                // Maps the download onto the 20 to 90 part of the bar: 0 gives 20, 50 gives 55 and
                // 100 gives 90.
                w->SetProgress(static_cast<std::int32_t>(std::ceil(p * 0.7 + 20)), 0);
              },
              [st, weak] {
                if (auto w = weak.lock(); w && w->progressTxt) w->progressTxt->SetVisible(false);
                st->done = true;
              });
          co_await untilDone;
          Trace(LaunchStep::DownloadFinished);
          isDoingHotfix = false;
          // Reached only after the download has reported its end; a declined or failed download
          // does not get here.
          versions.RefreshBundleVersionFile();
        }
      }
    } catch (const std::exception& e) {
      failure = e.what();
    }
    if (restart) {
      const auto pause = Pause(bundleBackoff);
      co_await pause;
      continue;
    }
    if (!failure.empty()) {
      // The dialog waits outside the handler: a coroutine cannot suspend inside one.
      Log::E("{0}", failure);
      isDoingHotfix = false;
      st->ok = false;
      // Its layout shows two buttons; both retry, since a button that only closed the
      // dialog would leave the launch waiting for ever.
      Dialog(Language::Get("Txt_ResDownloadFailure"), 2, 1, [st] { st->ok = true; }, [st] { st->ok = true; });
      co_await untilOk;
      PHP_ClientConfig::DownloadUrlDirty = true;
      const auto pause = Pause(bundleBackoff);
      co_await pause;
      continue;
    }
    // The bar goes to 90 whether the download ran or was declined, because the language stage
    // fills the range from there to 100.
    SetProgress(90, 0);
    break;
  }

  // Language version seed, on the first start of a bundle build.
  if (GameConfig::AssetLoadMode == EnumAssetLoadMode::AssetBundle &&
      Engine::Settings::GetString(kLanguageVersionKey, "").empty()) {
    std::string path = Engine::Application::streamingAssetsPath() + "/languages/version.txt";
    // A version file usually ends in a line break; stored as read, "1\n" would never equal
    // the remote "1" and every boot would download the language tables again.
    std::string text = co_await Utils::FileUtility::ReadTextFromStreamingAssets(path);
    text = std::string(Engine::Ascii::Trim(text));
    if (!text.empty()) {
      Log::I("Read SteamingAsset LanguageVersion:" + text);
      Engine::Settings::SetString(kLanguageVersionKey, text);
      // Each active language starts from the same packaged version; for "ru" the key is
      // LOCAL_CACHE_LANGUAGE_VER_ru.
      for (const auto& name : Language::ActiveLanguages)
        Engine::Settings::SetString(std::string(kLanguageVersionKey) + "_" + name, text);
    } else {
      // The key stays empty in this case, so the next start tries to seed it again.
      Log::I("Can't Read SteamingAsset LanguageVersion From:" + path);
    }
  }

  // Language download. A phone whose device language could not be read has no stored
  // language yet; its tables are those of the default language, so that is the one kept
  // current (the key stays empty, and the next start asks the device again).
  std::string downloadLanguage = Engine::Settings::GetString(kLanguageKey, "");
  if (downloadLanguage.empty()) downloadLanguage = EnumName(GameConfig::DefaultLanguage);
  Utils::RetryBackoff languageBackoff;
  // Ends when no update is needed, when one succeeds or when the user declines to retry.
  for (;;) {
    auto& hotfixer = Asset::AssetHotfixManager::Instance();
    if (!hotfixer.IsNeedUpdateLanguage(downloadLanguage)) break;
    std::weak_ptr<EntranceLoading> weak = self;
    auto onProgress = [weak](float percent) {
      // Maps the download onto the last tenth of the bar: 50 gives 95 and 100 gives 100.
      if (auto w = weak.lock()) w->SetProgress(static_cast<std::int32_t>(std::ceil(percent * 0.1 + 90)), 0);
    };
    auto update = hotfixer.UpdateLanguage(downloadLanguage, onProgress, nullptr);
    st->ok = co_await update;
    if (st->ok) break;
    st->choice = 0;
    Dialog(Language::Format("Tips_DownFailure", Engine::Args(1)), 2, 1, [st] { st->choice = -1; },
           [st] { st->choice = 1; });
    co_await untilChoice;
    // Unlike the host and configuration stages, this one may be given up: the launch goes on with
    // the tables already present.
    if (st->choice != 1) break;
    PHP_ClientConfig::DownloadUrlDirty = true;
    const auto pause = Pause(languageBackoff);
    co_await pause;
  }

  // Server directory. A window that never fetched one (a hotfix run on a fresh window)
  // fetches it now instead of waiting for a fetch that was never started.
  if (!mPHPServerInfoStarted) {
    mPHPServerInfoStarted = true;
    Engine::Async::Forget(PHPServerInfo(), "EntranceLoading.PHPServerInfo");
  }
  Utils::RetryBackoff directoryBackoff;
  // The wait ends at once if the background fetch finished during the earlier stages. After a
  // failure the user confirms, and a new fetch is started before the loop waits again.
  for (;;) {
    co_await untilServerInfo;
    if (mQueryPHPServerInfoOk) break;
    st->done = false;
    Dialog(Language::Get("Common_Txt_RemoteProblem"), 1, 0, nullptr, [st] { st->done = true; });
    co_await untilDone;
    const auto pause = Pause(directoryBackoff);
    co_await pause;
    PHP_URL::SetDirty(true);
    Engine::Async::Forget(PHPServerInfo(), "EntranceLoading.PHPServerInfo");
  }

  // Comes after every update stage, so the assets and scripts start once the files have settled.
  // LuaManager has to be initialised before the entry script is required.
  Asset::Assets::Instance().Init();
  ForScript::LuaManager::Instance().Init();
  ForScript::LuaManager::Instance().Require("core/entrance");
}

// Either reply sets the shared flag and so ends the wait. A failed reply leaves DEVICE_ID
// unchanged, and there is no second attempt.
Task<void> EntranceLoading::SDK_DeviceId() {
  auto self = Self();
  auto done = std::make_shared<bool>(false);
  const WaitUntil untilAnswered{[done] { return *done; }};
  Trace(LaunchStep::DeviceIdRequested);
  ZQSDK_Package::ZQSDK_BasicLib::sys_info(
      "device_id",
      [done](const std::string& id) {
        SDKTool::DEVICE_ID = id;
        Trace(LaunchStep::DeviceIdReceived);
        *done = true;
      },
      [done](std::int32_t, const std::string&) {
        Trace(LaunchStep::DeviceIdFailed);
        *done = true;
      });
  co_await untilAnswered;
}

// The empty optional stands for "no answer yet", so one value serves both the wait and the result.
// isAIHelperInit is false throughout an attempt and turns true only on success, which also ends
// the loop.
Task<void> EntranceLoading::SDK_AIHelper() {
  auto self = Self();
  for (int attempts = 0;;) {
    // Each attempt has its own answer: a reply may come twice, also after its attempt.
    auto ok = std::make_shared<std::optional<bool>>();
    const WaitUntil untilAnswered{[ok] { return ok->has_value(); }};
    isAIHelperInit = false;
    Trace(LaunchStep::CustomerServiceRequested);
    ZQSDK_Package::ZQSDK_AIHelpLib::aihelp_init(
        [ok](const std::string&) {
          Trace(LaunchStep::CustomerServiceReady);
          *ok = true;
        },
        [ok](std::int32_t, const std::string&) {
          Trace(LaunchStep::CustomerServiceFailed);
          *ok = false;
        });
    co_await untilAnswered;
    // The first star follows the shared pointer and the second reads the optional, which is
    // allowed only because the wait has seen a value.
    isAIHelperInit = **ok;
    if (isAIHelperInit) co_return;
    if (++attempts >= 2) {
      Log::E("尝试{0}次无法初始化AIHelper", attempts);
      co_return;
    }
  }
}

// Works like SDK_AIHelper but keeps its result in SDKTool::AF_Id instead of a window flag. The
// answer object is new for each attempt, so a late reply to the first cannot settle the second.
Task<void> EntranceLoading::SDK_Appsflyer() {
  auto self = Self();
  for (int attempts = 0;;) {
    auto ok = std::make_shared<std::optional<bool>>();
    const WaitUntil untilAnswered{[ok] { return ok->has_value(); }};
    Trace(LaunchStep::AttributionRequested);
    ZQSDK_Package::ZQSDK_AppsflyerLib::appsflyer_uid(
        [ok](const std::string& id) {
          Trace(LaunchStep::AttributionReceived);
          SDKTool::AF_Id = id;
          *ok = true;
        },
        [ok](std::int32_t, const std::string&) {
          Trace(LaunchStep::AttributionFailed);
          *ok = false;
        });
    co_await untilAnswered;
    if (**ok) co_return;
    if (++attempts >= 2) {
      Log::E("尝试{0}次无法初始化Appsflyer", attempts);
      co_return;
    }
  }
}

// Queries the area map first, since its ids drive the login server and server list queries that
// follow, one area at a time. The first failure ends the fetch with a negative result, and a retry
// begins again from the area map.
Task<void> EntranceLoading::PHPServerInfo() {
  auto self = Self();
  mPHPServerInfoDone = false;
  // The result is written before the done flag, because a waiter woken by the flag reads the
  // result next.
  auto finish = [this](bool ok) {
    mQueryPHPServerInfoOk = ok;
    mPHPServerInfoDone = true;
  };
  Trace(LaunchStep::AreaMapStarted);
  if (!co_await Guarded(PHP_AreaMap::Query(), "PHP_AreaMap.Query")) {
    Trace(LaunchStep::AreaMapFailed);
    finish(false);
    co_return;
  }
  Trace(LaunchStep::AreaMapDone);
  // Emptied before refilling, so that entries from an earlier, partly failed fetch do not mix with
  // the new ones.
  PHP_LoginServer::Clear();
  Trace(LaunchStep::LoginServersStarted);
  // Iterates over a copy of the ids: the loop suspends at each query, and a change to the area map
  // in the meantime would otherwise invalidate the iteration.
  for (std::int32_t area : std::vector(PHP_AreaMap::AreaIds())) {
    if (!co_await Guarded(PHP_LoginServer::Query(area), "PHP_LoginServer.Query")) {
      Trace(LaunchStep::LoginServersFailed);
      finish(false);
      co_return;
    }
  }
  Trace(LaunchStep::LoginServersDone);
  PHP_ServerList::Clear();
  Trace(LaunchStep::ServerListsStarted);
  for (std::int32_t area : std::vector(PHP_AreaMap::AreaIds())) {
    if (!co_await Guarded(PHP_ServerList::Query(area), "PHP_ServerList.Query")) {
      Trace(LaunchStep::ServerListsFailed);
      finish(false);
      co_return;
    }
  }
  Trace(LaunchStep::ServerListsDone);
  // An empty area map also ends here: both loops run zero times and the fetch counts as
  // successful.
  finish(true);
}

}  // namespace T7Framework

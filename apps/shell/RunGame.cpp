#include "apps/shell/RunGame.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <thread>
#include <algorithm>

#include "Engine/Audio/AudioSettings.h"
#include "Engine/Core/Application.h"
#include "Engine/Core/FrameLoop.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Scene.h"
#include "Engine/Core/Time.h"
#include "Engine/Render/RenderTexture.h"
#include "Engine/Storage/Settings.h"
#include "Engine/UI/List.h"
#include "Engine/UI/Root.h"
#include "Engine/UI/Widgets.h"
#include "Engine/Window/GameWindow.h"
#include "T7Framework/Asset/AssetHotfixManager.h"
#include "T7Framework/Asset/AssetVersionManager.h"
#include "T7Framework/launch/ConfirmDialog.h"
#include "T7Framework/launch/Entrance.h"
#include "T7Framework/launch/EntranceLoading.h"
#include "T7Framework/Config/LaunchSteps.h"
#include "T7Framework/Config/SDKTool.h"
#include "T7Framework/launch/ShellWiring.h"
#include "T7Framework/launch/UpdatePrompt.h"
#include "tools/nativesdk/NativeSdk.h"

namespace t7app {
namespace {

namespace fs = std::filesystem;
using T7Framework::CommonComfirm;
using T7Framework::EntranceLoading;
using T7Framework::RecommendedUpdate;

// The terminal's view of the launch: one progress line, redrawn when it changes, and the
// dialogs as questions.
class TerminalView {
 public:
  TerminalView(RunReport& report, const RunOptions& options) : report_(report), options_(options) {
    tty_ = isatty(STDERR_FILENO) != 0;
  }

  void Frame(bool answerDialogs = true) {
    ObserveProgress();
    if (answerDialogs) ObserveDialogs();
  }

  void Finish() {
    if (!tty_ && !pending_.empty()) std::fprintf(stderr, "%s\n", pending_.c_str());  // the last state shown
    pending_.clear();
    if (drawn_ && tty_ && !options_.quiet) std::fprintf(stderr, "\n");
  }

  void OnStep(int step) {
    lastStep_ = step;
    dirty_ = true;
  }

 private:
  void ObserveProgress() {
    auto w = EntranceLoading::instance;
    if (!w || !w->progressBar) return;
    int target = static_cast<int>(std::lround(w->progressBar->value()));
    if (report_.progressMarks.empty() || report_.progressMarks.back() != target) report_.progressMarks.push_back(target);
    int shown = static_cast<int>(std::lround(w->progressBar->displayValue()));
    std::string text = w->ProgressText();
    if (shown != shown_ || text != text_) dirty_ = true;
    shown_ = shown;
    text_ = text;
    if (dirty_ && !options_.quiet) Draw();
    dirty_ = false;
  }

  void Draw() {
    constexpr int kWidth = 30;
    int filled = std::clamp(shown_, 0, 100) * kWidth / 100;
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.append(static_cast<std::size_t>(kWidth - filled), '.');
    std::string line = "[" + bar + "] " + std::to_string(shown_) + "%  step " + std::to_string(lastStep_);
    if (auto name = T7Framework::LaunchStep::Name(lastStep_); !name.empty()) line += " " + std::string(name);
    if (!text_.empty()) line += "  " + text_;
    if (tty_) {
      std::fprintf(stderr, "\r%-90s", line.c_str());
      drawn_ = true;
    } else if (line != lastLine_) {
      // A log file gets a line a second at most; the newest state waits for its turn.
      const auto now = std::chrono::steady_clock::now();
      if (printed_ && now - lastPrint_ < std::chrono::seconds(1)) {
        pending_ = line;
      } else {
        std::fprintf(stderr, "%s\n", line.c_str());
        pending_.clear();
        printed_ = true;
        lastPrint_ = now;
      }
    }
    lastLine_ = line;
  }

  void ObserveDialogs() {
    auto dialog = CommonComfirm::instance;
    bool confirmUp = dialog && dialog->isShowing() && !dialog->isHiding();
    auto prompt = RecommendedUpdate::instance;
    bool promptUp = prompt && prompt->isShowing() && !prompt->isHiding();
    if (!confirmUp && !promptUp) {
      asked_ = false;
      return;
    }
    if (!asked_) {
      asked_ = true;
      std::string what = confirmUp ? dialog->contentStr : std::string("client update available");
      report_.dialogs.push_back(what);
      if (!options_.quiet) {
        if (drawn_) std::fprintf(stderr, "\n");
        std::fprintf(stderr, "%s\n", what.c_str());
        if (!options_.yes) std::fprintf(stderr, "  answer y (confirm) or n (decline): ");
      }
    }
    std::optional<bool> answer;
    if (options_.yes) {
      answer = true;
    } else {
      pollfd p{STDIN_FILENO, POLLIN, 0};
      if (poll(&p, 1, 0) > 0) {
        std::string line;
        if (!std::getline(std::cin, line)) {
          // Nobody is left to answer: confirming would retry for ever, so the run ends here.
          report_.unanswered = true;
          if (drawn_) std::fprintf(stderr, "\n");
          std::fprintf(stderr,
                       "standard input ended before the question was answered: the launch stops (run with --yes to "
                       "confirm every question)\n");
          Engine::Application::Quit(kExitUnanswered);
          return;
        } else if (!line.empty()) {
          answer = line[0] == 'y' || line[0] == 'Y';
        }
      }
    }
    if (!answer) return;
    if (confirmUp) {
      Engine::UI::Button* b = *answer ? dialog->btnRight : dialog->btnLeft;
      if (b && b->visibleInHierarchy()) b->FireClick();
      else if (dialog->btnRight) dialog->btnRight->FireClick();  // a one-button dialog
    } else if (promptUp) {
      auto* b = *answer && prompt->btnLater && prompt->btnLater->visibleInHierarchy() ? prompt->btnLater : prompt->btnGoto;
      if (b) b->FireClick();
    }
    asked_ = false;
  }

  RunReport& report_;
  const RunOptions& options_;
  bool tty_ = false;
  bool drawn_ = false;
  bool dirty_ = false;
  bool asked_ = false;
  int shown_ = -1;
  int lastStep_ = 0;
  std::string text_;
  std::string lastLine_;
  std::string pending_;  // not yet printed (no terminal): shown at the next second or at the end
  bool printed_ = false;
  std::chrono::steady_clock::time_point lastPrint_;
};

// Takes the picture of the first confirm dialog (or of the sample's lobby screen). While the
// dialog waits for its picture it must not be answered, so the terminal view leaves it
// alone until then.
class DialogScreenshot {
 public:
  DialogScreenshot(std::string path, std::string of)
      : path_(std::move(path)), lobby_(of == "lobby" || of == "effects"), effects_(of == "effects") {}

  bool active() const { return !path_.empty(); }
  bool taken() const { return taken_; }
  bool holdsDialogs() const { return active() && !lobby_ && !taken_; }

  void Frame() {
    if (!active() || taken_) return;
    if (requested_) {
      if (Engine::GameWindow::screenshotPending()) return;
      taken_ = true;
      std::fprintf(stderr, "screenshot saved to %s\n", path_.c_str());
      Engine::Application::Quit(0);
      return;
    }
    bool up;
    if (effects_) {
      up = EffectsShown(Engine::UI::Root::Instance());
    } else if (lobby_) {
      up = LobbyShown(Engine::UI::Root::Instance());
    } else {
      auto dialog = CommonComfirm::instance;
      up = dialog && dialog->isShowing() && !dialog->isHiding();
    }
    settled_ = up ? settled_ + 1 : 0;
    if (settled_ >= (effects_ ? kEffectsSettleFrames : kSettleFrames)) {
      Engine::GameWindow::RequestScreenshot(path_);
      requested_ = true;
    }
  }

 private:
  // Frames a dialog stays up before its picture: its show tween has finished by then.
  static constexpr int kSettleFrames = 30;
  // The effects dialog shows at once (no tween) and stays only while its two-second clip
  // plays: at least six frames, frames being cut at a third of a second.
  static constexpr int kEffectsSettleFrames = 3;
  // The lobby's screen is up: its main component is on stage and its carousel has stopped.
  static bool LobbyShown(const Engine::UI::UIComponent& c) {
    for (auto& child : c.children()) {
      auto* comp = child->As<Engine::UI::UIComponent>();
      if (!comp || !comp->visible()) continue;
      auto& src = comp->sourceItem();
      if (src && src->packageName == "Lobby" && src->itemName == "LobbyMain") {
        auto* areas = comp->GetChild<Engine::UI::UIComponent>("areas");
        auto* list = areas ? areas->GetChild<Engine::UI::List>("list") : nullptr;
        return list && list->numItems() > 0 && !list->scrollPane().isAnimating() && !list->scrollPane().isDragging();
      }
      if (LobbyShown(*comp)) return true;
    }
    return false;
  }
  // The sample's effects dialog is up over its blurred backdrop and its clip shows a
  // decoded frame.
  static bool EffectsShown(const Engine::UI::UIComponent& c) {
    for (auto& child : c.children()) {
      auto* comp = child->As<Engine::UI::UIComponent>();
      if (!comp || !comp->visible()) continue;
      auto& src = comp->sourceItem();
      if (src && src->packageName == "Lobby" && src->itemName == "EffectsDialog") {
        auto* backdrop = comp->GetChild<Engine::UI::Loader>("backdrop");
        auto* video = comp->GetChild<Engine::UI::Loader>("video");
        if (!backdrop || !backdrop->texture || !video || !video->texture || !video->texture->renderTexture) return false;
        const auto& rt = *video->texture->renderTexture;
        return rt.IsCreated() && rt.at(rt.width() / 2, rt.height() / 2)[3] > 0;
      }
      if (EffectsShown(*comp)) return true;
    }
    return false;
  }
  std::string path_;
  bool lobby_ = false;
  bool effects_ = false;
  int settled_ = 0;
  bool requested_ = false;
  bool taken_ = false;
};

}  // namespace

Tools::NativeSdk::Profile NativeProfile(const std::string& path, const std::filesystem::path& gameDir) {
  if (!path.empty()) return Tools::NativeSdk::Profile::Load(path);
  const fs::path shipped = gameDir / kDefaultSdkProfile;
  if (fs::exists(shipped)) return Tools::NativeSdk::Profile::Load(shipped.string());
  return {};
}

RunReport RunGame(const RunOptions& options) {
  RunReport report;
  auto started = std::chrono::steady_clock::now();

  fs::path game = fs::absolute(options.gameDir);
  if (!fs::is_directory(game)) throw BadGameError("no game directory " + game.string());
  auto platform = Engine::Application::ParsePlatform(options.platform);
  if (!platform) throw std::runtime_error("unknown platform \"" + options.platform + "\" (pc, android or ios)");

  std::string persistent = options.persistentDir;
  // A persistent directory made for this run alone goes with it, as a fresh install would.
  struct TemporaryDirectory {
    fs::path path;
    ~TemporaryDirectory() {
      if (path.empty()) return;
      Engine::Settings::Close();
      std::error_code ec;
      fs::remove_all(path, ec);
    }
  } madeHere;
  if (persistent.empty()) {
    std::string tmpl = (fs::temp_directory_path() / "t7-persistent-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot create a persistent directory");
    persistent = tmpl;
    madeHere.path = persistent;
  }
  fs::create_directories(persistent);
  if (!options.screenshot.empty() && !options.window) throw std::runtime_error("--screenshot needs --window");
  if (options.debugLog) std::ofstream(fs::path(persistent) / "debugLog").put('\n');

  auto entrance = [&] {
    try {
      return T7Framework::EntranceFile::Load((game / T7Framework::EntranceFile::kFileName).string());
    } catch (const std::exception& e) {
      throw BadGameError(e.what());
    }
  }();
  Engine::Application::setPlatform(*platform);
  Engine::Application::SetDirectories(fs::absolute(persistent).string(), game.string(), game.string());
  if (!entrance.applicationVersion.empty()) Engine::Application::setVersion(entrance.applicationVersion);
  Engine::Settings::Open(Engine::Application::persistentDataPath());
  T7Framework::WireShellServices();
  struct NativeLayer {
    ~NativeLayer() { Tools::NativeSdk::NativeSdk::Uninstall(); }
  } nativeLayer;
  if (Engine::Application::isMobilePlatform() || !options.sdkProfile.empty())
    Tools::NativeSdk::NativeSdk::Install(NativeProfile(options.sdkProfile, game));

  TerminalView view(report, options);
  DialogScreenshot shot(options.screenshot, options.screenshotOf);
  int observer = T7Framework::SDKTool::AddObserver([&](const T7Framework::SDKTool::StepReport& r) {
    report.steps.push_back(r.stepId);
    view.OnStep(r.stepId);
  });
  // The launch routine, caught the first frame it exists: the scripts may close the window
  // (and drop the instance) long before the run ends.
  Engine::Async::Task<void> loading;
  int frameHook = Engine::FrameLoop::Main().Add(Engine::FramePhase::EndOfFrame, [&] {
    if (!loading.Valid() && EntranceLoading::instance && EntranceLoading::instance->loadingTask().Valid())
      loading = EntranceLoading::instance->loadingTask();
    shot.Frame();
    view.Frame(!shot.holdsDialogs());
  });

  if (options.window) Engine::GameWindow::Open();
  if (options.audio) {
    try {
      Engine::Audio::AudioSettings::SetOutput(std::make_unique<Engine::Audio::SdlOutput>());
    } catch (const std::exception& e) {
      // No sound card: the run goes on, in real time, into the null output.
      Engine::Debug::LogWarning(std::string(e.what()) + "; playing into the null output");
      Engine::Audio::AudioSettings::SetOutput(std::make_unique<Engine::Audio::NullOutput>());
    }
  }

  // An exception before the launch routine exists means the launch window could not be
  // built (a missing or malformed launch file): nothing will ever happen after it.
  int logHook = Engine::Debug::Subscribe([&](const std::string& message, const std::string&, Engine::LogType type) {
    if (type == Engine::LogType::Exception && !loading.Valid() && report.startFailure.empty())
      report.startFailure = message;
  });

  // The entry object is filled before it wakes, as the editor would have it.
  auto* go = Engine::GameObject::Create("Entrance");
  go->SetActive(false);
  auto* e = go->AddComponent<T7Framework::Entrance>();
  e->selectIndex = options.select.value_or(entrance.selectIndex);
  e->configs = entrance.configs;
  go->SetActive(true);

  std::uint64_t frames = 0;
  using clock = std::chrono::steady_clock;
  auto period = options.fps > 0 ? std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / options.fps))
                                : clock::duration::zero();
  auto next = clock::now();
  bool timedOut = false;
  while (!Engine::Application::quitRequested() && (options.maxFrames == 0 || frames < options.maxFrames)) {
    Engine::FrameLoop::Main().Step();
    ++frames;
    if (options.window && !Engine::GameWindow::IsOpen()) Engine::Application::Quit(0);
    // A launch that failed outside its own retries has nothing left to wait for.
    if (loading.IsFaulted() || !report.startFailure.empty()) break;
    if (options.timeoutSeconds > 0 &&
        std::chrono::duration<double>(clock::now() - started).count() > options.timeoutSeconds) {
      timedOut = true;
      break;
    }
    if (options.stopWhen && options.stopWhen()) {
      timedOut = true;
      break;
    }
    if (period > clock::duration::zero()) {
      next += period;
      auto now = clock::now();
      if (next < now)
        next = now;
      else
        std::this_thread::sleep_until(next);
    }
  }
  Engine::Application::RaiseQuit();
  view.Finish();

  report.entryScriptStarted = loading.IsDone() && !loading.IsFaulted();
  report.screenshotTaken = shot.taken();
  auto& hot = T7Framework::Asset::AssetHotfixManager::Instance();
  report.downloadBytes = hot.DownloadedSize;
  if (std::find(report.steps.begin(), report.steps.end(), 924) != report.steps.end())
    report.downloadedBundles = static_cast<int>(T7Framework::Asset::AssetVersionManager::Instance().UpdateBundles.size());

  Engine::FrameLoop::Main().Remove(frameHook);
  Engine::Debug::Unsubscribe(logHook);
  T7Framework::SDKTool::RemoveObserver(observer);
  if (options.window) Engine::GameWindow::Close();
  if (!report.startFailure.empty())
    report.exitCode = kExitBadGame;
  else if (timedOut)
    report.exitCode = kExitTimedOut;
  else if (loading.IsFaulted() || e->routine().IsFaulted())
    report.exitCode = kExitFailed;
  else
    report.exitCode = Engine::Application::exitCode();
  if (shot.active() && !shot.taken()) {
    std::fprintf(stderr, options.screenshotOf == "lobby"     ? "the lobby was not shown: no screenshot taken\n"
                         : options.screenshotOf == "effects" ? "the effects dialog was not shown: no screenshot taken\n"
                                                             : "no confirm dialog was shown: no screenshot taken\n");
    if (report.exitCode == 0) report.exitCode = 1;
  }
  report.seconds = std::chrono::duration<double>(clock::now() - started).count();
  return report;
}

}  // namespace t7app

// Shows the launch window's confirm dialog over the loading screen, with the log console's
// badge, in a real window; saves the picture as a PNG and prints where the parts are.
//   ui_screenshot_app --out shot.png [--frames N] [--packaged DIR] [--console open]
#include <cstdio>
#include <cstring>
#include <string>

#include <fmt/format.h>

#include "Engine/Core/Application.h"
#include "Engine/Core/FrameLoop.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Scene.h"
#include "Engine/UI/UI.h"
#include "Engine/Window/GameWindow.h"
#include "T7Framework/Utils/DebugUI.h"
#include "T7Framework/Utils/EngineLogListener.h"

using namespace Engine;

namespace {

// Gives the rectangle as a JSON array of x, y, width and height, the order in which the test
// indexes it. The object's origin is taken to root units and everything is multiplied by the
// root's scale factor to reach picture pixels: at scale 2, a width of 100 is written as 200.
std::string RectJson(const UI::UIObject* o) {
  Vector2 a = o->LocalToRoot({0, 0});
  float s = UI::Root::Instance().contentScaleFactor();
  return fmt::format("[{}, {}, {}, {}]", a.x * s, a.y * s, o->width() * s, o->height() * s);
}

// The package has to be added before this is called. A result that is not a UIComponent casts to
// null and throws, which main turns into exit code 1.
std::shared_ptr<UI::Window> ShowComponent(const std::string& component) {
  auto content = std::dynamic_pointer_cast<UI::UIComponent>(UI::Package::CreateObject("EntranceLoading", component));
  if (!content) throw std::runtime_error("the package has no component " + component);
  auto w = std::make_shared<UI::Window>();
  w->SetContentPane(content);
  w->Show();
  w->MakeFullScreen();
  return w;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out, packaged = T7_SOURCE_DIR "/samples/demo/packaged";
  int frames = 5;
  bool consoleOpen = false;
  // Arguments are read in flag and value pairs. A last flag without a value is ignored: with
  // "--out a.png --frames", i stops at 3 and frames stays 5. An unknown flag is skipped together
  // with its value.
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--out")) out = argv[i + 1];
    else if (!std::strcmp(argv[i], "--frames")) frames = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--packaged")) packaged = argv[i + 1];
    else if (!std::strcmp(argv[i], "--console")) consoleOpen = !std::strcmp(argv[i + 1], "open");
  }
  if (out.empty()) {
    std::fprintf(stderr, "usage: %s --out FILE.png [--frames N] [--packaged DIR]\n", argv[0]);
    return 1;
  }
  Application::SetDirectories(packaged, packaged, packaged);
  try {
    GameWindow::Open({"t7 screenshot", 1280, 720});
  } catch (const std::exception& e) {
    // The test for a missing display matches this prefix and exit code 2; other failures return 1.
    std::fprintf(stderr, "no window: %s\n", e.what());
    return 2;
  }
  try {
    UI::Root::Instance().SetContentScaleFactor(1280, 720);
    T7Framework::Utils::EngineLogListener::EnableDebugLog();
    Debug::SetConsoleEnabled(false);
    // Together with the later Write, this logs three infos, two warnings and two errors, so every
    // severity checked on the badge has entries.
    for (int i = 0; i < 3; ++i) Debug::Log(fmt::format("step {}", i));
    Debug::LogWarning("slow host");
    Debug::LogWarning("retrying");
    Debug::LogError("download failed");
    auto* console = Scene::Active().Find("DebugUI")->GetComponent<T7Framework::Utils::DebugUI>();
    // This makes x 1152, so the test samples the icons at 1158 and looks for the counts from 1216
    // to 1280.
    console->floatPoSize.x = 1280 - 128;  // where a tester leaves it: at the right edge
    console->floatPoSize.y = 40;
    console->isFloat = !consoleOpen;
    Debug::Write(LogType::Error, "request timed out\nafter 3 tries", "at Download\nat Launch");

    UI::Package::AddPackage("Loading/ui/EntranceLoading");
    auto loading = ShowComponent("EntranceLoading");
    auto* screen = loading->contentPane();
    screen->GetChild<UI::ProgressBar>("processBar")->SetValue(60);
    screen->GetChild("tipsTxt")->SetText("Tip: the [color=#FFD24A]repair[/color] button checks every file.");

    auto dialog = ShowComponent("CommonComfirm");
    auto* d = dialog->contentPane();
    d->GetController("sizeCtrl")->SetSelectedIndex(1);
    d->GetController("btnNum")->SetSelectedIndex(1);
    d->GetController("maskClick")->SetSelectedIndex(1);
    d->GetChild("txtTitle")->SetText("Tips");
    d->GetChild("txtContent")->SetText("The download failed. Check the network and try again.");
    d->GetChild("btnConfirm1")->SetText("Cancel");
    d->GetChild("btnConfirm2")->SetText("Retry");

    // With the default of 5, seven steps run in all: these, one after the optional toggle, and one
    // for the capture.
    for (int i = 0; i < frames; ++i) FrameLoop::Main().Step(1.0 / 60);
    if (consoleOpen) console->ToggleEntry(console->errors.back());
    FrameLoop::Main().Step(1.0 / 60);
    // The request is only carried out by a later step, so one must follow before the pending
    // check.
    GameWindow::RequestScreenshot(out);
    FrameLoop::Main().Step(1.0 / 60);
    if (GameWindow::screenshotPending()) throw std::runtime_error("the screenshot was not taken");

    auto& b = console->floatPoSize;
    // The test parses from after "RESULT " to the next newline, so the JSON must stay on one line.
    // The badge rectangle is printed without the UI scale factor.
    std::printf("RESULT {\"width\": %d, \"height\": %d, \"title\": %s, \"frame\": %s, \"retry\": %s, "
                "\"badge\": [%g, %g, %g, %g]}\n",
                GameWindow::width(), GameWindow::height(), RectJson(d->GetChild("txtTitle")).c_str(),
                RectJson(d->GetChild("frame")).c_str(), RectJson(d->GetChild("btnConfirm2")).c_str(), b.x, b.y,
                b.width, b.height);
    GameWindow::Close();
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "failed: %s\n", e.what());
    GameWindow::Close();
    return 1;
  }
}

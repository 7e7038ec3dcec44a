#include "Engine/Window/GameWindow.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include <fmt/format.h>

#include "Engine/Core/Application.h"
#include "Engine/Core/Log.h"
#include "Engine/DebugGui/Gui.h"
#include "Engine/DebugGui/Input.h"
#include "Engine/UI/Root.h"
#include "Engine/Window/Draw.h"
#include "Engine/Render/Png.h"

namespace Engine {

namespace {

struct State {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  ImGuiContext* imgui = nullptr;
  ImFont* font = nullptr;
  int inputSource = 0;
  int presenter = 0;
  int quitHandler = 0;
  int width = 0, height = 0;
  Vector2 pressAt;
  std::string screenshot;
};

State& S() {
  static auto* s = new State();
  return *s;
}

const char* kSystemFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
};

void Resized(int w, int h) {
  auto& s = S();
  s.width = w;
  s.height = h;
  UI::Root::Instance().SetScreenSize(w, h);
  DebugGui::Gui::SetScreenSize(w, h);
}

// System events, read at the start of each frame.
void Poll() {
  auto& s = S();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    ImGui_ImplSDL2_ProcessEvent(&e);
    switch (e.type) {
      case SDL_QUIT: Application::Quit(0); break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          int w = 0, h = 0;
          SDL_GetRendererOutputSize(s.renderer, &w, &h);
          Resized(w, h);
        }
        if (e.window.event == SDL_WINDOWEVENT_LEAVE) UI::Root::Instance().SetPointerPosition(std::nullopt);
        break;
      case SDL_MOUSEMOTION:
        Input::QueueMove(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
        UI::Root::Instance().SetPointerPosition(Vector2{static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        int button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
        Vector2 at{static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        Input::QueueMove(at.x, at.y);
        Input::QueueButton(button, down);
        if (button != 0) break;
        if (down) {
          s.pressAt = at;
        } else if (std::hypot(at.x - s.pressAt.x, at.y - s.pressAt.y) < 10 &&
                   !DebugGui::Gui::IsPointerOverGui(s.pressAt) && !DebugGui::Gui::IsPointerOverGui(at)) {
          // A tap (not a drag) that the debug GUI did not take goes to the UI.
          UI::Root::Instance().Tap(at.x, at.y);
        }
        break;
      }
      case SDL_MOUSEWHEEL: Input::QueueScroll(static_cast<float>(e.wheel.y)); break;
      default: break;
    }
  }
}

void Present(const DebugGui::Pass& pass) {
  auto& s = S();
  if (!s.window) return;
  ImGui::SetCurrentContext(s.imgui);
  ImGui_ImplSDLRenderer_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  WindowDraw::DrawUI(ImGui::GetBackgroundDrawList(), s.font, UI::Root::Instance());
  WindowDraw::DrawGui(ImGui::GetForegroundDrawList(), s.font, pass);
  ImGui::Render();
  SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
  SDL_RenderClear(s.renderer);
  ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
  if (!s.screenshot.empty()) {
    std::string path = std::move(s.screenshot);
    s.screenshot.clear();
    try {
      PngImage img;
      SDL_GetRendererOutputSize(s.renderer, &img.width, &img.height);
      img.rgba.resize(static_cast<std::size_t>(img.width) * img.height * 4);
      if (SDL_RenderReadPixels(s.renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, img.rgba.data(), img.width * 4) != 0)
        throw std::runtime_error(fmt::format("cannot read the window's pixels: {}", SDL_GetError()));
      WritePng(path, img);
    } catch (const std::exception& ex) {
      Debug::LogError(fmt::format("screenshot {}: {}", path, ex.what()));
    }
  }
  SDL_RenderPresent(s.renderer);
}

}  // namespace

void GameWindow::Open(const WindowOptions& options) {
  auto& s = S();
  if (s.window) return;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) throw std::runtime_error(fmt::format("cannot start the video system: {}", SDL_GetError()));
  Uint32 flags = SDL_WINDOW_RESIZABLE | (options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
  s.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                              options.height, flags);
  if (!s.window) {
    std::string why = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw std::runtime_error(fmt::format("cannot open a window: {}", why));
  }
  // A hardware renderer when there is one; the software one works on any display (Xvfb).
  const char* want = std::getenv("T7_RENDERER");
  bool software = want && std::string(want) == "software";
  if (!software) s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_ACCELERATED);
  if (!s.renderer) s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
  if (!s.renderer) {
    std::string why = SDL_GetError();
    Close();
    throw std::runtime_error(fmt::format("cannot draw in the window: {}", why));
  }

  IMGUI_CHECKVERSION();
  s.imgui = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no layout file next to the game
  io.LogFilename = nullptr;
  std::string fontPath = options.fontPath;
  if (fontPath.empty())
    for (const char* f : kSystemFonts)
      if (std::filesystem::exists(f)) {
        fontPath = f;
        break;
      }
  if (!fontPath.empty()) {
    static const ImWchar ranges[] = {0x0020, 0x00FF, 0x0400, 0x052F, 0x2000, 0x206F, 0};
    s.font = io.Fonts->AddFontFromFileTTF(fontPath.c_str(), 40.0f, nullptr, ranges);
    if (!s.font) Debug::LogWarning(fmt::format("window: cannot read the font {}; using the built-in one", fontPath));
  }
  if (!s.font) s.font = io.Fonts->AddFontDefault();
  ImGui_ImplSDL2_InitForSDLRenderer(s.window);
  ImGui_ImplSDLRenderer_Init(s.renderer);

  int w = 0, h = 0;
  SDL_GetRendererOutputSize(s.renderer, &w, &h);
  Resized(w, h);
  s.inputSource = Input::AddSource(Poll);
  s.presenter = DebugGui::Gui::AddPresenter(Present);
  s.quitHandler = Application::OnQuit([] { GameWindow::Close(); });
}

bool GameWindow::IsOpen() { return S().window != nullptr; }

void GameWindow::Close() {
  auto& s = S();
  if (s.inputSource) Input::RemoveSource(s.inputSource);
  if (s.presenter) DebugGui::Gui::RemovePresenter(s.presenter);
  if (s.quitHandler) Application::RemoveHandler(s.quitHandler);
  s.inputSource = s.presenter = s.quitHandler = 0;
  if (s.imgui) {
    ImGui::SetCurrentContext(s.imgui);
    ImGui_ImplSDLRenderer_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(s.imgui);
    s.imgui = nullptr;
    s.font = nullptr;
  }
  if (s.renderer) SDL_DestroyRenderer(s.renderer);
  if (s.window) SDL_DestroyWindow(s.window);
  if (s.window || s.renderer) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  s.renderer = nullptr;
  s.window = nullptr;
  if (!s.screenshot.empty()) Debug::LogError(fmt::format("screenshot {}: the window closed first", s.screenshot));
  s.screenshot.clear();
  s.width = s.height = 0;
}

void GameWindow::RequestScreenshot(const std::string& path) { S().screenshot = path; }
bool GameWindow::screenshotPending() { return !S().screenshot.empty(); }
int GameWindow::width() { return S().width; }
int GameWindow::height() { return S().height; }

}  // namespace Engine

/*
 * Opens the game's SDL window, feeds system input to the engine and paints each frame. Open makes
 * the window, the renderer and the ImGui context, then registers Poll as an input source and
 * Present as a presenter. Present draws the UI, reads it back as the screen's picture, draws the
 * debug GUI over it and writes a requested screenshot before showing the result. All of it works
 * on the one State returned by S(), whose frame number tells which uploads are in use. Close
 * undoes Open and also runs when the application quits.
 */
#include "Engine/Window/GameWindow.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <vector>

#include <fmt/format.h>

#include "Engine/Core/Application.h"
#include "Engine/Core/Log.h"
#include "Engine/DebugGui/Gui.h"
#include "Engine/DebugGui/Input.h"
#include "Engine/UI/Root.h"
#include "Engine/Window/Draw.h"
#include "Engine/Render/Png.h"
#include "Engine/Render/RenderTexture.h"
#include "Engine/Render/Texture2D.h"

namespace Engine {

namespace {

// A loader picture uploaded to the renderer. Keyed by the source's address; the weak
// reference tells a new object at a reused address from the old one.
struct Upload {
  std::weak_ptr<const void> source;
  SDL_Texture* texture = nullptr;
  int width = 0, height = 0;
  std::uint64_t version = 0;
  std::uint64_t frame = 0;  // the last frame that drew it
};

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
  std::map<const void*, Upload> uploads;
  std::uint64_t frame = 0;
  std::shared_ptr<RenderTexture> picture;
};

State& S() {
  // Allocated once and never deleted, so it outlives other statics when the process ends.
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
  Screen::SetSize(w, h);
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
          // The size is asked from the renderer, in pixels, because that is what drawing uses; the
          // event carries window units.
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
        // The move goes in first so that the press is seen at its own position.
        Input::QueueMove(at.x, at.y);
        Input::QueueButton(button, down);
        if (button != 0) break;
        // Pressed at (100, 100), a release at (103, 104) is 5 away and a tap; at (106, 108) it is
        // 10 away and a drag.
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

void DestroyUpload(Upload& u) {
  if (u.texture) SDL_DestroyTexture(u.texture);
  u.texture = nullptr;
}

// The renderer's copy of an RGBA picture, uploaded again when its size or version changed.
// Render textures carry no version (passes write them in place), so they are uploaded
// every frame they are drawn, once however many loaders show them.
SDL_Texture* Uploaded(const std::shared_ptr<const void>& source, int w, int h, const std::uint8_t* rgba, std::uint64_t version,
                      bool alwaysFresh) {
  auto& s = S();
  Upload& u = s.uploads[source.get()];
  // owner_before is false both ways only for the same owner, so an entry left from another object
  // at this address is dropped.
  if (u.source.owner_before(source) || source.owner_before(u.source) || u.source.expired()) {
    DestroyUpload(u);
    u = Upload{source};
    // The largest value stands for nothing uploaded yet, so the first use counts as stale.
    u.version = ~std::uint64_t{0};
  }
  if (!u.texture || u.width != w || u.height != h) {
    DestroyUpload(u);
    // ABGR8888 names a packed 32-bit value; on a little-endian machine its bytes lie in memory as
    // R, G, B, A, which matches rgba.
    u.texture = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!u.texture) {
      Debug::LogError(fmt::format("window: cannot make a {}x{} texture: {}", w, h, SDL_GetError()));
      return nullptr;
    }
    SDL_SetTextureBlendMode(u.texture, SDL_BLENDMODE_BLEND);
    u.width = w;
    u.height = h;
    u.version = ~std::uint64_t{0};
  }
  // For a render texture the frame number decides: the first loader in a frame uploads, the next
  // ones find u.frame equal and reuse it.
  const bool stale = alwaysFresh ? u.frame != s.frame : u.version != version;
  if (stale && rgba) SDL_UpdateTexture(u.texture, nullptr, rgba, w * 4);
  u.version = version;
  u.frame = s.frame;
  return u.texture;
}

ImTextureID LoaderTexture(const UI::UiTexture& t) {
  if (auto& rt = t.renderTexture) {
    if (!rt->IsCreated()) return nullptr;
    return Uploaded(rt, rt->width(), rt->height(), rt->pixels().data(), 0, true);
  }
  if (auto& tex = t.nativeTexture) return Uploaded(tex, tex->width(), tex->height(), tex->pixels().data(), tex->version(), false);
  return nullptr;
}

// Uploads no loader drew this frame are let go.
void DropUnusedUploads() {
  auto& s = S();
  // Has to run after DrawUI has stamped what it used; earlier, uploads would still carry the last
  // frame's number and be dropped.
  for (auto it = s.uploads.begin(); it != s.uploads.end();) {
    if (it->second.frame != s.frame || it->second.source.expired()) {
      DestroyUpload(it->second);
      it = s.uploads.erase(it);
    } else {
      ++it;
    }
  }
}

void RenderLists(const ImDrawData& all, std::vector<ImDrawList*> lists) {
  if (lists.empty()) return;
  // The copy keeps the display size and position of the whole; only the lists and their totals are
  // replaced. It points into the local vector, so it is good for this call only.
  ImDrawData part = all;
  part.CmdLists = lists.data();
  part.CmdListsCount = static_cast<int>(lists.size());
  part.TotalVtxCount = part.TotalIdxCount = 0;
  for (auto* l : lists) {
    part.TotalVtxCount += l->VtxBuffer.Size;
    part.TotalIdxCount += l->IdxBuffer.Size;
  }
  ImGui_ImplSDLRenderer_RenderDrawData(&part);
}

// What the game's UI showed this frame, without the debug GUI over it, becomes the screen's
// picture: cameras that render the screen (the blurred backdrop) see what the player saw.
void KeepPicture() {
  auto& s = S();
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(s.renderer, &w, &h);
  if (w <= 0 || h <= 0) return;
  // Someone may still hold last frame's picture; it is theirs to keep unchanged.
  if (!s.picture || s.picture.use_count() > 2 || s.picture->width() != w || s.picture->height() != h)
    s.picture = std::make_shared<RenderTexture>(w, h);
  // The picture is reused only while at most two references to it exist, counted as this state's
  // and the one handed to Screen.
  s.picture->Create();
  if (SDL_RenderReadPixels(s.renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, s.picture->pixels().data(), w * 4) != 0) {
    Debug::LogWarning(fmt::format("window: cannot read the picture back: {}", SDL_GetError()));
    return;
  }
  Screen::SetPicture(s.picture);
}

void Present(const DebugGui::Pass& pass) {
  auto& s = S();
  if (!s.window) return;
  ImGui::SetCurrentContext(s.imgui);
  // ImGui::NewFrame needs the size and time that the backends set, so they come first.
  ImGui_ImplSDLRenderer_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  // Counted up before drawing, so that a new entry, whose frame is 0, is never taken for one
  // already uploaded in this frame.
  ++s.frame;
  static const WindowDraw::TextureLookup textures = LoaderTexture;
  // The UI goes into the background list and the debug GUI into the foreground list, which is how
  // they are told apart after Render.
  WindowDraw::DrawUI(ImGui::GetBackgroundDrawList(), s.font, UI::Root::Instance(), textures);
  DropUnusedUploads();
  WindowDraw::DrawGui(ImGui::GetForegroundDrawList(), s.font, pass);
  ImGui::Render();
  SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
  SDL_RenderClear(s.renderer);
  // The UI first, read back as the screen's picture, then the debug GUI over it.
  const ImDrawData& data = *ImGui::GetDrawData();
  std::vector<ImDrawList*> ui, rest;
  for (int i = 0; i < data.CmdListsCount; ++i)
    (data.CmdLists[i] == ImGui::GetBackgroundDrawList() ? ui : rest).push_back(data.CmdLists[i]);
  RenderLists(data, ui);
  KeepPicture();
  RenderLists(data, rest);
  if (!s.screenshot.empty()) {
    // Taken out first, so a screenshot that fails is logged once and not tried again every frame.
    // The pixels are read before SDL_RenderPresent, after which the back buffer is undefined.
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
    // Copied before the cleanup, which may change SDL's error text.
    std::string why = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw std::runtime_error(fmt::format("cannot open a window: {}", why));
  }
  // A hardware renderer when there is one; the software one works on any display (Xvfb).
  const char* want = std::getenv("T7_RENDERER");
  bool software = want && std::string(want) == "software";
  if (!software) s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_ACCELERATED);
  // Reached with no renderer both when software was asked for and when no hardware renderer could
  // be made.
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
    // Pairs of first and last character, ended by 0. Static, because ImGui keeps the pointer and
    // reads it when the atlas is built, after Open.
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
  // Registered last, when everything Poll and Present use exists.
  s.inputSource = Input::AddSource(Poll);
  s.presenter = DebugGui::Gui::AddPresenter(Present);
  s.quitHandler = Application::OnQuit([] { GameWindow::Close(); });
}

bool GameWindow::IsOpen() { return S().window != nullptr; }

void GameWindow::Close() {
  auto& s = S();
  // Unregistered first, so no more input or frames arrive; then things go in order of need:
  // textures and the ImGui backends before the renderer, the renderer before its window.
  if (s.inputSource) Input::RemoveSource(s.inputSource);
  if (s.presenter) DebugGui::Gui::RemovePresenter(s.presenter);
  if (s.quitHandler) Application::RemoveHandler(s.quitHandler);
  s.inputSource = s.presenter = s.quitHandler = 0;
  for (auto& [key, u] : s.uploads) DestroyUpload(u);
  s.uploads.clear();
  if (s.picture && Screen::picture() == s.picture) Screen::SetPicture(nullptr);
  s.picture = nullptr;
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
  // Tested while the pointers are still set, so the video system is released once and a second
  // Close does nothing to it.
  if (s.window || s.renderer) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  s.renderer = nullptr;
  s.window = nullptr;
  if (!s.screenshot.empty()) Debug::LogError(fmt::format("screenshot {}: the window closed first", s.screenshot));
  s.screenshot.clear();
  s.width = s.height = 0;
}

// The next Present writes it; a second request before that replaces the first, and an empty path
// means none is pending.
void GameWindow::RequestScreenshot(const std::string& path) { S().screenshot = path; }
bool GameWindow::screenshotPending() { return !S().screenshot.empty(); }
int GameWindow::width() { return S().width; }
int GameWindow::height() { return S().height; }

}  // namespace Engine

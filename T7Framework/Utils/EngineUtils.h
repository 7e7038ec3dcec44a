#pragma once
// Small engine-facing helpers for the scripts: null tests, replacement, legacy animation
// state, async-operation wrapping, the font coverage test, image decoding and the frame's
// pointer input.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "Engine/Animation/Animation.h"
#include "Engine/Async/Scheduler.h"
#include "Engine/Async/Task.h"
#include "Engine/Core/FormatArg.h"
#include "Engine/Core/Scene.h"
#include "Engine/DebugGui/Input.h"
#include "Engine/Render/Font.h"
#include "Engine/Render/Texture2D.h"

namespace T7Framework::Utils {

class EngineUtils {
 public:
  // True for none, or a value whose text is "null" or "Null".
  static bool IsNull(const Engine::FormatArg& o);
  // True for none or a destroyed engine object.
  static bool IsObjNull(const Engine::Object* o);
  // Every occurrence of toReplace, compared byte for byte; an empty toReplace is an
  // error (std::invalid_argument).
  static std::string Replace(std::string_view src, std::string_view toReplace, std::string_view content);

  // The playback state of the clip, or null without an animation or such a clip.
  static Engine::AnimationState* GetAnimationClipState(const Engine::Animation* animation, const std::string& clipName);

  // The stand-in's asynchronous operations are tasks already; this one completes with the
  // operation's result, resumed at the frame's update point after the operation ended.
  template <class T>
  static Engine::Async::Task<T> AsyncOperationToTask(Engine::Async::Task<T> ao) {
    if constexpr (std::is_void_v<T>) {
      co_await ao;
      co_await Engine::Async::NextFrame{};
    } else {
      T result = co_await ao;
      co_await Engine::Async::NextFrame{};
      co_return result;
    }
  }

  // Whether the font (or, without one, the default font "Fonts/MinionPro-Regular" of the
  // packaged resources, loaded once) has a glyph for every character of the text other
  // than the two spaces U+0020 and U+3000. Empty text, and no font at all (logged as the
  // error "font is null"), count as covered.
  static bool IncludedInFont(const std::string& str, const Engine::Font* font);
  static inline const char* kDefaultFontPath = "Fonts/MinionPro-Regular";

  // Decodes the image bytes into the texture; false (texture unchanged) for bytes this
  // build cannot read or no texture.
  static bool LoadImage(Engine::Texture2D* tex, std::span<const std::uint8_t> data);

  // The frame's pointer input.
  static bool GetMouseButtonDown(int button) { return Engine::Input::GetMouseButtonDown(button); }
  static bool GetMouseButtonUp(int button) { return Engine::Input::GetMouseButtonUp(button); }
  static bool GetMouseButton(int button) { return Engine::Input::GetMouseButton(button); }
  // Throws std::out_of_range for an index outside the frame's touches.
  static Engine::Touch GetTouch(int index) { return Engine::Input::GetTouch(index); }
  // Screen pixels, y from the top (the window's convention); z is 0.
  static Engine::Vector3 GetMousePosition() {
    const Engine::Vector2 p = Engine::Input::mousePosition();
    return {p.x, p.y, 0};
  }
};

}  // namespace T7Framework::Utils

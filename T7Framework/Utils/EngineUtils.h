#pragma once
// Small engine-facing helpers for the scripts. (Pointer input, image decoding, the font
// coverage test, legacy animation state and async-operation wrapping belong to engine
// parts this build does not model and are not provided here.)
#include <string>
#include <string_view>

#include "Engine/Core/FormatArg.h"
#include "Engine/Core/Scene.h"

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
};

}  // namespace T7Framework::Utils

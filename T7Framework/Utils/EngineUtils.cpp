/*
 * Implements the script helpers that need more than a forwarding call: null tests, text
 * replacement, animation state lookup, font coverage and image decoding. The calls are independent
 * of each other; the only state kept is the default font, which the process-state reset clears.
 */
#include "T7Framework/Utils/EngineUtils.h"

#include <stdexcept>

#include "Engine/Core/Log.h"
#include "Engine/Core/ProcessState.h"
#include "T7Framework/Utils/StringUtility.h"

namespace T7Framework::Utils {

// Only these two spellings count: "NULL", an empty string and the number 0 are not null.
bool EngineUtils::IsNull(const Engine::FormatArg& o) {
  if (std::holds_alternative<std::monostate>(o)) return true;
  const auto* text = std::get_if<std::string>(&o);
  return text && (*text == "null" || *text == "Null");
}

bool EngineUtils::IsObjNull(const Engine::Object* o) { return !o || o->IsDestroyed(); }

std::string EngineUtils::Replace(std::string_view src, std::string_view toReplace, std::string_view content) {
  // An empty pattern would match at the same position for ever, and the loop below would not end.
  if (toReplace.empty()) throw std::invalid_argument("EngineUtils.Replace: the text to replace is empty");
  std::string out;
  out.reserve(src.size());
  std::size_t pos = 0;
  // The search resumes behind each hit, so inserted text is not searched again. Replacing "aa" by
  // "b" in "aaa" gives "ba".
  for (std::size_t hit; (hit = src.find(toReplace, pos)) != std::string_view::npos; pos = hit + toReplace.size()) {
    out.append(src, pos, hit - pos);
    out.append(content);
  }
  out.append(src, pos);
  return out;
}

Engine::AnimationState* EngineUtils::GetAnimationClipState(const Engine::Animation* animation, const std::string& clipName) {
  if (!animation || animation->IsDestroyed()) return nullptr;
  return animation->State(clipName);
}

namespace {

struct DefaultFont {
  bool tried = false;
  std::shared_ptr<Engine::Font> font;
};
DefaultFont& Default() {
  static DefaultFont d;
  return d;
}

// A fresh process has not looked for the default font yet.
const Engine::ProcessStateReset g_reset{"EngineUtils", Engine::ResetStage::Services, [] { Default() = {}; }};

}  // namespace

bool EngineUtils::IncludedInFont(const std::string& str, const Engine::Font* font) {
  if (str.empty()) return true;
  if (!font) {
    auto& d = Default();
    if (!d.tried) {
      // Set before loading, so a failed load is not repeated on every call.
      d.tried = true;
      d.font = Engine::Font::Load(kDefaultFontPath);
    }
    font = d.font.get();
  }
  if (!font) {
    Engine::Debug::LogError("font is null");
    return true;
  }
  // Asks the font for the characters before their metrics are read below.
  font->RequestCharactersInTexture(str);
  // Character by character as the text's UTF-16 units, as the layout counts them.
  for (char16_t unit : StringUtility::Utf8ToUtf16(str)) {
    Engine::CharacterInfo info;
    font->GetCharacterInfo(unit, info);
    // A box from -1 to 1 on both axes is taken as a missing glyph, and the two spaces are exempt.
    // A character beyond U+FFFF is tested as its two surrogate units.
    const bool empty = info.minX == -1 && info.minY == -1 && info.maxX == 1 && info.maxY == 1;
    if (empty && unit != u'\u3000' && unit != u' ') return false;
  }
  return true;
}

bool EngineUtils::LoadImage(Engine::Texture2D* tex, std::span<const std::uint8_t> data) {
  return tex && !tex->IsDestroyed() && tex->LoadImage(data);
}

}  // namespace T7Framework::Utils

#include "T7Framework/Utils/EngineUtils.h"

#include <stdexcept>

namespace T7Framework::Utils {

bool EngineUtils::IsNull(const Engine::FormatArg& o) {
  if (std::holds_alternative<std::monostate>(o)) return true;
  const auto* text = std::get_if<std::string>(&o);
  return text && (*text == "null" || *text == "Null");
}

bool EngineUtils::IsObjNull(const Engine::Object* o) { return !o || o->IsDestroyed(); }

std::string EngineUtils::Replace(std::string_view src, std::string_view toReplace, std::string_view content) {
  if (toReplace.empty()) throw std::invalid_argument("EngineUtils.Replace: the text to replace is empty");
  std::string out;
  out.reserve(src.size());
  std::size_t pos = 0;
  for (std::size_t hit; (hit = src.find(toReplace, pos)) != std::string_view::npos; pos = hit + toReplace.size()) {
    out.append(src, pos, hit - pos);
    out.append(content);
  }
  out.append(src, pos);
  return out;
}

}  // namespace T7Framework::Utils

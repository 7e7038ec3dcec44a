#pragma once
// The bridge's callbacks as the scripts pass them: Lua functions, nil leaving one out. The
// binding files take the script's function in these shapes and hand the libraries their
// own callback types (an empty one where the script gave nil).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "ZQSDK_Package/ZQSDK_BasicLib.h"
#include "ZQSDK_Package/ZQSDK_Error.h"

namespace ZQSDK_Package::ZQSDK_Lua {

using LuaText = std::function<void(std::string)>;
using LuaFail = std::function<void(std::int32_t, std::string)>;
template <class R>
using LuaModel = std::function<void(std::optional<R>)>;

inline ZQSDK_TextCallback Text(LuaText fn) {
  if (!fn) return nullptr;
  return [fn](const std::string& s) { fn(s); };
}
inline ZQSDK_FailCallback Fail(LuaFail fn) {
  if (!fn) return nullptr;
  return [fn](std::int32_t code, const std::string& s) { fn(code, s); };
}
template <class R>
ZQSDK_ModelCallback<R> Model(LuaModel<R> fn) {
  if (!fn) return nullptr;
  return [fn](const std::optional<R>& r) { fn(r); };
}

}  // namespace ZQSDK_Package::ZQSDK_Lua

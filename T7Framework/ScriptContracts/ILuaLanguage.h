#pragma once
// The scripts' final say over a text: texts holding "[[" markers are handed to the script
// table "LuaLanguage", whose Replace fills the markers in. The Lua side implements this.
#include <string>

namespace T7Framework::ForScreen {

class ILuaLanguage {
 public:
  virtual ~ILuaLanguage() = default;
  virtual std::string Replace(const std::string& text) = 0;
};

}  // namespace T7Framework::ForScreen

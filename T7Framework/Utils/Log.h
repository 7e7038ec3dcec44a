#pragma once
// The shell's log facade: "[yyyy-MM-dd HH:mm:ss.fff] " + format, with the placeholders of
// format filled from the arguments by the engine log.
#include <string>
#include <string_view>
#include <type_traits>

#include "Engine/Core/FormatArg.h"

namespace T7Framework::Utils {

class Log {
 public:
  // On from start; off writes nothing.
  static inline bool enable = true;

  static void I(std::string_view format, const Engine::FormatArgs& content = {});
  static void W(std::string_view format, const Engine::FormatArgs& content = {});
  static void E(std::string_view format, const Engine::FormatArgs& content = {});

  template <class A, class... Rest>
    requires(!std::is_same_v<std::remove_cvref_t<A>, Engine::FormatArgs>)
  static void I(std::string_view format, A&& a, Rest&&... rest) {
    I(format, Engine::Args(std::forward<A>(a), std::forward<Rest>(rest)...));
  }
  template <class A, class... Rest>
    requires(!std::is_same_v<std::remove_cvref_t<A>, Engine::FormatArgs>)
  static void W(std::string_view format, A&& a, Rest&&... rest) {
    W(format, Engine::Args(std::forward<A>(a), std::forward<Rest>(rest)...));
  }
  template <class A, class... Rest>
    requires(!std::is_same_v<std::remove_cvref_t<A>, Engine::FormatArgs>)
  static void E(std::string_view format, A&& a, Rest&&... rest) {
    E(format, Engine::Args(std::forward<A>(a), std::forward<Rest>(rest)...));
  }

  // "yyyy-MM-dd HH:mm:ss.fff" of the current local time.
  static std::string Now();
};

}  // namespace T7Framework::Utils

#pragma once
// Log facade calls with arguments for this subsystem. The arguments are handed over as a
// named list: an unnamed one would select the facade's variadic overload again.
#include <string_view>
#include <utility>

#include "Engine/Core/FormatArg.h"
#include "T7Framework/Utils/Log.h"

namespace T7Framework::Network::detail {

template <class... A>
void LogI(std::string_view format, A&&... a) {
  const Engine::FormatArgs args = Engine::Args(std::forward<A>(a)...);
  Utils::Log::I(format, args);
}
template <class... A>
void LogW(std::string_view format, A&&... a) {
  const Engine::FormatArgs args = Engine::Args(std::forward<A>(a)...);
  Utils::Log::W(format, args);
}
template <class... A>
void LogE(std::string_view format, A&&... a) {
  const Engine::FormatArgs args = Engine::Args(std::forward<A>(a)...);
  Utils::Log::E(format, args);
}

}  // namespace T7Framework::Network::detail

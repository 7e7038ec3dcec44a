#pragma once
// libcurl's process-wide set-up, done once before the first handle of any kind.
#include <curl/curl.h>

#include <mutex>
#include <stdexcept>

namespace Engine::Net {

inline void EnsureCurlInitialised() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw std::runtime_error("libcurl could not be initialised");
  });
}

}  // namespace Engine::Net

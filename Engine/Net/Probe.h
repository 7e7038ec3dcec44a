#pragma once
// A synchronous HTTP probe for the few callers that must have an answer before they
// return. It blocks only the calling thread: it runs on its own handle, outside the
// frame pump, so requests in flight there are not touched. http://, https:// and file://.
#include <cstdint>
#include <filesystem>
#include <string>

#include "Engine/Net/Http.h"

namespace Engine::Net {

struct ProbeOptions {
  std::string url;
  HttpMethod method = HttpMethod::Get;  // Get or Head
  double timeout = 0;                   // seconds for the whole probe; 0: none
  bool stopAtFirstByte = false;         // return as soon as body data has arrived
  std::filesystem::path saveTo;         // when set, the body received is written here
  int maxRedirects = 32;
};

struct ProbeResult {
  ErrorKind errorKind = ErrorKind::None;
  std::string error;
  long status = 0;
  // Body bytes of a successful answer; an error page counts as no data.
  std::int64_t bytesReceived = 0;
};

// Throws std::invalid_argument for a method other than Get or Head, std::runtime_error
// when `saveTo` cannot be opened; every transfer failure is reported in the result.
ProbeResult BlockingProbe(const ProbeOptions& options);

}  // namespace Engine::Net

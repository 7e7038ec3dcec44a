/*
 * Runs one GET or HEAD through libcurl's easy interface and returns only when it has ended.
 * BlockingProbe sets up the handle and an optional output file, while OnData, called from inside
 * curl_easy_perform, counts and stores the body and may end the transfer early. Both share a
 * ProbeState on the caller's stack, which is why it must outlive the perform call. Setup problems
 * throw; transfer outcomes are returned in the result.
 */
#include "Engine/Net/Probe.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "Engine/Net/CurlGlobal.h"

namespace Engine::Net {
namespace {

struct ProbeState {
  CURL* easy = nullptr;
  std::FILE* sink = nullptr;
  bool stopAtFirstByte = false;
  bool stoppedEarly = false;
  std::int64_t received = 0;
};

std::size_t OnData(char* data, std::size_t size, std::size_t count, void* user) {
  auto& s = *static_cast<ProbeState*>(user);
  std::size_t n = size * count;
  long code = 0;
  curl_easy_getinfo(s.easy, CURLINFO_RESPONSE_CODE, &code);
  // Claiming the bytes as handled lets the transfer end normally, so the status decides the error
  // kind.
  if (code >= 400) return n;  // an error page is not the file
  s.received += static_cast<std::int64_t>(n);
  if (s.sink) std::fwrite(data, 1, n, s.sink);
  // The whole first chunk has been counted and written by now, so bytesReceived is usually more
  // than 1.
  if (s.stopAtFirstByte && n > 0) {
    s.stoppedEarly = true;
    return 0;  // makes curl stop here; reported as a write error, which we expect
  }
  return n;
}

}  // namespace

ProbeResult BlockingProbe(const ProbeOptions& options) {
  if (options.method != HttpMethod::Get && options.method != HttpMethod::Head)
    throw std::invalid_argument("a probe is a GET or a HEAD");
  EnsureCurlInitialised();

  ProbeState state;
  state.stopAtFirstByte = options.stopAtFirstByte;
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy(curl_easy_init(), &curl_easy_cleanup);
  if (!easy) throw std::runtime_error("libcurl easy handle could not be created");
  state.easy = easy.get();

  // Closes the file on every way out, including exceptions; a null pointer is never passed to
  // fclose.
  std::unique_ptr<std::FILE, decltype(&std::fclose)> sink(nullptr, &std::fclose);
  if (!options.saveTo.empty() && options.method == HttpMethod::Get) {
    sink.reset(std::fopen(options.saveTo.c_str(), "wb"));
    if (!sink) throw std::runtime_error("cannot open probe file " + options.saveTo.string() + ": " + std::strerror(errno));
    state.sink = sink.get();
  }

  char errorBuffer[CURL_ERROR_SIZE] = {};
  CURL* e = easy.get();
  curl_easy_setopt(e, CURLOPT_URL, options.url.c_str());
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorBuffer);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnData);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &state);
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https,file");
  // Narrower than the line above, so a server cannot redirect a probe to a local file.
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, options.maxRedirects != 0 ? 1L : 0L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(options.maxRedirects));
  if (options.method == HttpMethod::Head) curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
  // Rounded up because libcurl reads 0 as no limit: 0.0004 s becomes 1 ms instead of 0.
  if (options.timeout > 0) curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(std::ceil(options.timeout * 1000.0)));

  CURLcode rc = curl_easy_perform(e);

  ProbeResult result;
  curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &result.status);
  result.bytesReceived = state.received;
  // A write error counts as success only when OnData asked for the stop. The status is still
  // checked after that.
  if (rc != CURLE_OK && !(rc == CURLE_WRITE_ERROR && state.stoppedEarly)) {
    result.errorKind = ErrorKind::Network;
    result.error = errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc);
  } else if (result.status >= 400) {
    result.errorKind = ErrorKind::HttpStatus;
    result.error = "HTTP " + std::to_string(result.status);
  }
  return result;
}

}  // namespace Engine::Net

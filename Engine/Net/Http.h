#pragma once
// HTTP requests for the frame thread.
//
// An HttpRequest is configured, then sent; from then on it progresses only inside the
// network pump that runs once per frame (FrameLoop's Pump phase), within a time budget, so
// no frame ever waits on the network. Completion is seen by polling (isDone, errorKind) or
// by awaiting the Task returned by Send. A request in flight is kept alive by the pump
// until it completes or is aborted, so a caller may drop its handle at any time.
//
// http:// and https:// go through libcurl's multi interface. file:// addresses (packaged
// data) are read by the pump itself in bounded chunks, because libcurl reads a local file
// whole inside one call, which would stall a frame on a large file.
//
// Everything here must be used from the frame thread only.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Engine/Async/Task.h"

namespace Engine::Net {

enum class HttpMethod { Get, Post, Head };

// How a finished request ended. HttpStatus: a response arrived with status >= 400.
// Network: no usable response (refused, reset, time-out, bad address, local file error,
// aborted); `error()` carries the transport's message.
enum class ErrorKind { None, HttpStatus, Network };

struct HttpPump;

using HeaderList = std::vector<std::pair<std::string, std::string>>;
using FormFields = std::vector<std::pair<std::string, std::string>>;

class HttpRequest : public std::enable_shared_from_this<HttpRequest> {
 public:
  using Ptr = std::shared_ptr<HttpRequest>;

  static Ptr Get(std::string url);
  static Ptr Head(std::string url);
  // Body: the fields, application/x-www-form-urlencoded, in the order given.
  static Ptr PostForm(std::string url, const FormFields& fields);
  static Ptr PostForm(std::string url, const std::map<std::string, std::string>& fields);

  ~HttpRequest();
  HttpRequest(const HttpRequest&) = delete;
  HttpRequest& operator=(const HttpRequest&) = delete;

  // ---- configuration (before Send; changing a sent request throws std::logic_error) ----

  // Adds a request header (a later one with the same name replaces it).
  HttpRequest& SetHeader(std::string name, std::string value);
  // A limit on the whole exchange, for small requests. 0: none.
  HttpRequest& SetTimeout(double seconds);
  // For large downloads, where no whole-request limit fits: a limit on connecting, and
  // failure when fewer than `bytesPerSecond` arrive for `seconds` in a row. 0: none.
  HttpRequest& SetConnectTimeout(double seconds);
  HttpRequest& SetLowSpeedLimit(long bytesPerSecond, double seconds);
  // Redirects followed at most (0: none followed; the 3xx response is the answer).
  HttpRequest& SetMaxRedirects(int count);
  // Body goes to this file instead of memory; the folders are created. `append` keeps
  // what the file holds. Only bodies of successful (2xx) answers are written: without
  // `append` the file is replaced once such a body starts, so a request that fails
  // before that leaves it as it was.
  HttpRequest& DownloadToFile(std::filesystem::path path, bool append = false);
  // Asks for the body from `offset` on ("Range: bytes=offset-", sent even for 0) with
  // identity encoding, optionally only while the resource still matches `ifRange` (an
  // ETag or an HTTP date). When a server answers a ranged request to an appending file
  // with the whole body (200 instead of 206), the file is restarted from empty so that it
  // never holds the start of the resource twice.
  HttpRequest& SetRangeFrom(std::int64_t offset, std::string ifRange = {});
  // With DownloadToFile: called with the body bytes each time they have been written to
  // the file, in file order (inside the pump), so that a caller can hash them on the way
  // in instead of reading the file back. It must not throw or touch other requests.
  using FileDataObserver = std::function<void(const char* data, std::size_t size)>;
  HttpRequest& OnFileData(FileDataObserver observer);

  // ---- running ----

  // Starts the request (once; later calls only return the task). Throws when the request
  // cannot be set up (for example the download file cannot be opened). The task completes
  // with this request when it has finished, whatever the outcome; it never faults.
  Async::Task<Ptr> Send();
  // Stops a running request; it finishes at once as a Network error "Request aborted".
  // Nothing for a request that is not running.
  void Abort();

  // ---- state (valid at any time) ----

  const std::string& url() const { return url_; }
  HttpMethod method() const { return method_; }
  bool isStarted() const { return started_; }
  bool isDone() const { return done_; }
  ErrorKind errorKind() const { return errorKind_; }
  // Empty while no error; "HTTP/1.1 404 Not Found" style for HttpStatus; the
  // transport's message for Network.
  const std::string& error() const { return error_; }
  // Status of the last response (after redirects); 0 before one arrived. file://
  // reads report 200 (206 from a range start), 416 past the end.
  long responseCode() const { return status_; }
  // Body bytes received so far by this request (not counting what an appended file
  // held before).
  std::int64_t downloadedBytes() const { return downloaded_; }
  // With DownloadToFile, once done: how long the file was when the request closed it;
  // nullopt when it never had it open (a HEAD, a body that never started, a failure before
  // the file). Saves the caller a look up of the path to check what landed.
  std::optional<std::int64_t> fileSize() const { return fileSize_; }
  // The response's Content-Length once its headers arrived; -1 when unknown.
  std::int64_t contentLength() const { return contentLength_; }
  // Headers of the last response, in arrival order; lookup ignores case.
  const HeaderList& responseHeaders() const { return responseHeaders_; }
  std::optional<std::string> GetResponseHeader(std::string_view name) const;
  // The body when it went to memory.
  const std::string& text() const { return body_; }
  // Hands the body over (the request keeps an empty one); for callers that own the
  // finished request and want no copy.
  std::string TakeText() { return std::move(body_); }

 private:
  friend struct HttpPump;
  struct Transfer;
  HttpRequest(HttpMethod method, std::string url);
  void CheckNotStarted() const;

  // Called by the pump.
  std::size_t OnBody(const char* data, std::size_t size);
  void OnHeaderLine(std::string_view line);
  void Finish(ErrorKind kind, std::string error);

  HttpMethod method_;
  std::string url_;
  HeaderList requestHeaders_;
  std::string postBody_;
  double timeout_ = 0;
  double connectTimeout_ = 0;
  long lowSpeedBytes_ = 0;
  double lowSpeedSeconds_ = 0;
  int maxRedirects_ = 32;
  std::filesystem::path file_;
  bool toFile_ = false;
  bool append_ = false;
  std::optional<std::int64_t> rangeFrom_;
  bool rangeHeaderSent_ = false;
  FileDataObserver fileObserver_;

  bool started_ = false;
  bool done_ = false;
  ErrorKind errorKind_ = ErrorKind::None;
  std::string error_;
  long status_ = 0;
  std::string statusLine_;
  std::int64_t downloaded_ = 0;
  std::int64_t contentLength_ = -1;
  std::optional<std::int64_t> fileSize_;
  HeaderList responseHeaders_;
  std::string body_;
  std::unique_ptr<Transfer> transfer_;
  std::optional<Async::TaskCompletionSource<Ptr>> completion_;
};

// The pump that drives every sent HttpRequest. It hooks itself into the frame loop when
// the first request is sent.
class HttpClient {
 public:
  // Time one frame's pump may spend on transfers (seconds; default 4 ms). When no
  // transfer has data ready the pump waits for one once, within what is left of the
  // budget, then stops. Once the time is up, a transfer that is handed more body bytes
  // pauses until the next frame (its bytes are kept, not lost), so a frame runs past the
  // budget by about one piece of body per transfer (16 KiB), not by one whole call.
  // Each transfer still takes at least one piece per frame.
  static void SetFrameBudget(double seconds);
  static double FrameBudget();
  // Body bytes one frame may take, all transfers together, paused the same way (0, the
  // default: only the time budget). A transfer's first piece in a frame is always taken.
  static void SetFrameByteBudget(std::int64_t bytes);
  static std::int64_t FrameByteBudget();
  // Size of one read from a connection or a local file (default 64 KiB). Larger reads
  // cost fewer system calls per byte; the budgets, not this size, bound a frame.
  static void SetReadBufferSize(long bytes);
  static long ReadBufferSize();

  // Runs transfers for up to the frame budget. The frame loop calls it; tests and
  // benchmarks may call it directly.
  static void Pump();
  // Requests currently in flight.
  static std::size_t ActiveCount();
  // Aborts everything in flight (shutdown, test teardown).
  static void AbortAll();
};

// Case-insensitive ASCII comparison, as header names are compared.
bool HeaderNameEquals(std::string_view a, std::string_view b);

}  // namespace Engine::Net

#include "Engine/Net/Http.h"

#include "Engine/Core/ProcessState.h"
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "Engine/Core/Ascii.h"
#include "Engine/Core/FrameLoop.h"
#include "Engine/Net/CurlGlobal.h"
#include "Engine/Net/Uri.h"

namespace Engine::Net {

using Clock = std::chrono::steady_clock;

namespace {

// Header lines arrive one at a time with their CR LF.
std::string_view Trim(std::string_view s) { return Ascii::Trim(s, " \t\r\n"); }

std::optional<std::int64_t> ParseInt64(std::string_view s) {
  s = Trim(s);
  std::int64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || v < 0) return std::nullopt;
  return v;
}

std::string ErrnoText() { return std::strerror(errno); }

}  // namespace

bool HeaderNameEquals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return Ascii::ToLower(x) == Ascii::ToLower(y);
         });
}

// What one running request holds on to: its curl handle or its local source file, and the
// file its body goes to.
struct HttpRequest::Transfer {
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  char errorBuffer[CURL_ERROR_SIZE] = {};

  std::optional<std::filesystem::path> sourcePath;  // set for file:// addresses
  std::FILE* source = nullptr;
  std::int64_t sourceRemaining = 0;

  std::FILE* sink = nullptr;
  std::int64_t sinkInitialSize = 0;
  bool sinkChecked = false;
  std::string writeError;

  // Set while libcurl holds a body piece this transfer declined: the frame's share was
  // used up. The pump resumes it at the start of the next frame.
  bool paused = false;
  // The pump frame in which this transfer last took body bytes: each transfer takes at
  // least one piece per frame, so a busy neighbour cannot starve it.
  std::uint64_t servedFrame = 0;

  Transfer() = default;
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;
  ~Transfer() {
    if (headers) curl_slist_free_all(headers);
    if (easy) curl_easy_cleanup(easy);
    if (source) std::fclose(source);
    if (sink) std::fclose(sink);
  }
};

// ---------------------------------------------------------------------------------------
// The pump: every request in flight, one curl multi handle, the frame hook.

struct HttpPump {
  CURLM* multi = nullptr;
  std::vector<HttpRequest::Ptr> active;
  int hookId = 0;
  // One curl_multi_perform reads up to about a hundred buffers from a busy connection
  // before it returns: with 64 KiB reads such a call could hold a frame for a third of a
  // second. So the write callback itself watches the frame: once its time (or byte) share
  // is used, it declines the piece it is handed, which pauses that transfer and ends the
  // call; libcurl keeps the piece and hands it over again when the next frame resumes the
  // transfer. Larger reads then cost no frame time, and they save recv and poll calls
  // (libcurl still hands the body over in pieces of at most 16 KiB; bench/EngineNet
  // measures the frame bound, bench/HotUpdate the gain).
  double budget = 0.004;
  long bufferSize = 64 * 1024;
  std::int64_t byteBudget = 0;  // body bytes per frame, all transfers together; 0: no limit
  std::uint64_t frame = 0;      // bumped by every pump
  Clock::time_point frameDeadline{};
  std::int64_t frameBytes = 0;  // body bytes taken in this frame
  bool declinedThisFrame = false;
  std::uint64_t progress = 0;  // bumped whenever any transfer moves; the pump loop stops when it does not
  bool pumping = false;
  std::vector<char> fileBuffer;

  static HttpPump& Get() {
    static HttpPump p;
    return p;
  }

  ~HttpPump() {
    for (auto& r : active)
      if (multi && r->transfer_ && r->transfer_->easy) curl_multi_remove_handle(multi, r->transfer_->easy);
    active.clear();
    if (multi) curl_multi_cleanup(multi);
  }

  static std::size_t WriteCallback(char* data, std::size_t size, std::size_t count, void* user) {
    auto& r = *static_cast<HttpRequest*>(user);
    const std::size_t n = size * count;
    if (n > 0 && r.transfer_ && Get().ShareUsed(*r.transfer_, n)) {
      r.transfer_->paused = true;
      Get().declinedThisFrame = true;
      return CURL_WRITEFUNC_PAUSE;
    }
    return r.OnBody(data, n);
  }

  // Whether this frame has no room left for `n` more body bytes of transfer `t`. Its
  // first piece in a frame is always taken. Only libcurl's callbacks ask, and they run
  // only inside the pump.
  bool ShareUsed(HttpRequest::Transfer& t, std::size_t n) {
    if (t.servedFrame != frame) {
      t.servedFrame = frame;
      return false;
    }
    if (byteBudget > 0 && frameBytes + static_cast<std::int64_t>(n) > byteBudget) return true;
    return Clock::now() >= frameDeadline;
  }

  // Hands paused transfers their held pieces again. libcurl delivers (some of) them
  // before curl_easy_pause returns; a failure there is the transfer's end, since curl
  // would not report it as a finished transfer.
  void ResumePaused() {
    std::vector<HttpRequest::Ptr> paused;
    for (auto& r : active)
      if (r->transfer_ && r->transfer_->easy && r->transfer_->paused) paused.push_back(r);
    for (auto& r : paused) {
      if (r->done_ || !r->transfer_ || !r->transfer_->paused) continue;
      r->transfer_->paused = false;
      ++progress;
      if (auto rc = curl_easy_pause(r->transfer_->easy, CURLPAUSE_CONT); rc != CURLE_OK) {
        auto keep = Detach(*r);
        CloseSink(*r, false);
        auto& t = *r->transfer_;
        r->Finish(ErrorKind::Network, !t.writeError.empty() ? t.writeError : std::string(curl_easy_strerror(rc)));
      }
    }
  }
  static std::size_t HeaderCallback(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<HttpRequest*>(user)->OnHeaderLine(std::string_view(data, size * count));
    return size * count;
  }

  void Start(HttpRequest& r) {
    auto t = std::make_unique<HttpRequest::Transfer>();
    t->sourcePath = FileUriToPath(r.url_);
    if (!t->sourcePath) SetUpCurl(r, *t);

    if (r.toFile_ && r.method_ != HttpMethod::Head) {
      auto makeFolder = [&r] {
        std::error_code ec;
        if (r.file_.has_parent_path()) std::filesystem::create_directories(r.file_.parent_path(), ec);
        if (ec) throw std::runtime_error("cannot create the folder of download file " + r.file_.string() + ": " + ec.message());
      };
      // A replaced file is opened only when a successful body starts, so that a failed
      // request leaves it as it was; an appended one now, to learn what it holds. Its
      // folder is made only when the open finds none: a hot update's files mostly land
      // in folders that exist, and each look at the folder is a walk of the whole path.
      if (r.append_) {
        t->sink = std::fopen(r.file_.c_str(), "ab");
        if (!t->sink && errno == ENOENT) {
          makeFolder();
          t->sink = std::fopen(r.file_.c_str(), "ab");
        }
        if (!t->sink) throw std::runtime_error("cannot open download file " + r.file_.string() + ": " + ErrnoText());
        struct stat st {};
        if (::fstat(fileno(t->sink), &st) == 0) t->sinkInitialSize = st.st_size;
      } else {
        makeFolder();
      }
    }

    if (t->easy) {
      if (!multi) {
        EnsureCurlInitialised();
        multi = curl_multi_init();
        if (!multi) throw std::runtime_error("libcurl multi handle could not be created");
      }
      if (auto rc = curl_multi_add_handle(multi, t->easy); rc != CURLM_OK)
        throw std::runtime_error(std::string("cannot start request: ") + curl_multi_strerror(rc));
    }
    r.transfer_ = std::move(t);
    active.push_back(r.shared_from_this());
    if (hookId == 0) hookId = FrameLoop::Main().AddPump([] { HttpPump::Get().Pump(); });
  }

  void SetUpCurl(HttpRequest& r, HttpRequest::Transfer& t) {
    EnsureCurlInitialised();
    t.easy = curl_easy_init();
    if (!t.easy) throw std::runtime_error("libcurl easy handle could not be created");
    CURL* e = t.easy;
    curl_easy_setopt(e, CURLOPT_URL, r.url_.c_str());
    curl_easy_setopt(e, CURLOPT_PRIVATE, &r);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &WriteCallback);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &r);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &HeaderCallback);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &r);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, bufferSize);
    // Local files are read by the pump itself; a redirect never leads to one.
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, r.maxRedirects_ != 0 ? 1L : 0L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(r.maxRedirects_));

    switch (r.method_) {
      case HttpMethod::Get:
        break;
      case HttpMethod::Head:
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
        break;
      case HttpMethod::Post:
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.postBody_.size()));
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.postBody_.c_str());
        break;
    }
    auto ms = [](double s) { return static_cast<long>(std::ceil(s * 1000.0)); };
    if (r.timeout_ > 0) curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, ms(r.timeout_));
    if (r.connectTimeout_ > 0) curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, ms(r.connectTimeout_));
    if (r.lowSpeedBytes_ > 0 && r.lowSpeedSeconds_ > 0) {
      curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, r.lowSpeedBytes_);
      curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(std::ceil(r.lowSpeedSeconds_)));
    }
    for (const auto& [name, value] : r.requestHeaders_) {
      // "Name;" is curl's way to send a header with an empty value.
      std::string line = value.empty() ? name + ";" : name + ": " + value;
      t.headers = curl_slist_append(t.headers, line.c_str());
    }
    if (t.headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);
  }

  // Takes the request out of the pump without finishing it.
  HttpRequest::Ptr Detach(HttpRequest& r) {
    HttpRequest::Ptr keep;
    auto it = std::find_if(active.begin(), active.end(), [&](const auto& p) { return p.get() == &r; });
    if (it != active.end()) {
      keep = std::move(*it);
      active.erase(it);
    }
    if (r.transfer_ && r.transfer_->easy && multi) curl_multi_remove_handle(multi, r.transfer_->easy);
    ++progress;
    return keep;
  }

  // Closes the body file; a failure there turns a success into a write error. A
  // successful empty body still leaves an (empty) file.
  void CloseSink(HttpRequest& r, bool success) {
    auto& t = *r.transfer_;
    if (success && !t.sink && r.toFile_ && r.method_ != HttpMethod::Head && t.writeError.empty()) {
      t.sink = std::fopen(r.file_.c_str(), "wb");
      if (!t.sink) t.writeError = "cannot open download file " + r.file_.string() + ": " + ErrnoText();
    }
    if (!t.sink) return;
    struct stat st {};
    const bool flushed = std::fflush(t.sink) == 0;
    if (flushed && ::fstat(fileno(t.sink), &st) == 0) r.fileSize_ = st.st_size;
    bool failed = std::fclose(t.sink) != 0 || !flushed;
    t.sink = nullptr;
    if (failed && t.writeError.empty()) t.writeError = "Failed writing to " + r.file_.string() + ": " + ErrnoText();
  }

  void CompleteCurl(CURL* easy, CURLcode rc) {
    HttpRequest* raw = nullptr;
    curl_easy_getinfo(easy, CURLINFO_PRIVATE, &raw);
    if (!raw || !raw->transfer_ || raw->transfer_->easy != easy) return;
    auto keep = Detach(*raw);
    auto& r = *raw;
    auto& t = *r.transfer_;
    long code = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
    r.status_ = code;
    if (r.contentLength_ < 0) {
      curl_off_t len = -1;
      if (curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &len) == CURLE_OK && len >= 0) r.contentLength_ = len;
    }
    CloseSink(r, rc == CURLE_OK && code < 400);
    if (!t.writeError.empty())
      r.Finish(ErrorKind::Network, t.writeError);
    else if (rc != CURLE_OK)
      r.Finish(ErrorKind::Network, t.errorBuffer[0] ? std::string(t.errorBuffer) : std::string(curl_easy_strerror(rc)));
    else if (code >= 400)
      r.Finish(ErrorKind::HttpStatus, r.statusLine_.empty() ? "HTTP " + std::to_string(code) : r.statusLine_);
    else
      r.Finish(ErrorKind::None, {});
  }

  void DrainCurl() {
    // One message at a time: finishing a request runs its awaiters, which may abort
    // others, and curl drops an aborted handle's message from the queue.
    for (;;) {
      int left = 0;
      CURLMsg* m = curl_multi_info_read(multi, &left);
      if (!m) break;
      if (m->msg != CURLMSG_DONE) continue;
      CompleteCurl(m->easy_handle, m->data.result);
    }
  }

  void FinishFile(HttpRequest& r, ErrorKind kind, std::string error) {
    auto keep = Detach(r);
    CloseSink(r, kind == ErrorKind::None);
    if (kind == ErrorKind::None && !r.transfer_->writeError.empty()) {
      kind = ErrorKind::Network;
      error = r.transfer_->writeError;
    }
    r.Finish(kind, std::move(error));
  }

  // One step of a file:// read: open on the first step, then one buffer per step.
  void StepFile(HttpRequest& r) {
    auto& t = *r.transfer_;
    const auto& path = *t.sourcePath;
    if (!t.source) {
      struct stat st {};
      t.source = std::fopen(path.c_str(), "rb");
      if (!t.source || fstat(fileno(t.source), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::string why = t.source ? "not a regular file" : ErrnoText();
        return FinishFile(r, ErrorKind::Network, "Couldn't open file " + path.string() + ": " + why);
      }
      std::int64_t size = st.st_size;
      std::int64_t from = r.rangeFrom_.value_or(0);
      if (r.rangeFrom_ && from > 0 && from >= size) {
        r.status_ = 416;
        r.statusLine_ = "HTTP/1.1 416 Range Not Satisfiable";
        return FinishFile(r, ErrorKind::HttpStatus, r.statusLine_);
      }
      r.status_ = from > 0 ? 206 : 200;
      r.contentLength_ = size - from;
      r.responseHeaders_ = {{"Content-Length", std::to_string(size - from)}};
      if (from > 0) {
        r.responseHeaders_.emplace_back("Content-Range", "bytes " + std::to_string(from) + "-" + std::to_string(size - 1) + "/" + std::to_string(size));
        std::fseek(t.source, static_cast<long>(from), SEEK_SET);
      }
      t.sourceRemaining = size - from;
      ++progress;
      if (r.method_ == HttpMethod::Head) return FinishFile(r, ErrorKind::None, {});
      return;
    }
    if (t.sourceRemaining <= 0) return FinishFile(r, ErrorKind::None, {});
    fileBuffer.resize(static_cast<std::size_t>(bufferSize));
    auto want = static_cast<std::size_t>(std::min<std::int64_t>(t.sourceRemaining, bufferSize));
    auto got = std::fread(fileBuffer.data(), 1, want, t.source);
    if (got == 0) return FinishFile(r, ErrorKind::Network, "Failed reading file " + path.string());
    t.sourceRemaining -= static_cast<std::int64_t>(got);
    if (r.OnBody(fileBuffer.data(), got) != got) return FinishFile(r, ErrorKind::Network, t.writeError);
    if (t.sourceRemaining <= 0) FinishFile(r, ErrorKind::None, {});
  }

  void Pump() {
    if (pumping || active.empty()) return;
    pumping = true;
    struct Reset {
      bool& b;
      ~Reset() { b = false; }
    } reset{pumping};

    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(budget));
    ++frame;
    frameDeadline = deadline;
    frameBytes = 0;
    declinedThisFrame = false;
    ResumePaused();
    bool waited = false;
    while (!active.empty()) {
      const auto before = progress;
      if (multi) {
        int running = 0;
        curl_multi_perform(multi, &running);
        DrainCurl();
      }
      // Local reads: a snapshot, since finishing one runs code that may start or abort others.
      std::vector<HttpRequest::Ptr> files;
      for (auto& r : active)
        if (r->transfer_ && r->transfer_->sourcePath) files.push_back(r);
      for (auto& r : files)
        if (r->transfer_ && !r->done_) StepFile(*r);
      const auto now = Clock::now();
      if (now >= deadline) break;
      // A transfer that declined data has had its share; waiting on the sockets would only
      // sleep through what is left of the frame.
      if (declinedThisFrame || (byteBudget > 0 && frameBytes >= byteBudget)) break;
      if (progress == before) {
        // Nothing was ready: wait for the sockets once, within what is left of the budget,
        // rather than hand back a frame that would only return to find nothing again. An
        // uncapped loop then sleeps instead of spinning against the peer it waits for; a
        // frame never takes longer than the budget already allowed.
        if (waited || !multi || !files.empty() || active.empty()) break;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
        if (left <= 0) break;
        curl_multi_poll(multi, nullptr, 0, static_cast<int>(left), nullptr);
        waited = true;
      }
    }
  }
};

// ---------------------------------------------------------------------------------------
// HttpRequest

HttpRequest::HttpRequest(HttpMethod method, std::string url) : method_(method), url_(std::move(url)) {}
HttpRequest::~HttpRequest() = default;

HttpRequest::Ptr HttpRequest::Get(std::string url) { return Ptr(new HttpRequest(HttpMethod::Get, std::move(url))); }
HttpRequest::Ptr HttpRequest::Head(std::string url) { return Ptr(new HttpRequest(HttpMethod::Head, std::move(url))); }

HttpRequest::Ptr HttpRequest::PostForm(std::string url, const FormFields& fields) {
  Ptr r(new HttpRequest(HttpMethod::Post, std::move(url)));
  r->postBody_ = FormEncode(fields);
  r->SetHeader("Content-Type", "application/x-www-form-urlencoded");
  return r;
}

HttpRequest::Ptr HttpRequest::PostForm(std::string url, const std::map<std::string, std::string>& fields) {
  return PostForm(std::move(url), FormFields(fields.begin(), fields.end()));
}

void HttpRequest::CheckNotStarted() const {
  if (started_) throw std::logic_error("request to " + url_ + " was already sent; it can no longer be changed");
}

HttpRequest& HttpRequest::SetHeader(std::string name, std::string value) {
  CheckNotStarted();
  if (name.empty() || name.find_first_of(":\r\n") != std::string::npos || value.find_first_of("\r\n") != std::string::npos)
    throw std::invalid_argument("bad request header \"" + name + "\"");
  if (HeaderNameEquals(name, "Range")) rangeHeaderSent_ = true;
  for (auto& [n, v] : requestHeaders_) {
    if (HeaderNameEquals(n, name)) {
      v = std::move(value);
      return *this;
    }
  }
  requestHeaders_.emplace_back(std::move(name), std::move(value));
  return *this;
}

HttpRequest& HttpRequest::SetTimeout(double seconds) {
  CheckNotStarted();
  timeout_ = std::max(0.0, seconds);
  return *this;
}

HttpRequest& HttpRequest::SetConnectTimeout(double seconds) {
  CheckNotStarted();
  connectTimeout_ = std::max(0.0, seconds);
  return *this;
}

HttpRequest& HttpRequest::SetLowSpeedLimit(long bytesPerSecond, double seconds) {
  CheckNotStarted();
  lowSpeedBytes_ = std::max(0L, bytesPerSecond);
  lowSpeedSeconds_ = std::max(0.0, seconds);
  return *this;
}

HttpRequest& HttpRequest::SetMaxRedirects(int count) {
  CheckNotStarted();
  if (count < 0) throw std::invalid_argument("redirect limit must not be negative");
  maxRedirects_ = count;
  return *this;
}

HttpRequest& HttpRequest::OnFileData(FileDataObserver observer) {
  CheckNotStarted();
  fileObserver_ = std::move(observer);
  return *this;
}

HttpRequest& HttpRequest::DownloadToFile(std::filesystem::path path, bool append) {
  CheckNotStarted();
  if (path.empty()) throw std::invalid_argument("download file path is empty");
  file_ = std::move(path);
  toFile_ = true;
  append_ = append;
  return *this;
}

HttpRequest& HttpRequest::SetRangeFrom(std::int64_t offset, std::string ifRange) {
  CheckNotStarted();
  if (offset < 0) throw std::invalid_argument("range start must not be negative");
  rangeFrom_ = offset;
  SetHeader("Range", "bytes=" + std::to_string(offset) + "-");
  // A compressed answer would make the offsets meaningless.
  SetHeader("Accept-Encoding", "identity");
  if (!ifRange.empty()) SetHeader("If-Range", std::move(ifRange));
  return *this;
}

Async::Task<HttpRequest::Ptr> HttpRequest::Send() {
  if (done_) return Async::Task<Ptr>::FromResult(shared_from_this());
  if (started_) return completion_->GetTask();
  HttpPump::Get().Start(*this);
  started_ = true;
  completion_.emplace();
  return completion_->GetTask();
}

void HttpRequest::Abort() {
  if (!started_ || done_) return;
  auto keep = HttpPump::Get().Detach(*this);
  Finish(ErrorKind::Network, "Request aborted");
}

std::optional<std::string> HttpRequest::GetResponseHeader(std::string_view name) const {
  for (const auto& [n, v] : responseHeaders_)
    if (HeaderNameEquals(n, name)) return v;
  return std::nullopt;
}

std::size_t HttpRequest::OnBody(const char* data, std::size_t size) {
  auto& pump = HttpPump::Get();
  pump.progress += size + 1;
  pump.frameBytes += static_cast<std::int64_t>(size);
  downloaded_ += static_cast<std::int64_t>(size);
  if (!toFile_) {
    // Reserve the announced length once: growing a large body by doubling costs fresh
    // pages for every byte several times over. A lying length only costs the reservation,
    // capped so that a hostile header cannot ask for unbounded memory.
    constexpr std::int64_t kMaxReserve = std::int64_t{1} << 30;
    if (body_.empty() && contentLength_ > 0 && contentLength_ <= kMaxReserve)
      body_.reserve(static_cast<std::size_t>(contentLength_));
    body_.append(data, size);
    return size;
  }
  auto& t = *transfer_;
  // An error page is not the resource: it never lands in the target file.
  if (status_ < 200 || status_ >= 300) return size;
  if (!t.sink) {
    t.sink = std::fopen(file_.c_str(), "wb");
    if (!t.sink) {
      t.writeError = "cannot open download file " + file_.string() + ": " + ErrnoText();
      return 0;
    }
  }
  if (!t.sinkChecked) {
    t.sinkChecked = true;
    // A whole body in answer to a ranged request replaces what the file held.
    if (append_ && rangeHeaderSent_ && status_ == 200 && t.sinkInitialSize > 0) {
      std::fflush(t.sink);
      if (ftruncate(fileno(t.sink), 0) != 0) {
        t.writeError = "Failed truncating " + file_.string() + ": " + ErrnoText();
        return 0;
      }
    }
  }
  if (std::fwrite(data, 1, size, t.sink) != size) {
    t.writeError = "Failed writing to " + file_.string() + ": " + ErrnoText();
    return 0;
  }
  if (fileObserver_) fileObserver_(data, size);
  return size;
}

void HttpRequest::OnHeaderLine(std::string_view line) {
  HttpPump::Get().progress += 1;
  line = Trim(line);
  if (line.empty()) return;
  if (line.starts_with("HTTP/")) {
    // A new response (after a redirect or an interim 1xx): start its headers afresh.
    statusLine_ = std::string(line);
    responseHeaders_.clear();
    contentLength_ = -1;
    auto sp = line.find(' ');
    if (sp != std::string_view::npos) {
      auto code = line.substr(sp + 1, 3);
      long v = 0;
      std::from_chars(code.data(), code.data() + code.size(), v);
      status_ = v;
    }
    return;
  }
  auto colon = line.find(':');
  if (colon == std::string_view::npos) return;
  auto name = Trim(line.substr(0, colon));
  auto value = Trim(line.substr(colon + 1));
  if (HeaderNameEquals(name, "Content-Length")) {
    if (auto n = ParseInt64(value)) contentLength_ = *n;
  }
  responseHeaders_.emplace_back(std::string(name), std::string(value));
}

void HttpRequest::Finish(ErrorKind kind, std::string error) {
  transfer_.reset();
  done_ = true;
  errorKind_ = kind;
  error_ = std::move(error);
  auto completion = std::move(completion_);
  completion_.reset();
  if (completion) completion->SetResult(shared_from_this());
}

// ---------------------------------------------------------------------------------------
// HttpClient

void HttpClient::SetFrameBudget(double seconds) { HttpPump::Get().budget = std::max(0.0, seconds); }
double HttpClient::FrameBudget() { return HttpPump::Get().budget; }
void HttpClient::SetReadBufferSize(long bytes) {
  // libcurl accepts 1 KiB to 10 MiB.
  HttpPump::Get().bufferSize = std::clamp(bytes, 1024L, 10L * 1024 * 1024);
}
long HttpClient::ReadBufferSize() { return HttpPump::Get().bufferSize; }
void HttpClient::SetFrameByteBudget(std::int64_t bytes) { HttpPump::Get().byteBudget = std::max<std::int64_t>(0, bytes); }
std::int64_t HttpClient::FrameByteBudget() { return HttpPump::Get().byteBudget; }
void HttpClient::Pump() { HttpPump::Get().Pump(); }
std::size_t HttpClient::ActiveCount() { return HttpPump::Get().active.size(); }

void HttpClient::AbortAll() {
  auto all = HttpPump::Get().active;
  for (auto& r : all) r->Abort();
}

namespace {
const ProcessStateReset g_reset{"HttpClient", ResetStage::Work, &HttpClient::AbortAll};
}  // namespace

}  // namespace Engine::Net

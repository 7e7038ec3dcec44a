// HTTP requests against the in-process server on loopback, stepped frame by frame as the
// game would.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "Engine/Core/FrameLoop.h"
#include "Engine/Net/Http.h"
#include "Engine/Net/Probe.h"
#include "Engine/Net/Uri.h"
#include "tests/support/TempDir.h"
#include "tools/serve/HttpServer.h"

namespace {

using namespace Engine::Net;
using Engine::FrameLoop;
using Tools::Serve::FaultSet;
using Tools::Serve::HttpServer;
using Clock = std::chrono::steady_clock;
namespace http = boost::beast::http;

std::string Pattern(std::size_t size) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  return s;
}

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class HttpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    small = Pattern(1000);
    dir.Write("www/small.bin", small);
    dir.Write("www/hello.txt", "hello");
    Tools::Serve::ServerOptions o;
    o.root = dir / "www";
    o.log = [this](const std::string& line) {
      std::lock_guard lock(logMutex);
      log.push_back(line);
      logChanged.notify_all();
    };
    server = std::make_unique<HttpServer>(std::move(o));
    server->AddRoute("/echo", [](const HttpServer::Request& req) -> std::optional<HttpServer::Response> {
      HttpServer::Response res{http::status::ok, req.version()};
      res.set("X-Echo-Method", std::string(req.method_string()));
      res.body() = std::string(req[http::field::content_type]) + "|" + req.body();
      return res;
    });
    server->AddRoute("/redirect/", [](const HttpServer::Request& req) -> std::optional<HttpServer::Response> {
      int n = std::stoi(std::string(req.target().substr(10)));
      HttpServer::Response res{n > 0 ? http::status::found : http::status::ok, req.version()};
      if (n > 0) res.set(http::field::location, "/redirect/" + std::to_string(n - 1));
      res.body() = n > 0 ? "moved" : "landed";
      return res;
    });
    server->Start();
  }

  void TearDown() override {
    HttpClient::AbortAll();
    HttpClient::SetFrameBudget(defaultBudget);
    HttpClient::SetFrameByteBudget(0);
  }

  std::string Url(const std::string& path) const { return server->url() + path; }

  // Steps frames until the request is done (or a generous wall-clock limit passes).
  HttpRequest::Ptr Run(HttpRequest::Ptr req, double limitSeconds = 10) {
    req->Send();
    auto start = Clock::now();
    while (!req->isDone() && std::chrono::duration<double>(Clock::now() - start).count() < limitSeconds) FrameLoop::Main().Step(0.016);
    EXPECT_TRUE(req->isDone()) << req->url();
    return req;
  }

  // The server logs a request once its last write completed, which may be after the
  // client already has the whole answer.
  bool WaitForLog(const std::string& part) {
    std::unique_lock lock(logMutex);
    return logChanged.wait_for(lock, std::chrono::seconds(5), [&] {
      return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
    });
  }

  const double defaultBudget = HttpClient::FrameBudget();
  t7test::TempDir dir;
  std::string small;
  // The server thread writes into the log until the server stops, which may be after the
  // client has its last answer: the log outlives the server, so it is declared first.
  std::mutex logMutex;
  std::condition_variable logChanged;
  std::vector<std::string> log;
  std::unique_ptr<HttpServer> server;
};

TEST_F(HttpTest, GetToMemoryWithStatusAndHeaders) {
  auto r = HttpRequest::Get(Url("/small.bin"));
  r->Send();
  EXPECT_TRUE(r->isStarted());
  EXPECT_FALSE(r->isDone());  // nothing happens outside the frame pump
  Run(r);
  EXPECT_EQ(r->errorKind(), ErrorKind::None);
  EXPECT_EQ(r->error(), "");
  EXPECT_EQ(r->responseCode(), 200);
  EXPECT_EQ(r->text(), small);
  EXPECT_EQ(r->downloadedBytes(), 1000);
  EXPECT_EQ(r->contentLength(), 1000);
  EXPECT_EQ(r->GetResponseHeader("content-length"), "1000");
  EXPECT_EQ(r->GetResponseHeader("CONTENT-LENGTH"), "1000");
  EXPECT_FALSE(r->GetResponseHeader("X-None").has_value());
  EXPECT_EQ(HttpClient::ActiveCount(), 0u);
}

TEST_F(HttpTest, SendReturnsATaskThatCompletesWithTheRequest) {
  std::string seen;
  auto fetch = [&]() -> Engine::Async::Task<void> {
    auto done = co_await HttpRequest::Get(Url("/hello.txt"))->Send();
    seen = done->text();
  };
  auto task = fetch();
  for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20); (!task.IsDone()) && std::chrono::steady_clock::now() < until;) FrameLoop::Main().Step(0.016);
  ASSERT_TRUE(task.IsDone());
  task.Result();
  EXPECT_EQ(seen, "hello");

  // A finished request hands out a completed task.
  auto r = Run(HttpRequest::Get(Url("/hello.txt")));
  auto again = r->Send();
  ASSERT_TRUE(again.IsDone());
  EXPECT_EQ(again.Result(), r);
}

TEST_F(HttpTest, PostFormIsUrlEncodedInOrder) {
  auto r = Run(HttpRequest::PostForm(Url("/echo"), FormFields{{"b", "x y&z"}, {"a", "1"}, {"name", "ü"}}));
  EXPECT_EQ(r->GetResponseHeader("x-echo-method"), "POST");
  EXPECT_EQ(r->text(), "application/x-www-form-urlencoded|b=x%20y%26z&a=1&name=%C3%BC");
}

TEST_F(HttpTest, HeadReportsTheLengthWithoutABody) {
  auto r = Run(HttpRequest::Head(Url("/small.bin")));
  EXPECT_EQ(r->errorKind(), ErrorKind::None);
  EXPECT_EQ(r->responseCode(), 200);
  EXPECT_EQ(r->contentLength(), 1000);
  EXPECT_EQ(r->GetResponseHeader("Content-Length"), "1000");
  EXPECT_EQ(r->downloadedBytes(), 0);
  EXPECT_EQ(r->text(), "");
  EXPECT_TRUE(WaitForLog("HEAD /small.bin 200"));
}

TEST_F(HttpTest, RangedGetAppendsTheRestToAFile) {
  auto target = dir / "out/part.tmp";
  dir.Write("out/part.tmp", small.substr(0, 300));
  auto r = HttpRequest::Get(Url("/small.bin"));
  r->DownloadToFile(target, true).SetRangeFrom(300);
  Run(r);
  EXPECT_EQ(r->errorKind(), ErrorKind::None);
  EXPECT_EQ(r->responseCode(), 206);
  EXPECT_EQ(r->downloadedBytes(), 700);  // only the new bytes
  EXPECT_EQ(r->contentLength(), 700);
  EXPECT_EQ(r->text(), "");
  EXPECT_EQ(ReadFile(target), small);

  // Range from 0 is sent too, and the folders of a new file are created.
  auto fresh = HttpRequest::Get(Url("/small.bin"));
  fresh->DownloadToFile(dir / "new/dir/file.bin", true).SetRangeFrom(0);
  Run(fresh);
  EXPECT_EQ(fresh->responseCode(), 206);
  EXPECT_EQ(ReadFile(dir / "new/dir/file.bin"), small);
}

TEST_F(HttpTest, AWholeBodyInAnswerToARangeRestartsTheFile) {
  server->SetFaults(FaultSet::Parse("/small.bin:norange"));
  auto target = dir / "part.tmp";
  dir.Write("part.tmp", small.substr(0, 300));
  auto r = HttpRequest::Get(Url("/small.bin"));
  r->DownloadToFile(target, true).SetRangeFrom(300);
  Run(r);
  EXPECT_EQ(r->responseCode(), 200);
  EXPECT_EQ(r->errorKind(), ErrorKind::None);
  EXPECT_EQ(ReadFile(target), small);  // not the first 300 bytes twice
}

TEST_F(HttpTest, IfRangeMismatchGetsTheWholeBody) {
  auto target = dir / "part.tmp";
  dir.Write("part.tmp", "stale");
  auto r = HttpRequest::Get(Url("/small.bin"));
  r->DownloadToFile(target, true).SetRangeFrom(5, "\"old-etag\"");
  Run(r);
  EXPECT_EQ(r->responseCode(), 200);
  EXPECT_EQ(ReadFile(target), small);

  auto etag = Run(HttpRequest::Head(Url("/small.bin")))->GetResponseHeader("etag").value_or("");
  dir.Write("part.tmp", small.substr(0, 10));
  auto resumed = HttpRequest::Get(Url("/small.bin"));
  resumed->DownloadToFile(target, true).SetRangeFrom(10, etag);
  Run(resumed);
  EXPECT_EQ(resumed->responseCode(), 206);
  EXPECT_EQ(ReadFile(target), small);
}

TEST_F(HttpTest, ErrorStatusesAreReportedAndKeptOutOfTheFile) {
  auto target = dir / "part.tmp";
  dir.Write("part.tmp", small);
  auto past = HttpRequest::Get(Url("/small.bin"));
  past->DownloadToFile(target, true).SetRangeFrom(1000);
  Run(past);
  EXPECT_EQ(past->errorKind(), ErrorKind::HttpStatus);
  EXPECT_EQ(past->responseCode(), 416);
  EXPECT_EQ(past->error(), "HTTP/1.1 416 Range Not Satisfiable");
  EXPECT_EQ(ReadFile(target), small);  // the error page was not appended

  auto missing = HttpRequest::Get(Url("/missing.bin"));
  missing->DownloadToFile(target);
  Run(missing);
  EXPECT_EQ(missing->errorKind(), ErrorKind::HttpStatus);
  EXPECT_EQ(missing->responseCode(), 404);
  EXPECT_EQ(missing->error(), "HTTP/1.1 404 Not Found");
  EXPECT_EQ(ReadFile(target), small);  // a replaced file is kept when no body came

  dir.Write("www/empty.txt", "");
  auto empty = HttpRequest::Get(Url("/empty.txt"));
  empty->DownloadToFile(target);
  Run(empty);
  EXPECT_EQ(empty->errorKind(), ErrorKind::None);
  EXPECT_TRUE(std::filesystem::exists(target));
  EXPECT_EQ(ReadFile(target), "");

  server->SetFaults(FaultSet::Parse("/hello.txt:status=500"));
  auto failing = Run(HttpRequest::Get(Url("/hello.txt")));
  EXPECT_EQ(failing->errorKind(), ErrorKind::HttpStatus);
  EXPECT_EQ(failing->responseCode(), 500);
}

TEST_F(HttpTest, RedirectLimit) {
  struct Case {
    int hops;
    int limit;
    ErrorKind kind;
    long status;
    std::string body;
  };
  const Case cases[] = {
      {3, 3, ErrorKind::None, 200, "landed"},
      {4, 3, ErrorKind::Network, 302, ""},
      {1, 0, ErrorKind::None, 302, "moved"},  // not followed: the 3xx is the answer
  };
  for (const auto& c : cases) {
    auto r = HttpRequest::Get(Url("/redirect/" + std::to_string(c.hops)));
    r->SetMaxRedirects(c.limit);
    Run(r);
    EXPECT_EQ(r->errorKind(), c.kind) << c.hops << "/" << c.limit << " " << r->error();
    EXPECT_EQ(r->responseCode(), c.status) << c.hops << "/" << c.limit;
    if (c.kind == ErrorKind::None) {
      EXPECT_EQ(r->text(), c.body);
    } else {
      EXPECT_NE(r->error().find("redirects"), std::string::npos) << r->error();
    }
  }
}

TEST_F(HttpTest, TimeOutsEndTheRequest) {
  server->SetFaults(FaultSet::Parse("/hello.txt:delay=3000;/small.bin:stall=10"));
  auto start = Clock::now();
  auto r = HttpRequest::Get(Url("/hello.txt"));
  r->SetTimeout(0.3);
  Run(r);
  EXPECT_EQ(r->errorKind(), ErrorKind::Network);
  EXPECT_NE(r->error().find("imed out"), std::string::npos) << r->error();
  EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 2.5);

  // A large download stalls: the low-speed limit ends it, no whole-request limit needed.
  auto stalled = HttpRequest::Get(Url("/small.bin"));
  stalled->SetConnectTimeout(1).SetLowSpeedLimit(100, 1);
  Run(stalled);
  EXPECT_EQ(stalled->errorKind(), ErrorKind::Network);
  EXPECT_EQ(stalled->downloadedBytes(), 10);
}

TEST_F(HttpTest, NetworkErrorOnAClosedPort) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);  // nobody listens there now

  auto r = Run(HttpRequest::Get("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/x"));
  EXPECT_EQ(r->errorKind(), ErrorKind::Network);
  EXPECT_EQ(r->responseCode(), 0);
  EXPECT_NE(r->error().find("onnect"), std::string::npos) << r->error();

  auto unsupported = Run(HttpRequest::Get("gopher://127.0.0.1/x"));
  EXPECT_EQ(unsupported->errorKind(), ErrorKind::Network);
}

TEST_F(HttpTest, FileAddressesReadPackagedData) {
  auto path = dir / "www/hello.txt";
  auto r = Run(HttpRequest::Get(ToAbsoluteUri(path.string())));
  EXPECT_EQ(r->errorKind(), ErrorKind::None);
  EXPECT_EQ(r->responseCode(), 200);
  EXPECT_EQ(r->text(), "hello");

  auto head = Run(HttpRequest::Head(ToAbsoluteUri(path.string())));
  EXPECT_EQ(head->contentLength(), 5);
  EXPECT_EQ(head->text(), "");

  auto copy = HttpRequest::Get(ToAbsoluteUri((dir / "www/small.bin").string()));
  copy->DownloadToFile(dir / "copy.bin");
  Run(copy);
  EXPECT_EQ(ReadFile(dir / "copy.bin"), small);

  auto missing = Run(HttpRequest::Get(ToAbsoluteUri((dir / "www/none.txt").string())));
  EXPECT_EQ(missing->errorKind(), ErrorKind::Network);
  EXPECT_NE(missing->error().find("none.txt"), std::string::npos) << missing->error();

  auto folder = Run(HttpRequest::Get(ToAbsoluteUri((dir / "www").string())));
  EXPECT_EQ(folder->errorKind(), ErrorKind::Network);
}

TEST_F(HttpTest, ALargeLocalFileIsReadOverSeveralFrames) {
  const std::size_t size = 16u << 20;
  dir.Write("www/large.bin", Pattern(size));
  HttpClient::SetFrameBudget(0.0005);
  auto r = HttpRequest::Get(ToAbsoluteUri((dir / "www/large.bin").string()));
  r->DownloadToFile(dir / "large.copy");
  r->Send();
  int frames = 0;
  while (!r->isDone() && frames < 100000) {
    FrameLoop::Main().Step(0.016);
    ++frames;
  }
  EXPECT_GT(frames, 2);
  EXPECT_EQ(r->errorKind(), ErrorKind::None);
  EXPECT_EQ(std::filesystem::file_size(dir / "large.copy"), size);
}

TEST_F(HttpTest, DownloadedBytesGrowWhileRunning) {
  server->SetFaults(FaultSet::Parse("/small.bin:rate=4000"));
  auto r = HttpRequest::Get(Url("/small.bin"));
  r->Send();
  std::vector<std::int64_t> seen;
  auto start = Clock::now();
  while (!r->isDone() && std::chrono::duration<double>(Clock::now() - start).count() < 10) {
    FrameLoop::Main().Step(0.016);
    if (seen.empty() || seen.back() != r->downloadedBytes()) seen.push_back(r->downloadedBytes());
  }
  ASSERT_TRUE(r->isDone());
  EXPECT_EQ(r->text(), small);
  EXPECT_GE(seen.size(), 3u);  // partial counts were visible between frames
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(seen.back(), 1000);
}

TEST_F(HttpTest, AFrameWithALargeDownloadStaysWithinItsBudget) {
  const std::size_t size = 32u << 20;
  dir.Write("www/large.bin", Pattern(size));
  HttpClient::SetFrameBudget(0.002);
  auto r = HttpRequest::Get(Url("/large.bin"));
  r->DownloadToFile(dir / "large.copy");
  r->Send();
  double longest = 0;
  std::int64_t most = 0;
  int frames = 0;
  auto start = Clock::now();
  while (!r->isDone() && std::chrono::duration<double>(Clock::now() - start).count() < 120) {
    const auto t0 = Clock::now();
    const auto before = r->downloadedBytes();
    FrameLoop::Main().Step(0.016);
    longest = std::max(longest, std::chrono::duration<double>(Clock::now() - t0).count());
    most = std::max(most, r->downloadedBytes() - before);
    ++frames;
  }
  EXPECT_EQ(r->errorKind(), ErrorKind::None) << r->error();
  EXPECT_EQ(std::filesystem::file_size(dir / "large.copy"), size);
  EXPECT_GT(frames, 5);
  // Budget 2 ms: one call past the budget is allowed, which moves a couple of MiB at most;
  // a blocking pump would take the whole download in one frame. A loaded machine only
  // makes frames move less, so this is counted in bytes, not measured in time.
  EXPECT_LT(most, static_cast<std::int64_t>(size / 4)) << "most in one frame " << most << " B over " << frames << " frames";
  // And no frame sits waiting on the connection.
  EXPECT_LT(longest, 5.0) << "longest frame " << longest << " s over " << frames << " frames";
}

// A frame's byte budget pauses the transfers that reach it and resumes them next frame:
// the bytes libcurl held meanwhile arrive whole and in order, to a file (seen by the
// observer as it is written) and to memory alike, and no frame takes more than the budget
// plus the one piece each transfer is always given. A transfer aborted while paused ends
// cleanly and leaves the pump able to run the next request.
TEST_F(HttpTest, AByteBudgetPausesTransfersAndResumesThemNextFrame) {
  const std::int64_t budget = 128 * 1024;
  HttpClient::SetFrameByteBudget(budget);
  const std::string toFile = Pattern(3u << 20);
  const std::string toMemory = Pattern(2u << 20).substr(7) + "tail";
  dir.Write("www/file.bin", toFile);
  dir.Write("www/memory.bin", toMemory);
  dir.Write("www/abort.bin", Pattern(16u << 20));

  std::string observed;
  auto a = HttpRequest::Get(Url("/file.bin"));
  a->DownloadToFile(dir / "file.copy").OnFileData([&](const char* d, std::size_t n) { observed.append(d, n); });
  auto b = HttpRequest::Get(Url("/memory.bin"));
  a->Send();
  b->Send();
  std::int64_t most = 0;
  int frames = 0;
  auto start = Clock::now();
  while ((!a->isDone() || !b->isDone()) && std::chrono::duration<double>(Clock::now() - start).count() < 120) {
    const auto before = a->downloadedBytes() + b->downloadedBytes();
    FrameLoop::Main().Step(0.016);
    most = std::max(most, a->downloadedBytes() + b->downloadedBytes() - before);
    ++frames;
  }
  ASSERT_TRUE(a->isDone() && b->isDone());
  EXPECT_EQ(a->errorKind(), ErrorKind::None) << a->error();
  EXPECT_EQ(b->errorKind(), ErrorKind::None) << b->error();
  EXPECT_TRUE(observed == toFile) << "observed " << observed.size() << " bytes";
  EXPECT_TRUE(ReadFile(dir / "file.copy") == toFile);
  EXPECT_TRUE(b->text() == toMemory) << "got " << b->text().size() << " bytes";
  EXPECT_LE(most, budget + HttpClient::ReadBufferSize()) << "over " << frames << " frames";
  EXPECT_GE(frames, static_cast<int>((toFile.size() + toMemory.size()) / static_cast<std::size_t>(budget + HttpClient::ReadBufferSize())));

  // Far more than a frame's budget is on its way by the time the transfer has taken a few
  // frames' worth, so it is held paused when it is aborted.
  auto c = HttpRequest::Get(Url("/abort.bin"));
  c->DownloadToFile(dir / "abort.copy");
  auto task = c->Send();
  start = Clock::now();
  while (c->downloadedBytes() < 3 * budget && !c->isDone() && std::chrono::duration<double>(Clock::now() - start).count() < 60)
    FrameLoop::Main().Step(0.016);
  ASSERT_FALSE(c->isDone()) << c->error();
  c->Abort();
  EXPECT_TRUE(task.IsDone());
  EXPECT_EQ(c->error(), "Request aborted");
  EXPECT_EQ(HttpClient::ActiveCount(), 0u);
  for (int i = 0; i < 3; ++i) FrameLoop::Main().Step(0.016);
  EXPECT_LT(c->downloadedBytes(), static_cast<std::int64_t>(16u << 20));
  auto after = Run(HttpRequest::Get(Url("/hello.txt")));
  EXPECT_EQ(after->text(), "hello");
}

// A frame whose transfers have nothing ready waits for them within its budget instead of
// returning at once: an uncapped loop does not spin thousands of frames against a server
// that is still preparing its answer.
TEST_F(HttpTest, AFrameWaitingForAnAnswerSleepsWithinItsBudget) {
  server->SetFaults(FaultSet::Parse("/hello.txt:delay=400"));
  auto r = HttpRequest::Get(Url("/hello.txt"));
  r->Send();
  int frames = 0;
  auto start = Clock::now();
  while (!r->isDone() && std::chrono::duration<double>(Clock::now() - start).count() < 10) {
    FrameLoop::Main().Step(0.016);
    ++frames;
  }
  EXPECT_EQ(r->errorKind(), ErrorKind::None) << r->error();
  // 400 ms at 4 ms a frame is 100 frames; a spinning pump makes tens of thousands.
  EXPECT_LT(frames, 1000);
}

TEST_F(HttpTest, AbortAndDroppedHandles) {
  server->SetFaults(FaultSet::Parse("/small.bin:stall=10"));
  auto r = HttpRequest::Get(Url("/small.bin"));
  auto task = r->Send();
  for (int i = 0; i < 20; ++i) FrameLoop::Main().Step(0.016);
  EXPECT_FALSE(r->isDone());
  r->Abort();
  EXPECT_TRUE(r->isDone());
  EXPECT_TRUE(task.IsDone());
  EXPECT_EQ(r->errorKind(), ErrorKind::Network);
  EXPECT_EQ(r->error(), "Request aborted");
  EXPECT_EQ(HttpClient::ActiveCount(), 0u);
  r->Abort();  // again: nothing

  // Dropping every handle of a running request does not cancel it.
  auto dropped = HttpRequest::Get(Url("/hello.txt"))->Send();
  for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20); (!dropped.IsDone()) && std::chrono::steady_clock::now() < until;) FrameLoop::Main().Step(0.016);
  ASSERT_TRUE(dropped.IsDone());
  EXPECT_EQ(dropped.Result()->text(), "hello");
}

// Requests started, aborted, dropped and completed in a random order, with completions
// that abort other requests from inside the pump. Every request ends exactly once, with
// its whole body or as aborted, and nothing is left in flight.
TEST_F(HttpTest, RandomAbortsDropsAndCompletions) {
  dir.Write("www/stall.bin", small);
  dir.Write("www/slow.bin", small);
  server->SetFaults(FaultSet::Parse("/stall.bin:stall=10;/slow.bin:rate=50000"));
  const char* env = std::getenv("T7_HTTP_STRESS_SEED");
  const unsigned seed = env ? static_cast<unsigned>(std::stoul(env)) : std::random_device{}();
  std::cout << "seed " << seed << " (T7_HTTP_STRESS_SEED repeats it)\n";
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };

  struct Entry {
    std::string path;
    Engine::Async::Task<HttpRequest::Ptr> task;
    std::weak_ptr<HttpRequest> request;
    HttpRequest::Ptr handle;  // null once dropped
    bool abortAsked = false;
    int completions = 0;
  };
  const std::vector<std::pair<std::string, std::string>> paths = {
      {"/small.bin", small}, {"/hello.txt", "hello"}, {"/stall.bin", small}, {"/slow.bin", small}};
  std::vector<std::shared_ptr<Entry>> entries;
  auto live = [&] {
    std::vector<HttpRequest::Ptr> out;
    for (auto& e : entries)
      if (auto r = e->request.lock(); r && !r->isDone()) out.push_back(r);
    return out;
  };
  auto abortOne = [&] {
    auto running = live();
    if (running.empty()) return;
    auto r = running[pick(running.size())];
    for (auto& e : entries)
      if (e->request.lock() == r) e->abortAsked = true;
    r->Abort();
  };

  const int iterations = 5000;
  const auto until = Clock::now() + std::chrono::seconds(60);
  int done = 0;
  for (; done < iterations && Clock::now() < until; ++done) {
    switch (pick(6)) {
      case 0:
      case 1: {
        if (live().size() >= 12) break;
        auto e = std::make_shared<Entry>();
        e->path = paths[pick(paths.size())].first;
        auto r = HttpRequest::Get(Url(e->path));
        e->request = r;
        e->task = r->Send();
        const bool abortsAnother = pick(3) == 0;
        e->task.Then([&, raw = e.get(), abortsAnother] {
          ++raw->completions;
          if (abortsAnother) abortOne();
        });
        if (pick(2) == 0) e->handle = r;
        entries.push_back(std::move(e));
        break;
      }
      case 2:
        abortOne();
        break;
      case 3:
        if (!entries.empty()) entries[pick(entries.size())]->handle.reset();
        break;
      default:
        FrameLoop::Main().Step(0.016);
    }
  }
  std::cout << done << " steps, " << entries.size() << " requests\n";
  EXPECT_GE(done, 500) << "too few steps within the time bound";

  // What is not stalled completes; the stalled ones end with the abort of everything.
  for (auto end = Clock::now() + std::chrono::seconds(30); Clock::now() < end;) {
    auto running = live();
    if (std::all_of(running.begin(), running.end(), [](auto& r) { return r->url().ends_with("/stall.bin"); })) break;
    FrameLoop::Main().Step(0.016);
  }
  HttpClient::AbortAll();
  EXPECT_EQ(HttpClient::ActiveCount(), 0u);

  for (auto& e : entries) {
    SCOPED_TRACE(e->path);
    ASSERT_TRUE(e->task.IsDone());
    EXPECT_EQ(e->completions, 1);
    const auto& r = e->task.Result();
    ASSERT_TRUE(r && r->isDone());
    if (r->errorKind() == ErrorKind::None) {
      const auto& expected = std::find_if(paths.begin(), paths.end(), [&](auto& p) { return p.first == e->path; })->second;
      EXPECT_NE(e->path, "/stall.bin");
      EXPECT_EQ(r->responseCode(), 200);
      EXPECT_EQ(r->text(), expected);
    } else {
      EXPECT_EQ(r->error(), "Request aborted");
      EXPECT_TRUE(e->abortAsked || e->path == "/stall.bin") << "ended without being aborted";
    }
  }
}

TEST_F(HttpTest, ConfigurationErrors) {
  auto r = HttpRequest::Get(Url("/hello.txt"));
  EXPECT_THROW(r->SetHeader("Bad\r\nName", "x"), std::invalid_argument);
  EXPECT_THROW(r->SetHeader("X", "a\r\nInjected: 1"), std::invalid_argument);
  EXPECT_THROW(r->SetMaxRedirects(-1), std::invalid_argument);
  EXPECT_THROW(r->SetRangeFrom(-5), std::invalid_argument);
  r->Send();
  EXPECT_THROW(r->SetTimeout(1), std::logic_error);
  Run(r);

  auto blocked = HttpRequest::Get(Url("/hello.txt"));
  dir.Write("file", "x");
  blocked->DownloadToFile(dir / "file/inside");  // a file where a folder should be
  try {
    blocked->Send();
    ADD_FAILURE() << "sent with an unusable download file";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("file/inside"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(blocked->isStarted());
  EXPECT_EQ(HttpClient::ActiveCount(), 0u);
}

TEST_F(HttpTest, BlockingProbe) {
  ProbeOptions head{Url("/small.bin"), HttpMethod::Head, 2.0};
  auto h = BlockingProbe(head);
  EXPECT_EQ(h.errorKind, ErrorKind::None);
  EXPECT_EQ(h.status, 200);

  // Stops at the first byte of a body that would take seconds to arrive.
  server->SetFaults(FaultSet::Parse("/small.bin:rate=100"));
  ProbeOptions first{Url("/small.bin")};
  first.stopAtFirstByte = true;
  first.saveTo = dir / "probe.bytes";
  auto start = Clock::now();
  auto f = BlockingProbe(first);
  EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 2.0);
  EXPECT_EQ(f.errorKind, ErrorKind::None) << f.error;
  EXPECT_GT(f.bytesReceived, 0);
  EXPECT_EQ(ReadFile(dir / "probe.bytes"), small.substr(0, static_cast<std::size_t>(f.bytesReceived)));

  auto missing = BlockingProbe(ProbeOptions{Url("/missing.bin")});
  EXPECT_EQ(missing.errorKind, ErrorKind::HttpStatus);
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(missing.bytesReceived, 0);  // the error page is not data

  server->SetFaults(FaultSet::Parse("/hello.txt:delay=3000"));
  auto slow = BlockingProbe(ProbeOptions{Url("/hello.txt"), HttpMethod::Head, 0.2});
  EXPECT_EQ(slow.errorKind, ErrorKind::Network);

  ProbeOptions local{ToAbsoluteUri((dir / "www/hello.txt").string())};
  local.stopAtFirstByte = true;
  EXPECT_EQ(BlockingProbe(local).bytesReceived, 5);
  auto none = BlockingProbe(ProbeOptions{ToAbsoluteUri((dir / "www/none").string())});
  EXPECT_EQ(none.errorKind, ErrorKind::Network);
  EXPECT_EQ(none.bytesReceived, 0);

  EXPECT_THROW(BlockingProbe(ProbeOptions{Url("/x"), HttpMethod::Post}), std::invalid_argument);
}

}  // namespace

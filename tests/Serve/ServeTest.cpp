// The local HTTP server, spoken to over plain sockets so that every byte it sends (or
// fails to send) is visible.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TempDir.h"
#include "tools/serve/Faults.h"
#include "tools/serve/HttpFiles.h"
#include "tools/serve/HttpServer.h"
#include "tools/serve/ServeCommand.h"
#include "tools/serve/WsServer.h"

namespace {

using namespace Tools::Serve;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The three flags tell how reading ended, and at most one of them is set. A status of 0 means that
// no complete response head arrived.
struct Reply {
  int status = 0;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
  bool complete = false;  // the peer closed the connection cleanly
  bool reset = false;     // the connection was reset
  bool timedOut = false;  // nothing more arrived within the read time-out
  double seconds = 0;

  // Names must be asked for in lower case. An absent header and an empty one both come back as an
  // empty string, so expecting "" also covers a header not sent.
  std::string Header(const std::string& lower) const {
    auto it = headers.find(lower);
    return it == headers.end() ? std::string() : it->second;
  }
};

// A fresh connection whose reads give up after `readTimeout` seconds of silence.
int Connect(unsigned short port, double readTimeout) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  EXPECT_GE(fd, 0);
  timeval tv{};
  // Splits the seconds into whole seconds and microseconds: 0.05 becomes 0 and 50000. A time-out
  // of zero would mean waiting without limit.
  tv.tv_sec = static_cast<long>(readTimeout);
  tv.tv_usec = static_cast<long>((readTimeout - static_cast<double>(tv.tv_sec)) * 1e6);
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  return fd;
}

std::string RequestText(const std::string& method, const std::string& path, const std::string& extraHeaders) {
  // Each extra header must bring its own line end, because the last CRLF here is the blank line
  // that finishes the head.
  return method + " " + path + " HTTP/1.1\r\nHost: test\r\nConnection: close\r\n" + extraHeaders + "\r\n";
}

// Reads until the server closes, resets, or stays silent for the connection's read
// time-out, then closes `fd`.
Reply ReadReply(int fd, Clock::time_point start = Clock::now()) {
  Reply reply;
  std::string raw;
  char buf[65536];
  for (;;) {
    // Reading goes on until the server ends the connection, so requests are normally sent with
    // "Connection: close"; on a connection kept alive this lasts until the idle or read time-out.
    auto n = ::recv(fd, buf, sizeof buf, 0);
    if (n > 0) {
      raw.append(buf, static_cast<std::size_t>(n));
      continue;
    }
    if (n == 0) reply.complete = true;
    if (n < 0 && errno == ECONNRESET) reply.reset = true;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) reply.timedOut = true;
    break;
  }
  ::close(fd);
  reply.seconds = std::chrono::duration<double>(Clock::now() - start).count();

  auto end = raw.find("\r\n\r\n");
  // Without a complete head the status stays 0 and the bytes that did come are dropped; the flags
  // and the time are already set.
  if (end == std::string::npos) return reply;
  std::string head = raw.substr(0, end);
  // Takes all bytes after the blank line without regard to Content-Length, so a body longer or
  // shorter than declared shows as it was sent.
  reply.body = raw.substr(end + 4);
  std::size_t pos = head.find("\r\n");
  auto statusLine = head.substr(0, pos);
  // In "HTTP/1.1 200 OK" the first blank is at 8, so the code is the three characters from 9.
  reply.status = std::stoi(statusLine.substr(statusLine.find(' ') + 1, 3));
  while (pos != std::string::npos) {
    auto next = head.find("\r\n", pos + 2);
    // pos stands on the CRLF that ended the line before, hence the steps of 2. For the last header
    // there is no further CRLF, and the rest of the head is taken.
    auto line = head.substr(pos + 2, next == std::string::npos ? std::string::npos : next - pos - 2);
    auto colon = line.find(':');
    if (colon != std::string::npos) {
      std::string name = line.substr(0, colon);
      // The cast to unsigned char is needed because tolower is undefined for negative values,
      // which plain char can hold.
      for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      auto value = line.substr(colon + 1);
      while (!value.empty() && value.front() == ' ') value.erase(0, 1);
      reply.headers[name] = value;
    }
    pos = next;
  }
  return reply;
}

// One request on a fresh connection ("Connection: close"), read until the server closes,
// resets, or stays silent for `readTimeout` seconds.
Reply Fetch(unsigned short port, const std::string& method, const std::string& path, const std::string& extraHeaders = {},
            double readTimeout = 5.0) {
  // Taken before connecting, so the measured seconds include the connection and the sending as
  // well as the answer.
  auto start = Clock::now();
  int fd = Connect(port, readTimeout);
  std::string request = RequestText(method, path, extraHeaders);
  EXPECT_EQ(::send(fd, request.data(), request.size(), 0), static_cast<ssize_t>(request.size()));
  return ReadReply(fd, start);
}

// Sends `head` a byte at a time, one every 50 ms, for five seconds at most, and runs
// `meanwhile` once a few bytes are in; returns whether the server closed the connection.
bool TrickleUntilClosed(unsigned short port, const std::string& head, const std::function<void()>& meanwhile) {
  // The read time-out of 50 ms sets the pace: each pass sends a byte and then waits that long in
  // recv, so 100 passes make about five seconds.
  int fd = Connect(port, 0.05);
  bool closed = false;
  for (std::size_t i = 0; i < 100 && !closed; ++i) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; without it SIGPIPE
    // would end the test process.
    if (::send(fd, &head[i % head.size()], 1, MSG_NOSIGNAL) != 1) closed = true;
    char c;
    auto n = ::recv(fd, &c, 1, 0);
    // A time-out just means the server is still waiting. End of stream or another error means it
    // has let go.
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) closed = true;
    if (i == 3) meanwhile();
  }
  ::close(fd);
  return closed;
}

// The status of a WebSocket upgrade request sent all at once.
int UpgradeStatus(unsigned short port) {
  int fd = Connect(port, 5.0);
  const std::string request =
      "GET / HTTP/1.1\r\nHost: test\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
      "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
  EXPECT_EQ(::send(fd, request.data(), request.size(), 0), static_cast<ssize_t>(request.size()));
  std::string raw;
  char buf[4096];
  // Stops at the end of the head, since an upgraded connection stays open and reading to its end
  // would only run into the time-out.
  while (raw.find("\r\n\r\n") == std::string::npos) {
    auto n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    raw.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  // The code stands at 9 to 11 of "HTTP/1.1 101". Too short an answer, or none, gives 0.
  return raw.size() > 12 ? std::stoi(raw.substr(9, 3)) : 0;
}

// Serves www from a temporary directory on a real port. Tests that need faults or other limits
// call StartServer again, which replaces the server but keeps the files and the log lines gathered
// so far.
class ServeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // In this file the byte at offset n is the digit n, so expected ranges can be read off
    // directly.
    dir.Write("www/ten.txt", "0123456789");
    std::string big;
    // Letters in a cycle of 26, 10000 bytes in all. bigBody keeps a copy so that cut or slowed
    // bodies can be compared with it.
    for (int i = 0; i < 10000; ++i) big += static_cast<char>('a' + i % 26);
    dir.Write("www/big.bin", big);
    bigBody = big;
    // Lies beside www and not in it, as the target that path tests try to reach.
    dir.Write("secret.txt", "do not serve");
    StartServer({});
  }

  void StartServer(const std::string& faults, const std::function<void(ServerOptions&)>& tune = {}) {
    // The old server goes before the new one is made. A caller must not hold on to its port or
    // pointer across this call.
    server.reset();
    ServerOptions o;
    o.root = dir / "www";
    o.faults = FaultSet::Parse(faults);
    // Runs after root and faults are set, so it can override them; the log function is installed
    // afterwards and stays the fixture's own.
    if (tune) tune(o);
    o.log = [this](const std::string& line) {
      // Lines come from the server's thread while the test thread reads them, hence the lock here
      // and in Log().
      std::lock_guard lock(logMutex);
      log.push_back(line);
    };
    server = std::make_unique<HttpServer>(std::move(o));
    server->Start();
  }

  Reply Get(const std::string& path, const std::string& headers = {}, double timeout = 5.0) {
    return Fetch(server->port(), "GET", path, headers, timeout);
  }

  // Hands out a copy made under the lock, so the caller can go through it while the server keeps
  // adding lines.
  std::vector<std::string> Log() {
    std::lock_guard lock(logMutex);
    return log;
  }

  // Whether a log line containing `text` arrives within five seconds.
  bool WaitForLog(const std::string& text) {
    // Polls, because the server may write its line a little after the client has seen the
    // connection end.
    for (auto end = Clock::now() + std::chrono::seconds(5); Clock::now() < end;) {
      for (const auto& line : Log())
        if (line.find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  t7test::TempDir dir;
  std::string bigBody;
  std::unique_ptr<HttpServer> server;
  std::mutex logMutex;
  std::vector<std::string> log;
};

TEST_F(ServeTest, ServesFilesWithValidatorsAndHeadWithoutBody) {
  // The query takes no part in finding the file, but the log line below keeps it.
  auto get = Get("/ten.txt?t=123");
  EXPECT_EQ(get.status, 200);
  EXPECT_EQ(get.body, "0123456789");
  EXPECT_EQ(get.Header("content-length"), "10");
  EXPECT_EQ(get.Header("accept-ranges"), "bytes");
  EXPECT_FALSE(get.Header("etag").empty());
  EXPECT_FALSE(get.Header("last-modified").empty());
  EXPECT_TRUE(get.complete);

  auto head = Fetch(server->port(), "HEAD", "/ten.txt");
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.Header("content-length"), "10");
  EXPECT_EQ(head.Header("etag"), get.Header("etag"));
  EXPECT_EQ(head.body, "");

  auto log = Log();
  ASSERT_EQ(log.size(), 2u);
  // The size in the log is that of the body sent: HEAD logs 0B even though its Content-Length says
  // 10.
  EXPECT_NE(log[0].find("GET /ten.txt?t=123 200 10B"), std::string::npos) << log[0];
  EXPECT_NE(log[1].find("HEAD /ten.txt 200 0B"), std::string::npos) << log[1];
}

TEST_F(ServeTest, ByteRanges) {
  struct Case {
    std::string range;
    int status;
    std::string body;
    std::string contentRange;
  };
  // The file has 10 bytes, offsets 0 to 9. An end past the file is cut to 9, "-3" starts at 10 - 3
  // = 7, and a start of 10 or a suffix of no bytes cannot be met, hence 416. Backward ranges and
  // other units count as no range at all.
  const Case cases[] = {
      {"bytes=2-5", 206, "2345", "bytes 2-5/10"},
      {"bytes=7-", 206, "789", "bytes 7-9/10"},
      {"bytes=0-", 206, "0123456789", "bytes 0-9/10"},
      {"bytes=8-100", 206, "89", "bytes 8-9/10"},
      {"bytes=-3", 206, "789", "bytes 7-9/10"},
      {"bytes=10-", 416, "range not satisfiable\n", "bytes */10"},
      {"bytes=-0", 416, "range not satisfiable\n", "bytes */10"},
      {"bytes=0-1,4-5", 200, "0123456789", ""},  // several ranges: answered whole
      {"bytes=5-2", 200, "0123456789", ""},
      {"items=0-1", 200, "0123456789", ""},
  };
  for (const auto& c : cases) {
    auto r = Get("/ten.txt", "Range: " + c.range + "\r\n");
    EXPECT_EQ(r.status, c.status) << c.range;
    EXPECT_EQ(r.body, c.body) << c.range;
    // For the whole answers the expected value is empty, which means that the header must be
    // missing.
    EXPECT_EQ(r.Header("content-range"), c.contentRange) << c.range;
    EXPECT_EQ(r.Header("content-length"), std::to_string(c.body.size())) << c.range;
  }
}

TEST_F(ServeTest, IfRangeHonoursTheRangeOnlyForTheCurrentVersion) {
  auto first = Get("/ten.txt");
  auto etag = first.Header("etag");
  auto date = first.Header("last-modified");
  struct Case {
    std::string ifRange;
    int status;
  };
  // The ETag or the date must match the file as it is now for the range to count. Anything else,
  // an unreadable date included, falls back to the whole file with 200, so a client cannot join
  // parts of two versions.
  const Case cases[] = {
      {etag, 206},
      {"\"other\"", 200},
      {"W/" + etag, 200},  // a weak validator never allows a range
      {date, 206},
      {"Mon, 01 Jan 2001 00:00:00 GMT", 200},
      {"not a date", 200},
  };
  for (const auto& c : cases) {
    auto r = Get("/ten.txt", "Range: bytes=4-\r\nIf-Range: " + c.ifRange + "\r\n");
    EXPECT_EQ(r.status, c.status) << c.ifRange;
    EXPECT_EQ(r.body, c.status == 206 ? "456789" : "0123456789") << c.ifRange;
  }

  // A changed file gets a new ETag, so an old one no longer resumes.
  dir.Write("www/ten.txt", "abcdefghij");
  ::utimensat(AT_FDCWD, (dir / "www/ten.txt").c_str(), nullptr, 0);
  // The new content is ten bytes long like the old, so size alone cannot tell the versions apart.
  // The old tag must give the whole new file and not its tail.
  auto r = Get("/ten.txt", "Range: bytes=4-\r\nIf-Range: " + etag + "\r\n");
  EXPECT_NE(Get("/ten.txt").Header("etag"), etag);
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "abcdefghij");
}

TEST_F(ServeTest, RefusesPathsLeavingTheRoot) {
  // This link is inside the root but its target is not, so looking at the request path alone would
  // not catch it.
  fs::create_symlink(dir / "secret.txt", dir / "www/link.txt");
  fs::create_directories(dir / "www/sub");
  // From www/sub two steps up is the directory that holds secret.txt, so /sub/up/secret.txt names
  // that file without any dots in the request.
  fs::create_directory_symlink("../..", dir / "www/sub/up");
  // Links that stay under the root are followed, a folder's as well as a file's.
  fs::create_symlink("../ten.txt", dir / "www/sub/ten-link.txt");
  fs::create_directory_symlink("sub", dir / "www/alias");
  EXPECT_EQ(Get("/sub/ten-link.txt").body, "0123456789");
  EXPECT_EQ(Get("/alias/ten-link.txt").body, "0123456789");
  // Covers plain and percent-encoded dots, an encoded slash and backslash, links to a file and to
  // a folder outside, an encoded zero byte and a broken escape. All get 403, as distinct from the
  // 404 of a file that is merely missing.
  for (std::string path : {"/../secret.txt", "/%2e%2e/secret.txt", "/a/..%2f..%2fsecret.txt", "/..%5csecret.txt", "/link.txt",
                           "/sub/up/secret.txt", "/ten.txt%00.png", "/%zz"}) {
    auto r = Get(path);
    EXPECT_EQ(r.status, 403) << path;
    EXPECT_EQ(r.body.find("do not serve"), std::string::npos) << path;
  }
  EXPECT_EQ(Get("/missing.txt").status, 404);
  // A folder is answered as missing; no listing of its files is given.
  EXPECT_EQ(Get("/").status, 404);
  EXPECT_EQ(Get("/./ten.txt").body, "0123456789");
  EXPECT_EQ(Fetch(server->port(), "DELETE", "/ten.txt").status, 405);
}

// One thread serves every connection: a FIFO opened for reading would hold it until some
// writer came along, and every other client with it.
TEST_F(ServeTest, RefusesWhatIsNotARegularFileWithoutWaitingOnIt) {
  const auto pipe = dir / "www/pipe.txt";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // A server caught in open is let go by a writer, so the test ends either way.
  struct LetGo {
    fs::path path;
    ~LetGo() {
      // With O_NONBLOCK, opening a FIFO for writing fails at once when nobody is reading, so the
      // clean-up itself cannot hang. If the server is waiting in open, this call succeeds and
      // wakes it.
      int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) ::close(fd);
    }
  } letGo{pipe};

  int waiting = Connect(server->port(), 5.0);
  auto request = RequestText("GET", "/pipe.txt", {});
  ASSERT_EQ(::send(waiting, request.data(), request.size(), 0), static_cast<ssize_t>(request.size()));
  // Asked while the first client's answer is still unread: a server held up by the FIFO could not
  // serve this file.
  EXPECT_EQ(Get("/ten.txt").body, "0123456789");
  auto refused = ReadReply(waiting);
  EXPECT_EQ(refused.status, 403);
  EXPECT_TRUE(refused.complete);
}

// A client trickling its request head holds a connection only until the header time-out,
// on either server; other clients are served meanwhile.
TEST(ServeTimeouts, ASlowHeaderIsDroppedWhileOthersAreServed) {
  t7test::TempDir dir;
  dir.Write("www/ten.txt", "0123456789");
  // Must stay above the roughly 200 ms after which TrickleUntilClosed runs the other client, so
  // that this client is served while the slow one is still connected.
  const auto headerTimeout = std::chrono::milliseconds(300);
  ServerOptions httpOptions{dir / "www"};
  httpOptions.headerTimeout = headerTimeout;
  HttpServer http(std::move(httpOptions));
  http.Start();
  WsServer::Options wsOptions;
  wsOptions.headerTimeout = headerTimeout;
  WsServer ws(std::move(wsOptions), {});
  ws.Start();

  struct Case {
    const char* what;
    unsigned short port;
    std::function<void()> serveOther;
  };
  const Case cases[] = {
      {"http", http.port(), [&] { EXPECT_EQ(Fetch(http.port(), "GET", "/ten.txt").body, "0123456789"); }},
      {"ws", ws.port(), [&] { EXPECT_EQ(UpgradeStatus(ws.port()), 101); }},
  };
  // Longer than the 100 bytes that are sent at most, and without the final blank line, so the
  // server never sees a complete head.
  const std::string head = "GET /ten.txt HTTP/1.1\r\nHost: test\r\nX-Slow: " + std::string(200, 'a');
  for (const auto& c : cases) {
    bool served = false;
    auto start = Clock::now();
    EXPECT_TRUE(TrickleUntilClosed(c.port, head, [&] {
      c.serveOther();
      served = true;
    })) << c.what;
    EXPECT_TRUE(served) << c.what;
    // A lower bound, so that a server which drops the connection for some other reason before the
    // time-out does not pass.
    EXPECT_GE(Clock::now() - start, headerTimeout) << c.what;
  }
}

// Silent from the start, a connection gets the header time-out; kept alive after an answer,
// the idle one.
TEST_F(ServeTest, ConnectionsThatSendNothingAreClosed) {
  // The two times differ and both lie well under the client's five seconds, so it is the server
  // that ends the connection, and the log line names which limit did it.
  StartServer({}, [](ServerOptions& o) {
    o.headerTimeout = std::chrono::milliseconds(200);
    o.idleTimeout = std::chrono::milliseconds(400);
  });
  struct Case {
    const char* what;
    std::string request;
    std::string logged;
  };
  // The second request leaves out "Connection: close", so the connection stays open after the
  // answer and falls under the idle limit.
  const Case cases[] = {
      {"silent", "", "closed: header timeout"},
      {"kept alive", "GET /ten.txt HTTP/1.1\r\nHost: test\r\n\r\n", "closed: idle timeout"},
  };
  for (const auto& c : cases) {
    int fd = Connect(server->port(), 5.0);
    EXPECT_EQ(::send(fd, c.request.data(), c.request.size(), 0), static_cast<ssize_t>(c.request.size())) << c.what;
    auto reply = ReadReply(fd);
    EXPECT_TRUE(reply.complete) << c.what;
    EXPECT_EQ(reply.body, c.request.empty() ? "" : "0123456789") << c.what;
    EXPECT_TRUE(WaitForLog(c.logged)) << c.what;
  }
}

TEST_F(ServeTest, ConnectionsOverTheCapAreClosedAtOnce) {
  StartServer({}, [](ServerOptions& o) { o.maxConnections = 2; });
  // These two send nothing; being open is enough to count against the limit of 2.
  int first = Connect(server->port(), 5.0);
  int second = Connect(server->port(), 5.0);
  auto over = Get("/ten.txt");
  // The third is closed without an HTTP answer, so no status is read. The client must learn of it
  // at once and not by its read time-out.
  EXPECT_EQ(over.status, 0);
  EXPECT_FALSE(over.timedOut);
  EXPECT_TRUE(WaitForLog("connection refused: 2 open"));

  // Once one leaves there is room again (as soon as the server has seen it go).
  ::close(first);
  Reply served;
  // The server notices the departure in its own time, so early tries may still be refused; up to
  // 100 are made.
  for (int i = 0; i < 100 && served.status != 200; ++i) served = Get("/ten.txt");
  EXPECT_EQ(served.body, "0123456789");
  ::close(second);
}

// Out of descriptors, accept fails while the listener stays readable; the server must
// wait for descriptors rather than retry flat out, and serve the client once they free up.
TEST_F(ServeTest, RunningOutOfDescriptorsDoesNotSpin) {
  // Made before the limit is lowered, because afterwards no new descriptor can be had. Connecting
  // and sending later need none.
  int client = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(client, 0);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  std::vector<int> held;
  // Runs once by hand and once more from the guard. Clearing the list matters: a second round
  // would otherwise close descriptor numbers that by then belong to something else.
  auto release = [&] {
    for (int fd : held) ::close(fd);
    held.clear();
    ::setrlimit(RLIMIT_NOFILE, &saved);
  };
  // A failed ASSERT returns from the test at once; the guard restores the limit even then, since
  // it holds for the whole process and would hit the tests that follow.
  struct Guard {
    std::function<void()> fn;
    ~Guard() { fn(); }
  } guard{release};
  // Opening and closing a file finds the lowest free descriptor number, which the new limit is
  // reckoned from.
  int lowest = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(lowest, 0);
  ::close(lowest);
  rlimit low = saved;
  // The limit applies to descriptor numbers. With 12 the lowest free one it becomes 20, leaving at
  // most 12 to 19, and the loop below fills them.
  low.rlim_cur = static_cast<rlim_t>(lowest + 8);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) held.push_back(fd);
  // Confirms that the loop stopped for want of descriptors and not through another error. The
  // server shares this process, so its accept now fails the same way.
  ASSERT_EQ(errno, EMFILE);

  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(server->port());
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The kernel completes the connection and takes the request for the listener's queue, so both
  // calls succeed although the server cannot accept yet.
  ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  auto request = RequestText("GET", "/ten.txt", {});
  ASSERT_EQ(::send(client, request.data(), request.size(), 0), static_cast<ssize_t>(request.size()));
  EXPECT_TRUE(WaitForLog("cannot accept"));

  // This thread sleeps, so the process's CPU time is the server thread's.
  auto cpu = [] {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
  };
  // A spinning accept loop takes the whole second; the paused one a few milliseconds. The
  // bound lies far from both, so a loaded machine's scheduling cannot cross it.
  const double before = cpu();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_LT(cpu() - before, 0.5);

  release();
  timeval tv{5, 0};
  ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  // The request sent before the shortage is answered now, without a new connection.
  EXPECT_EQ(ReadReply(client).body, "0123456789");
}

TEST_F(ServeTest, AnswersTheHostProbeWithoutAFile) {
  auto r = Get("/cdn/checkspeed.txt");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "ok\n");
  // A real file at that path takes the place of the built-in answer, while the server is running.
  dir.Write("www/cdn/checkspeed.txt", "custom");
  EXPECT_EQ(Get("/cdn/checkspeed.txt").body, "custom");
}

TEST_F(ServeTest, StatusAndDelayFaults) {
  // Rules are separated by semicolons, with an optional method before the pattern. The last one
  // shows that a fault also covers the built-in probe, which has no file behind it.
  StartServer("/ten.txt:status=500;HEAD /big.bin:status=404;/slow/*:delay=300;/cdn/checkspeed.txt:status=503");
  EXPECT_EQ(Get("/ten.txt").status, 500);
  EXPECT_EQ(Get("/cdn/checkspeed.txt").status, 503);
  EXPECT_EQ(Get("/big.bin").status, 200);  // the rule is for HEAD only
  EXPECT_EQ(Fetch(server->port(), "HEAD", "/big.bin").status, 404);

  dir.Write("www/slow/a.txt", "late");
  auto slow = Get("/slow/a.txt");
  EXPECT_EQ(slow.body, "late");
  // The delay is 300 ms; 10 ms are allowed for the difference between the clocks.
  EXPECT_GE(slow.seconds, 0.29);
  EXPECT_NE(Log().back().find("fault=delay=300"), std::string::npos) << Log().back();
}

TEST_F(ServeTest, ResetMidBody) {
  StartServer("/big.bin:reset=1000");
  auto r = Get("/big.bin");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.Header("content-length"), "10000");
  EXPECT_FALSE(r.complete);
  EXPECT_TRUE(r.reset);
  // A reset may throw away bytes that were sent but not yet read, so fewer than 1000 can arrive.
  // What does arrive must be the true start of the file.
  EXPECT_LE(r.body.size(), 1000u);
  EXPECT_EQ(r.body, bigBody.substr(0, r.body.size()));
}

TEST_F(ServeTest, StallKeepsTheConnectionSilent) {
  StartServer("/big.bin:stall=100");
  // The short read time-out ends the test after 0.4 s of silence; the head and the first 100 bytes
  // have come by then.
  auto r = Get("/big.bin", {}, 0.4);
  EXPECT_TRUE(r.timedOut);
  EXPECT_EQ(r.body, bigBody.substr(0, 100));
}

TEST_F(ServeTest, IgnoredRangeSendsTheWholeBody) {
  StartServer("/ten.txt:norange");
  auto r = Get("/ten.txt", "Range: bytes=4-\r\n");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "0123456789");
  EXPECT_EQ(r.Header("content-range"), "");
}

TEST_F(ServeTest, WrongContentLength) {
  StartServer("/ten.txt:length=50;/big.bin:length=5");
  auto longer = Get("/ten.txt");
  EXPECT_EQ(longer.Header("content-length"), "50");
  EXPECT_EQ(longer.body, "0123456789");
  EXPECT_TRUE(longer.complete);  // closed after the real body, 40 bytes short

  auto shorter = Get("/big.bin");
  EXPECT_EQ(shorter.Header("content-length"), "5");
  EXPECT_EQ(shorter.body, bigBody);  // more than declared
}

TEST_F(ServeTest, CorruptInvertsOneByteOfTheResourceWhereverTheBodyStarts) {
  StartServer("/ten.txt:corrupt=5");
  // The offset counts in the file and not in the body. Byte 5 is '5', 0x35, which inverted is
  // 0xCA. A range from 4 has it as its second byte, and one from 6 does not contain it.
  EXPECT_EQ(Get("/ten.txt").body, std::string("01234") + static_cast<char>('5' ^ 0xFF) + "6789");
  EXPECT_EQ(Get("/ten.txt", "Range: bytes=4-\r\n").body, std::string("4") + static_cast<char>('5' ^ 0xFF) + "6789");
  EXPECT_EQ(Get("/ten.txt", "Range: bytes=6-\r\n").body, "6789");
}

TEST_F(ServeTest, RateLimitsTheBody) {
  StartServer("/big.bin:rate=40000");
  auto r = Get("/big.bin");
  EXPECT_EQ(r.body, bigBody);
  // 10000 bytes at 40000 B/s in 2000-byte steps: four pauses of 50 ms at least.
  EXPECT_GE(r.seconds, 0.19);
}

TEST_F(ServeTest, TimesLimitsARuleAndTheFirstMatchingRuleWins) {
  // The first rule is used up after two requests, and then the second one matches. The delay rule
  // is not reached for this path, as matching stops at the first live rule.
  StartServer("/ten.txt:status=500,times=2;/ten.txt:status=404;*:delay=1");
  EXPECT_EQ(Get("/ten.txt").status, 500);
  EXPECT_EQ(Get("/ten.txt").status, 500);
  EXPECT_EQ(Get("/ten.txt").status, 404);
  // Replaces the rules of a running server; the next request already goes without them.
  server->SetFaults(FaultSet::Parse(""));
  EXPECT_EQ(Get("/ten.txt").status, 200);
}

TEST_F(ServeTest, RoutesAnswerBeforeFiles) {
  // Routes must be added before the start, so the fixture's running server is of no use here and
  // the test makes its own.
  server.reset();
  ServerOptions o;
  o.root = dir / "www";
  HttpServer s(std::move(o));
  s.AddRoute("/api/", [](const HttpServer::Request& req) -> std::optional<HttpServer::Response> {
    // An empty result hands the request on to the files, and as there is none of that name the
    // client gets 404.
    if (req.target() == "/api/pass") return std::nullopt;
    HttpServer::Response res{boost::beast::http::status::ok, req.version()};
    res.body() = "echo:" + req.body();
    return res;
  });
  s.Start();
  // The blank line and the body ride along in the extra headers. Content-Length 3 takes just
  // "abc", and the CRLF that RequestText adds falls after it.
  auto r = Fetch(s.port(), "POST", "/api/x", "Content-Length: 3\r\n\r\nabc");
  EXPECT_EQ(r.body, "echo:abc");
  EXPECT_EQ(Fetch(s.port(), "GET", "/api/pass").status, 404);
  // A late route is refused with an exception, so the table of routes stays fixed while requests
  // are being served.
  EXPECT_THROW(s.AddRoute("/late", {}), std::logic_error);
}

TEST(ServeFaultSpec, ParsesRulesAndNamesWhatIsWrong) {
  // Mixes the forms: blanks around a rule, a rule with and without a method, and several faults
  // joined by commas in one rule.
  auto set = FaultSet::Parse(" HEAD /cdn/*:delay=6000 ; *.bundle:reset=1000,times=1;/x:norange,length=3,rate=10,stall=2,status=404");
  auto rules = set.Rules();
  ASSERT_EQ(rules.size(), 3u);
  EXPECT_EQ(rules[0].method, "HEAD");
  EXPECT_EQ(rules[0].pattern, "/cdn/*");
  EXPECT_EQ(rules[0].fault.delayMs, 6000);
  EXPECT_EQ(rules[1].fault.resetAfter, 1000);
  // The count from times=1, which goes down as the rule is used.
  EXPECT_EQ(rules[1].remaining, 1);
  EXPECT_TRUE(rules[2].fault.ignoreRange);
  EXPECT_EQ(rules[2].fault.declaredLength, 3);
  EXPECT_EQ(rules[2].fault.bytesPerSecond, 10);
  EXPECT_EQ(rules[2].fault.stallAfter, 2);
  EXPECT_EQ(rules[2].fault.status, 404);
  EXPECT_TRUE(FaultSet::Parse("").Empty());

  struct Bad {
    std::string spec;
    std::string message;
  };
  const Bad bad[] = {
      {"nocolon", "expected [METHOD ]PATTERN:FAULT"},
      {"*:bogus", "unknown fault \"bogus\""},
      {"*:delay", "needs a value"},
      {"*:delay=abc", "bad value \"abc\" for fault delay"},
      {"*:status=99", "bad value \"99\" for fault status"},
      {"*:norange=1", "takes no value"},
      {"PUT /x:status=500", "bad method \"PUT\""},
      {"*:delay=1,", "empty fault"},
  };
  // The message is matched in part, so wording around it may change; a spec that parses without an
  // exception is a failure too.
  for (const auto& b : bad) {
    try {
      FaultSet::Parse(b.spec);
      ADD_FAILURE() << "accepted " << b.spec;
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(b.message), std::string::npos) << b.spec << ": " << e.what();
    }
  }
}

TEST(ServeFaultSpec, GlobMatching) {
  struct Case {
    const char* pattern;
    const char* text;
    bool match;
  };
  // A star also runs across slashes, a question mark stands for exactly one character, and the
  // pattern must cover the whole text: "*.bundle" does not match a name that goes on with ".tmp".
  const Case cases[] = {
      {"*", "/a/b.c", true},        {"*.bundle", "/ui/x.bundle", true}, {"*.bundle", "/ui/x.bundle.tmp", false},
      {"/cdn/*", "/cdn/a/b", true}, {"/cdn/*", "/cdnx", false},          {"/a?c", "/abc", true},
      {"/a?c", "/ac", false},       {"*b*b*", "/abcb", true},            {"", "", true},
  };
  for (const auto& c : cases) EXPECT_EQ(GlobMatch(c.pattern, c.text), c.match) << c.pattern << " ~ " << c.text;
}

TEST(ServeCommand, RejectsABadFaultSpecAndAMissingDirectory) {
  t7test::TempDir dir;
  CLI::App app;
  AddServeCommand(app);
  // CLI11 takes a vector of arguments in reverse order, so "serve" stands last though it comes
  // first on a command line. The directory exists, which leaves the fault spec as the cause.
  EXPECT_THROW(app.parse(std::vector<std::string>{"*:bogus", "--faults", dir.str(), "serve"}), CLI::ValidationError);
  CLI::App app2;
  AddServeCommand(app2);
  EXPECT_THROW(app2.parse(std::vector<std::string>{(dir / "missing").string(), "serve"}), CLI::ValidationError);
}

// The help is written from the same table the parser reads; the list below is what the
// server implements, so a kind missing from the table fails here too.
TEST(ServeCommand, HelpListsEveryFaultKindTheParserAccepts) {
  CLI::App app;
  AddServeCommand(app);
  const std::string help = app.get_subcommand("serve")->help();
  struct Kind {
    std::string shown;  // as the help lists it
    std::string fault;  // one the parser accepts
  };
  // Written out by hand on purpose of the check: the loop below adds what the table holds, so a
  // kind is tested if it is in either place, and repeats do no harm.
  std::vector<Kind> kinds = {{"delay=MS", "delay=1"}, {"status=CODE", "status=500"}, {"reset=N", "reset=1"},
                             {"stall=N", "stall=1"},  {"norange", "norange"},       {"length=N", "length=1"},
                             {"corrupt=N", "corrupt=1"}, {"rate=BPS", "rate=1"},    {"times=N", "times=1"}};
  for (const auto& k : FaultKinds()) {
    const std::string name(k.name);
    // Kinds with a value are tried with the smallest one the table allows, as a fixed number could
    // be out of range for some of them.
    if (k.value.empty()) kinds.push_back({name, name});
    else kinds.push_back({name + "=" + std::string(k.value), name + "=" + std::to_string(k.min)});
  }
  for (const auto& k : kinds) {
    EXPECT_NO_THROW(FaultSet::Parse("*:" + k.fault)) << k.fault;
    EXPECT_NE(help.find(k.shown), std::string::npos) << k.shown << " missing from:\n" << help;
  }
}

TEST(ServeServer, ReportsAPortInUse) {
  t7test::TempDir dir;
  HttpServer a(ServerOptions{dir.path()});
  a.Start();
  ServerOptions o{dir.path()};
  // The port is known only once the first server has started, so it is read from there.
  o.port = a.port();
  HttpServer b(std::move(o));
  try {
    b.Start();
    ADD_FAILURE() << "two servers on one port";
  } catch (const std::runtime_error& e) {
    // The message must name the port, so that the user can see which one is taken.
    EXPECT_NE(std::string(e.what()).find(std::to_string(a.port())), std::string::npos) << e.what();
  }
}

// Both servers listen the same way; a failure names the address and, for a socket server,
// which one it is.
TEST(ServeServer, BothServersReportWhyTheyCannotListen) {
  t7test::TempDir dir;
  HttpServer taken(ServerOptions{dir.path()});
  taken.Start();
  const std::string port = std::to_string(taken.port());
  auto startHttp = [&](const std::string& host, unsigned short p) {
    ServerOptions o{dir.path()};
    o.host = host;
    o.port = p;
    HttpServer(std::move(o)).Start();
  };
  auto startWs = [&](const std::string& host, unsigned short p) {
    WsServer::Options o;
    // The name appears in front of the message, which tells several socket servers apart.
    o.name = "login";
    o.host = host;
    o.port = p;
    WsServer(std::move(o), {}).Start();
  };
  struct Case {
    const char* what;
    std::function<void(const std::string&, unsigned short)> start;
    std::string host;
    unsigned short port;
    std::string message;
  };
  // Messages for a taken port end at the colon, because the system's own reason follows and its
  // wording varies. Port 0 in the other cases leaves the host as the cause: names such as
  // "localhost" are not looked up, and 300 is no part of an IPv4 address.
  const Case cases[] = {
      {"http, port in use", startHttp, "127.0.0.1", taken.port(), "cannot listen on 127.0.0.1:" + port + ": "},
      {"ws, port in use", startWs, "127.0.0.1", taken.port(), "login: cannot listen on 127.0.0.1:" + port + ": "},
      {"http, bad host", startHttp, "localhost", 0, "cannot listen on localhost: not an IP address"},
      {"ws, bad host", startWs, "300.1.1.1", 0, "login: cannot listen on 300.1.1.1: not an IP address"},
  };
  for (const auto& c : cases) {
    try {
      c.start(c.host, c.port);
      ADD_FAILURE() << c.what << ": started";
    } catch (const std::runtime_error& e) {
      // Searching backwards from position 0 can match there alone, so this demands that the text
      // begin with the message.
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << c.what << ": " << e.what();
    }
  }
}

// The server closes its side of a "Connection: close" exchange first, so its port is held
// in TIME_WAIT after it stops; a restart on that port must still get it.
TEST(ServeServer, RestartsOnItsPortRightAfterServing) {
  t7test::TempDir dir;
  dir.Write("www/a.txt", "a");
  auto first = std::make_unique<HttpServer>(ServerOptions{dir / "www"});
  first->Start();
  // Saved now, since the server is destroyed before its port is used again.
  const unsigned short port = first->port();
  // A full exchange is needed, as the port of a server that has served nothing would have no
  // closed connection lingering on it.
  ASSERT_EQ(Fetch(port, "GET", "/a.txt").status, 200);
  first.reset();
  ServerOptions o{dir / "www"};
  o.port = port;
  HttpServer again(std::move(o));
  ASSERT_NO_THROW(again.Start());
  EXPECT_EQ(again.port(), port);
  EXPECT_EQ(Fetch(port, "GET", "/a.txt").body, "a");
}

}  // namespace

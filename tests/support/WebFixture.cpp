/*
 * Gives tests a web host on loopback and records what reaches it. WebTest starts an in-process
 * server over a temporary directory, points the game configuration at it, and collects step
 * reports and request lines until TearDown. BackendTest adds a choice by test parameter: for
 * "nginx" it also spawns a real nginx over the same directory and repoints the configuration
 * there. Nginx::Start writes a configuration into its own temporary prefix, spawns the process and
 * polls a marker path until its own token comes back. The request list is shared with the server's
 * log callback and guarded by a mutex.
 */
#include "tests/support/WebFixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <fmt/format.h>

#include <cstring>

#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "Engine/Net/Http.h"
#include "T7Framework/ForScreen/Language.h"
#include "T7Framework/Network/NetworkHelper.h"
#include "T7Framework/Network/PHP/PHP_AreaMap.h"
#include "T7Framework/Network/PHP/PHP_ClientConfig.h"
#include "T7Framework/Network/PHP/PHP_LoginServer.h"
#include "T7Framework/Network/PHP/PHP_NoticeVersion.h"
#include "T7Framework/Network/PHP/PHP_ServerList.h"
#include "T7Framework/Network/PHP/PHP_URL.h"
#include "T7Framework/Config/GameConfig.h"

// POSIX leaves this declaration to the program; it is passed on so that nginx inherits the
// environment.
extern char** environ;

namespace webtest {
namespace {

using namespace T7Framework;
using namespace T7Framework::Network::PHP;

// The body of a GET of `path` on 127.0.0.1:port, or nothing when no answer came.
std::optional<std::string> LoopbackGet(unsigned short port, const std::string& path) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  // Two seconds for each send or receive, so a silent peer cannot hold up the polling loop in
  // Start.
  timeval limit{2, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::optional<std::string> answer;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
    // With HTTP/1.0 and no keep-alive the server closes after its answer, which ends the recv loop
    // below; a receive time-out ends it too.
    const std::string request = "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
      std::string text;
      char buf[512];
      for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) text.append(buf, static_cast<std::size_t>(n));
      // The status line is not checked: a 404 page also counts as an answer, which lets Start tell
      // a foreign server from silence. Without a complete header the result stays empty.
      if (auto end = text.find("\r\n\r\n"); end != std::string::npos) answer = text.substr(end + 4);
    }
  }
  ::close(fd);
  return answer;
}

// A file that cannot be opened gives empty text, so a failure reason can be put together before
// nginx has written its logs.
std::string ReadText(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

unsigned short FreeLoopbackPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port stays 0, which asks the kernel to choose one; getsockname then reads the choice back.
  // Closing the socket frees the port for the real server.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

std::unique_ptr<Nginx> Nginx::Start(const std::filesystem::path& root, std::string& why, unsigned short port) {
  std::string binary;
  // The first executable candidate is used; PATH is not consulted.
  for (const char* candidate : {"/usr/sbin/nginx", "/usr/bin/nginx", "/usr/local/sbin/nginx"})
    if (::access(candidate, X_OK) == 0) {
      binary = candidate;
      break;
    }
  if (binary.empty()) {
    why = "nginx is not installed (looked in /usr/sbin, /usr/bin, /usr/local/sbin; ./dev setup installs nginx-light)";
    return nullptr;
  }

  // A port can be taken between asking and binding, by anything on the machine, and then
  // whatever took it answers there. So nginx is known to be up only when it answers with
  // a token of this start, and the start is tried again on another port otherwise.
  for (int attempt = 0; attempt < (port != 0 ? 1 : 5); ++attempt) {
    std::unique_ptr<Nginx> n(new Nginx());
    n->port_ = port != 0 ? port : FreeLoopbackPort();
    const auto& p = n->prefix_.path();
    // The name mkdtemp gave this attempt's prefix, so a server left over from another start
    // answers with a different token.
    const std::string token = p.filename().string();
    why.clear();
    std::filesystem::create_directories(p / "logs");
    // Workers of a root master would switch to an unprivileged user that cannot read a
    // private temporary directory, so they keep the current user.
    const std::string user = ::geteuid() == 0 ? "user root;\n" : "";
    // "daemon off" keeps the spawned process as the nginx master, so pid_ is the process that
    // waitpid and SIGTERM must reach. Logs, pid file and temporary paths lie under the prefix and
    // vanish with it. Doubled braces come out of fmt as single ones.
    n->prefix_.Write("nginx.conf", fmt::format(R"(daemon off;
{0}worker_processes 1;
pid {1}/nginx.pid;
error_log {1}/logs/error.log warn;
events {{ worker_connections 64; }}
http {{
  access_log {1}/logs/access.log;
  client_body_temp_path {1}/body;
  proxy_temp_path {1}/proxy;
  fastcgi_temp_path {1}/fastcgi;
  uwsgi_temp_path {1}/uwsgi;
  scgi_temp_path {1}/scgi;
  default_type text/plain;
  server {{
    listen 127.0.0.1:{2};
    root {3};
    location = /.t7-nginx-start {{ return 200 "{4}"; }}
  }}
}}
)",
                                               user, p.string(), n->port_, root.string(), token));
    const std::string conf = (p / "nginx.conf").string();
    const std::string prefixArg = p.string() + "/";
    std::vector<std::string> args{binary, "-p", prefixArg, "-c", conf};
    // argv only points into the strings of args, so args must not change before the spawn; the
    // list has to end with a null pointer.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string errPath = (p / "logs" / "stderr.log").string();
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number instead of setting errno. This failure ends Start at
    // once, without trying another port.
    if (rc != 0) {
      why = fmt::format("nginx could not be started: {}", std::strerror(rc));
      return nullptr;
    }
    n->pid_ = pid;

    // Waiting for another process to listen: a bounded poll is the only way to see it. The
    // bound is generous, for a first start on a loaded machine.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
      const auto answer = LoopbackGet(n->port_, "/.t7-nginx-start");
      if (answer == token) return n;
      int status = 0;
      // This check comes before the foreign-answer check, so when nginx has already exited the
      // reason quotes its logs. waitpid has reaped the process by then; pid_ becomes -1 so that
      // the destructor does not signal a number the system may reuse.
      if (::waitpid(pid, &status, WNOHANG) == pid) {
        n->pid_ = -1;
        why = "nginx exited at start: " + ReadText(p / "logs" / "stderr.log") + ReadText(p / "logs" / "error.log");
        break;
      }
      if (answer) {
        why = fmt::format("port {} is answered by another server", n->port_);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Running out of time does not return: with port 0 the next attempt follows, so five silent
    // starts take about 150 s. An empty `why` here means that neither break above was taken.
    // Leaving the loop body destroys n, which stops this nginx before the next one starts.
    if (n->pid_ > 0 && why.empty()) why = "nginx did not answer within 30 s: " + ReadText(p / "logs" / "error.log");
  }
  return nullptr;
}

// The body runs before prefix_ is destroyed, so nginx has exited before its directory is deleted.
Nginx::~Nginx() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
}

void WebTest::SetUp() {
  EngineTest::SetUp();
  observer_ = SDKTool::AddObserver([this](const SDKTool::StepReport& r) { steps.push_back(r); });

  std::filesystem::create_directories(www.path());
  Tools::Serve::ServerOptions o;
  o.root = www.path();
  o.log = [this](const std::string& line) {
    // "peer METHOD target status ..."
    std::istringstream in(line);
    std::string peer, method, target;
    in >> peer >> method >> target;
    std::lock_guard lock(mutex_);
    // For example "peer GET /cdn/x?v=1 200" is stored as "GET /cdn/x?v=1".
    requests_.push_back(method + " " + target);
    changed_.notify_all();
  };
  server = std::make_unique<Tools::Serve::HttpServer>(std::move(o));
  // The API stand-in: answers a form POST with its content type and body.
  server->AddRoute("/api/echo", [](const Tools::Serve::HttpServer::Request& req)
                                    -> std::optional<Tools::Serve::HttpServer::Response> {
    Tools::Serve::HttpServer::Response res{boost::beast::http::status::ok, req.version()};
    res.body() = std::string(req[boost::beast::http::field::content_type]) + "|" + req.body();
    res.prepare_payload();
    return res;
  });
  server->Start();
  Configure({ServeHost()});
}

// The observer and the server's log callback both capture this. The server is declared before
// mutex_, changed_ and requests_ and would be destroyed after them, so it is stopped here while
// they still exist.
void WebTest::TearDown() {
  Engine::Net::HttpClient::AbortAll();
  SDKTool::RemoveObserver(observer_);
  server->Stop();
  EngineTest::TearDown();
}

std::string WebTest::ServeHost() const { return fmt::format("127.0.0.1:{}", server->port()); }

void WebTest::Configure(std::vector<std::string> phpUrls, const std::string& channel) {
  GameConfig::PHPUrls = std::make_shared<std::vector<std::string>>(std::move(phpUrls));
  // The API list does not follow phpUrls: each call resets it to this fixed entry, replacing what
  // a test set before.
  GameConfig::APIUrls = std::make_shared<std::vector<std::string>>(std::vector<std::string>{"127.0.0.1:1"});
  GameConfig::ChannelId = channel;
}

std::vector<std::string> WebTest::Requests() {
  std::lock_guard lock(mutex_);
  return requests_;
}

// Counts from SetUp, not from this call: after two logged requests, waiting for one more takes a
// count of 3. Returns false after 30 s.
bool WebTest::WaitForRequests(std::size_t count) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return requests_.size() >= count; });
}

std::vector<int> WebTest::StepIds() const {
  std::vector<int> ids;
  for (auto& s : steps) ids.push_back(s.stepId);
  return ids;
}

// Gives the first report with this id, or null. The pointer goes into steps, so a later report can
// invalidate it.
const SDKTool::StepReport* WebTest::FindStep(int id) const {
  for (auto& s : steps)
    if (s.stepId == id) return &s;
  return nullptr;
}

// The in-process server runs in both variants. GTEST_FAIL returns from SetUp, so the configuration
// is not repointed when nginx is missing.
void BackendTest::SetUp() {
  WebTest::SetUp();
  if (GetParam() == "nginx") {
    std::string why;
    nginx = Nginx::Start(www.path(), why);
    // nginx is one of the packages the suite is set up with: not starting it is a failure.
    if (!nginx) GTEST_FAIL() << "nginx could not be started: " << why;
  }
  Configure({Host()}, "1000");
}

void BackendTest::TearDown() {
  nginx.reset();
  WebTest::TearDown();
}

std::string BackendTest::Host() const {
  return nginx ? fmt::format("127.0.0.1:{}", nginx->port()) : ServeHost();
}

// GoogleTest appends this to the test name, so parameters must be unique and made of letters,
// digits or underscores.
std::string BackendName(const ::testing::TestParamInfo<std::string>& info) { return info.param; }

}  // namespace webtest

// One download against the loopback server: resumption, what a resumed GET sends and what
// may be appended, the expectation check, and every way a transfer ends.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <mutex>
#include <optional>

#include "Engine/Core/Time.h"
#include "T7Framework/Asset/DownloadTask.h"
#include "T7Framework/Utils/MD5Helper.h"
#include "tests/support/HotUpdateFixture.h"

namespace hotupdate {
namespace {

namespace fs = std::filesystem;
using T7Framework::Asset::DownloadTask;
using Tools::Serve::FaultSet;
using Tools::Serve::HttpServer;

// Runs single download tasks frame by frame against two loopback servers over the same files and
// compares what the callbacks reported with what is left on disk. The fixture serves 1000
// generated bytes; a test may plant a temporary file or set server faults, then usually lets Run
// start the task, wait for completion and hand back an Outcome. Faults go to the inherited
// `server`, while `probe` records request headers and can answer with a wrong range. That record
// is shared between the probe's handlers and the test, so both sides reach it under `mutex`.
struct Outcome {
  int completions = 0;
  std::int64_t headLength = -1;
  std::vector<std::int32_t> counts;
  std::string error;
  std::int64_t Received() const {
    std::int64_t n = 0;
    for (auto c : counts) n += c;
    return n;
  }
};

class DownloadTaskTest : public HotUpdateTest {
 protected:
  void SetUp() override {
    HotUpdateTest::SetUp();
    content = Bytes(1000, 1);
    Put("files/data.bin", content);
    // A second server over the same files that remembers each request's headers, and
    // answers one path with a range that does not continue the request's.
    Tools::Serve::ServerOptions o;
    o.root = www.path();
    probe = std::make_unique<HttpServer>(std::move(o));
    probe->AddRoute("/", [this](const HttpServer::Request& req) -> std::optional<HttpServer::Response> {
      std::lock_guard lock(mutex);
      std::map<std::string, std::string> h;
      for (auto& f : req) h[std::string(f.name_string())] = std::string(f.value());
      seen.emplace_back(std::string(req.method_string()), std::move(h));
      return std::nullopt;
    });
    probe->AddRoute("/wrongrange/", [this](const HttpServer::Request& req) -> std::optional<HttpServer::Response> {
      HttpServer::Response res{req.method() == boost::beast::http::verb::head ? boost::beast::http::status::ok
                                                                              : boost::beast::http::status::partial_content,
                               req.version()};
      if (req.method() == boost::beast::http::verb::head) {
        res.body() = content;
      } else {
        // Ten bytes, bounds inclusive, matching the body below: the answer is consistent in itself
        // and wrong only for a request that starts elsewhere, such as at 300.
        res.set(boost::beast::http::field::content_range, "bytes 0-9/1000");
        res.body() = content.substr(0, 10);
      }
      return res;
    });
    probe->Start();
  }
  // The probe stops first because its handlers use `mutex` and `seen`, which are declared after it
  // and so are destroyed before it.
  void TearDown() override {
    probe->Stop();
    HotUpdateTest::TearDown();
  }

  std::string Url(const std::string& path = "files/data.bin") const { return Origin() + "/" + path; }
  std::string ProbeUrl(const std::string& path = "files/data.bin") const {
    return probe->url() + "/" + path;
  }
  fs::path Target() const { return persistent / "dl/data.bin"; }
  fs::path Temp() const { return persistent / "dl/data.bin.tmp"; }
  DownloadTask::Expected Expect() const { return {1000, T7Framework::Utils::MD5Helper::ToMD5(content)}; }

  // Creates a task for Target(), sets the expectation before Start, then steps frames until
  // completion or until `wallSeconds` have passed. Without `expected` neither size nor MD5 is
  // demanded. The callbacks hold `out` by reference, so the task is disposed before Run returns.
  Outcome Run(const std::string& url, std::optional<DownloadTask::Expected> expected = std::nullopt,
              double wallSeconds = 15) {
    Outcome out;
    auto task = DownloadTask::Create(
        url, Target().string(), [&](const DownloadTask::Ptr&, std::int64_t n) { out.headLength = n; },
        [&](const DownloadTask::Ptr&, std::int32_t n) { out.counts.push_back(n); },
        [&](const DownloadTask::Ptr& t) {
          ++out.completions;
          out.error = t->error;
        });
    task->expected = expected;
    task->Start();
    StepUntil([&] { return out.completions > 0; }, wallSeconds);
    Frames(3);  // nothing more may arrive
    EXPECT_TRUE(task->isDone);
    task->Dispose();
    return out;
  }

  // Searches backwards for the newest GET and returns a copy, so the lock can be released. With no
  // GET recorded the map is empty, and looking up a header then yields an empty string.
  std::map<std::string, std::string> LastGetHeaders() {
    std::lock_guard lock(mutex);
    for (auto it = seen.rbegin(); it != seen.rend(); ++it)
      if (it->first == "GET") return it->second;
    return {};
  }

  std::string content;
  std::unique_ptr<HttpServer> probe;
  std::mutex mutex;
  std::vector<std::pair<std::string, std::map<std::string, std::string>>> seen;
};

TEST_F(DownloadTaskTest, ResumesFromATemporaryFileAndCountsOnlyNewBytes) {
  WriteFile(Temp(), content.substr(0, 300));
  auto out = Run(ProbeUrl(), Expect());
  EXPECT_EQ(out.error, "");
  EXPECT_EQ(out.completions, 1);
  EXPECT_EQ(out.headLength, 1000);
  EXPECT_EQ(out.Received(), 700);
  EXPECT_EQ(ReadFile(Target()), content);
  EXPECT_FALSE(fs::exists(Temp()));
  EXPECT_FALSE(fs::exists(Temp().string() + ".validator"));

  auto headers = LastGetHeaders();
  EXPECT_EQ(headers["Range"], "bytes=300-");
  // Offsets in the range refer to the plain file; a compressed body could not be appended to the
  // 300 bytes on disk.
  EXPECT_EQ(headers["Accept-Encoding"], "identity");
  // No validator note was planted, so the value comes from this run. If-Range makes the server
  // send the whole file if it has changed, and a weak ETag, which would start with W/, does not
  // qualify.
  EXPECT_FALSE(headers["If-Range"].empty());
  EXPECT_EQ(headers["If-Range"].front(), '"') << "the HEAD's ETag";
}

TEST_F(DownloadTaskTest, RangeFromZeroWithoutATemporaryFileAndAStartedTaskIsRecycled) {
  auto out = Run(ProbeUrl());
  EXPECT_EQ(out.error, "");
  EXPECT_EQ(LastGetHeaders()["Range"], "bytes=0-");
  EXPECT_EQ(out.Received(), 1000);

  auto task = DownloadTask::Create("u", "a/b.bin");
  DownloadTask::Remove(task);
  // The second Remove must not pool the task twice, or two later Create calls would share one
  // object.
  DownloadTask::Remove(task);
  EXPECT_EQ(DownloadTask::PoolSize(), 1u);
  EXPECT_FALSE(task->mInfo.has_value());
  auto again = DownloadTask::Create("v", "c/d.bin");
  EXPECT_EQ(again, task);
  EXPECT_EQ(DownloadTask::PoolSize(), 0u);
  // An empty local path leaves the earlier one in place, hence c/d.bin below.
  again->Init("w", "");
  EXPECT_EQ(again->mInfo->RemoteUrl, "w");
  EXPECT_EQ(again->mInfo->LocalPath, "c/d.bin");
  EXPECT_THROW(DownloadTask().Start(), std::logic_error);
}

// Ways a transfer goes wrong or has to start over, each ending with the file in place or
// the reason in `error`, and the temporary file as a later attempt can use it.
TEST_F(DownloadTaskTest, FaultsEndWithTheRightFileOrAClearError) {
  struct Case {
    const char* name;
    std::string faults;
    std::string temp;         // temporary file before the run
    std::string validator;    // note beside it
    bool expect;              // with size and MD5
    std::string error;        // empty: success
    std::optional<std::size_t> tempAfter;  // size of the temporary file after a failure
  };
  const std::string good = content.substr(0, 300);
  std::string wrongStart = content;
  // Flipping one bit keeps the length at 1000, so only the MD5 can tell this file from the right
  // one.
  wrongStart[0] ^= 1;
  // A temporary file of 1000 bytes leaves nothing to request, and the server answers 416. The MD5
  // then decides: `content` is installed, `wrongStart` is dropped, and without an expectation the
  // 416 itself is the error. In the row with the old validator the first byte is changed, so a
  // plain resume would fail the MD5; success means the file was fetched from its start.
  const Case cases[] = {
      {"temporary file longer than the remote", "", content + "xyz", "", true, "", {}},
      {"ignored range restarts the file", "/files/*:norange", good, "", true, "", {}},
      {"a file published anew since the partial download", "", content.substr(0, 300).replace(0, 1, "#"), "\"old\"",
       true, "", {}},
      {"reset mid-body keeps what arrived", "GET /files/*:reset=500", "", "", true, "download error", {}},
      {"corrupt body fails the MD5 and is dropped", "GET /files/*:corrupt=700", good, "", true, "MD5", std::size_t{0}},
      {"short body kept for resuming", "GET /files/*:length=400", "", "", true, "has 400 bytes", std::size_t{400}},
      {"416 with the complete file", "", content, "", true, "", {}},
      {"416 with a wrong file of full size", "", wrongStart, "", true, "MD5", std::size_t{0}},
      {"416 without an expectation", "", content, "", false, "416", std::size_t{0}},
      {"HEAD not found", "HEAD /files/*:status=404", good, "", true, " Head error: HTTP/1.1 404 Not Found", std::size_t{300}},
      {"GET server error", "GET /files/*:status=500", good, "", true, " download error: HTTP/1.1 500", std::size_t{300}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(persistent / "dl");
    WriteFile(Target(), "old installed copy");
    if (!c.temp.empty()) WriteFile(Temp(), c.temp);
    if (!c.validator.empty()) WriteFile(Temp().string() + ".validator", c.validator);
    server->SetFaults(FaultSet::Parse(c.faults));
    auto out = Run(Url(), c.expect ? std::optional(Expect()) : std::nullopt);
    EXPECT_EQ(out.completions, 1);
    if (c.error.empty()) {
      EXPECT_EQ(out.error, "");
      EXPECT_EQ(ReadFile(Target()), content);
      EXPECT_FALSE(fs::exists(Temp()));
    } else {
      EXPECT_NE(out.error.find(c.error), std::string::npos) << out.error;
      EXPECT_TRUE(out.error.starts_with(Url())) << out.error;
      EXPECT_EQ(ReadFile(Target()), "old installed copy");
      // The reset row leaves the size open. A missing file counts as 0 bytes, so dropping it and
      // emptying it both pass.
      if (c.tempAfter) {
        EXPECT_EQ(fs::exists(Temp()) ? fs::file_size(Temp()) : 0u, *c.tempAfter);
      }
      // Without the fault the next attempt completes from what was left.
      server->SetFaults({});
      auto retry = Run(Url(), Expect());
      EXPECT_EQ(retry.error, "");
      EXPECT_EQ(ReadFile(Target()), content);
    }
  }
}

// A server sending more than the entry lists: refused from the HEAD's length before any
// byte is fetched, and, when the HEAD lies, cut off as soon as the body runs past it.
TEST_F(DownloadTaskTest, ABodyLongerThanItsEntryIsRefused) {
  // The MD5 is that of the full 1000 bytes, so a check of the MD5 alone would accept the body; the
  // refusal must come from the size.
  const DownloadTask::Expected listed{500, T7Framework::Utils::MD5Helper::ToMD5(content)};
  // Without a fault the HEAD announces 1000, more than 500. With a claimed 400 that check passes,
  // and the limit has to act while the body arrives.
  for (const char* faults : {"", "HEAD /files/*:length=400"}) {
    SCOPED_TRACE(faults);
    fs::remove_all(persistent / "dl");
    WriteFile(Target(), "old installed copy");
    server->SetFaults(FaultSet::Parse(faults));
    auto out = Run(Url(), listed);
    EXPECT_EQ(out.completions, 1);
    EXPECT_NE(out.error.find(*faults ? "runs past the 500 bytes" : "announces 1000 bytes for an entry of 500"),
              std::string::npos)
        << out.error;
    EXPECT_EQ(ReadFile(Target()), "old installed copy");
    EXPECT_FALSE(fs::exists(Temp()));
  }
}

TEST_F(DownloadTaskTest, APartialAnswerFromTheWrongOffsetIsCutOff) {
  WriteFile(Temp(), content.substr(0, 300));
  auto out = Run(ProbeUrl("wrongrange/data.bin"), Expect());
  EXPECT_NE(out.error.find("answered with the range \"bytes 0-9/1000\" to a request from byte 300"), std::string::npos)
      << out.error;
  // Appending would have put bytes 0 to 9 at offset 300; the untouched prefix can still be
  // resumed.
  EXPECT_EQ(ReadFile(Temp()), content.substr(0, 300));
  EXPECT_FALSE(fs::exists(Target()));
}

TEST_F(DownloadTaskTest, ATargetThatCannotBeWrittenEndsTheTask) {
  WriteFile(persistent / "blocker", "a file where a folder should be");
  Outcome out;
  auto task = DownloadTask::Create(Url(), (persistent / "blocker/data.bin").string(), {}, {},
                                   [&](const DownloadTask::Ptr& t) {
                                     ++out.completions;
                                     out.error = t->error;
                                   });
  task->Start();
  StepUntil([&] { return out.completions > 0; });
  EXPECT_NE(out.error.find(" download error: "), std::string::npos) << out.error;
  EXPECT_NE(out.error.find("blocker"), std::string::npos) << out.error;
  EXPECT_EQ(ReadFile(persistent / "blocker"), "a file where a folder should be");
}

TEST_F(DownloadTaskTest, AFullDiskEndsTheTaskAndKeepsTheInstalledFile) {
  WriteFile(Target(), "old installed copy");
  // Files may not grow past 600 bytes while the download runs: the writes fail like
  // writes to a full disk.
  struct Limit {
    rlimit saved{};
    void (*handler)(int) = nullptr;
    Limit() {
      getrlimit(RLIMIT_FSIZE, &saved);
      // SIGXFSZ would end the process by default; ignored, the write fails with EFBIG, whose text
      // is the "File too large" checked below.
      handler = signal(SIGXFSZ, SIG_IGN);
      rlimit small = saved;
      // Only the soft limit drops; lowering the hard one could not be undone without privileges.
      small.rlim_cur = 600;
      setrlimit(RLIMIT_FSIZE, &small);
    }
    // The limit is lifted before the handler is put back, so no write can raise the signal at its
    // old setting.
    ~Limit() {
      setrlimit(RLIMIT_FSIZE, &saved);
      signal(SIGXFSZ, handler);
    }
  };
  Outcome out;
  {
    Limit limit;
    out = Run(Url(), Expect());
  }
  EXPECT_NE(out.error.find(" download error: "), std::string::npos) << out.error;
  EXPECT_NE(out.error.find("File too large"), std::string::npos) << out.error;
  EXPECT_EQ(ReadFile(Target()), "old installed copy");
  // The next attempt resumes from what was written.
  auto retry = Run(Url(), Expect());
  EXPECT_EQ(retry.error, "");
  // At most 600 bytes were kept, so at least 400 are fetched again; the exact split is not fixed.
  EXPECT_LT(retry.Received(), 1000);
  EXPECT_EQ(ReadFile(Target()), content);
}

TEST_F(DownloadTaskTest, AHeadThatHangsTimesOut) {
  server->SetFaults(FaultSet::Parse("HEAD /files/*:delay=8000"));
  const double t0 = Engine::Time::realtimeSinceStartup();
  auto out = Run(Url(), std::nullopt, 10);
  const double took = Engine::Time::realtimeSinceStartup() - t0;
  // This is the whole text, without the address that the other transfer errors start with.
  EXPECT_EQ(out.error, "timeout");
  EXPECT_GT(took, DownloadTask::HEAD_TIME_OUT);
  EXPECT_LT(took, DownloadTask::HEAD_TIME_OUT + 2);
}

}  // namespace
}  // namespace hotupdate

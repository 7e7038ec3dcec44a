// NetworkHelper against a web host on loopback, stepped frame by frame.
#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "ALBasicProtocolPack/ALProtocolBuf.h"
#include "ALBasicProtocolPack/ALProtocolCommon.h"
#include "Engine/Core/Time.h"
#include "Engine/Net/Http.h"
#include "Engine/Net/Reachability.h"
#include "Engine/Storage/Settings.h"
#include "T7Framework/Network/NetworkHelper.h"
#include "tests/support/WebFixture.h"

namespace {

using ALBasicProtocolPack::ALProtocolBuf;
using ALBasicProtocolPack::ALProtocolError;
using Engine::LogType;
using Engine::Settings;
using T7Framework::Network::NetworkHelper;

// compressBound gives the worst-case size, compress then overwrites size with the real length, and
// the resize trims to it. Without that trim the result would end in zero padding, and the tests
// that damage or halve the stream would be cutting at the wrong place.
std::vector<std::uint8_t> Deflate(const std::vector<std::uint8_t>& raw) {
  uLongf size = compressBound(raw.size());
  std::vector<std::uint8_t> out(size);
  EXPECT_EQ(compress(out.data(), &size, raw.data(), raw.size()), Z_OK);
  out.resize(size);
  return out;
}

std::vector<std::uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

// One record: short a, short b, int length, bytes.
void AppendRecord(std::vector<std::uint8_t>& out, std::int16_t a, std::int16_t b, std::string_view body) {
  // The 8 is the header: two shorts of 2 bytes and one int of 4. A body of "one" therefore takes
  // 11 bytes.
  auto buf = ALProtocolBuf::allocate(static_cast<std::int32_t>(8 + body.size()));
  buf.putShort(a);
  buf.putShort(b);
  buf.putInt(static_cast<std::int32_t>(body.size()));
  buf.putStringData(body);
  auto bytes = buf.getBuf();
  out.insert(out.end(), bytes.begin(), bytes.end());
}

class NetworkHelperTest : public webtest::WebTest {
 protected:
  // The path must start with a slash, since nothing is put between it and the host.
  std::string Url(const std::string& path) const { return "http://" + ServeHost() + path; }
};

TEST_F(NetworkHelperTest, GetGivesTheBodyAndLogsTheAddress) {
  Put("cdn/hello.txt", "hello");
  EXPECT_EQ(Await(NetworkHelper::Get(Url("/cdn/hello.txt"), 3)), "hello");
  EXPECT_TRUE(Logged(LogType::Log, "NetworkHelper.Get:" + Url("/cdn/hello.txt")));
  // A step is recorded for failures, so a successful Get has to leave the list empty.
  EXPECT_TRUE(steps.empty());
  ASSERT_TRUE(WaitForRequests(1));
  EXPECT_EQ(Requests().size(), 1u) << "exactly one GET whatever the retry limit";
}

// Any failed Get ends as empty text plus exactly one step. A bad status and a refused connection
// share step 100, while a request that cannot be sent gets 102.
TEST_F(NetworkHelperTest, GetFailuresAreEmptyTextWithTheirStep) {
  struct Case {
    std::string url;
    int step;
  };
  server->SetFaults(Tools::Serve::FaultSet::Parse("/cdn/broken.txt:status=500"));
  const std::vector<Case> cases = {
      {Url("/cdn/missing.txt"), 100},
      {Url("/cdn/broken.txt"), 100},
      {"http://127.0.0.1:" + std::to_string(webtest::FreeLoopbackPort()) + "/x", 100},  // refused
      {"file:///bad%zz", 102},                                                          // cannot be sent
  };
  for (const auto& c : cases) {
    // Cleared for each case, so that the size check below counts only this request's step.
    steps.clear();
    EXPECT_EQ(Await(NetworkHelper::Get(c.url)), "") << c.url;
    ASSERT_EQ(steps.size(), 1u) << c.url;
    EXPECT_EQ(steps[0].stepId, c.step) << c.url;
    EXPECT_EQ(steps[0].uid, "-1");
    EXPECT_EQ(steps[0].pid, -1);
    // The step carries the address as it was asked for, which tells a reader of the report which
    // file failed.
    EXPECT_EQ(steps[0].extend, c.url);
  }
  EXPECT_TRUE(Logged(LogType::Warning, "bad"));
}

TEST_F(NetworkHelperTest, PostSendsTheFormAndGivesTheBody) {
  // The echo answers with the content type, a bar and the raw body. The fields keep the order
  // given, b before a, and are not sorted; the space becomes %20 and the ampersand %26, so it
  // cannot split the form.
  auto body = Await(NetworkHelper::Post(Url("/api/echo"), {{"b", "2 3"}, {"a", "x&y"}}, 3));
  EXPECT_EQ(body, "application/x-www-form-urlencoded|b=2%203&a=x%26y");
}

TEST_F(NetworkHelperTest, PostRetriesWithAOneSecondWaitAfterEveryFailure) {
  server->SetFaults(Tools::Serve::FaultSet::Parse("POST /api/*:status=503"));
  const double start = Engine::Time::time();
  double doneAt = -1;
  auto task = NetworkHelper::Post(Url("/api/echo"), {{"k", "v"}}, 3);
  // The end is noted in frame time by the continuation itself, so frames stepped afterwards cannot
  // add to the measured span.
  task.Then([&] { doneAt = Engine::Time::time(); });
  // Frame time stands still while a request is in flight, so what passes is the waits.
  const auto wallStart = std::chrono::steady_clock::now();
  // The 15 seconds of wall time turn a hang into a failed assertion instead of an endless loop.
  while (!task.IsDone() && std::chrono::steady_clock::now() - wallStart < std::chrono::seconds(15))
    Frames(1, Engine::Net::HttpClient::ActiveCount() > 0 ? 0.0 : 1.0 / 60);
  ASSERT_TRUE(task.IsDone());
  EXPECT_EQ(task.Result(), "");
  ASSERT_TRUE(WaitForRequests(3));
  // The limit counts attempts in total, not retries after a first one: 3 gives three requests.
  EXPECT_EQ(Requests().size(), 3u);
  // Three waits of one second, the last one after the last failure.
  EXPECT_GE(doneAt - start, 3.0);
  // Each of the three waits may overrun by up to one frame of 1/60 second. The half frame on top
  // is slack for rounding, so the bound is about 3.058 seconds.
  EXPECT_LT(doneAt - start, 3.0 + 3.5 / 60);
  // Unlike Get, a Post that fails for good reports no step.
  EXPECT_TRUE(steps.empty());
}

TEST_F(NetworkHelperTest, PostWithNoAttemptsSendsNothing) {
  for (int limit : {0, -2}) {
    auto task = NetworkHelper::Post(Url("/api/echo"), {}, limit);
    // Checked before any frame is stepped: with a limit of zero or less the task is already
    // finished when Post returns.
    ASSERT_TRUE(task.IsDone());
    EXPECT_EQ(task.Result(), "");
  }
  // Frames are run before counting so that a request started late would still show up.
  Frames(3);
  EXPECT_EQ(server->requestCount(), 0u);
}

TEST_F(NetworkHelperTest, IsExistIsTrueOnlyForStatus200) {
  Put("cdn/a.ogg", "abc");
  server->SetFaults(Tools::Serve::FaultSet::Parse("/cdn/slow.ogg:delay=120000;/cdn/gone.ogg:status=410"));
  // The slow file does exist, so its answer would be a 200. Only the time limit can make the probe
  // below return false.
  Put("cdn/slow.ogg", "abc");
  // Limits that only a hang would reach: these answers are decided by their status.
  EXPECT_TRUE(NetworkHelper::IsExist(Url("/cdn/a.ogg"), 30000));
  EXPECT_FALSE(NetworkHelper::IsExist(Url("/cdn/none.ogg"), 30000));
  EXPECT_FALSE(NetworkHelper::IsExist(Url("/cdn/gone.ogg"), 30000));
  EXPECT_FALSE(NetworkHelper::IsExist("http://no host/", 30000));
  // An answer that never comes: the limit ends the probe, long before the answer would.
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_FALSE(NetworkHelper::IsExist(Url("/cdn/slow.ogg"), 200));
  const auto took = std::chrono::steady_clock::now() - t0;
  // The lower bound shows the probe really waited its 200 ms rather than failing early. The upper
  // one stays well under the 120-second delay set for this file.
  EXPECT_GE(took, std::chrono::milliseconds(200));
  EXPECT_LT(took, std::chrono::seconds(60));
}

TEST_F(NetworkHelperTest, DecompressToStringInflatesAndRejectsDamagedData) {
  // Multi-byte characters check that the bytes come back unchanged, and the long run of x inflates
  // to far more than its compressed size.
  std::string text = "前端 " + std::string(5000, 'x');
  EXPECT_EQ(NetworkHelper::DecompressToString(Deflate(Bytes(text))), text);
  EXPECT_TRUE(NetworkHelper::byteList.empty());

  auto damaged = Deflate(Bytes(text));
  // Index 5 lies past the two-byte zlib header, so the stream starts plausibly and goes wrong
  // inside the compressed data.
  damaged[5] ^= 0xFF;
  EXPECT_THROW(NetworkHelper::DecompressToString(damaged), ALProtocolError);
  EXPECT_THROW(NetworkHelper::DecompressToString(Bytes("not zlib")), ALProtocolError);
  auto cut = Deflate(Bytes(text));
  // Half a stream is valid as far as it goes but never reaches its end. It must throw, not give
  // back the part already inflated.
  cut.resize(cut.size() / 2);
  EXPECT_THROW(NetworkHelper::DecompressToString(cut), ALProtocolError);
}

TEST_F(NetworkHelperTest, DecompressHandsOverRecordsUntilTheZeroRecord) {
  std::vector<std::uint8_t> raw;
  AppendRecord(raw, 3, 7, "one");
  // Only a record with both ids zero ends the batch. This one has a zero second id and an empty
  // body and must still be handed over, with its negative id intact.
  AppendRecord(raw, -1, 0, "");
  AppendRecord(raw, 0, 0, "");
  raw.insert(raw.end(), {0xde, 0xad});  // past the end record: never read

  std::vector<std::string> seen;
  NetworkHelper::Decompress(Deflate(raw), [&](std::int16_t a, std::int16_t b, ALProtocolBuf body) {
    auto bytes = body.getBuf();
    seen.push_back(std::to_string(a) + "/" + std::to_string(b) + ":" + std::string(bytes.begin(), bytes.end()));
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"3/7:one", "-1/0:"}));
  EXPECT_TRUE(NetworkHelper::byteList.empty());

  // Without an end record the walk stops at the end of the data; a record that promises
  // more than is left fails after the ones before it were handed over.
  std::vector<std::uint8_t> cut;
  AppendRecord(cut, 1, 1, "ok");
  AppendRecord(cut, 2, 2, "truncated");
  // The second record still promises 9 bytes for "truncated", but only 6 are left.
  cut.resize(cut.size() - 3);
  seen.clear();
  EXPECT_THROW(NetworkHelper::Decompress(Deflate(cut),
                                         [&](std::int16_t a, std::int16_t, ALProtocolBuf) { seen.push_back(std::to_string(a)); }),
               ALProtocolError);
  EXPECT_EQ(seen, std::vector<std::string>{"1"});
}

TEST_F(NetworkHelperTest, ReachabilityFollowsTheEngine) {
  using R = Engine::Net::Reachability;
  struct Case {
    R r;
    bool connected, wifi, carrier;
  };
  for (auto c : {Case{R::NotReachable, false, false, false}, Case{R::ReachableViaLocalAreaNetwork, true, true, false},
                 Case{R::ReachableViaCarrierDataNetwork, true, false, true}}) {
    Engine::Net::SetReachabilityOverride(c.r);
    EXPECT_EQ(NetworkHelper::IsConnected(), c.connected);
    EXPECT_EQ(NetworkHelper::IsWifi(), c.wifi);
    EXPECT_EQ(NetworkHelper::IsViaCarrierData(), c.carrier);
  }
  // Clears the override so that later tests do not inherit the last case. The checks above are
  // EXPECTs, so a failing one still reaches this line.
  Engine::Net::SetReachabilityOverride(std::nullopt);
}

TEST_F(NetworkHelperTest, AVersionFromADocumentStaysInsideTheDirectory) {
  // The "1000" is the channel, which is put in front of the document name to form the settings key
  // used on the next line.
  Configure({ServeHost()}, "1000");
  Settings::SetString("1000ls_cdn_doc", "12");
  Put("cdn/doc/12.txt", R"({"version":12,"next_version":"../../secret"})");
  EXPECT_EQ(Await(NetworkHelper::RecursionCdnFile(Url("/cdn/doc"), "ls_cdn_doc")),
            R"({"version":12,"next_version":"../../secret"})");
  ASSERT_TRUE(WaitForRequests(2));
  // The slashes in the version are escaped, so it stays a single file name under /cdn/doc. No such
  // file exists, which is why the result above is still document 12.
  EXPECT_EQ(Requests()[1], "GET /cdn/doc/..%2F..%2Fsecret.txt");
}

// ---- versioned CDN documents, against both servers ----

class CdnDocumentTest : public webtest::BackendTest {
 protected:
  std::string Dir() const { return "http://" + Host() + "/cdn/doc"; }
  // version and next are pasted in as raw JSON, so the caller chooses between a number, a quoted
  // string and null. Doc("12", "13") gives {"version":12,"next_version":13,"config":1}; an empty
  // next leaves the key out altogether.
  static std::string Doc(const std::string& version, const std::string& next, const std::string& payload = "1") {
    std::string s = "{\"version\":" + version;
    if (!next.empty()) s += ",\"next_version\":" + next;
    return s + ",\"config\":" + payload + "}";
  }
  std::string Stored() { return Settings::GetString(NetworkHelper::VersionKey("ls_cdn_doc"), "<none>"); }
  std::string Fetch() { return Await(NetworkHelper::RecursionCdnFile(Dir(), "ls_cdn_doc")); }
};

// A time zone pinned for one test, the one before restored after it.
class PinnedTimeZone {
 public:
  explicit PinnedTimeZone(const char* tz) {
    // Copied into a string because the setenv below may invalidate the pointer getenv returned.
    // old_ stays empty if TZ was not set, and the destructor then unsets it again.
    if (const char* old = std::getenv("TZ")) old_ = old;
    ::setenv("TZ", tz, 1);
    ::tzset();
  }
  ~PinnedTimeZone() {
    if (old_)
      ::setenv("TZ", old_->c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }
  PinnedTimeZone(const PinnedTimeZone&) = delete;
  PinnedTimeZone& operator=(const PinnedTimeZone&) = delete;

 private:
  std::optional<std::string> old_;
};

TEST_P(CdnDocumentTest, FirstUseReadsLatestAndStoresItsVersionUnderTheChannel) {
  // Five and a half hours east of UTC, so that a UTC reading cannot pass for the local one.
  PinnedTimeZone zone("XST-5:30");
  // POSIX zone strings count west as positive, so "-5:30" lies ahead of UTC, by 19800 seconds.
  constexpr long long kOffset = 5 * 3600 + 30 * 60;
  const std::string latest = Doc("\"7\"", "", "{\"a\":1}");
  Put("cdn/doc/latest.txt", latest);
  // The clock is read before and after the fetch, so the stamp can be checked against a range
  // rather than an exact second.
  const long long before = static_cast<long long>(std::time(nullptr));
  EXPECT_EQ(Fetch(), latest);
  const long long after = static_cast<long long>(std::time(nullptr));
  // The document holds the version as a quoted string, but it is stored without the quotes.
  EXPECT_EQ(Settings::GetString("1000ls_cdn_doc"), "7");

  if (OnServe()) {
    ASSERT_TRUE(WaitForRequests(1));
    const std::string target = Requests()[0];
    ASSERT_EQ(target.rfind("GET /cdn/doc/latest.txt?t=", 0), 0u) << target;
    // The local clock reading, counted as seconds since 1970.
    const long long stamp = std::stoll(target.substr(target.find("?t=") + 3));
    EXPECT_GE(stamp, before + kOffset);
    EXPECT_LE(stamp, after + kOffset);
  }
}

TEST_P(CdnDocumentTest, FirstUseWithoutAUsableLatestStoresNothing) {
  // Not JSON, no version, not an object, and a version that is neither number nor text. Every pass
  // is still a first use only because the passes before it stored nothing.
  for (const char* body : {"not json", "{\"config\":1}", "[1,2]", "{\"version\":{}}"}) {
    Put("cdn/doc/latest.txt", body);
    EXPECT_EQ(Fetch(), "") << body;
    EXPECT_FALSE(Settings::HasKey("1000ls_cdn_doc")) << body;
  }
  std::filesystem::remove(www / "cdn/doc/latest.txt");
  EXPECT_EQ(Fetch(), "");
  EXPECT_FALSE(Settings::HasKey("1000ls_cdn_doc"));
}

TEST_P(CdnDocumentTest, KnownVersionFollowsTheChainToTheLastFileThatExists) {
  Settings::SetString("1000ls_cdn_doc", "12");
  // The chain mixes numbers and quoted strings, and both forms must lead to the same file names.
  // 13 names 14, which does not exist yet, so the walk ends with 13 as the result and the stored
  // version.
  Put("cdn/doc/12.txt", Doc("12", "13"));
  Put("cdn/doc/13.txt", Doc("\"13\"", "\"14\"", "{\"newest\":true}"));
  Put("cdn/doc/latest.txt", Doc("99", ""));  // never asked for once a version is known
  EXPECT_EQ(Fetch(), Doc("\"13\"", "\"14\"", "{\"newest\":true}"));
  EXPECT_EQ(Stored(), "13");

  // The next call starts at 13, and picks up 14 once it is published.
  Put("cdn/doc/14.txt", Doc("14", ""));
  EXPECT_EQ(Fetch(), Doc("14", ""));
  EXPECT_EQ(Stored(), "14");

  if (OnServe()) {
    // The first fetch asks for 12, 13 and the missing 14; the second starts from the stored 13 and
    // finds 14, which names no successor. That makes five requests, none of them for latest.txt.
    ASSERT_TRUE(WaitForRequests(5));
    EXPECT_EQ(Requests(), (std::vector<std::string>{"GET /cdn/doc/12.txt", "GET /cdn/doc/13.txt", "GET /cdn/doc/14.txt",
                                                    "GET /cdn/doc/13.txt", "GET /cdn/doc/14.txt"}));
  }
}

TEST_P(CdnDocumentTest, ABrokenChainKeepsTheLastGoodDocument) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    std::string expected;
    std::string stored;
  };
  // The stored version moves only when a following file is usable. In the cycle, 12 leads to 13,
  // whose successor 12 was already visited, so 13 is returned and stored. A damaged following file
  // is dropped in favour of the one before it, whereas a damaged starting file is returned as it
  // is.
  const std::vector<Case> cases = {
      {"stored version missing", {}, "", "12"},
      {"stored version damaged: handed on for the caller to report", {{"12", "<html>"}}, "<html>", "12"},
      {"next is not JSON", {{"12", Doc("12", "13")}, {"13", "<html>oops</html>"}}, Doc("12", "13"), "12"},
      {"next has no version", {{"12", Doc("12", "13")}, {"13", "{\"next_version\":14}"}}, Doc("12", "13"), "12"},
      {"next_version null ends it", {{"12", Doc("12", "null")}}, Doc("12", "null"), "12"},
      {"a cycle ends", {{"12", Doc("12", "13")}, {"13", Doc("13", "12")}}, Doc("13", "12"), "13"},
      {"self reference ends", {{"12", Doc("12", "12")}}, Doc("12", "12"), "12"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(www / "cdn/doc");
    for (const auto& [v, body] : c.files) Put("cdn/doc/" + v + ".txt", body);
    // Set again for each case, since the cycle case leaves 13 behind.
    Settings::SetString("1000ls_cdn_doc", "12");
    EXPECT_EQ(Fetch(), c.expected) << c.name;
    EXPECT_EQ(Stored(), c.stored) << c.name;
  }
}

// Each CdnDocumentTest runs once per server. The checks on the request list apply only under
// OnServe.
INSTANTIATE_TEST_SUITE_P(Servers, CdnDocumentTest, ::testing::Values("serve", "nginx"), webtest::BackendName);

}  // namespace

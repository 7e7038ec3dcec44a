// The directory endpoints against both servers: addresses and cache keys, parsing,
// lookups, and documents that must fail without touching the tables.
#include <gtest/gtest.h>

#include "Engine/Core/Application.h"
#include "Engine/Storage/Settings.h"
#include "T7Framework/ForScreen/Language.h"
#include "T7Framework/Network/DocumentText.h"
#include "T7Framework/Network/PHP/PHP_AreaMap.h"
#include "T7Framework/Network/PHP/PHP_ClientConfig.h"
#include "T7Framework/Network/PHP/PHP_LoginServer.h"
#include "T7Framework/Network/PHP/PHP_NoticeVersion.h"
#include "T7Framework/Network/PHP/PHP_ServerList.h"
#include "T7Framework/Config/GameConfig.h"
#include "tests/support/WebFixture.h"

namespace {

using Engine::LogType;
using Engine::Settings;
using T7Framework::GameConfig;
using T7Framework::Network::DocumentError;
using namespace T7Framework::Network::PHP;

// Publishes small JSON documents into the served directory, runs the endpoint queries on them and
// checks the static tables they fill. The client configuration comes first, since its platformId
// is part of the other endpoints' addresses; LoadPlatform does that step. Settings remembers the
// document version last seen under each cache key, so a test clears it to make the next query
// start from latest.txt again, while the parsed tables stay in memory. This path has to agree with
// the version, channel and environment the fixture sets.
constexpr const char* CONFIG_DIR = "cdn/client_config/common/2.0.1015/android";

// The parameter is the server's name, so each test body runs once per server and must not rely on
// tables left by the run before.
class EndpointTest : public webtest::BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    // A fatal assertion leaves only the base SetUp, not this one, so it has to be asked for before
    // going on.
    if (HasFatalFailure()) return;
    // With channel 1000 the 15 becomes 1015, as in CONFIG_DIR.
    Engine::Application::setVersion("2.0.15");
    GameConfig::RuntimeEnvironment = T7Framework::EnumRuntimeEnvironment::android;
  }

  // Publishes a document with this "config" as the directory's newest.
  void Publish(const std::string& dir, const std::string& config, const std::string& version = "1") {
    // A query without a stored version starts at latest.txt, one with a stored version at the file
    // of that number, so both get the same document.
    Put(dir + "/latest.txt", "{\"version\":\"" + version + "\",\"config\":" + config + "}");
    Put(dir + "/" + version + ".txt", "{\"version\":\"" + version + "\",\"config\":" + config + "}");
  }
  // Publishes a newer version and points the one before at it.
  void Republish(const std::string& dir, const std::string& body, const std::string& previous, const std::string& version) {
    // The old file now carries only the link. latest.txt is left naming the old version, so the
    // new one can be found only by following next_version from the stored version.
    Put(dir + "/" + previous + ".txt", "{\"version\":\"" + previous + "\",\"next_version\":\"" + version + "\"}");
    Put(dir + "/" + version + ".txt", body);
  }

  // Clearing Settings drops the stored version, so the query reads the latest.txt just written
  // even when the version number is the same as before. The parsed configuration of an earlier
  // call is not reset by this.
  bool QueryConfig(const std::string& config) {
    Publish(CONFIG_DIR, config);
    Settings::DeleteAll();
    return Await(PHP_ClientConfig::Query());
  }

  // The message of the exception a query fails with.
  template <class T>
  std::string FailureOf(const Engine::Async::Task<T>& task) {
    StepUntil([&] { return task.IsDone(); });
    if (!task.IsFaulted()) return "<no failure>";
    try {
      task.Result();
    } catch (const DocumentError& e) {
      return e.what();
    } catch (const std::exception& e) {
      return std::string("<not a DocumentError> ") + e.what();
    }
    return {};
  }

  // The id is inserted as raw JSON: 7 is a number, while a text id must be passed with its quotes,
  // as "\"..\"" is.
  void LoadPlatform(const std::string& id = "7") { ASSERT_TRUE(QueryConfig("{\"platformId\":" + id + "}")); }
};

TEST_P(EndpointTest, ClientConfigAddressAndCacheKeyFollowVersionChannelAndPlatform) {
  // Version 5 rather than the default 1, so the stored setting checked below can only come from
  // this document.
  Publish(CONFIG_DIR, "{\"platformId\":7}", "5");
  EXPECT_EQ(PHP_ClientConfig::Directory("http://h/cdn"), "http://h/cdn/client_config/common/2.0.1015/android");
  EXPECT_EQ(PHP_ClientConfig::CacheKey(), "ls_cdn_client_2.0.1015_config");
  EXPECT_TRUE(Await(PHP_ClientConfig::Query()));
  // The setting's name is the channel followed by the cache key, and its value is the document's
  // version, not its content.
  EXPECT_EQ(Settings::GetString("1000ls_cdn_client_2.0.1015_config"), "5");
  EXPECT_EQ(PHP_ClientConfig::Get("platformId"), "7");

  // The example of the other direction: 1.3.7 on channel 1000 on a phone.
  Engine::Application::setVersion("1.3.7");
  EXPECT_EQ(PHP_ClientConfig::Directory("c"), "c/client_config/common/1.3.1007/android");
  // Neither text has three numeric parts, so no directory or key can be formed and the call throws
  // instead of building a wrong address.
  for (const char* bad : {"17", "1.x"}) {
    Engine::Application::setVersion(bad);
    EXPECT_THROW(PHP_ClientConfig::CacheKey(), DocumentError) << bad;
  }
}

TEST_P(EndpointTest, ClientConfigKeepsEveryValueAsText) {
  ASSERT_TRUE(QueryConfig(R"({"platformId":7,"s":"text","f":1.5,"t":true,"n":false,"z":null,"o":{"a":[1]}})"));
  // Booleans come out capitalised, nested objects as compact JSON, and both null and a missing key
  // as empty text, so Get cannot tell those two apart.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"platformId", "7"}, {"s", "text"}, {"f", "1.5"}, {"t", "True"}, {"n", "False"}, {"z", ""}, {"o", "{\"a\":[1]}"}, {"missing", ""}};
  for (const auto& [key, value] : expected) EXPECT_EQ(PHP_ClientConfig::Get(key), value) << key;
}

TEST_P(EndpointTest, ResourceHostsRotate) {
  ASSERT_TRUE(QueryConfig(R"({"resUpdateCDNUrlRootList":"http://r1||http://r2||http://r3","resUpdateRawUrlRootList":"http://raw"})"));
  EXPECT_EQ(PHP_ClientConfig::ResUpdateCDNUrlCount(), 3);
  std::vector<std::string> seen;
  // The rotation advances only when the flag is set, and each read clears it. With three hosts the
  // fourth read wraps round to the first.
  for (int i = 0; i < 4; ++i) {
    seen.push_back(PHP_ClientConfig::GetResCdnURL());
    EXPECT_FALSE(PHP_ClientConfig::DownloadUrlDirty);
    PHP_ClientConfig::DownloadUrlDirty = true;
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"http://r1", "http://r2", "http://r3", "http://r1"}));

  // A new configuration starts the rotation again.
  ASSERT_TRUE(QueryConfig(R"({"resUpdateCDNUrlRootList":"a||b"})"));
  // Traced from index 0 of two hosts: 5 returns a and moves to 1, 5 returns b and wraps to 0, -1
  // returns a and moves to 1, and 1 is valid, so it returns b and stays there.
  EXPECT_EQ(PHP_ClientConfig::ResUpdateCDNUrl(5), "a");  // out of range: current, then on by one
  EXPECT_EQ(PHP_ClientConfig::ResUpdateCDNUrl(5), "b");
  EXPECT_EQ(PHP_ClientConfig::ResUpdateCDNUrl(-1), "a");
  EXPECT_EQ(PHP_ClientConfig::ResUpdateCDNUrl(1), "b");  // in range: that one, and the rotation moves there
  // With the flag clear GetResCdnURL does not advance, so b shows that both methods share one
  // position.
  PHP_ClientConfig::DownloadUrlDirty = false;
  EXPECT_EQ(PHP_ClientConfig::GetResCdnURL(), "b");

  // Four bars are two separators with nothing between them, giving a, an empty piece and b.
  ASSERT_TRUE(QueryConfig(R"({"resUpdateCDNUrlRootList":"a||||b"})"));
  EXPECT_EQ(PHP_ClientConfig::ResUpdateCDNUrlCount(), 3) << "empty pieces are kept";
}

TEST_P(EndpointTest, WithoutAHostListTheRawHostIsUsed) {
  // The raw host is not counted as a rotating host, yet both getters fall back to it when the list
  // is empty.
  ASSERT_TRUE(QueryConfig(R"({"resUpdateRawUrlRootList":"http://raw"})"));
  EXPECT_EQ(PHP_ClientConfig::ResUpdateCDNUrlCount(), 0);
  EXPECT_EQ(PHP_ClientConfig::GetResCdnURL(), "http://raw");
  EXPECT_EQ(PHP_ClientConfig::ResUpdateCDNUrl(0), "http://raw");

  // The raw host of the configuration before is gone as well, so nothing is left to fall back to
  // and both getters throw.
  ASSERT_TRUE(QueryConfig("{}"));
  EXPECT_THROW(PHP_ClientConfig::GetResCdnURL(), std::out_of_range);
  EXPECT_THROW(PHP_ClientConfig::ResUpdateCDNUrl(0), std::out_of_range);
}

TEST_P(EndpointTest, WebPayRule) {
  // Here the rule is JSON inside a string, with the level as text and a country listed twice;
  // further down it is a plain object with a numeric level. Both forms must parse.
  ASSERT_TRUE(QueryConfig(R"({"WebPayURL":"{\"level\":\"12\",\"url\":\"http://pay\",\"area\":[\"US\",\"DE\",\"US\"]}"})"));
  // The level is a minimum: 12 itself qualifies and 11 does not.
  EXPECT_TRUE(PHP_ClientConfig::MeetWebPayLevel(12));
  EXPECT_FALSE(PHP_ClientConfig::MeetWebPayLevel(11));
  EXPECT_TRUE(PHP_ClientConfig::MeetWebPayCountries("DE"));
  EXPECT_FALSE(PHP_ClientConfig::MeetWebPayCountries("FR"));
  EXPECT_EQ(PHP_ClientConfig::WebPayURL(), "http://pay");

  // Without "area" every country qualifies; a later configuration without the key keeps the rule.
  ASSERT_TRUE(QueryConfig(R"({"WebPayURL":{"level":3,"url":"u"}})"));
  EXPECT_TRUE(PHP_ClientConfig::MeetWebPayCountries("FR"));
  ASSERT_TRUE(QueryConfig(R"({"other":1})"));
  EXPECT_EQ(PHP_ClientConfig::WebPayURL(), "u");

  // In turn: text that is not JSON, a missing level, a level that is not a number, and an area
  // that is not an array. A bad rule does not fail the query; it is logged, and the earlier rule
  // is replaced by one that nobody meets.
  for (const char* bad : {R"("not json")", R"("{\"url\":\"u\"}")", R"("{\"level\":\"x\",\"url\":\"u\"}")",
                          R"("{\"level\":1,\"url\":\"u\",\"area\":\"US\"}")"}) {
    // Without this the error logged in an earlier pass would satisfy the check in a later one.
    logs.clear();
    ASSERT_TRUE(QueryConfig(std::string("{\"WebPayURL\":") + bad + ",\"kept\":\"yes\"}")) << bad;
    EXPECT_TRUE(Logged(LogType::Error, "解析WebPay参数出错:")) << bad;
    EXPECT_FALSE(PHP_ClientConfig::MeetWebPayLevel(100)) << bad;
    EXPECT_FALSE(PHP_ClientConfig::MeetWebPayCountries("US")) << bad;
    EXPECT_EQ(PHP_ClientConfig::WebPayURL(), "") << bad;
    EXPECT_EQ(PHP_ClientConfig::Get("kept"), "yes");
  }
}

TEST_P(EndpointTest, Associations) {
  // The second entry has neither icon nor url; it is still accepted, with its icon read as 0.
  ASSERT_TRUE(QueryConfig(R"({"AssociationURL":"[{\"icon\":3,\"name\":\"A\",\"url\":\"ua\"},{\"name\":\"B\"}]"})"));
  ASSERT_EQ(PHP_ClientConfig::AssociationCount(), 2);
  auto a = PHP_ClientConfig::GetAssociation(0);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->icon, 3);
  EXPECT_EQ(a->name, "A");
  EXPECT_EQ(a->url, "ua");
  EXPECT_EQ(PHP_ClientConfig::GetAssociation(1)->icon, 0);
  EXPECT_FALSE(PHP_ClientConfig::GetAssociation(2));
  EXPECT_FALSE(PHP_ClientConfig::GetAssociation(-1));

  // One icon that is not a number empties the whole list, including the two entries loaded before,
  // but the query itself still succeeds.
  ASSERT_TRUE(QueryConfig(R"({"AssociationURL":"[{\"icon\":\"x\"}]"})"));
  EXPECT_TRUE(Logged(LogType::Error, "解析AssociationURL参数出错:"));
  EXPECT_EQ(PHP_ClientConfig::AssociationCount(), 0);
}

TEST_P(EndpointTest, EvaluationConditions) {
  ASSERT_TRUE(QueryConfig(R"({"Evaluation":"{\"level\":[5,10],\"vip\":\"3\",\"interval\":7}"})"));
  struct Case {
    const char* type;
    const char* val;
    bool meets;
  };
  // A list is met by any of its members and a single value by equality, compared as text. A type
  // that is not configured is never met.
  for (auto c : {Case{"level", "10", true}, Case{"level", "6", false}, Case{"vip", "3", true}, Case{"vip", "4", false},
                 Case{"none", "3", false}}) {
    EXPECT_EQ(PHP_ClientConfig::MeetConditionOfEvaluation(c.type, c.val), c.meets) << c.type << " " << c.val;
  }
  EXPECT_EQ(PHP_ClientConfig::EvaluationPopupInterval(), 7);

  ASSERT_TRUE(QueryConfig(R"({"Evaluation":{"level":1}})"));
  // -1 stands for no interval being configured.
  EXPECT_EQ(PHP_ClientConfig::EvaluationPopupInterval(), -1);
  // A bad interval is noticed only when it is read, so the query succeeds and the getter throws.
  ASSERT_TRUE(QueryConfig(R"({"Evaluation":{"interval":"soon"}})"));
  EXPECT_THROW(PHP_ClientConfig::EvaluationPopupInterval(), DocumentError);

  // Text that cannot be parsed at all is handled during the query: it is logged, and the settings
  // then behave as if none were configured.
  ASSERT_TRUE(QueryConfig(R"({"Evaluation":"{broken"})"));
  EXPECT_TRUE(Logged(LogType::Error, "解析Evaluation参数出错:"));
  EXPECT_FALSE(PHP_ClientConfig::MeetConditionOfEvaluation("level", "1"));
  EXPECT_EQ(PHP_ClientConfig::EvaluationPopupInterval(), -1);

  // Each successful configuration starts without evaluation settings.
  ASSERT_TRUE(QueryConfig(R"({"Evaluation":{"interval":2}})"));
  ASSERT_TRUE(QueryConfig("{}"));
  EXPECT_EQ(PHP_ClientConfig::EvaluationPopupInterval(), -1);
}

TEST_P(EndpointTest, ClientConfigFailuresKeepThePreviousConfiguration) {
  ASSERT_TRUE(QueryConfig(R"({"platformId":7,"resUpdateCDNUrlRootList":"a||b"})"));
  struct Case {
    const char* body;
    const char* named;  // empty: completes with false
  };
  // Three stages of failure: the text is not JSON, the wrapper lacks its config, and the config
  // has the wrong type. Each message has to name both the cause and the endpoint.
  for (auto c : {Case{"not json", "not JSON"}, Case{R"({"version":"1"})", "\"config\" is missing"},
                 Case{R"({"version":"1","config":[1]})", "not an object"}}) {
    Put(std::string(CONFIG_DIR) + "/1.txt", c.body);
    // Makes the query start at 1.txt, the only file overwritten here; latest.txt still holds the
    // good document.
    Settings::SetString("1000ls_cdn_client_2.0.1015_config", "1");
    auto failure = FailureOf(PHP_ClientConfig::Query());
    EXPECT_NE(failure.find(c.named), std::string::npos) << failure;
    EXPECT_NE(failure.find("PHP_ClientConfig"), std::string::npos) << failure;
    EXPECT_EQ(PHP_ClientConfig::Get("platformId"), "7");
    // Checked beside platformId because the host list is kept apart from the plain values; neither
    // may change when a query fails.
    EXPECT_EQ(PHP_ClientConfig::ResUpdateCDNUrlCount(), 2);
  }
  // With no document and no stored version the query completes with false instead of throwing, and
  // the configuration still stays.
  std::filesystem::remove_all(www / CONFIG_DIR);
  Settings::DeleteAll();
  EXPECT_FALSE(Await(PHP_ClientConfig::Query()));
  EXPECT_EQ(PHP_ClientConfig::Get("platformId"), "7");
}

TEST_P(EndpointTest, AreaMap) {
  LoadPlatform();
  // Ids may be numbers or numeric text. The "default" entry names the default area's id and must
  // not appear among the areas themselves.
  Publish("cdn/area_map/7", R"("{\"A\":\"1\",\"default\":\"2\",\"B\":2}")");
  EXPECT_TRUE(Await(PHP_AreaMap::Query()));
  EXPECT_EQ(Settings::GetString("1000ls_cdn_area_map"), "1");
  EXPECT_EQ(PHP_AreaMap::DefaultArea, 2);
  EXPECT_EQ(PHP_AreaMap::GetAreaId("B"), 2);
  EXPECT_EQ(PHP_AreaMap::GetAreaId("C"), -1);
  EXPECT_EQ(PHP_AreaMap::GetAreaName(1), "A");
  EXPECT_EQ(PHP_AreaMap::GetAreaName(3), std::nullopt);
  std::vector<std::string> order;
  PHP_AreaMap::Foreach([&](int id, const std::string& name) { order.push_back(name + "=" + std::to_string(id)); });
  EXPECT_EQ(order, (std::vector<std::string>{"A=1", "B=2"}));

  // The newer version, published the versioned way, is found from the stored one.
  Republish("cdn/area_map/7", R"({"version":"2","config":{"default":5,"Z":5}})", "1", "2");
  // Settings is deliberately not cleared here: the stored version 1 is what leads through 1.txt to
  // 2.txt. The new table replaces the old one completely, so only id 5 remains.
  EXPECT_TRUE(Await(PHP_AreaMap::Query()));
  EXPECT_EQ(PHP_AreaMap::DefaultArea, 5);
  EXPECT_EQ(PHP_AreaMap::AreaIds(), std::vector<int>{5});

  // No default, an id that is not a number, an array instead of an object, and broken JSON. The
  // table from version 2 must survive each of them.
  for (const char* bad : {R"("{\"A\":1}")", R"("{\"default\":1,\"A\":\"one\"}")", R"("[1]")", R"("{broken")"}) {
    // The stored version is 2 at this point, so without clearing it the query would not look at
    // the bad document published as version 1.
    Settings::DeleteAll();
    Publish("cdn/area_map/7", bad);
    EXPECT_NE(FailureOf(PHP_AreaMap::Query()).find("PHP_AreaMap"), std::string::npos) << bad;
    EXPECT_EQ(PHP_AreaMap::DefaultArea, 5) << bad;
    EXPECT_EQ(PHP_AreaMap::GetAreaId("Z"), 5) << bad;
  }
}

TEST_P(EndpointTest, APlatformIdCannotLeaveItsDirectory) {
  // Two dots as a directory name would lead one level up, so each of the four endpoints that put
  // the id in their address must refuse it.
  LoadPlatform("\"..\"");
  for (auto failure : {FailureOf(PHP_AreaMap::Query()), FailureOf(PHP_ServerList::Query(1)),
                       FailureOf(PHP_LoginServer::Query(1)), FailureOf(PHP_NoticeVersion::Query())})
    EXPECT_NE(failure.find("path segment"), std::string::npos) << failure;

  // What follows reads the request log through Requests(), so it runs only where OnServe() holds.
  if (!OnServe()) return;
  LoadPlatform("\"a/b?c\"");
  // Lies in the directory the id would name if its slash were taken as a separator. The query must
  // not find it, because the id is sent as the single segment a%2Fb%3Fc.
  Publish("cdn/area_map/a/b", R"({"default":1})");
  const std::size_t before = Requests().size();
  EXPECT_FALSE(Await(PHP_AreaMap::Query()));
  // The server logs a request once it has answered it, a moment after the client saw it,
  // and an earlier request's line may land after `before` was counted.
  const std::string wanted = "GET /cdn/area_map/a%2Fb%3Fc/latest.txt?t=";
  auto seen = [&] {
    for (const auto& r : Requests())
      if (r.rfind(wanted, 0) == 0) return true;
    return false;
  };
  // Looks first and waits only if the line is not there yet, asking for one more logged request
  // each round. The loop ends when WaitForRequests gives up, and the check below then prints the
  // log.
  for (std::size_t n = before + 1; !seen() && WaitForRequests(n); ++n) {
  }
  EXPECT_TRUE(seen()) << ::testing::PrintToString(Requests());
}

TEST_P(EndpointTest, LoginServerWithStandbyAddresses) {
  LoadPlatform();
  // The number 42 ends up in a text field and the unknown key is ignored, so extra fields in the
  // document do no harm.
  Publish("cdn/login_server/7/3", R"({"loginServerIp":"main","loginServerPort":"9000","loopLSIpList":"a;b",
                                     "loopLSPortList":"1;2","callback_id":42,"unknown":"skipped"})");
  EXPECT_TRUE(Await(PHP_LoginServer::Query(3)));
  // The area id is part of this key, so each area's login server keeps its own stored version.
  EXPECT_EQ(Settings::GetString("1000ls_cdn_3_login_server"), "1");
  auto ls = PHP_LoginServer::GetLoginServer(3);
  ASSERT_TRUE(ls);
  EXPECT_EQ(ls->callback_id, "42");
  // The index wraps round the list: 3 modulo 2 is 1, which gives b and port 2. A negative index
  // means the main address and port.
  EXPECT_EQ(ls->GetStandbyIp(3), "b");
  EXPECT_EQ(ls->GetStandbyPort(3), 2);
  EXPECT_EQ(ls->GetStandbyIp(0), "a");
  EXPECT_EQ(ls->GetStandbyIp(-1), "main");
  EXPECT_EQ(ls->GetStandbyPort(-3), 9000);
  EXPECT_FALSE(PHP_LoginServer::GetLoginServer(4));

  // No standby addresses: the main address and port.
  ls->loopLSIpList.clear();
  ls->BuildStandbyList();
  EXPECT_EQ(ls->GetStandbyIp(3), "main");
  EXPECT_EQ(ls->GetStandbyPort(3), 9000);

  Settings::DeleteAll();
  // A null config is an answer without a record, so the query completes with false; the malformed
  // ones below fail.
  Publish("cdn/login_server/7/3", "null");
  EXPECT_FALSE(Await(PHP_LoginServer::Query(3)));
  // A port that is not a number, an object where text is expected, and an array in place of the
  // record.
  for (const char* bad : {R"({"loopLSIpList":"a","loopLSPortList":"x"})", R"({"loginServerIp":{}})", "[1]"}) {
    Settings::DeleteAll();
    Publish("cdn/login_server/7/3", bad);
    EXPECT_NE(FailureOf(PHP_LoginServer::Query(3)), "<no failure>") << bad;
    // Compares pointers: the stored record is still the same object, neither replaced nor rebuilt.
    EXPECT_EQ(PHP_LoginServer::GetLoginServer(3), ls) << "the earlier record stays";
  }
}

TEST_P(EndpointTest, ServerList) {
  LoadPlatform();
  // Numbers are given both as JSON numbers and as text, and the second entry leaves out
  // startDateTime and ts, which are optional.
  Publish("cdn/server_list/7/1", R"([
    {"serverId":"11","usTypeId":2,"serverName":"One","onlineState":"2","showState":1,"startDate":"2024-01-01",
     "startDateTime":"1704067200000","ts":9},
    {"serverId":12,"usTypeId":"x","serverName":"Two","onlineState":0,"showState":"2","startDate":"soon"}])");
  EXPECT_TRUE(Await(PHP_ServerList::Query(1)));
  EXPECT_EQ(Settings::GetString("1000ls_cdn_1_server_list"), "1");
  auto list = PHP_ServerList::GetServerList(1);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 2u);
  const Server& one = *(*list)[0];
  EXPECT_EQ(one.serverId, 11);
  EXPECT_EQ(one.serverName, "One");
  // Milliseconds since 1970, far above what 32 bits can hold, so this also checks that the field
  // is wide enough.
  EXPECT_EQ(one.startDateTime, 1704067200000);
  EXPECT_EQ(one.ts, 9);
  // As the two entries show, onlineState 0 is normal and 2 is maintenance, while showState 1 is
  // hot and 2 is recommended.
  EXPECT_TRUE(one.IsMaintenance());
  EXPECT_TRUE(one.IsHot());
  const Server& two = *(*list)[1];
  EXPECT_EQ(two.usTypeId, 0) << "a value that is not a number reads as 0";
  EXPECT_TRUE(two.IsNormal());
  EXPECT_TRUE(two.IsRecommend());
  EXPECT_EQ(two.startDateTime, 0);
  // The lookup by id and the list must share one object, not hold two copies.
  EXPECT_EQ(PHP_ServerList::GetServer(1, 12).get(), (*list)[1].get());
  EXPECT_FALSE(PHP_ServerList::GetServer(1, 13));
  EXPECT_FALSE(PHP_ServerList::GetServer(2, 11));
  EXPECT_FALSE(PHP_ServerList::GetServerList(2));

  const std::string ok = R"({"serverId":5,"usTypeId":0,"serverName":"S","onlineState":0,"showState":0,"startDate":"d"})";
  struct Case {
    std::string config;
    const char* named;
  };
  // A duplicate id, two missing required fields, a ts that is not a number, and wrong types for
  // the list and an entry. Unlike usTypeId above, a bad ts fails the whole document.
  const std::vector<Case> bad = {
      {"[" + ok + "," + ok + "]", "server id 5 twice"},
      {R"([{"serverId":5,"usTypeId":0,"onlineState":0,"showState":0,"startDate":"d"}])", "\"serverName\" is missing"},
      {R"([{"serverId":5,"usTypeId":0,"serverName":"S","onlineState":0,"startDate":"d"}])", "\"showState\" is missing"},
      {R"([{"serverId":5,"usTypeId":0,"serverName":"S","onlineState":0,"showState":0,"startDate":"d","ts":"x"}])", "\"x\""},
      {R"({"serverId":5})", "not an array"},
      {"[7]", "not an object"},
  };
  for (const auto& c : bad) {
    Settings::DeleteAll();
    Publish("cdn/server_list/7/1", c.config);
    auto failure = FailureOf(PHP_ServerList::Query(1));
    EXPECT_NE(failure.find(c.named), std::string::npos) << failure;
    // list is the live object held by the endpoint, so its size would show a partial update. The
    // lookups below check the same for the id index: 11 is still there and 5 was not added.
    ASSERT_EQ(list->size(), 2u) << "the area's list is left as it was";
    EXPECT_TRUE(PHP_ServerList::GetServer(1, 11));
    EXPECT_FALSE(PHP_ServerList::GetServer(1, 5));
  }

  // A new list replaces the contents of the same list object.
  Settings::DeleteAll();
  Publish("cdn/server_list/7/1", "[" + ok + "]");
  EXPECT_TRUE(Await(PHP_ServerList::Query(1)));
  // Whoever already holds the list sees the new contents, so a caller must not treat it as a
  // snapshot.
  EXPECT_EQ(PHP_ServerList::GetServerList(1), list);
  ASSERT_EQ(list->size(), 1u);
  EXPECT_FALSE(PHP_ServerList::GetServer(1, 11));
}

TEST_P(EndpointTest, NoticeTakesOnlyNewerVersions) {
  LoadPlatform();
  T7Framework::ForScreen::Language::useLanguage = "en";
  // Versions compare by number, not as text: 1.10.0 gives 1*10000 + 10*100 + 0 = 11000 and beats
  // the 10203 of 1.2.3. The last entry is not newer, so its text is skipped.
  Publish("cdn/notice_version/7", R"([
    {"version":"1.2.3","content_list":[{"language":"en","content":"old en"},{"language":"ru","content":"old ru"}]},
    {"version":"1.10.0","content_list":[{"language":"en","content":"new en"}]},
    {"version":"1.2","content_list":[{"language":"en","content":"never"}]}])");
  EXPECT_TRUE(Await(PHP_NoticeVersion::Query()));
  EXPECT_EQ(PHP_NoticeVersion::Version, 11000);
  EXPECT_EQ(PHP_NoticeVersion::Content, "new en");
  EXPECT_EQ(PHP_NoticeVersion::GetContent("en"), "new en");
  // The newest entry has no Russian text, so the older one is kept for that language. A language
  // with no text at all, such as "de", gets the current Content.
  EXPECT_EQ(PHP_NoticeVersion::GetContent("ru"), "old ru");
  EXPECT_EQ(PHP_NoticeVersion::GetContent("de"), "new en");

  // A damaged entry ends the walk; what came before it stays.
  Settings::DeleteAll();
  Publish("cdn/notice_version/7", R"([
    {"version":"2.0.0","content_list":[{"language":"en","content":"two"}]},
    {"version":"3.0.0"},
    {"version":"4.0.0","content_list":[{"language":"en","content":"four"}]}])");
  EXPECT_TRUE(Await(PHP_NoticeVersion::Query()));
  // The damaged entry's version is recorded before its missing content is noticed, so Version is
  // 30000 while Content is still the text of 2.0.0. The entry for 4.0.0 is not reached.
  EXPECT_EQ(PHP_NoticeVersion::Version, 30000);
  EXPECT_EQ(PHP_NoticeVersion::Content, "two");

  // The language type text has the hyphenated Chinese codes.
  T7Framework::ForScreen::Language::useLanguage = "zh_CN";
  Settings::DeleteAll();
  Publish("cdn/notice_version/7", R"([{"version":"6.0.0","content_list":[{"language":"zh-CN","content":"zh"}]}])");
  EXPECT_TRUE(Await(PHP_NoticeVersion::Query()));
  EXPECT_EQ(PHP_NoticeVersion::Content, "zh");

  // No text for the current language: false, with the texts of the others kept.
  T7Framework::ForScreen::Language::useLanguage = "ja";
  Settings::DeleteAll();
  // 5.0.0 is lower than the 6.0.0 of the query before and is still taken, so the comparison starts
  // afresh with each query.
  Publish("cdn/notice_version/7", R"([{"version":"5.0.0","content_list":[{"language":"en","content":"five"}]}])");
  EXPECT_FALSE(Await(PHP_NoticeVersion::Query()));
  EXPECT_EQ(PHP_NoticeVersion::GetContent("en"), "five");

  Settings::DeleteAll();
  std::filesystem::remove_all(www / "cdn/notice_version");
  // Unlike the client configuration, a notice that cannot be found leaves nothing behind: both the
  // current text and the lookup are emptied.
  EXPECT_FALSE(Await(PHP_NoticeVersion::Query()));
  EXPECT_EQ(PHP_NoticeVersion::Content, "");
  EXPECT_TRUE(PHP_NoticeVersion::ContentLookup.empty());
}

// Runs every TEST_P above once for each name; BackendName supplies the suffix that tells the two
// runs apart.
INSTANTIATE_TEST_SUITE_P(Servers, EndpointTest, ::testing::Values("serve", "nginx"), webtest::BackendName);

// Another server already answering on the port nginx was given is not taken for nginx.
TEST(NginxFixture, APortAnsweredByAnotherServerIsNotTakenForNginx) {
  // The directories are declared before the server that reads one of them, so they are destroyed
  // after it.
  t7test::TempDir other, served;
  other.Write("only-here.txt", "other");
  Tools::Serve::HttpServer squatter({.root = other.path()});
  // Has to be running before nginx is started, so that its port is already answering when nginx is
  // told to use it.
  squatter.Start();
  std::string why;
  auto nginx = webtest::Nginx::Start(served.path(), why, squatter.port());
  EXPECT_FALSE(nginx) << "the other server was taken for nginx";
  EXPECT_NE(why.find("another server"), std::string::npos) << why;

  // On a port of its own it comes up.
  nginx = webtest::Nginx::Start(served.path(), why);
  ASSERT_NE(nginx, nullptr) << why;
  EXPECT_NE(nginx->port(), squatter.port());
}

}  // namespace

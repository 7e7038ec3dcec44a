// The message bridge: wire records, the reply registry, the three inbound paths, the
// dispatcher, start-up and operations by name.
#include <gtest/gtest.h>

#include <thread>

#include "Engine/Native/JavaBridge.h"
#include "ZQSDK_Package/ZQSDK_BasicLib.h"
#include "ZQSDK_Package/ZQSDK_MethodUtil.h"
#include "ZQSDK_Package/ZQSDK_PhpApiCommon_Records.h"
#include "tests/ZQSDK/SdkFixture.h"

namespace sdktest {
namespace {

using Engine::LogType;
using Tools::NativeSdk::Entry;

const std::string& Tag() { return ZQSDK::g_zqEngineSdk_error_logTag; }

struct Outcome {
  std::vector<std::string> done;
  std::vector<std::pair<std::int32_t, std::string>> failed;
  std::shared_ptr<_IZQSDK_CallbackDealer> Action() {
    return std::make_shared<ZQSDK_CallbackDealer_Action>([this](const std::string& s) { done.push_back(s); },
                                                         [this](std::int32_t c, const std::string& s) {
                                                           failed.emplace_back(c, s);
                                                         });
  }
};

TEST(ZQSDKRecords, WriteEveryFieldInOrderAndReadLeniently) {
  ZQSDK_SendSDKMsg m{"user", "login", 12, ArgsJson({{"account_token", "t\"1"}})};
  EXPECT_EQ(ToJson(m), R"({"mainOrder":"user","subOrder":"login","callbackId":12,"args":"{\"account_token\":\"t\\\"1\"}"})");
  EXPECT_EQ(ToJson(ZQSDK_SendSDKMsg{}), R"({"mainOrder":"","subOrder":"","callbackId":0,"args":""})");

  auto r = FromJson<ZQSDK_CallbackMsg>(R"({"callbackId":3,"extra":{"x":[1]},"content":null})");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->code, 0);
  EXPECT_EQ(r->callbackId, 3);
  EXPECT_EQ(r->content, "");
  EXPECT_FALSE(FromJson<ZQSDK_SDKMsg>("  \n"));
  for (const char* bad : {"{", "[1,2]", "7", R"({"code":"0"})", R"({"code":4294967296})", R"({"callbackId":1.5})"})
    EXPECT_THROW(FromJson<ZQSDK_CallbackMsg>(bad), ZQSDK_JsonError) << bad;

  // The longest record: its every member, in order, however long the list.
  ZQSDK_Login_2Engine_user_info_user user;
  user.uid = "u";
  user.status = 7;
  EXPECT_EQ(ToJson(user),
            R"({"uid":"u","nick_name":"","create_ip":"","create_time":0,"last_login_ip":"","last_login_time":0,"is_guest":0,)"
            R"("app_id":"","version":"","adid":"","nation":"","adfrom":"","adfrom2":"","afid":"","status":7,"del_time":0})");
}

TEST(ZQSDKRegistry, IdsStartAtOneAndEntriesStayAfterTheirReply) {
  auto& mgr = ZQSDK_CallbackMgr::instance();
  Outcome o;
  EXPECT_EQ(mgr.regCallback(nullptr), 0);
  const auto first = mgr.regCallback(o.Action());
  const auto second = mgr.regCallback(o.Action());
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
  EXPECT_EQ(mgr.popCallback(first), mgr.popCallback(first));
  EXPECT_EQ(mgr.popCallback(0), nullptr);
  EXPECT_EQ(mgr.size(), 2u);
}

TEST_F(SdkTest, PlainDesktopHandsNothingOverAndNeverAnswers) {
  Outcome o;
  ZQSDK::sendMsgToPhonePlatform("sys", "info", "{}", o.Action());
  Frames(5);
  EXPECT_TRUE(Logged(LogType::Error, Tag() + " ZQSDK get Android Java Class fail!"));
  EXPECT_TRUE(Logged(LogType::Error, Tag() + " Call SDK func ZQSDK Android Engine Activity is null!"));
  EXPECT_TRUE(o.done.empty() && o.failed.empty());
  EXPECT_EQ(ZQSDK_CallbackMgr::instance().size(), 1u) << "the handler stays registered";
}

TEST_F(SdkTest, InitStartsTheComponentsAndCallsBackOnce) {
  ASSERT_TRUE(Start());
  EXPECT_EQ(initResults, (std::vector<std::pair<bool, std::string>>{{true, ""}}));
  EXPECT_TRUE(ZQSDK::isInit());
  EXPECT_TRUE(ZQSDK_Engine_CallBack_Proxy::initStatus());
  ASSERT_EQ(Sent("zq", "initSDK").size(), 1u);
  EXPECT_EQ(Sent("zq", "initSDK")[0].args, R"({"engineVersion":"0.3.15.0_2024030801"})");
  EXPECT_EQ(Sent("zq", "componentInfo").size(), 1u);
  // Both version checks passed: nothing reported.
  EXPECT_TRUE(logic->errors.empty());
  EXPECT_TRUE(Logged(LogType::Log, "【ZQSDK_Engine_Version】ZQSDK_Engine_Version：0.3.15.0_2024030801"));

  // A second init changes nothing and says so.
  std::vector<std::pair<bool, std::string>> again;
  ZQSDK::init(std::make_shared<RecordingLogic>(), [&](bool ok, const std::string& t) { again.emplace_back(ok, t); });
  EXPECT_EQ(again, (std::vector<std::pair<bool, std::string>>{{true, Tag() + " ZQSDK is Already Inited!"}}));
  EXPECT_EQ(ZQSDK::logicInterface(), logic);
}

TEST_F(SdkTest, InitWithoutLogicOrCallbackStops) {
  Install();
  bool called = false;
  ZQSDK::init(nullptr, [&](bool, const std::string&) { called = true; });
  ZQSDK::init(std::make_shared<RecordingLogic>(), nullptr);
  Frames(5);
  EXPECT_FALSE(called);
  EXPECT_FALSE(ZQSDK::isInit());
  EXPECT_TRUE(Logged(LogType::Error, " ZQSDK init with _IZQSDK_DealLogicInterface is null!"));
  EXPECT_TRUE(Logged(LogType::Error, " ZQSDK init with _initResultDelegate is null!"));
  EXPECT_TRUE(NativeSdk::Received().empty());
}

TEST_F(SdkTest, InitReportsAFailedComponentListOrStartRequest) {
  ASSERT_TRUE(Start(std::string(kComponents) + R"(, "rules": [{"request": "zq/initSDK", "fail": {"code": 9, "message": "no"}}])"));
  EXPECT_EQ(initResults, (std::vector<std::pair<bool, std::string>>{{false, "errorCode:9 errorMsg:no"}}));
}

TEST_F(SdkTest, RepliesReachTheirHandlerByCode) {
  ASSERT_TRUE(Start());
  Outcome o;
  ZQSDK::sendMsgToPhonePlatform("x", "y", "", o.Action());
  const auto id = NativeSdk::Received().back().callbackId;
  EXPECT_GT(id, 0);
  EXPECT_TRUE(o.done.empty()) << "never answered from inside the call";
  Settle();
  ASSERT_EQ(o.done, std::vector<std::string>{""});

  // Code 0 only the success path, code 7 only the failure path, again the same handler.
  NativeSdk::PushRaw(Entry::DealDone, Reply(0, id, "second"));
  NativeSdk::PushRaw(Entry::Receipt, Reply(7, id, "refused"));
  Settle();
  EXPECT_EQ(o.done, (std::vector<std::string>{"", "second"}));
  EXPECT_EQ(o.failed, (std::vector<std::pair<std::int32_t, std::string>>{{7, "refused"}}));

  // Id 0 and an id never issued reach nobody.
  for (std::int64_t bad : {std::int64_t{0}, std::int64_t{999}}) {
    NativeSdk::PushRaw(Entry::DealDone, Reply(0, bad, "lost"));
    Settle();
    EXPECT_TRUE(Logged(LogType::Error, "Can not find SDK callback " + std::to_string(bad)));
    EXPECT_TRUE(Logged(LogType::Error, Tag() + "Can not find callback[" + std::to_string(bad) + "]"));
  }
  EXPECT_EQ(o.done.size(), 2u);
}

TEST_F(SdkTest, ProfileAnswersTwiceNeverOrLate) {
  ASSERT_TRUE(Start(std::string(kComponents) + R"(, "rules": [
      {"request": "a/twice", "result": {"k": 1}, "answer": "twice"},
      {"request": "a/none", "answer": "none"},
      {"request": "a/late", "result": "late", "delay": 10}])"));
  Outcome twice, none, late;
  ZQSDK::sendMsgToPhonePlatform("a", "twice", "", twice.Action());
  ZQSDK::sendMsgToPhonePlatform("a", "none", "", none.Action());
  ZQSDK::sendMsgToPhonePlatform("a", "late", "", late.Action());
  Frames(5);
  EXPECT_EQ(twice.done, (std::vector<std::string>{R"({"k":1})", R"({"k":1})"}));
  EXPECT_TRUE(late.done.empty());
  Frames(10);
  EXPECT_EQ(late.done, std::vector<std::string>{"late"});
  Frames(100);
  EXPECT_TRUE(none.done.empty() && none.failed.empty()) << "an unanswered request waits, and nothing spins";
  EXPECT_EQ(NativeSdk::Pending(), 0u);
}

TEST_F(SdkTest, WorkOnAnotherThreadIsDeliveredOnTheFrameThread) {
  ASSERT_TRUE(Start(std::string(kComponents) + R"(, "rules": [{"request": "net/slow", "answer": "none"}])"));
  std::vector<std::thread::id> ranOn;
  ZQSDK::sendMsgToPhonePlatform("net", "slow", "", std::make_shared<ZQSDK_CallbackDealer_Action>(
                                                       [&](const std::string&) { ranOn.push_back(std::this_thread::get_id()); },
                                                       nullptr));
  const auto id = NativeSdk::Received().back().callbackId;
  std::thread worker([id] { NativeSdk::Post(Entry::DealDone, Reply(0, id, "from a worker")); });
  worker.join();
  EXPECT_TRUE(ranOn.empty());
  Settle();
  EXPECT_EQ(ranOn, std::vector<std::thread::id>{std::this_thread::get_id()});
}

TEST_F(SdkTest, HandlersWithoutCallbacksAndModelsOfBadContentAreLogged) {
  ASSERT_TRUE(Start(std::string(kComponents) + R"(, "rules": [{"request": "sys/version", "result": "not json"}])"));
  ZQSDK::sendMsgToPhonePlatform("m", "done", "", std::make_shared<ZQSDK_CallbackDealer_Action>(nullptr, nullptr));
  const auto id = NativeSdk::Received().back().callbackId;
  Settle();
  EXPECT_TRUE(Logged(LogType::Error, "Msg DealDone: "));
  NativeSdk::PushRaw(Entry::DealFail, Reply(5, id, "why"));
  Settle();
  EXPECT_TRUE(Logged(LogType::Error, "Msg DealFail: Err[5] - Content[why]"));

  std::vector<std::optional<ZQSDK_Version_Model>> got;
  ZQSDK_BasicLib::sys_version("ZQSDK_Common", [&](const std::optional<ZQSDK_Version_Model>& v) { got.push_back(v); },
                              nullptr);
  Settle();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_FALSE(got[0]);
  EXPECT_TRUE(Logged(LogType::Error, "Read Version Error json error! errorMessage["));
  EXPECT_TRUE(Logged(LogType::Error, "] json[not json]"));
}

TEST_F(SdkTest, InboundTextsBeforeInitAreDropped) {
  ZQSDK_MainMono::dealSDKDealMsg(Reply(0, ZQSDK_CallbackMgr::instance().regCallback(Outcome{}.Action()), "x"));
  ZQSDK_MainMono::dealZQSDKError(R"({"errCode":3,"errMsg":"e"})");
  ZQSDK_MainMono::dealZQSDKMsg(R"({"mainOrder":"a","subOrder":"b","msg":"m"})");
  EXPECT_TRUE(Logged(LogType::Error, Tag() + "Call SDK func ReceivePlatformReceipt when ZQSDK is not inited!"));
  EXPECT_TRUE(Logged(LogType::Error, Tag() + "Call SDK func onZQPhoneError when ZQSDK is not inited!"));
  EXPECT_TRUE(Logged(LogType::Error, Tag() + "Call SDK func onRecZQPhoneMsg when ZQSDK is not inited!"));
}

TEST_F(SdkTest, MalformedInboundTextsAreLoggedAndDropped) {
  ASSERT_TRUE(Start());
  int calls = 0;
  ZQSDK::sendMsgToPhonePlatform("m", "n", "", std::make_shared<ZQSDK_CallbackDealer_Action>(
                                                  [&](const std::string&) { ++calls; }, nullptr));
  Settle();
  ASSERT_EQ(calls, 1);
  const std::string id = std::to_string(NativeSdk::Received().back().callbackId);
  struct Case {
    Entry entry;
    std::string text;
    LogType type;
    std::string logged;
  };
  const std::vector<Case> cases = {
      {Entry::DealDone, "{\"callbackId\":" + id + ",", LogType::Error, "Read SDK callback json error! errorMessage["},
      {Entry::Receipt, "", LogType::Error, "Read SDK callback json error! json[]"},
      {Entry::DealDone, "{\"callbackId\":\"" + id + "\"}", LogType::Error, "Read SDK callback json error! errorMessage["},
      // A malformed login reply is logged without its token.
      {Entry::DealDone, "{\"callbackId\":" + id + ",\"content\":\"{\\\"zq_token\\\":\\\"s3cr3t\\\"}\"", LogType::Error,
       "\\\"zq_token\\\":\\\"***\\\""},
      {Entry::Error, "[]", LogType::Error, "Read SDK Error json error! errorMessage["},
      {Entry::PhoneError, "{\"errCode\":1e99}", LogType::Error, "Read SDK Error json error! errorMessage["},
      {Entry::Message, "nope", LogType::Warning, "Read SDK Msg json error! errorMessage["},
      {Entry::PhoneMessage, "{\"msg\":{}}", LogType::Warning, "Read SDK Msg json error! errorMessage["},
  };
  for (const auto& c : cases) {
    logs.clear();
    NativeSdk::PushRaw(c.entry, c.text);
    Settle();
    EXPECT_TRUE(Logged(c.type, c.logged)) << c.text;
    for (const auto& line : logs) EXPECT_EQ(line.condition.find("s3cr3t"), std::string::npos) << line.condition;
  }
  EXPECT_EQ(calls, 1) << "no handler ran again";
  EXPECT_TRUE(logic->errors.empty() && logic->messages.empty());
}

TEST_F(SdkTest, ErrorsAndMessagesReachTheLogicUnlessADealerTakesThem) {
  ASSERT_TRUE(Start());
  struct Sub : _AZQSDK_MsgSubDealer {
    std::vector<std::string>* seen;
    bool fail = false;
    void dealMsg(const std::string& m) override {
      seen->push_back(m);
      if (fail) throw std::runtime_error("boom");
    }
  };
  std::vector<std::string> seen;
  auto taker = std::make_shared<Sub>();
  taker->seen = &seen;
  auto thrower = std::make_shared<Sub>();
  thrower->seen = &seen;
  thrower->fail = true;
  ZQSDK::regMsgDealer("push", "take", taker);
  ZQSDK::regMsgDealer("push", "throw", thrower);
  EXPECT_THROW(ZQSDK::regMsgDealer("push", "take", thrower), std::invalid_argument);

  NativeSdk::PushMessage("push", "take", "1");
  NativeSdk::PushMessage("push", "throw", "2");
  NativeSdk::PushMessage("push", "other", "3");
  NativeSdk::PushMessage("nobody", "x", "4");
  NativeSdk::PushError(12, "bad");
  Settle();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], R"({"mainOrder":"push","subOrder":"take","msg":"1"})") << "the whole message text";
  EXPECT_TRUE(Logged(LogType::Error, Tag() + "Deal Msg: push - throw Error [boom]"));
  EXPECT_TRUE(Logged(LogType::Error, Tag() + "Can not find sub dealer: push - other"));
  EXPECT_TRUE(Logged(LogType::Warning, Tag() + "Can not find main dealer: nobody"));
  std::vector<std::string> forwarded;
  for (auto& m : logic->messages) forwarded.push_back(m.msg);
  EXPECT_EQ(forwarded, (std::vector<std::string>{"2", "3", "4"})) << "the first dealer stays; the rest go on";
  EXPECT_EQ(logic->errors, (std::vector<std::pair<std::int32_t, std::string>>{{12, "bad"}}));
}

TEST_F(SdkTest, GameLogicLogsMessagesWhileNoScriptsRun) {
  ZQSDK_DealLogic game;
  game.onZQSDKMsg(ZQSDK_SDKMsg{"a", "b", "{}"});
  game.onZQSDKError(4, "oops");
  EXPECT_TRUE(Logged(LogType::Log, "ZQSDK Msg:a-b msg: {}"));
  EXPECT_TRUE(Logged(LogType::Error, "ZQSDK Error Msg:oops _errCode:4"));
}

TEST_F(SdkTest, OperationsByName) {
  std::vector<std::pair<std::int32_t, std::string>> failed;
  auto fail = [&](std::int32_t c, const std::string& s) { failed.emplace_back(c, s); };
  ZQSDK_MethodUtil::Invoke_ZQSDKMethod("ZQSDK_NoSuchLib", "init", nullptr, fail);
  ZQSDK_MethodUtil::Invoke_ZQSDKMethod("ZQSDK_BasicLib", "nope", nullptr, fail);
  const std::any wrong = 5;
  ZQSDK_MethodUtil::Invoke_ZQSDKMethod("ZQSDK_BasicLib", "sys_info", nullptr, fail, &wrong);
  ASSERT_EQ(failed.size(), 3u);
  EXPECT_EQ(failed[0], std::make_pair(990001, std::string("Invoke_ZQSDKMethod调用失败。 库未找到:ZQSDK_NoSuchLib组件")));
  EXPECT_EQ(failed[1],
            std::make_pair(990001, std::string("Invoke_ZQSDKMethod调用失败。 在ZQSDK_BasicLib组件库，未找到nope协议")));
  EXPECT_EQ(failed[2].first, 990001);
  EXPECT_EQ(failed[2].second.rfind("Invoke_ZQSDKMethod调用异常。调用【className】:ZQSDK_BasicLib【methodName】:sys_info 【error】:", 0),
            0u);

  // Found: the call goes out as the library's own would.
  Install();
  const std::any ms = std::int64_t{500};
  ZQSDK_MethodUtil::Invoke_ZQSDKMethod("ZQSDK_BasicLib", "sys_vibrator", nullptr, fail, &ms);
  ASSERT_EQ(Sent("sys", "vibrator").size(), 1u);
  EXPECT_EQ(Sent("sys", "vibrator")[0].args, R"({"ms":"500"})");
}

TEST_F(SdkTest, EnumBoundTexts) {
  EXPECT_EQ(ZQSDK_EnumUtil::GetBindString(E_ZQSDK_AccountType::guest), "ZQSDK_PhpApi_Common");
  EXPECT_EQ(ZQSDK_EnumUtil::GetBindString(E_ZQSDK_AccountType::zqacc),
            "ZQSDK_ZQAcc|ZQSDK_Package.ZQSDK_ZQAcc_2SDK_zqacc_userInfo");
  EXPECT_EQ(ZQSDK_EnumUtil::GetBindString(E_ZQSDK_PayType::huawei), "ZQSDK_Huawei");
  EXPECT_EQ(ZQSDK_EnumUtil::GetBindString(static_cast<E_ZQSDK_PayType>(9)), "9");
  EXPECT_TRUE(Logged(LogType::Error, "获取枚举绑定值发生错误->"));
}

}  // namespace
}  // namespace sdktest

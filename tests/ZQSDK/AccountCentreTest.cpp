// The package's login family and the ZQ account centre, end to end through the bridge and
// the desktop native layer against the in-process account service.
#include <any>

#include "tests/ZQSDK/AccountsFixture.h"
#include "ZQSDK_Package/ZQSDK_Mgr_Login.h"
#include "ZQSDK_Package/ZQSDK_Mgr_ZQAccLogin.h"
#include "ZQSDK_Package/ZQSDK_Tool_Lib.h"

namespace {

using namespace accountstest;
using AT = E_ZQSDK_AccountType;
using Kind = E_ZQSDK_ZQAcc_LoginType;
using User = ZQSDK_PhpApiCommon_2Engine_user_login;

// Starts the bridge through StartWith, so each test can add its own profile keys. The helpers
// below each turn one callback-style request into a value that a test can check in a straight
// line.
class Family : public Accounts {
 protected:
  // `extra` is pasted straight after the text Profile builds, which ends with the "webApi" value,
  // so a non-empty `extra` has to begin with a comma, as in `, "centre": "close"`. The assertion
  // returns from this helper alone; the test body still runs on after a failed start.
  void StartWith(const std::string& extra = "") { ASSERT_TRUE(Start(Profile(server->url()) + extra)); }

  // Run supplies a success callback that takes an optional result, while req_userLogin hands over
  // a plain User, hence the small wrapping lambda. `arg` is the user-info argument that the
  // account type may call for; null means none was given.
  std::pair<std::optional<User>, std::optional<Failure>> UserLogin(AT type, const std::any* arg = nullptr) {
    return Run<User>([&](auto s, auto f) {
      ZQSDK_Mgr_UserLogin::req_userLogin(type, {"", "af", "", "NZ"}, [s](const User& u) { s(u); }, f, arg);
    });
  }
  // A failed login is recorded without ending the test, and the caller then gets an empty User. A
  // test that depends on the guest should therefore check the token or a later result.
  User Guest() {
    auto [u, f] = UserLogin(AT::guest);
    EXPECT_TRUE(u) << (f ? f->text : "");
    return u.value_or(User{});
  }

  // How one centre visit ended. A success sets `kind` and `user`, a failure sets `failure` and
  // leaves `user` empty. If neither optional is set, no callback came before the wait gave up.
  struct CentreEnd {
    std::optional<Kind> kind;
    User user;
    std::optional<Failure> failure;
  };
  // Starts a centre request; `Until` its end.
  void Open(CentreEnd& end, const std::string& token, bool& done) {
    // Both callbacks write through references, so `end` and `done` must stay alive until one of
    // them has run. No frame is stepped here, which lets a test place a second request while the
    // first is still pending.
    ZQSDK_Mgr_ZQAccLogin::g_instance().reqZQAccCenter(
        {token, "centre-af", "", "NZ"}, "zh_CN",
        [&end, &done](Kind k, const User& u) { end.kind = k, end.user = u, done = true; },
        [&end, &done](std::int32_t c, const std::string& t) { end.failure = Failure{c, t}, done = true; });
  }
  // Runs a whole visit: open, step frames until a callback fires, then return the end by value.
  // Tests that need two overlapping requests call Open themselves.
  CentreEnd Centre(const std::string& token) {
    CentreEnd end;
    bool done = false;
    Open(end, token, done);
    EXPECT_TRUE(Until([&] { return done; }));
    return end;
  }
  static bool HasZq(const User& u) {
    for (const auto& b : u.bind)
      if (b.type == "zq") return true;
    return false;
  }
};

TEST_F(Family, LoginBindAndDeletionByTypeName) {
  StartWith();
  User guest = Guest();
  ASSERT_FALSE(guest.token.empty());
  EXPECT_EQ(guest.user.is_guest, 1);
  // Keeps the part after the first dot as the secret to search the logs for: "t.k" would give "k".
  // With no dot, npos + 1 wraps to 0 and the whole token is kept.
  secrets.push_back(guest.token.substr(guest.token.find('.') + 1));

  auto bind = [&](bool isBind) {
    return Run<ZQSDK_PhpApiCommon_2Engine_user_accountBind>([&](auto s, auto f) {
      ZQSDK_Mgr_UserLogin::req_userAccountBind(AT::facebook, guest.token, isBind, [s](const auto& r) { s(r); }, f);
    });
  };
  auto [bound, f1] = bind(true);
  ASSERT_TRUE(bound) << f1->text;
  // The guest's own bind comes first in the list and the new one is appended, so index 1 is the
  // Facebook entry.
  ASSERT_EQ(bound->bind.size(), 2u);
  EXPECT_EQ(bound->bind[1].type, "facebook");
  EXPECT_EQ(bound->bind[1].value, "desktop-facebook");
  // The family passes the service's refusal through as it came.
  auto [again, twice] = bind(true);
  ASSERT_TRUE(twice);
  EXPECT_EQ(twice->code, 30301);
  // Two codes are nested here. 30301 is the outer one given to the failure callback, and the text
  // is the service's own error object, whose code 10016 says this user already has the bind.
  EXPECT_EQ(ZQSDK_PhpApi_LoginOrPay_ErrorCode::parsePhpErrorMsg(twice->text).code, 10016);
  auto [unbound, f2] = bind(false);
  ASSERT_TRUE(unbound) << f2->text;
  // Unbinding leaves just the guest entry and frees the Facebook account. The login that follows
  // depends on this: with the bind still in place it would reach the guest's user instead of a new
  // one.
  EXPECT_EQ(unbound->bind.size(), 1u);

  // A Facebook login now makes a user of its own; the guest keeps theirs.
  auto [fb, f3] = UserLogin(AT::facebook);
  ASSERT_TRUE(fb) << f3->text;
  EXPECT_NE(fb->user_id, guest.user_id);
  EXPECT_EQ(fb->user.is_guest, 0);

  // The flag chooses between asking for deletion and cancelling it. Both calls use the same guest
  // token, so the token must still be accepted while the deletion is pending.
  auto del = [&](bool isdel) {
    return Run<ZQSDK_PhpApiCommon_2Engine_user_del>([&](auto s, auto f) {
      ZQSDK_Mgr_UserLogin::req_userDel(guest.token, isdel, [s](const auto& r) { s(r); }, f);
    });
  };
  auto [deleted, f4] = del(true);
  ASSERT_TRUE(deleted);
  EXPECT_EQ(deleted->status, 1);
  EXPECT_GT(deleted->del_time, 0);
  auto [kept, f5] = del(false);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->status, 0);
  NoSecretLogged();
}

TEST_F(Family, FailuresArriveUnchanged) {
  // The two rules break the login at different steps. Facebook still yields a user info record,
  // but with a token the service refuses; Google yields no record at all, so its login must end
  // before accountLogin is sent.
  StartWith(R"(, "rules": [{"request": "facebook/userInfo", "result": {"accessToken": "forged", "userID": "fb"}},
                           {"request": "google/userInfo", "fail": {"code": 50201, "message": "no account"}}])");
  auto [r1, forged] = UserLogin(AT::facebook);
  ASSERT_TRUE(forged);
  EXPECT_EQ(forged->code, 30301);
  EXPECT_EQ(ZQSDK_PhpApi_LoginOrPay_ErrorCode::parsePhpErrorMsg(forged->text).code, 10013) << forged->text;
  auto [r2, noInfo] = UserLogin(AT::google);
  ASSERT_TRUE(noInfo);
  EXPECT_EQ(noInfo->code, 50201);
  EXPECT_EQ(noInfo->text, "no account");
  EXPECT_TRUE(Sent("accountLogin", "google").empty());
}

TEST_F(Family, TheUserInfoArgumentIsCheckedAgainstTheBoundRecord) {
  StartWith();
  const std::string fail = "req_thirdPartyUserInfo 请求异常，reason：";
  const std::string record = "ZQSDK_Package.ZQSDK_ZQAcc_2SDK_zqacc_userInfo";
  const std::any wrong = std::string("zh_CN");
  // The cases below hold pointers to `wrong` and `right`, so both have to outlive the loop. What
  // is compared is the type held in the std::any, not its contents: a string is refused although
  // its text is a valid language code.
  const std::any right = ZQSDK_ZQAcc_2SDK_zqacc_userInfo{"zh_CN", ""};
  struct Case {
    AT type;
    const std::any* arg;
    std::optional<std::string> failure;  // nothing: the operation runs
  } cases[] = {
      {AT::zqacc, nullptr, fail + "参数为空，请传入类型/对象：" + record},
      {AT::zqacc, &wrong, fail + "参数类型/对象不一致，请传入类型/对象：" + record},
      {AT::zqacc, &right, std::nullopt},
      // No record named: whatever is given is dropped.
      {AT::facebook, &wrong, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(EnumName(c.type));
    // An optional around std::any separates "succeeded with an empty value" from "never
    // succeeded"; the check further down asks just whether the callback ran.
    std::optional<std::any> got;
    std::optional<Failure> failed;
    bool done = false;
    ZQSDK_Mgr_AccountLogin::req_thirdPartyUserInfo(
        c.type, [&](const std::any& a) { got = a, done = true; },
        [&](std::int32_t code, const std::string& t) { failed = Failure{code, t}, done = true; }, c.arg);
    ASSERT_TRUE(Until([&] { return done; }));
    if (c.failure) {
      ASSERT_TRUE(failed);
      EXPECT_EQ(failed->code, 990001);
      EXPECT_EQ(failed->text, *c.failure);
    } else {
      EXPECT_TRUE(got) << (failed ? failed->text : "");
    }
  }
  // Three cases use the ZQ type, but two are refused before anything is sent, which leaves one
  // request. The empty Facebook args show that the stray string was dropped and not forwarded.
  EXPECT_EQ(Sent("zqacc", "userInfo").size(), 1u);
  EXPECT_EQ(Sent("facebook", "userInfo").at(0).args, "");
  // Bind by type name gives the ZQ type no argument, so it stops at the user info.
  auto [r, noArg] = Run<ZQSDK_PhpApiCommon_2Engine_user_accountBind>([&](auto s, auto f) {
    // The made-up token "t.k" is never judged here, because the user-info check fails before the
    // service is asked to bind.
    ZQSDK_Mgr_UserLogin::req_userAccountBind(AT::zqacc, "t.k", true, [s](const auto& x) { s(x); }, f);
  });
  ASSERT_TRUE(noArg);
  EXPECT_EQ(noArg->text, fail + "参数为空，请传入类型/对象：" + record);
}

TEST_F(Family, TheBusinessGateStopsLoginAndBindButNotDeletion) {
  StartWith();
  // Giving the business component an error text is what closes the gate. Login and bind then fail
  // with 10002 and this same text, and no accountLogin goes out.
  ZQSDK_Tool_Lib::setComponentErrorMsg(ZQSDK_BusinessLib::g_tag, "business off");
  auto [u, f1] = UserLogin(AT::guest);
  ASSERT_TRUE(f1);
  EXPECT_EQ(f1->code, 10002);
  EXPECT_EQ(f1->text, "business off");
  auto [b, f2] = Run<ZQSDK_PhpApiCommon_2Engine_user_accountBind>([&](auto s, auto f) {
    ZQSDK_Mgr_UserLogin::req_userAccountBind(AT::guest, "t.k", true, [s](const auto& x) { s(x); }, f);
  });
  ASSERT_TRUE(f2);
  EXPECT_EQ(f2->code, 10002);
  EXPECT_TRUE(Sent("accountLogin", "guest").empty());
  // Deletion does not consult the gate. The proof is that the request was sent once and that the
  // code is the service's refusal, not the gate's 10002.
  auto [d, f3] = Run<ZQSDK_PhpApiCommon_2Engine_user_del>(
      [&](auto s, auto f) { ZQSDK_Mgr_UserLogin::req_userDel("t.k", true, [s](const auto& x) { s(x); }, f); });
  ASSERT_TRUE(f3);
  EXPECT_EQ(f3->code, 30301);  // the service's answer: the token is not one it issued
  EXPECT_EQ(Sent("user", "del").size(), 1u);
}

// --- the account centre ------------------------------------------------------------------

TEST_F(Family, CentreBindsThenFetchesTheZqTokenForTheNextVisit) {
  StartWith();
  const User guest = Guest();
  auto& centre = ZQSDK_Mgr_ZQAccLogin::g_instance();
  CentreEnd bound = Centre(guest.token);
  ASSERT_TRUE(bound.kind) << bound.failure->text;
  EXPECT_EQ(*bound.kind, Kind::BindAccount);
  EXPECT_EQ(bound.user.user_id, guest.user_id);
  EXPECT_TRUE(HasZq(bound.user));
  EXPECT_TRUE(Sent("user", "zqServiceLogin").empty());
  // A first visit has no ZQ token to offer and sends an empty one. A missing key would read as
  // null, which does not equal "", so this also proves that the key is present.
  EXPECT_EQ(Json::parse(Sent("zqacc", "userInfo").at(0).args)["zq_token"], "");
  // The manager must be back at Idle before the next visit, since a request made while another is
  // running is refused.
  EXPECT_EQ(centre.state(), ZQSDK_Mgr_ZQAccLogin::State::Idle);

  // The next visit finds the "zq" bind, asks the service for the ZQ token and shows the
  // centre with it; binding the same account again is refused and ends as BindZQFail.
  CentreEnd again = Centre(guest.token);
  ASSERT_EQ(Sent("user", "zqServiceLogin").size(), 1u);
  const std::string zqToken = Json::parse(Sent("zqacc", "userInfo").at(1).args)["zq_token"];
  EXPECT_FALSE(zqToken.empty());
  secrets.push_back(zqToken);
  ASSERT_TRUE(again.failure);
  EXPECT_EQ(again.failure->code, 910005);
  const Json packed = Json::parse(again.failure->text);
  // Json is the ordered variant, so the first key is the one written first in the text. A sorting
  // JSON type would put "code" in front and hide the order this line checks.
  EXPECT_EQ(packed.begin().key(), "msg");
  EXPECT_EQ(packed["code"], 30301);
  // Here the codes are three deep: 910005 for the centre's kind of failure, 30301 packed beside
  // the message, and 10016 inside the message itself.
  EXPECT_EQ(ZQSDK_PhpApi_LoginOrPay_ErrorCode::parsePhpErrorMsg(packed["msg"].get<std::string>()).code, 10016);
  // A failure end forgets every ZQ token.
  EXPECT_EQ(centre.getZQToken(guest.user_id), "");
  EXPECT_FALSE(centre.isShowCenter());
  NoSecretLogged();
}

TEST_F(Family, CentreSwitchesToTheUserHoldingTheZqAccount) {
  StartWith(R"(, "centre": "switch")");
  const std::any arg = ZQSDK_ZQAcc_2SDK_zqacc_userInfo{"en", ""};
  // The ZQ login comes first so that some user already holds the account. The guest made next is a
  // different user, and opening the centre with the guest's token is what makes the outcome a
  // switch.
  auto [holder, f1] = UserLogin(AT::zqacc, &arg);
  ASSERT_TRUE(holder) << f1->text;
  const User guest = Guest();
  CentreEnd end = Centre(guest.token);
  ASSERT_TRUE(end.kind) << end.failure->text;
  EXPECT_EQ(*end.kind, Kind::SwichAccount);
  EXPECT_EQ(end.user.user_id, holder->user_id);
  EXPECT_TRUE(HasZq(end.user));
  // The switch logs in with the kept request's afid, login_params and nation.
  EXPECT_NE(Sent("user", "login").back().args.find("centre-af"), std::string::npos);
  // The ZQ token is filed under the user the visit ended with, so the holder has one and the guest
  // who opened the centre has none.
  EXPECT_FALSE(ZQSDK_Mgr_ZQAccLogin::g_instance().getZQToken(holder->user_id).empty());
  EXPECT_EQ(ZQSDK_Mgr_ZQAccLogin::g_instance().getZQToken(guest.user_id), "");
}

TEST_F(Family, CentreClosedWithoutAChoiceIsASuccessOfKindNone) {
  StartWith(R"(, "centre": "close")");
  const User guest = Guest();
  CentreEnd end = Centre(guest.token);
  ASSERT_TRUE(end.kind) << end.failure->text;
  EXPECT_EQ(*end.kind, Kind::None);
  EXPECT_EQ(end.user.user_id, guest.user_id);
  // Closing the centre must not log in with any ZQ account, so the guest comes back unchanged.
  EXPECT_TRUE(Sent("accountLogin", "zqacc").empty());
}

TEST_F(Family, ASecondCentreRequestIsRefusedWhileTheFirstGoesOn) {
  StartWith();
  const User guest = Guest();
  CentreEnd first, second;
  bool firstDone = false, secondDone = false;
  // Both requests are placed with no frame between them, so the first cannot have finished when
  // the second arrives.
  Open(first, guest.token, firstDone);
  Open(second, guest.token, secondDone);
  ASSERT_TRUE(secondDone);  // at once, before any frame
  ASSERT_TRUE(second.failure);
  EXPECT_EQ(second.failure->code, 910001);
  EXPECT_EQ(second.failure->text, "正在处理上个业务请求，请勿重复操作");
  ASSERT_TRUE(Until([&] { return firstDone; }));
  ASSERT_TRUE(first.kind) << first.failure->text;
  EXPECT_EQ(*first.kind, Kind::BindAccount);
  // A visit begins with an auto login. Seeing one in total shows that the refused request sent
  // nothing of its own and did not restart the first.
  EXPECT_EQ(Sent("user", "autoLogin").size(), 1u);
}

TEST_F(Family, ASwitchToADeletedUserEndsAsSwitchLogin) {
  StartWith(R"(, "centre": "switch")");
  const std::any arg = ZQSDK_ZQAcc_2SDK_zqacc_userInfo{"en", ""};
  auto [holder, f1] = UserLogin(AT::zqacc, &arg);
  ASSERT_TRUE(holder) << f1->text;
  const std::string holderToken = holder->token;
  auto [d, f2] = Run<ZQSDK_PhpApiCommon_2Engine_user_del>(
      [&](auto s, auto f) { ZQSDK_Mgr_UserLogin::req_userDel(holderToken, true, [s](const auto& x) { s(x); }, f); });
  ASSERT_TRUE(d);
  // Moves the service clock by 691200 seconds. The guest has to log in after the jump: tokens live
  // 600 seconds, so one issued earlier would make the visit fail at auto login and never reach the
  // switch.
  clock += 8 * 86400;  // past the grace time
  const User guest = Guest();
  CentreEnd end = Centre(guest.token);
  ASSERT_TRUE(end.failure);
  EXPECT_EQ(end.failure->code, 910006);
  const Json packed = Json::parse(end.failure->text);
  EXPECT_EQ(ZQSDK_PhpApi_LoginOrPay_ErrorCode::parsePhpErrorMsg(packed["msg"].get<std::string>()).code, 10040);
}

// Failure ends that a profile rule or a bad token provokes: each reports its kind, with the
// underlying code and message packed in the text.
struct FailCase {
  // Also the suffix of the generated test name, so it must be unique in the table and use
  // characters GoogleTest accepts in names.
  const char* name;
  const char* rules;  // the profile's rules
  bool bindFirst;     // bind a ZQ account in an earlier visit
  bool badToken;      // auto login with a token the service never issued
  // `kind` is the code given to the failure callback and `code` the one packed in the text. They
  // are equal where the centre itself rejects the returned record, as with 911000.
  std::int32_t kind, code;
  const char* message;  // the packed message, when the test knows it exactly
};

// GoogleTest finds this by argument-dependent lookup and prints the case name; otherwise it would
// fall back to dumping the struct's bytes.
void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }

// Family is already a GoogleTest fixture, so the parameter support is mixed in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class CentreFails : public Family, public ::testing::WithParamInterface<FailCase> {};

TEST_P(CentreFails, EndsWithItsKind) {
  const FailCase& c = GetParam();
  StartWith(std::string(R"(, "rules": [)") + c.rules + "]");
  const User guest = Guest();
  // The GetZQTokenFail case needs this visit. The service is asked for a ZQ token just when the
  // user has a "zq" bind, so without an earlier visit its rule would never be reached.
  if (c.bindFirst) {
    CentreEnd first = Centre(guest.token);
    ASSERT_TRUE(first.kind) << first.failure->text;
  }
  CentreEnd end = Centre(c.badToken ? "1.forged" : guest.token);
  ASSERT_TRUE(end.failure) << "ended with a success";
  EXPECT_EQ(end.failure->code, c.kind);
  const Json packed = Json::parse(end.failure->text);
  EXPECT_EQ(packed["code"], c.code);
  if (c.message) {
    EXPECT_EQ(packed["msg"], c.message);
  }
  EXPECT_FALSE(ZQSDK_Mgr_ZQAccLogin::g_instance().isShowCenter());
  EXPECT_EQ(ZQSDK_Mgr_ZQAccLogin::g_instance().getZQToken(guest.user_id), "");
}

// One row for each failure, in the form name, rules, bindFirst, badToken, kind, code, message. The
// last two rows replace the centre's answer with a record whose operate_type is empty or "3", and
// the message repeats the bad value.
INSTANTIATE_TEST_SUITE_P(
    Kinds, CentreFails,
    ::testing::Values(
        FailCase{"GuestLoginFail", "", false, true, 910002, 30301, nullptr},
        FailCase{"GetZQTokenFail", R"({"request": "user/zqServiceLogin", "fail": {"code": 30001, "message": "down"}})",
                 true, false, 910003, 30001, "down"},
        FailCase{"ZQAccAccountLoginFail",
                 R"({"request": "accountLogin/zqacc", "fail": {"code": 30002, "message": "unreadable"}})", false, false,
                 910004, 30002, "unreadable"},
        FailCase{"ZQCenterBusFail", R"({"request": "zqacc/userInfo", "fail": {"code": 40701, "message": "no config"}})",
                 false, false, 910007, 40701, "no config"},
        FailCase{"EmptyRecord",
                 R"({"request": "zqacc/userInfo", "result": {"zq_token": "z", "user_id": "u", "operate_type": ""}})",
                 false, false, 911000, 911000, "ZQ账号中心异常，返回对象为空/operate_type为空"},
        FailCase{"UnknownChoice",
                 R"({"request": "zqacc/userInfo", "result": {"zq_token": "z", "user_id": "u", "operate_type": "3"}})",
                 false, false, 911000, 911000, "ZQ账号中心异常，operate_type无效：3"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace

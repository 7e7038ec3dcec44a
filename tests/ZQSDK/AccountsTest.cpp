// The account web API end to end: the shell's operations through the bridge and the
// desktop native layer to `t7 serve`'s account service and back on the frame thread.
#include <set>

#include "tests/ZQSDK/AccountsFixture.h"
#include "Engine/Storage/Settings.h"
#include "ZQSDK_Package/ZQSDK_Manager_Login.h"
#include "ZQSDK_Package/ZQSDK_MethodUtil.h"
#include "ZQSDK_Package/ZQSDK_Pay.h"
#include "ZQSDK_Package/ZQSDK_PhpApiCommonLib_Trace.h"

namespace {

using namespace accountstest;

TEST_F(Accounts, GuestLoginAutoLoginAndAnExpiredToken) {
  StartAgainst(server->url());
  auto user = GuestLogin();
  ASSERT_FALSE(user.token.empty());
  EXPECT_EQ(user.user.is_guest, 1);
  ASSERT_EQ(user.bind.size(), 1u);
  EXPECT_EQ(user.bind[0].type, "guest");
  // Stores the part behind the first dot, so the log search also catches the secret when it is
  // printed without the rest of the token.
  secrets.push_back(user.token.substr(user.token.find('.') + 1));

  ZQSDK_PhpApiCommon_2SDK_user_autoLogin again{user.token, "", "", ""};
  auto [back, f1] = Run<ZQSDK_PhpApiCommon_2Engine_user_login>(
      [&](auto s, auto f) { ZQSDK_PhpApiCommonLib_UserHandle::user_autoLogin(again, s, f); });
  ASSERT_TRUE(back) << f1->text;
  EXPECT_EQ(back->user_id, user.user_id);
  // The token returned by auto login is searched for as well, since it may differ from the one
  // that was sent.
  secrets.push_back(back->token.substr(back->token.find('.') + 1));

  // The service reads its time from `clock`, which moves just when a test moves it. Tokens are
  // issued with a life of 600 seconds, so 601 puts the first token one second past its end.
  clock += 601;
  auto [none, expired] = Run<ZQSDK_PhpApiCommon_2Engine_user_login>(
      [&](auto s, auto f) { ZQSDK_PhpApiCommonLib_UserHandle::user_autoLogin(again, s, f); });
  ASSERT_TRUE(expired);
  EXPECT_EQ(expired->code, 30301);
  EXPECT_EQ(ZQSDK_PhpApi_LoginOrPay_ErrorCode::parsePhpErrorMsg(expired->text).code, 10002);
  NoSecretLogged();
}

TEST_F(Accounts, AForgedOutsideTokenIsRefused) {
  StartAgainst(server->url());
  // The record is built by hand and given straight to the account call, so no native user-info
  // step is involved and the refusal comes from the service's own check of the token.
  ZQSDK_PhpApiCommon_Facebook_UserInfo forged{"0000", "fb-1"};
  auto [r, f] = Run<ZQSDK_PhpApiCommon_2Engine_account_login>(
      [&](auto s, auto fail) { ZQSDK_PhpApiCommonLib_Account::accountLogin_facebook(forged, s, fail); });
  ASSERT_TRUE(f);
  EXPECT_EQ(f->code, 30301);
  EXPECT_EQ(ZQSDK_PhpApi_LoginOrPay_ErrorCode::parsePhpErrorMsg(f->text).code, 10013);
}

TEST_F(Accounts, APurchaseVerifiedOnceInTheGoogleStandIn) {
  StartAgainst(server->url());
  auto user = GuestLogin();
  using O = ZQSDK_PhpApiCommonLib_Order;
  auto [products, f1] = Run<ZQSDK_PhpApiCommon_Product_List>(
      [&](auto s, auto f) { O::order_getProduct({user.token, "1"}, s, f); });
  // Later lines index the first product, so an unexpected list has to stop the test here.
  ASSERT_TRUE(products && products->product.size() == 3u);
  ZQSDK_PhpApiCommon_2SDK_create_order order;
  order.token = user.token;
  order.platfrom_region = "nz";
  order.server_id = "1";
  order.role_id = "r";
  order.pay_type = "1";
  // A product has two ids. The order is placed with the app's id, and the order info must come
  // back with the store's id as `sku_id`, which is what the store is then asked to sell.
  order.product_id = products->product[0].app_product_id;
  order.app_order_id = "game-1";
  order.callback_id = "cb";
  auto [info, f2] = Run<ZQSDK_PhpApiCommon_Order_Info>([&](auto s, auto f) { O::order_createOrder(order, s, f); });
  ASSERT_TRUE(info) << f2->text;
  EXPECT_EQ(info->sku_id, products->product[0].pay_product_id);
  // Sends the identical order again. The app order id "game-1" is already taken, so the service
  // refuses with 10019 and creates no second order.
  auto [repeat, f3] = Run<ZQSDK_PhpApiCommon_Order_Info>([&](auto s, auto f) { O::order_createOrder(order, s, f); });
  ASSERT_TRUE(f3);
  EXPECT_EQ(ZQSDK_PhpApi_LoginOrPay_ErrorCode::parsePhpErrorMsg(f3->text).code, 10019);

  // The store's side, as the store library sends it.
  auto [purchase, f4] = Run<ZQSDK_PhpApiCommon_GooglePay_Purchases_Info>([&](auto s, auto f) {
    // Goes through the bridge directly with the order info as JSON. The callback dealer parses the
    // reply into a purchase record, or passes the failure on to `f`.
    ZQSDK::sendMsgToPhonePlatform(
        "google", "inAppPurchases", ToJson(*info),
        std::make_shared<ZQSDK_CallbackDealer_Model<ZQSDK_PhpApiCommon_GooglePay_Purchases_Info>>(s, f));
  });
  ASSERT_TRUE(purchase);
  // The purchase signature counts as a secret too, so the closing log check covers it along with
  // the outside account data.
  secrets.push_back(purchase->signature);
  auto [verified, f5] = Run<ZQSDK_PhpApiCommon_2Engine_OrderVerify>(
      [&](auto s, auto f) { O::orderVerify_google(*purchase, s, f); });
  ASSERT_TRUE(verified) << f5->text;
  EXPECT_EQ(verified->verify_result, "1");
  EXPECT_EQ(verified->order_id, info->order_id);
  // The same purchase verifies once. The second attempt carries an unchanged, genuine signature
  // and is still refused with 10023, so what is checked is reuse and not validity.
  auto [replayed, f6] = Run<ZQSDK_PhpApiCommon_2Engine_OrderVerify>(
      [&](auto s, auto f) { O::orderVerify_google(*purchase, s, f); });
  ASSERT_TRUE(f6);
  EXPECT_EQ(f6->code, 30301);
  EXPECT_EQ(ZQSDK_PhpApi_LoginOrPay_ErrorCode::parsePhpErrorMsg(f6->text).code, 10023);
  NoSecretLogged();
}

TEST_F(Accounts, TransportAndCategoryCodes) {
  StartAgainst(server->url());
  // A trace the service refuses (one it does not know) is a trace failure; tools and
  // mobile codes have their own.
  auto [text, traceFail] = RunText([](auto s, auto f) {
    // The operation name "gameNope" reaches the service and is refused there. The category decides
    // the outer code: 30302 for a trace, where account and order calls give 30301.
    ZQSDK::sendMsgToPhonePlatform("trace", "gameNope", "{}", std::make_shared<ZQSDK_CallbackDealer_Action>(s, f));
  });
  ASSERT_TRUE(traceFail);
  EXPECT_EQ(traceFail->code, 30302);
  auto [t2, toolFail] = RunText([](auto s, auto f) {
    // The language code is converted before sending: "zh_HK" becomes "zh-TW", and the service's
    // reply shows the converted code in front of the text, giving "[zh-TW] hi".
    ZQSDK_PhpApi_CommonLib::translation_google({"hi", "zh_HK", ""}, s, f);
  });
  ASSERT_TRUE(t2);
  EXPECT_EQ(*t2, "[zh-TW] hi");
  using Mo = ZQSDK_PhpApiCommonLib_Mobile;
  auto [sent, f1] = Run<ZQSDK_PhpApiCommon_2Engine_mobile_verifyCode>(
      [](auto s, auto f) { Mo::mobile_verifyCode("+6421000", s, f); });
  ASSERT_TRUE(sent);
  // Asks again for the same number. The service clock has not moved since the first request, so
  // the repeat always counts as too soon, however slowly the test runs.
  auto [again, tooSoon] = Run<ZQSDK_PhpApiCommon_2Engine_mobile_verifyCode>(
      [](auto s, auto f) { Mo::mobile_verifyCode("+6421000", s, f); });
  ASSERT_TRUE(tooSoon);
  EXPECT_EQ(tooSoon->code, 30304);

  // With the service gone, calls fail with "no connection".
  server->Stop();
  auto [ip, netFail] = Run<ZQSDK_PhpApiCommon_2Engine_net_ip>([](auto s, auto f) { ZQSDK_PhpApi_CommonLib::net_ip(s, f); });
  ASSERT_TRUE(netFail);
  EXPECT_EQ(netFail->code, 30001);
}

TEST_F(Accounts, OperationsWaitForTheLibraryAndCheckTheirFields) {
  // Installs the native layer with the profile but does not start the bridge, which gives the "not
  // ready" state. The login must fail locally with 10002 and leave no request behind.
  Install(Profile(server->url()));
  // Not started: the library is not ready, and nothing is sent.
  auto [r, notReady] = Run<ZQSDK_PhpApiCommon_2Engine_account_login>(
      [](auto s, auto f) { ZQSDK_PhpApiCommonLib_Account::accountLogin_guest(s, f); });
  ASSERT_TRUE(notReady);
  EXPECT_EQ(notReady->code, 10002);
  EXPECT_TRUE(Sent("accountLogin", "guest").empty());
  // Removes the first installation so that the start below begins afresh with the same profile.
  NativeSdk::Uninstall();

  StartAgainst(server->url());
  std::vector<Failure> failures;
  auto keep = [&](std::int32_t c, const std::string& t) { failures.push_back({c, t}); };
  // Each of these calls lacks a required field. The success callback may be null, since it is
  // never reached.
  ZQSDK_PhpApiCommonLib_UserHandle::user_del("", nullptr, keep);
  ZQSDK_PhpApiCommonLib_UserHandle::user_zqServiceLogin("", nullptr, keep);
  ZQSDK_PhpApiCommonLib_Order::order_createOrder({}, nullptr, keep);
  ZQSDK_PhpApi_CommonLib::translation_google({"", "en", ""}, nullptr, keep);
  // No frame was stepped before this check, so the field checks must report synchronously, inside
  // the call. That also fixes the order: entry 0 belongs to user_del, entry 1 to
  // user_zqServiceLogin, and so on.
  ASSERT_EQ(failures.size(), 4u);
  for (const auto& f : failures) EXPECT_EQ(f.code, 10102);
  EXPECT_EQ(failures[0].text, "user_del --> Parameters are missing,_user_token is null");
  EXPECT_EQ(failures[1].text, "user_zqServiceLogin --> Parameters are missing,_user_token is null");
  EXPECT_EQ(failures[2].text, "order_createOrder --> Parameters are missing,token/callback_id/product_id... is null");

  // What the two token operations send: a small object, and the bare token.
  ZQSDK_PhpApiCommonLib_UserHandle::user_del("t.k", nullptr, nullptr);
  ZQSDK_PhpApiCommonLib_UserHandle::user_zqServiceLogin("t.k", nullptr, nullptr);
  ASSERT_EQ(Sent("user", "del").size(), 1u);
  // The two operations wrap the same token differently, one as a JSON object and the other as
  // plain text. Changing either would break the native side's contract without a compile error.
  EXPECT_EQ(Sent("user", "del")[0].args, R"({"token":"t.k"})");
  EXPECT_EQ(Sent("user", "zqServiceLogin")[0].args, "t.k");
}

// Drives the static login manager, which keeps the user token itself. The wrappers therefore pass
// no token, and what one call stores decides which user the next call acts for.
class LoginManager : public Accounts {
 protected:
  using L = ZQSDK_Manager_Login;
  using T = E_ZQSDK_AccountLoginType;
  std::pair<std::optional<ZQSDK_PhpApiCommon_2Engine_user_login>, std::optional<Failure>> Login(T type) {
    return Run<ZQSDK_PhpApiCommon_2Engine_user_login>([type](auto s, auto f) {
      L::req_userLogin(type, [s](const auto& u) { s(u); }, f, "NZ", "af", "");
    });
  }
  // Relies on the stored token. With none stored, the manager answers by itself and nothing is
  // sent.
  std::pair<std::optional<ZQSDK_PhpApiCommon_2Engine_user_login>, std::optional<Failure>> AutoLogin() {
    return Run<ZQSDK_PhpApiCommon_2Engine_user_login>([](auto s, auto f) {
      L::req_userAutoLogin([s](const auto& u) { s(u); }, f, "NZ", "af", "");
    });
  }
  // Binding reports its result as JSON text, not as a record, so this goes through RunText and
  // hands over the callbacks as they are.
  std::pair<std::optional<std::string>, std::optional<Failure>> Bind(bool on, T type) {
    return RunText([on, type](auto s, auto f) { L::req_userAccountBind(on, type, s, f); });
  }
};

TEST_F(LoginManager, GuestThenAutoLoginFromTheStoredTokenUntilItExpires) {
  StartAgainst(server->url());
  L::init();
  // Must come before any login, while no token is stored. 10102 is the same code the library uses
  // for missing parameters.
  auto [none, noToken] = AutoLogin();
  ASSERT_TRUE(noToken);
  EXPECT_EQ(noToken->code, 10102);
  EXPECT_EQ(noToken->text, "用户未登录，token为空");
  EXPECT_TRUE(Sent("user", "autoLogin").empty());

  auto [user, f1] = Login(T::Guest);
  ASSERT_TRUE(user) << f1->text;
  EXPECT_EQ(L::getUserToken(), user->token);
  secrets.push_back(user->token.substr(user->token.find('.') + 1));
  // The token is read back from the settings file, as after a restart.
  Engine::Settings::Close();
  auto [again, f2] = AutoLogin();
  ASSERT_TRUE(again) << f2->text;
  EXPECT_EQ(again->user_id, user->user_id);
  // The token returned by an auto login replaces the stored one, so the next auto login uses the
  // newest token.
  EXPECT_EQ(L::getUserToken(), again->token);
  EXPECT_EQ(Count(Engine::LogType::Warning, std::string(42, '=')), 2);
  secrets.push_back(again->token.substr(again->token.find('.') + 1));

  clock += 601;
  auto [late, expired] = AutoLogin();
  ASSERT_TRUE(expired);
  EXPECT_EQ(expired->code, 30301);
  EXPECT_EQ(ZQSDK_PhpApi_LoginOrPay_ErrorCode::parsePhpErrorMsg(expired->text).code, 10002);
  // An expiry answer, 30301 outside and 10002 inside, clears the stored token, so a later auto
  // login would stop locally instead of sending a dead token again.
  EXPECT_EQ(L::getUserToken(), "");
  NoSecretLogged();
}

TEST_F(LoginManager, OtherFailuresLeaveTheToken) {
  StartAgainst(server->url());
  L::init();
  L::saveUserToken("kept");
  // The token is dropped when both codes match. This call has the right outer code with another
  // inner one, the next has the right inner code under a transport failure; neither may log the
  // user out.
  L::tokenVerify(30301, R"({"code":10005,"msg":"x"})");
  L::tokenVerify(30001, R"({"code":10002,"msg":"x"})");
  EXPECT_EQ(L::getUserToken(), "kept");
  L::tokenVerify(30301, R"({"code":10002,"msg":"x"})");
  EXPECT_EQ(L::getUserToken(), "");
}

TEST_F(LoginManager, BindTheStandInAccountThenAnotherUserCannot) {
  StartAgainst(server->url());
  L::init();
  auto [first, f1] = Login(T::Guest);
  ASSERT_TRUE(first);
  auto [bound, f2] = Bind(true, T::Facebook);
  ASSERT_TRUE(bound) << f2->text;
  EXPECT_NE(bound->find(R"({"type":"facebook","value":"desktop-facebook"})"), std::string::npos) << *bound;

  // A second guest cannot take the account, and keeps its token.
  auto [second, f3] = Login(T::Guest);
  ASSERT_TRUE(second);
  auto [r, held] = Bind(true, T::Facebook);
  ASSERT_TRUE(held);
  EXPECT_EQ(held->code, 30301);
  // 10015 means that another user holds the account. The refusal is not a token problem, so the
  // stored token has to stay.
  EXPECT_EQ(ZQSDK_PhpApi_LoginOrPay_ErrorCode::parsePhpErrorMsg(held->text).code, 10015);
  EXPECT_EQ(L::getUserToken(), second->token);

  // Logging in with the account reaches its holder, who may unbind it.
  auto [viaFacebook, f4] = Login(T::Facebook);
  ASSERT_TRUE(viaFacebook) << f4->text;
  EXPECT_EQ(viaFacebook->user_id, first->user_id);
  auto [unbound, f5] = Bind(false, T::Facebook);
  ASSERT_TRUE(unbound) << f5->text;
  EXPECT_EQ(unbound->find("facebook"), std::string::npos) << *unbound;
  L::req_userLogOut();
  EXPECT_EQ(L::getUserToken(), "");
}

TEST_F(LoginManager, DeleteAndCancel) {
  StartAgainst(server->url());
  L::init();
  ASSERT_TRUE(Login(T::Guest).first);
  // Returns an operation for Run to call later. `on` is captured by value because the lambda
  // outlives this call.
  auto del = [](bool on) {
    return [on](auto s, auto f) { L::req_userDel(on, [s](const auto& r) { s(r); }, f); };
  };
  auto [deleted, f1] = Run<ZQSDK_PhpApiCommon_2Engine_user_del>(del(true));
  ASSERT_TRUE(deleted);
  EXPECT_EQ(deleted->status, 1);
  // The deletion falls due seven days after the request on the service clock: 1800000000 + 604800
  // = 1800604800. The clock does not move in this test, so the match can be exact.
  EXPECT_EQ(deleted->del_time, clock + 7 * 86400);
  // A second request while the first is pending is refused with 10040. The cancel that follows is
  // still accepted and brings the status back to 0.
  auto [twice, f2] = Run<ZQSDK_PhpApiCommon_2Engine_user_del>(del(true));
  ASSERT_TRUE(f2);
  EXPECT_EQ(ZQSDK_PhpApi_LoginOrPay_ErrorCode::parsePhpErrorMsg(f2->text).code, 10040);
  auto [kept, f3] = Run<ZQSDK_PhpApiCommon_2Engine_user_del>(del(false));
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->status, 0);
}

TEST_F(LoginManager, AForgedOutsideTokenFailsWithTheLoginPrefix) {
  // Calls Start directly because StartAgainst takes nothing but an address and has no room for
  // rules.
  ASSERT_TRUE(Start(Profile(server->url()) +
                    R"(, "rules": [{"request": "facebook/userInfo", "result": {"accessToken": "forged", "userID": "fb"}},
                                   {"request": "google/userInfo", "fail": {"code": 50201, "message": "no account"}}])"));
  L::init();
  auto [r, forged] = Login(T::Facebook);
  ASSERT_TRUE(forged);
  EXPECT_EQ(forged->code, 30301);
  // rfind with position 0 is a starts-with test. The prefix names the step that failed, and the
  // brace right after it shows that the service's error object follows unaltered.
  EXPECT_EQ(forged->text.rfind("【Facebook-账号登录失败】{", 0), 0u) << forged->text;
  auto [g, noInfo] = Login(T::Google);
  ASSERT_TRUE(noInfo);
  EXPECT_EQ(noInfo->code, 50201);
  // The prefix differs from the Facebook one because this failure comes from fetching the account
  // info, one step before the login.
  EXPECT_EQ(noInfo->text, "【Google-账号信息获取失败】no account");
  EXPECT_TRUE(Sent("accountLogin", "google").empty());
  // VK's component is not listed: its library refuses before anything is sent.
  auto [v, unready] = Login(T::vk);
  ASSERT_TRUE(unready);
  EXPECT_EQ(unready->code, 10002);
  EXPECT_EQ(unready->text.rfind("【vk-账号信息获取失败】", 0), 0u) << unready->text;
  EXPECT_TRUE(Sent("vk", "userInfo").empty());
}

// Adds the store components to the profile and keeps one logged-in guest whose token goes into
// each order built by Order.
class Payments : public Accounts {
 protected:
  void StartStores() {
    std::string profile = Profile(server->url());
    // Replaces the last closing bracket, which ends the component list, with more entries and a
    // new bracket. This works because Profile puts just the "webApi" value after the list; a key
    // holding an array placed there would catch the edit instead.
    profile.replace(profile.rfind(']'), 1,
                    R"(, {"tag": "ZQSDK_ApplePay", "version": "0.1.0.0"}, {"tag": "ZQSDK_Google", "version": "0.1.2.0"},
                         {"tag": "ZQSDK_Huawei", "version": "0.1.0.0"}])");
    ASSERT_TRUE(Start(profile));
    ASSERT_TRUE(ZQSDK_GoogleLib::g_isInit && ZQSDK_ApplePayLib::g_isInit && ZQSDK_HuaweiLib::g_isInit);
    user = GuestLogin();
  }
  // Fills in the fields that the order check requires, so a test can spoil exactly one and know
  // the cause of the failure. `appOrderId` must be new for each order, since the service refuses a
  // repeated one.
  ZQSDK_PhpApiCommon_2SDK_create_order Order(const std::string& appOrderId, const std::string& payType) {
    ZQSDK_PhpApiCommon_2SDK_create_order o;
    o.token = user.token;
    o.platfrom_region = "nz";
    o.server_id = "1";
    o.role_id = "r";
    o.pay_type = payType;
    o.product_id = "gems_300";
    o.app_order_id = appOrderId;
    o.callback_id = "cb";
    return o;
  }
  // req_pay runs the whole chain of creating the order, purchasing in the store and verifying with
  // the service. A failure at any step arrives through the same callback, so the inner code tells
  // where it stopped.
  auto Pay(E_ZQSDK_PayType store, const ZQSDK_PhpApiCommon_2SDK_create_order& o) {
    return Run<ZQSDK_PhpApiCommon_2Engine_OrderVerify>(
        [&](auto s, auto f) { ZQSDK_Mgr_Pay::req_pay(store, o, [s](const auto& r) { s(r); }, f); });
  }
  ZQSDK_PhpApiCommon_2Engine_user_login user;
};

TEST_F(Payments, APurchaseEndToEndInEachStore) {
  StartStores();
  // Each store is paired with its pay type text: "0" for Apple, "1" for Google, "2" for Huawei.
  // The name doubles as the request category and makes the app order ids distinct, such as
  // "order-apple".
  const std::vector<std::tuple<E_ZQSDK_PayType, std::string, std::string>> stores{
      {E_ZQSDK_PayType::apple, "0", "apple"}, {E_ZQSDK_PayType::google, "1", "google"},
      {E_ZQSDK_PayType::huawei, "2", "huawei"}};
  for (const auto& [store, payType, name] : stores) {
    auto [verified, f] = Pay(store, Order("order-" + name, payType));
    ASSERT_TRUE(verified) << name << ": " << f->text;
    EXPECT_EQ(verified->verify_result, "1");
    EXPECT_EQ(Sent(name, "inAppPurchases").size(), 1u);
    EXPECT_EQ(Sent("orderVerify", name).size(), 1u);
  }
  // The Apple purchase stays unfinished until it is closed.
  auto [leaks, f1] = Run<ZQSDK_ApplePay_2Engine_applePay_leakOrder>(
      [](auto s, auto f) { ZQSDK_ApplePayLib::apple_leakOrder(s, f); });
  ASSERT_TRUE(leaks);
  // Three purchases were made, but just Apple's is listed here. Verification by the service does
  // not finish it on the store's side.
  ASSERT_EQ(leaks->leakOrder.size(), 1u);
  // Replaying its receipt is refused by the service.
  auto [replayed, used] = Run<ZQSDK_PhpApiCommon_2Engine_OrderVerify>(
      [&](auto s, auto f) { ZQSDK_PhpApiCommonLib_Order::orderVerify_apple(leaks->leakOrder[0], s, f); });
  // The receipt was already used by the payment above, so the same 10023 comes back as for a
  // replayed Google purchase.
  ASSERT_TRUE(used);
  EXPECT_EQ(ZQSDK_PhpApi_LoginOrPay_ErrorCode::parsePhpErrorMsg(used->text).code, 10023);
  auto [closed, f2] = RunText([&](auto s, auto f) {
    // Closes the purchase by the order id taken from the list, after which a new query must return
    // an empty list.
    ZQSDK_ApplePayLib::apple_closeOrder({"1", leaks->leakOrder[0].order_id}, s, f);
  });
  ASSERT_TRUE(closed);
  auto [after, f3] = Run<ZQSDK_ApplePay_2Engine_applePay_leakOrder>(
      [](auto s, auto f) { ZQSDK_ApplePayLib::apple_leakOrder(s, f); });
  ASSERT_TRUE(after);
  EXPECT_TRUE(after->leakOrder.empty());

  auto [local, f4] = Run<ZQSDK_2Engine_ThirdParty_localProduct_list>([&](auto s, auto f) {
    ZQSDK_Mgr_Pay::req_localProduct(E_ZQSDK_PayType::google, {user.token, "1"}, [s](const auto& r) { s(r); }, f);
  });
  ASSERT_TRUE(local) << f4->text;
  ASSERT_EQ(local->product.size(), 3u);
  EXPECT_EQ(local->product[1].price, "4.99");
}

TEST_F(Payments, OneOrderFromTwoRequestsAtOnceAndTheChecksBeforeSending) {
  StartStores();
  std::vector<std::optional<Failure>> failures;
  int verified = 0;
  // Both payments start before any frame runs and share the app order id "same". Either may win,
  // so the test counts one success and one failure without naming which.
  for (int i = 0; i < 2; ++i)
    ZQSDK_Mgr_Pay::req_pay(
        E_ZQSDK_PayType::google, Order("same", "1"), [&](const auto&) { ++verified; },
        [&](std::int32_t c, const std::string& t) { failures.push_back(Failure{c, t}); });
  ASSERT_TRUE(Until([&] { return verified + failures.size() == 2; }));
  EXPECT_EQ(verified, 1);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(ZQSDK_PhpApi_LoginOrPay_ErrorCode::parsePhpErrorMsg(failures[0]->text).code, 10019);
  // The loser must not leave an order behind: the duplicate is stopped when the order is created,
  // not at verification.
  EXPECT_EQ(service->OrderCount(), 1);

  auto noRole = Order("x", "1");
  noRole.role_id.clear();
  // Forgets the requests recorded so far. The winning payment above did reach the Google store, so
  // without this the final check for no store purchase would fail.
  NativeSdk::Clear();
  auto [r, missing] = Pay(E_ZQSDK_PayType::google, noRole);
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->code, 10102);
  EXPECT_EQ(missing->text, "order_createOrder --> Parameters are missing,token/callback_id/product_id... is null");
  auto unknown = Order("y", "1");
  // All fields are present this time, so the order does reach the service, which refuses the
  // unknown product with 10009. Like the missing role, this has to end the payment before the
  // store is asked.
  unknown.product_id = "no_such";
  auto [r2, notSold] = Pay(E_ZQSDK_PayType::google, unknown);
  ASSERT_TRUE(notSold);
  EXPECT_EQ(ZQSDK_PhpApi_LoginOrPay_ErrorCode::parsePhpErrorMsg(notSold->text).code, 10009);
  EXPECT_TRUE(Sent("google", "inAppPurchases").empty());

  std::vector<Failure> checks;
  auto keep = [&](std::int32_t c, const std::string& t) { checks.push_back({c, t}); };
  ZQSDK_GoogleLib::google_localProduct({}, nullptr, keep);
  ZQSDK_ApplePayLib::apple_closeOrder({}, nullptr, keep);
  // Checked without stepping a frame, so both refusals must be raised inside the calls.
  ASSERT_EQ(checks.size(), 2u);
  EXPECT_EQ(checks[0].text, "google_localProduct --> Parameters are missing,_product_info is null");
  EXPECT_EQ(checks[1].text, "applePay_inAppPurchases --> Parameters are missing,order_id is null");
}

TEST_F(Accounts, TracesAreCheckedThenStoredByTheService) {
  StartAgainst(server->url());
  using Tr = ZQSDK_PhpApiCommonLib_Trace;
  std::vector<Failure> failures;
  auto keep = [&](std::int32_t c, const std::string& t) { failures.push_back({c, t}); };
  // err_level: a name in exact case or a number.
  const std::vector<std::pair<std::string, bool>> levels{{"warn", true}, {"Warn", false}, {"3", true}, {"9", false}};
  int sent = 0;
  for (const auto& [level, ok] : levels) {
    // A valid level is sent and counted when the reply arrives; an invalid one fails at once,
    // which is why `failures` can be read on the very next line.
    Tr::trace_gameErr({level, "12", "boom", "", "tag"}, [&](const std::string&) { ++sent; }, keep);
    if (!ok) {
      ASSERT_FALSE(failures.empty()) << level;
      EXPECT_EQ(failures.back().code, 10102);
      EXPECT_EQ(failures.back().text, "trace_gameErr --> err_Level error,err_levle exp:debug、warn、info、error");
    }
  }
  EXPECT_EQ(failures.size(), 2u);
  Tr::trace_gameActivate(std::nullopt, nullptr, keep);
  Tr::trace_gameAd(std::nullopt, nullptr, keep);
  ASSERT_EQ(failures.size(), 4u);
  EXPECT_EQ(failures[2].text, "trace_gameActivate --> Parameters are missing,object is null");
  EXPECT_EQ(failures[3].text, "trace_gameAd --> Parameters are missing");
  ZQSDK_PhpApiCommon_2SDK_trace_gameStep step;
  step.platform_id = "1";
  step.area_id = "2";
  // The third value is step_id. Zero is refused with 10101, a different code from the 10102 used
  // for missing parameters, and setting it to 10 below makes the same record pass.
  step.step_info = {"u", "c", 0, "t"};
  Tr::trace_gameStep(step, nullptr, keep);
  ASSERT_EQ(failures.size(), 5u);
  EXPECT_EQ(failures[4].code, 10101);
  step.step_info.step_id = 10;
  Tr::trace_gameStep(step, [&](const std::string&) { ++sent; }, keep);
  // Three replies are expected: the gameErr traces with "warn" and "3", and the corrected
  // gameStep.
  ASSERT_TRUE(Until([&] { return sent == 3; }));
  // The layer's workers may deliver the two in either order.
  std::set<std::string> stored;
  for (const auto& t : service->Traces("gameErr")) stored.insert(t["err_level"].get<std::string>());
  // The number is stored as the text "3" and not turned into a level name.
  EXPECT_EQ(stored, (std::set<std::string>{"warn", "3"}));
  ASSERT_EQ(service->Traces("gameStep").size(), 1u);
  EXPECT_EQ(service->Traces("gameStep")[0]["step_info"]["step_id"], 10);
  // The test never sets this field, so a flag left alone is sent as "0" and not omitted.
  EXPECT_EQ(service->Traces("gameStep")[0]["support_gpu_instancing"], "0");
}

// Each trace reached by its name as the flows build it: an absent record is the first
// check of those that take one, a given record is sent and stored.
TEST_F(Accounts, TracesAreReachedByName) {
  StartAgainst(server->url());
  std::vector<Failure> failures;
  int sent = 0;
  // Finds the operation by class and method name at run time, so a wrong name shows up when the
  // test runs, not when it compiles. The argument travels as a std::any pointer, and null stands
  // for an absent record.
  auto invoke = [&](const char* op, const std::any* arg) {
    ZQSDK_MethodUtil::Invoke_ZQSDKMethod(
        "ZQSDK_PhpApiCommonLib_Trace", op, [&](const std::any&) { ++sent; },
        [&](std::int32_t c, const std::string& t) { failures.push_back({c, t}); }, arg);
  };
  invoke("trace_gameActivate", nullptr);
  invoke("trace_gameAd", nullptr);
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_EQ(failures[0].text, "trace_gameActivate --> Parameters are missing,object is null");
  EXPECT_EQ(failures[1].text, "trace_gameAd --> Parameters are missing");

  ZQSDK_PhpApiCommon_2SDK_trace_gameActivty activity;
  activity.uid = "u-1";
  ZQSDK_PhpApiCommon_2SDK_trace_gameAd ad;
  ad.event_id = "ad-1";
  // Each std::any holds the exact record type its operation takes. They are named variables
  // because invoke is given their addresses.
  const std::any a = activity, b = ad, c = ZQSDK_PhpApiCommon_2SDK_trace_gameErr{"error", "3", "boom", "", "tag"};
  invoke("trace_gameActivate", &a);
  invoke("trace_gameAd", &b);
  invoke("trace_gameErr", &c);
  // The two failures from the null calls are expected, so just a third or later one is printed if
  // the wait gives up.
  ASSERT_TRUE(Until([&] { return sent == 3; })) << (failures.size() > 2 ? failures.back().text : "");
  ASSERT_EQ(service->Traces("gameActivate").size(), 1u);
  EXPECT_EQ(service->Traces("gameActivate")[0]["uid"], "u-1");
  ASSERT_EQ(service->Traces("gameAd").size(), 1u);
  EXPECT_EQ(service->Traces("gameAd")[0]["event_id"], "ad-1");
  ASSERT_EQ(service->Traces("gameErr").size(), 1u);
  EXPECT_EQ(service->Traces("gameErr")[0]["content"], "boom");
}

TEST(PhpApiText, ErrorObjectsAndLanguageCodes) {
  using E = ZQSDK_PhpApi_LoginOrPay_ErrorCode;
  // Text that cannot be parsed does not throw. It gives code 0 and a fixed message, so callers can
  // compare the code without checking the text first.
  EXPECT_EQ(E::parsePhpErrorMsg("").code, 0);
  EXPECT_EQ(E::parsePhpErrorMsg("").msg, "解析SDKPhp服务端错误信息失败");
  EXPECT_EQ(E::parsePhpErrorMsg("not json").code, 0);
  EXPECT_EQ(E::parsePhpErrorMsg(R"({"code":10002,"msg":"x"})").code, 10002);
  EXPECT_EQ(E::parsePhpErrorMsg(R"({"code":10002,"msg":"x"})").msg, "x");
  // Both underscore and hyphen spellings are accepted. Script names map to a region, "zh-Hans" to
  // "zh-CN" and "zh-Hant" to "zh-TW", Hong Kong shares "zh-TW", and "en" and the empty string pass
  // through unchanged.
  const std::vector<std::pair<std::string, std::string>> lan{
      {"zh_CN", "zh-CN"}, {"zh-Hans", "zh-CN"}, {"zh_TW", "zh-TW"}, {"zh_HK", "zh-TW"},
      {"zh-Hant", "zh-TW"}, {"en", "en"},       {"", ""}};
  for (const auto& [in, out] : lan) EXPECT_EQ(ZQSDK_ZQUtil::convertZQLanType(in), out) << in;
}

}  // namespace

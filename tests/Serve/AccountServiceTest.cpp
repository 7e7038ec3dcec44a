// The account service called as the HTTP route calls it, with a clock the tests move.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TempDir.h"
#include "tools/serve/AccountService.h"

namespace {

using namespace Tools::Serve;
using Json = nlohmann::ordered_json;

// Fixture around one service on a database in a temporary directory. The service reads the time
// through a lambda over the clock member, so a test moves time by adding to it. svc is declared
// last and therefore destroyed first, while the clock and the directory still exist.
struct Service : ::testing::Test {
  t7test::TempDir dir;
  std::int64_t clock = 1'800'000'000;
  std::unique_ptr<AccountService> svc;

  void SetUp() override { Open(); }

  // Also serves as a restart: the database path stays the same, so accounts and tokens of the
  // former service are found again by the new one. The lifetime is in seconds and applies to the
  // service opened here.
  void Open(std::int64_t ttl = 3600) {
    // The old service must be gone before the new one is built; assigning over it would have both
    // holding the database file for a moment.
    svc.reset();
    AccountServiceOptions o;
    o.database = (dir / "accounts.db").string();
    o.tokenTtl = ttl;
    o.now = [this] { return clock; };
    svc = std::make_unique<AccountService>(o);
  }

  // Arguments travel as JSON text, so parsing is tested with each call. The answer is returned
  // whole, with the HTTP status beside the body.
  ApiAnswer Call(const std::string& route, const Json& args = Json::object()) {
    return svc->Handle("POST", "/api/" + route, args.dump());
  }
  // The data of a call that must succeed.
  Json Ok(const std::string& route, const Json& args = Json::object()) {
    ApiAnswer a = Call(route, args);
    // Not fatal: a refused call is recorded with its body, and the test goes on with a null value
    // where the data would have been.
    EXPECT_EQ(a.body["code"], 200) << route << ": " << a.body.dump();
    return a.body.contains("data") ? a.body["data"] : Json();
  }
  // The code inside the JSON body, which is apart from the HTTP status in ApiAnswer. A body
  // without a numeric code throws and so fails the test.
  int CodeOf(const std::string& route, const Json& args) { return Call(route, args).body["code"].get<int>(); }

  // Login takes two steps: accountLogin gives an account token, and user/login exchanges it for a
  // user with a login token. Two calls make two different users, which the binding test depends
  // on.
  Json Guest() {
    Json account = Ok("accountLogin/guest");
    return Ok("user/login", {{"account_token", account["account_token"]}, {"afid", "a"}, {"login_params", ""}, {"nation", "NZ"}});
  }
  // The signature covers provider and id together, "facebook:fb-1" for example, under the
  // provider's own key, so it fits neither another id nor another provider.
  static std::string Signed(const std::string& provider, const std::string& id) {
    return HmacHex(DefaultProviderKey(provider), provider + ":" + id);
  }
  // Returns the whole body and not just its data, so that refusals can be examined too. An empty
  // token stands for one correctly signed for the id.
  Json Facebook(const std::string& id, const std::string& token = "") {
    return Call("accountLogin/facebook", {{"accessToken", token.empty() ? Signed("facebook", id) : token}, {"userID", id}}).body;
  }
};

TEST_F(Service, GuestLoginThenAutoLoginUntilTheTokenExpires) {
  Json user = Guest();
  EXPECT_EQ(user["user"]["is_guest"], 1);
  // The guest account itself counts as a binding, so a new user starts with one entry and not with
  // none.
  EXPECT_EQ(user["bind"].size(), 1u);
  EXPECT_EQ(user["bind"][0]["type"], "guest");
  EXPECT_EQ(user["token_expiry"], clock + 3600);
  const std::string token = user["token"];

  // The token survives a restart of the service, and is kept only as a digest.
  Open();
  Json again = Ok("user/autoLogin", {{"token", token}});
  EXPECT_EQ(again["user_id"], user["user_id"]);
  EXPECT_EQ(Ok("user/tokenVerify", {{"token", token}, {"user_id", user["user_id"]}}), "ok");
  EXPECT_EQ(CodeOf("user/tokenVerify", {{"token", token}, {"user_id", "999"}}), 10012);
  std::ifstream file(dir / "accounts.db", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(file)), {});
  // In write-ahead mode fresh writes may still be in the -wal file, so searching the main file
  // alone could miss a token stored in clear.
  std::ifstream wal(dir / "accounts.db-wal", std::ios::binary);
  bytes.append((std::istreambuf_iterator<char>(wal)), {});
  // The part after the dot is the secret; the part before it is left out of the search.
  EXPECT_EQ(bytes.find(token.substr(token.find('.') + 1)), std::string::npos);

  // One second beyond the lifetime of 3600, so the token has run out whether or not the last
  // second still counts.
  clock += 3601;
  EXPECT_EQ(CodeOf("user/autoLogin", {{"token", token}}), 10002);
  // An altered secret is as good as none.
  std::string forged = again["token"];
  forged.back() = forged.back() == 'a' ? 'b' : 'a';
  EXPECT_EQ(CodeOf("user/autoLogin", {{"token", forged}}), 10002);
}

TEST_F(Service, DatabaseIsOwnerOnlyAndWriteAhead) {
  struct stat st {};
  ASSERT_EQ(::stat((dir / "accounts.db").c_str(), &st), 0);
  // The mask drops the file type bits and keeps the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  SQLite::Database db((dir / "accounts.db").string());
  // Write-ahead mode is recorded in the database file itself, so this second connection, which
  // sets nothing, reports what the service chose.
  EXPECT_EQ(db.execAndGet("PRAGMA journal_mode").getString(), "wal");
}

TEST_F(Service, OutsideAccountsNeedTheProvidersSignature) {
  Json fb = Facebook("fb-1");
  EXPECT_EQ(fb["code"], 200);
  // Both signatures here are genuine but made for something else: first for another id, then by
  // another provider. Each must fail like a made-up one.
  EXPECT_EQ(Facebook("fb-1", Signed("facebook", "fb-2"))["code"], 10013);
  EXPECT_EQ(Facebook("fb-1", Signed("google", "fb-1"))["code"], 10013);
  // Every provider checks its own token field; one without an id field signs "<id>.<sig>".
  for (const auto& [name, fields] : OutsideProviders()) {
    // The table gives the name of the token field and the name of the id field for each provider.
    // With an empty id field the id has to travel inside the token, in front of the dot.
    Json args = Json::object();
    if (fields.second.empty()) {
      args[fields.first] = "w1." + Signed(name, "w1");
    } else {
      args[fields.first] = Signed(name, "x1");
      args[fields.second] = "x1";
    }
    EXPECT_EQ(Ok("accountLogin/" + name, args)["account_type"], name);
    args[fields.first] = "forged";
    EXPECT_EQ(CodeOf("accountLogin/" + name, args), 10013) << name;
  }
  // An account token is used up by nothing but its time.
  Json u1 = Ok("user/login", {{"account_token", fb["data"]["account_token"]}});
  // A second login with the same outside account, made with a token of its own, must lead to the
  // user the first one reached.
  Json u2 = Ok("user/login", {{"account_token", Facebook("fb-1")["data"]["account_token"]}});
  EXPECT_EQ(u1["user_id"], u2["user_id"]);
  EXPECT_EQ(u1["user"]["is_guest"], 0);
}

// The steps build on one another: each expected code depends on who holds fb-a at that moment, so
// they cannot be reordered freely.
TEST_F(Service, BindAndUnbindCodes) {
  Json a = Guest(), b = Guest();
  // Logs in to the outside account anew for each call, then binds or unbinds it for the given
  // user. The body is returned, as most of these calls are meant to be refused.
  auto bind = [&](const Json& user, const std::string& fbId, bool on = true) {
    return Call(on ? "user/accountBind" : "user/accountUnBind",
                {{"token", user["token"]}, {"account_token", Facebook(fbId)["data"]["account_token"]}})
        .body;
  };
  Json bound = bind(a, "fb-a");
  ASSERT_EQ(bound["code"], 200);
  // Two entries: the guest account the user began with, and the new one after it.
  EXPECT_EQ(bound["data"]["bind"].size(), 2u);
  EXPECT_EQ(bound["data"]["bind"][1], (Json{{"type", "facebook"}, {"value", "fb-a"}}));
  EXPECT_EQ(bind(a, "fb-a")["code"], 10016);  // already this user's
  EXPECT_EQ(bind(b, "fb-a")["code"], 10015);  // another user holds it
  EXPECT_EQ(bind(a, "fb-other")["code"], 10017);  // one of the type already
  EXPECT_EQ(bind(a, "fb-other", false)["code"], 10018);  // not the one bound
  EXPECT_EQ(bind(b, "fb-a", false)["code"], 10015);
  // Unbinding leaves the guest entry alone and frees the outside account for the other user.
  EXPECT_EQ(bind(a, "fb-a", false)["data"]["bind"].size(), 1u);
  EXPECT_EQ(bind(b, "fb-a")["code"], 200);  // free again
  // Logging in with the account now reaches its new holder.
  EXPECT_EQ(Ok("user/login", {{"account_token", Facebook("fb-a")["data"]["account_token"]}})["user_id"], b["user_id"]);
  EXPECT_EQ(CodeOf("user/accountBind", {{"token", "x.y"}, {"account_token", "x.y"}}), 10002);
}

TEST_F(Service, DeletionCancellationAndTheEndOfGrace) {
  Open(30 * 86400);  // the token outlives the grace time
  Json u = Guest();
  const Json token{{"token", u["token"]}};
  // Cancelling without a pending deletion gets the same code as asking for deletion twice, and as
  // logging in after the end of grace.
  EXPECT_EQ(CodeOf("user/closeDel", token), 10040);
  Json del = Ok("user/del", token);
  EXPECT_EQ(del["status"], 1);
  EXPECT_EQ(del["del_time"], clock + 7 * 86400);
  EXPECT_EQ(CodeOf("user/del", token), 10040);
  // During the seven days the user can still log in; the status of 1 is what tells of the pending
  // deletion.
  EXPECT_EQ(Ok("user/autoLogin", token)["user"]["status"], 1);
  EXPECT_EQ(Ok("user/closeDel", token), (Json{{"status", 0}, {"del_time", 0}}));
  // Asks again after the cancellation, so the last step meets a pending deletion whose grace
  // starts at the present clock.
  Ok("user/del", token);
  // Lands exactly on del_time, which shows that grace ends at that second and not after it. The
  // token has 23 days left, so the refusal comes from the deletion and not from expiry.
  clock += 7 * 86400;
  EXPECT_EQ(CodeOf("user/autoLogin", token), 10040);
}

TEST_F(Service, MobileCodesAndImageCodes) {
  Json sent = Ok("mobile/verifyCode", {{"mobile", "+64211234567"}});
  // The time arrives as a string, unlike token_expiry and del_time, which are numbers.
  EXPECT_EQ(sent["next_time"], std::to_string(clock + 60));
  EXPECT_NE(CodeOf("mobile/verifyCode", {{"mobile", "+64211234567"}}), 200);  // too soon
  // Taken from the service directly, since a test has no telephone to receive it.
  const std::string code = svc->MobileCode("+64211234567");
  EXPECT_EQ(code.size(), 6u);
  // Seven characters can never equal a code of six, so this guess is wrong whatever code was
  // drawn.
  EXPECT_EQ(CodeOf("accountLogin/mobile", {{"mobile", "+64211234567"}, {"mobile_code", "000000x"}}), 10013);
  EXPECT_EQ(Ok("accountLogin/mobile", {{"mobile", "+64211234567"}, {"mobile_code", code}})["account_type"], "mobile");
  EXPECT_EQ(CodeOf("accountLogin/mobile", {{"mobile", "+64211234567"}, {"mobile_code", code}}), 10013);  // used

  Json img = Ok("mobile/imgCode");
  const std::string png = img["img_base64"];
  EXPECT_EQ(png.substr(0, 8), "iVBORw0K");  // the PNG signature, in base64
  // An MD5 digest written in hex is 32 characters.
  EXPECT_EQ(img["v_code_md5"].get<std::string>().size(), 32u);
  EXPECT_NE(CodeOf("mobile/verifyCodeByImgCode", {{"v_code", "0"}, {"v_code_md5", img["v_code_md5"]}, {"mobile", "1"}}), 200);
}

// Adds a logged-in guest and the means to make orders and receipts for it.
struct Shop : Service {
  Json user;
  void SetUp() override {
    // The base must open the service first, because the guest login calls it.
    Service::SetUp();
    user = Guest();
  }
  // Returns the body whatever the outcome, so callers can read a refusal's code. The app order id
  // is the caller's own key and may be used once; the answer carries the service's order id.
  Json Order(const std::string& appOrderId, const std::string& product = "gems_60", const std::string& store = "1") {
    return Call("order/createOrder", {{"token", user["token"]},   {"platfrom_region", "nz"}, {"server_id", "1"},
                                      {"role_id", "r1"},          {"extension", "x"},        {"pay_type", store},
                                      {"product_id", product},    {"app_order_id", appOrderId},
                                      {"callback_id", "cb"}})
        .body;
  }
  // Builds the receipt as text and signs exactly that text. It therefore travels as a string
  // inside the JSON: parsing and writing it again could change bytes and void the signature.
  static Json GoogleReceipt(const std::string& orderId, const std::string& sku, const std::string& key = "") {
    std::string data = Json{{"orderId", orderId}, {"productId", sku}, {"purchaseToken", "pt-" + orderId}}.dump();
    return {{"json_data", data},
            {"signature", HmacHex(key.empty() ? DefaultProviderKey("google") : key, data)},
            {"payment", "google"},
            {"payment_code", "1"},
            {"order_id", orderId}};
  }
};

TEST_F(Shop, ProductsOrdersAndReceipts) {
  Json products = Ok("order/getProduct", {{"token", user["token"]}, {"pay_type", "1"}});
  ASSERT_EQ(products["product"].size(), 3u);
  EXPECT_EQ(products["product"][0]["app_product_id"], "gems_60");

  Json order = Order("app-1");
  ASSERT_EQ(order["code"], 200);
  const std::string orderId = order["data"]["order_id"], sku = order["data"]["sku_id"];
  EXPECT_EQ(sku, products["product"][0]["pay_product_id"]);
  // Three refusals in turn: an app order id already used, an unknown product and an unknown store.
  // The count below shows that none of them stored an order.
  EXPECT_EQ(Order("app-1")["code"], 10019);
  EXPECT_EQ(Order("app-2", "no_such")["code"], 10009);
  EXPECT_EQ(Order("app-3", "gems_60", "7")["code"], 10009);
  EXPECT_EQ(svc->OrderCount(), 1);

  // A receipt signed with another key, or altered, is refused and leaves the order open.
  Json forged = GoogleReceipt(orderId, sku, "not-the-key");
  EXPECT_EQ(CodeOf("orderVerify/google", forged), 10001);
  Json altered = GoogleReceipt(orderId, sku);
  // One added blank leaves the JSON meaning the same, so the refusal can come only from the
  // signature over the raw text.
  altered["json_data"] = altered["json_data"].get<std::string>() + " ";
  EXPECT_EQ(CodeOf("orderVerify/google", altered), 10001);
  // Correctly signed, but for another product than the one ordered, hence a code different from
  // that of a bad signature.
  EXPECT_EQ(CodeOf("orderVerify/google", GoogleReceipt(orderId, "com.other")), 10011);

  // Succeeds for the same order after three refusals, and the repeat below finds it already
  // verified.
  EXPECT_EQ(Ok("orderVerify/google", GoogleReceipt(orderId, sku)), (Json{{"verify_result", "1"}, {"order_id", orderId}}));
  EXPECT_EQ(CodeOf("orderVerify/google", GoogleReceipt(orderId, sku)), 10023);

  // Apple's receipt carries its signature; a Huawei order is not verified by Apple.
  Json apple = Order("app-4", "gems_300", "0")["data"];
  // Here payload and signature are joined by a pipe in one field, where the other store sends them
  // as two.
  std::string payload = Json{{"orderId", apple["order_id"]}, {"productId", apple["sku_id"]}}.dump();
  Json receipt{{"receiptData", payload + "|" + HmacHex(DefaultProviderKey("apple"), payload)},
               {"order_id", apple["order_id"]}, {"payment", "apple"}, {"payment_code", "1"}};
  EXPECT_EQ(Ok("orderVerify/apple", receipt)["verify_result"], "1");
  EXPECT_EQ(CodeOf("orderVerify/apple", receipt), 10023);
}

// Four threads ask for an order with the same app order id. One must create it and the other three
// must be told it exists, so the check and the insert have to act as one step.
TEST_F(Shop, OneOrderFromRequestsAtOnce) {
  std::atomic<int> ok{0}, repeated{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&] {
      int code = Order("same")["code"];
      (code == 200 ? ok : repeated)++;
    });
  // Joining comes before the counters are read, so all four answers are in.
  for (auto& t : threads) t.join();
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(repeated, 3);
  EXPECT_EQ(svc->OrderCount(), 1);
}

TEST_F(Service, TracesAreStoredAndToolsAnswer) {
  Ok("trace/gameStep", {{"platform_id", "1"}, {"step_info", {{"step_id", 10}}}});
  Ok("trace/gameErr", {{"content", "c"}});
  // Traces are kept under the last part of their route, so the gameErr entry does not add to the
  // gameStep count.
  ASSERT_EQ(svc->Traces("gameStep").size(), 1u);
  EXPECT_EQ(svc->Traces("gameStep")[0]["step_info"]["step_id"], 10);
  EXPECT_EQ(Ok("net/info")["type"], "wifi");
  EXPECT_EQ(Ok("net/ip")["ip"], "127.0.0.1");
  EXPECT_EQ(Ok("translation/google", {{"content", "hi"}, {"target", "zh-TW"}}), "[zh-TW] hi");
}

TEST_F(Service, BadInputGetsAJsonErrorAndStoresNothing) {
  struct Case {
    std::string method, path, body;
    int status;
  };
  // The oversized body consists of blanks, which would be a 400 if it were parsed; the 413 shows
  // that its length is examined first. One byte over the limit is enough.
  const std::vector<Case> cases{
      {"POST", "/api/user/login", "{not json", 400},
      {"POST", "/api/user/login", "[1,2]", 400},
      {"POST", "/api/user/login", R"({"account_token": 7})", 400},
      {"POST", "/api/order/createOrder", R"({"token": {"a": 1}})", 400},
      {"POST", "/api/trace/gameStep", std::string(AccountService::kMaxBody + 1, ' '), 413},
      {"POST", "/api/no/such", "{}", 404},
      {"POST", "/api/user", "{}", 404},
      {"POST", "/api/user/login/more", "{}", 404},
      {"GET", "/api/net/info", "", 405},
  };
  for (const auto& c : cases) {
    ApiAnswer a = svc->Handle(c.method, c.path, c.body);
    EXPECT_EQ(a.status, c.status) << c.path << " " << c.body.substr(0, 40);
    // Errors found before any handler runs still carry a JSON body with code and message, so a
    // client can parse all of them alike.
    EXPECT_TRUE(a.body["code"].is_number()) << a.body.dump();
    EXPECT_TRUE(a.body["msg"].is_string());
  }
  // A refused login leaves no account behind.
  Json user = Guest();
  EXPECT_EQ(svc->Handle("POST", "/api/accountLogin/facebook", R"({"accessToken":"x","userID":"f"})").body["code"], 10013);
  SQLite::Database db((dir / "accounts.db").string());
  // The one row is the guest made just above; the refused outside login added none.
  EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM accounts").getInt(), 1);
  // The oversized gameStep request in the table was refused before it could be stored.
  EXPECT_TRUE(svc->Traces("gameStep").empty());
}

}  // namespace

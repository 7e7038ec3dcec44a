#include "tools/serve/AccountService.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <spng.h>
#include <sys/stat.h>
#include <unistd.h>

#include <SQLiteCpp/SQLiteCpp.h>
#include <fmt/format.h>

#include <array>
#include <chrono>
#include <cstring>
#include <mutex>
#include <stdexcept>

namespace Tools::Serve {
namespace {

using Json = nlohmann::ordered_json;
namespace http = boost::beast::http;

// Codes the service answers with; the shell's side names them.
enum Code : int {
  kOk = 200,
  kServerErr = 500,
  kParamIncomplete = 10000,
  kSignError = 10001,
  kTokenError = 10002,
  kUserMissing = 10004,
  kProductNotConfigured = 10009,
  kAbnormalProduct = 10011,
  kUidMismatch = 10012,
  kAccountTokenError = 10013,
  kAccountMissing = 10014,
  kAccountHeldElsewhere = 10015,
  kAccountAlreadyBound = 10016,
  kSameTypeBound = 10017,
  kSameTypeOther = 10018,
  kTradeIdRepeated = 10019,
  kOrderPaid = 10023,
  kUserDeleted = 10040,
};

// A refusal: the answer's code and text, and the HTTP status it goes out with.
struct Refusal {
  int code;
  std::string msg;
  int status = 200;
};

[[noreturn]] void Refuse(int code, std::string msg, int status = 200) { throw Refusal{code, std::move(msg), status}; }

std::string Hex(const unsigned char* p, std::size_t n) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string s(n * 2, '0');
  for (std::size_t i = 0; i < n; ++i) {
    s[2 * i] = kDigits[p[i] >> 4];
    s[2 * i + 1] = kDigits[p[i] & 15];
  }
  return s;
}

std::string RandomHex(std::size_t bytes) {
  std::vector<unsigned char> b(bytes);
  if (RAND_bytes(b.data(), static_cast<int>(bytes)) != 1) throw std::runtime_error("no random bytes");
  return Hex(b.data(), bytes);
}

std::string Sha256(const std::string& text) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(text.data(), text.size(), out, &n, EVP_sha256(), nullptr);
  return std::string(reinterpret_cast<char*>(out), n);
}

std::string Md5Hex(const std::string& text) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(text.data(), text.size(), out, &n, EVP_md5(), nullptr);
  return Hex(out, n);
}

bool SameBytes(const std::string& a, const std::string& b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string Base64(const std::string& bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

// 3x5 digit glyphs, one row per 3 bits.
constexpr std::array<std::array<std::uint8_t, 5>, 10> kGlyphs{{{7, 5, 5, 5, 7},
                                                              {2, 6, 2, 2, 7},
                                                              {7, 1, 7, 4, 7},
                                                              {7, 1, 7, 1, 7},
                                                              {5, 5, 7, 1, 1},
                                                              {7, 4, 7, 1, 7},
                                                              {7, 4, 7, 5, 7},
                                                              {7, 1, 1, 1, 1},
                                                              {7, 5, 7, 5, 7},
                                                              {7, 5, 7, 1, 7}}};

// The digits drawn 4x, dark on light, as PNG bytes.
std::string DigitsPng(const std::string& digits) {
  constexpr int kScale = 4;
  const int w = static_cast<int>(digits.size()) * 4 * kScale + kScale, h = 7 * kScale;
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w * h * 4), 235);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    const auto& g = kGlyphs[static_cast<std::size_t>(digits[i] - '0')];
    for (int row = 0; row < 5; ++row)
      for (int col = 0; col < 3; ++col) {
        if (!((g[static_cast<std::size_t>(row)] >> (2 - col)) & 1)) continue;
        for (int dy = 0; dy < kScale; ++dy)
          for (int dx = 0; dx < kScale; ++dx) {
            const int x = kScale + static_cast<int>(i) * 4 * kScale + col * kScale + dx, y = kScale + row * kScale + dy;
            auto* px = &rgba[static_cast<std::size_t>((y * w + x) * 4)];
            px[0] = 30, px[1] = 40, px[2] = 90;
          }
      }
  }
  for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
  spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
  spng_ihdr ihdr{};
  ihdr.width = static_cast<std::uint32_t>(w);
  ihdr.height = static_cast<std::uint32_t>(h);
  ihdr.bit_depth = 8;
  ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
  spng_set_ihdr(ctx, &ihdr);
  int err = spng_encode_image(ctx, rgba.data(), rgba.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
  std::string png;
  if (!err) {
    std::size_t len = 0;
    void* buf = spng_get_png_buffer(ctx, &len, &err);
    if (buf) {
      png.assign(static_cast<const char*>(buf), len);
      std::free(buf);
    }
  }
  spng_ctx_free(ctx);
  if (png.empty()) throw std::runtime_error(fmt::format("image code: {}", spng_strerror(err)));
  return png;
}

// A member of the argument: absent or null reads as "", anything but a text is refused.
std::string Text(const Json& args, const char* name) {
  auto it = args.find(name);
  if (it == args.end() || it->is_null()) return {};
  if (!it->is_string()) Refuse(kParamIncomplete, fmt::format("{} must be a text", name), 400);
  return it->get<std::string>();
}

std::string Need(const Json& args, const char* name) {
  std::string v = Text(args, name);
  if (v.empty()) Refuse(kParamIncomplete, fmt::format("{} is missing", name));
  return v;
}

// The three stores: what holds the proof and what signs it.
struct StoreProof {
  std::string payload, signature;
};

StoreProof ProofOf(const std::string& store, const Json& args) {
  if (store == "google") return {Need(args, "json_data"), Need(args, "signature")};
  if (store == "huawei") return {Need(args, "inAppPurchaseData"), Need(args, "inAppDataSignature")};
  // Apple's receipt carries its own signature after the last '|'.
  std::string receipt = Need(args, "receiptData");
  auto bar = receipt.rfind('|');
  if (bar == std::string::npos) Refuse(kSignError, "receipt is not signed");
  return {receipt.substr(0, bar), receipt.substr(bar + 1)};
}

}  // namespace

std::string DefaultProviderKey(const std::string& provider) { return "t7-local-" + provider + "-key"; }

std::string HmacHex(const std::string& key, const std::string& text) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(text.data()),
       text.size(), out, &n);
  return Hex(out, n);
}

const std::vector<std::pair<std::string, std::pair<std::string, std::string>>>& OutsideProviders() {
  static const std::vector<std::pair<std::string, std::pair<std::string, std::string>>> kProviders{
      {"gamecenter", {"signature", "playerID"}}, {"apple", {"identityToken", "userID"}},
      {"google", {"accessToken", "userID"}},     {"facebook", {"accessToken", "userID"}},
      {"vk", {"access_token", "user_id"}},       {"line", {"access_token", "user_id"}},
      {"twitter", {"auth_token", "user_id"}},    {"qq", {"access_token", "open_id"}},
      {"wx", {"code", ""}},                      {"zqacc", {"zq_token", "user_id"}}};
  return kProviders;
}

// Every call runs in one transaction that a refusal rolls back, so a refused call stores
// nothing; calls are serialised, as tests call in beside the server thread.
struct AccountService::Impl {
  std::mutex lock;
  AccountServiceOptions options;
  SQLite::Database db;

  static SQLite::Database Open(const std::string& path) {
    // Created before SQLite sees it, so it never exists with wider rights; SQLite gives
    // its WAL and shared-memory files the database file's mode.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error(fmt::format("accounts database {}: {}", path, std::strerror(errno)));
    ::fchmod(fd, 0600);
    ::close(fd);
    return SQLite::Database(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  }

  explicit Impl(AccountServiceOptions o) : options(std::move(o)), db(Open(options.database)) {
    if (!options.now)
      options.now = [] {
        return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
      };
    db.exec("PRAGMA journal_mode=WAL");
    db.exec("PRAGMA foreign_keys=ON");
    db.exec(R"(
      CREATE TABLE IF NOT EXISTS users(id INTEGER PRIMARY KEY, nick_name TEXT NOT NULL, create_time INTEGER NOT NULL,
        last_login_time INTEGER NOT NULL, is_guest INTEGER NOT NULL, afid TEXT NOT NULL, nation TEXT NOT NULL,
        status INTEGER NOT NULL DEFAULT 0, del_time INTEGER NOT NULL DEFAULT 0);
      CREATE TABLE IF NOT EXISTS accounts(id INTEGER PRIMARY KEY, type TEXT NOT NULL, ext_id TEXT NOT NULL,
        user_id INTEGER REFERENCES users(id), UNIQUE(type, ext_id));
      CREATE TABLE IF NOT EXISTS tokens(id TEXT PRIMARY KEY, kind TEXT NOT NULL, hash BLOB NOT NULL,
        owner INTEGER NOT NULL, expiry INTEGER NOT NULL);
      CREATE TABLE IF NOT EXISTS mobile_codes(mobile TEXT PRIMARY KEY, code TEXT NOT NULL, next_time INTEGER NOT NULL,
        expiry INTEGER NOT NULL);
      CREATE TABLE IF NOT EXISTS img_codes(md5 TEXT PRIMARY KEY, expiry INTEGER NOT NULL);
      CREATE TABLE IF NOT EXISTS products(store TEXT NOT NULL, app_product_id TEXT NOT NULL, pay_product_id TEXT NOT NULL,
        amount TEXT NOT NULL, PRIMARY KEY(store, app_product_id));
      CREATE TABLE IF NOT EXISTS orders(order_id TEXT PRIMARY KEY, app_order_id TEXT NOT NULL UNIQUE,
        user_id INTEGER NOT NULL, store TEXT NOT NULL, app_product_id TEXT NOT NULL, sku_id TEXT NOT NULL,
        paid INTEGER NOT NULL DEFAULT 0);
      CREATE TABLE IF NOT EXISTS receipts(hash BLOB PRIMARY KEY, order_id TEXT NOT NULL);
      CREATE TABLE IF NOT EXISTS traces(id INTEGER PRIMARY KEY, kind TEXT NOT NULL, body TEXT NOT NULL,
        time INTEGER NOT NULL);
    )");
    SQLite::Statement count(db, "SELECT COUNT(*) FROM products");
    count.executeStep();
    if (count.getColumn(0).getInt64() == 0) {
      // The sample's catalogue: the same three packs in every store, under each store's ids.
      SQLite::Statement add(db, "INSERT INTO products VALUES(?, ?, ?, ?)");
      for (const char* store : {"apple", "google", "huawei"})
        for (auto [app, amount] : {std::pair{"gems_60", "0.99"}, {"gems_300", "4.99"}, {"gems_980", "14.99"}}) {
          add.bind(1, store);
          add.bind(2, app);
          add.bind(3, fmt::format("com.quillrest.t7.{}.{}", store, app));
          add.bind(4, amount);
          add.exec();
          add.reset();
        }
    }
  }

  std::int64_t Now() const { return options.now(); }

  std::string Key(const std::string& provider) const {
    auto it = options.providerKeys.find(provider);
    return it == options.providerKeys.end() ? DefaultProviderKey(provider) : it->second;
  }

  // --- tokens -------------------------------------------------------------------------

  std::string Issue(const std::string& kind, std::int64_t owner, std::int64_t expiry) {
    const std::string id = RandomHex(8), secret = RandomHex(24);
    SQLite::Statement s(db, "INSERT INTO tokens VALUES(?, ?, ?, ?, ?)");
    s.bind(1, id);
    s.bind(2, kind);
    const std::string hash = Sha256(secret);
    s.bind(3, hash.data(), static_cast<int>(hash.size()));
    s.bind(4, owner);
    s.bind(5, expiry);
    s.exec();
    return id + "." + secret;
  }

  // The owner of a live token of `kind`, or nothing.
  std::optional<std::int64_t> Check(const std::string& kind, const std::string& token) {
    auto dot = token.find('.');
    if (dot == std::string::npos) return std::nullopt;
    SQLite::Statement s(db, "SELECT hash, owner, expiry FROM tokens WHERE id = ? AND kind = ?");
    s.bind(1, token.substr(0, dot));
    s.bind(2, kind);
    if (!s.executeStep()) return std::nullopt;
    const auto hash = s.getColumn(0);
    const std::string stored(static_cast<const char*>(hash.getBlob()), static_cast<std::size_t>(hash.getBytes()));
    if (!SameBytes(stored, Sha256(token.substr(dot + 1)))) return std::nullopt;
    if (s.getColumn(2).getInt64() <= Now()) return std::nullopt;
    return s.getColumn(1).getInt64();
  }

  std::int64_t UserOf(const std::string& token) {
    auto user = Check("user", token);
    if (!user) Refuse(kTokenError, "token wrong or expired");
    return *user;
  }

  // --- users --------------------------------------------------------------------------

  Json BindList(std::int64_t user) {
    Json list = Json::array();
    // A linked ZQ account is listed under the type the shell looks for, "zq".
    SQLite::Statement s(db,
                        "SELECT CASE type WHEN 'zqacc' THEN 'zq' ELSE type END, ext_id FROM accounts "
                        "WHERE user_id = ? ORDER BY id");
    s.bind(1, user);
    while (s.executeStep()) list.push_back({{"type", s.getColumn(0).getString()}, {"value", s.getColumn(1).getString()}});
    return list;
  }

  Json UserRecord(std::int64_t user, const std::string& token, std::int64_t expiry) {
    SQLite::Statement s(db,
                        "SELECT nick_name, create_time, last_login_time, is_guest, afid, nation, status, del_time "
                        "FROM users WHERE id = ?");
    s.bind(1, user);
    if (!s.executeStep()) Refuse(kUserMissing, "no such user");
    Json u;
    u["uid"] = std::to_string(user);
    u["nick_name"] = s.getColumn(0).getString();
    u["create_ip"] = "127.0.0.1";
    u["create_time"] = s.getColumn(1).getInt64();
    u["last_login_ip"] = "127.0.0.1";
    u["last_login_time"] = s.getColumn(2).getInt64();
    u["is_guest"] = s.getColumn(3).getInt64();
    u["app_id"] = "t7";
    u["version"] = "1";
    u["adid"] = "";
    u["nation"] = s.getColumn(5).getString();
    u["adfrom"] = "";
    u["adfrom2"] = "";
    u["afid"] = s.getColumn(4).getString();
    u["status"] = s.getColumn(6).getInt();
    u["del_time"] = s.getColumn(7).getInt64();
    Json r;
    r["user_id"] = std::to_string(user);
    r["token"] = token;
    r["token_expiry"] = expiry;
    r["bind"] = BindList(user);
    r["user_pay"] = 0.0;
    r["user"] = std::move(u);
    r["token_sign"] = HmacHex(Key("service"), std::to_string(user) + ":" + std::to_string(expiry));
    return r;
  }

  // A deletion whose grace time has run out shuts the user out.
  void RefuseDeleted(std::int64_t user) {
    SQLite::Statement s(db, "SELECT status, del_time FROM users WHERE id = ?");
    s.bind(1, user);
    if (!s.executeStep()) Refuse(kUserMissing, "no such user");
    if (s.getColumn(0).getInt() == 1 && s.getColumn(1).getInt64() <= Now()) Refuse(kUserDeleted, "the user is deleted");
  }

  Json LoginAs(std::int64_t user, const Json& args) {
    RefuseDeleted(user);
    SQLite::Statement s(db, "UPDATE users SET last_login_time = ?, afid = ?, nation = ? WHERE id = ?");
    s.bind(1, Now());
    s.bind(2, Text(args, "afid"));
    s.bind(3, Text(args, "nation"));
    s.bind(4, user);
    s.exec();
    const std::int64_t expiry = Now() + options.tokenTtl;
    return UserRecord(user, Issue("user", user, expiry), expiry);
  }

  // --- outside accounts ---------------------------------------------------------------

  std::int64_t AccountRow(const std::string& type, const std::string& extId) {
    SQLite::Statement add(db, "INSERT OR IGNORE INTO accounts(type, ext_id) VALUES(?, ?)");
    add.bind(1, type);
    add.bind(2, extId);
    add.exec();
    SQLite::Statement s(db, "SELECT id FROM accounts WHERE type = ? AND ext_id = ?");
    s.bind(1, type);
    s.bind(2, extId);
    s.executeStep();
    return s.getColumn(0).getInt64();
  }

  Json AccountToken(const std::string& type, const std::string& extId) {
    const std::int64_t account = AccountRow(type, extId);
    // Account tokens only carry a login to the next call.
    return {{"account_token", Issue("account", account, Now() + 600)}, {"account_type", type}};
  }

  Json AccountLogin(const std::string& type, const Json& args) {
    if (type == "guest") return AccountToken("guest", RandomHex(12));
    if (type == "mobile") {
      const std::string mobile = Need(args, "mobile"), code = Need(args, "mobile_code");
      SQLite::Statement s(db, "SELECT code, expiry FROM mobile_codes WHERE mobile = ?");
      s.bind(1, mobile);
      if (!s.executeStep() || !SameBytes(s.getColumn(0).getString(), code) || s.getColumn(1).getInt64() <= Now())
        Refuse(kAccountTokenError, "mobile code wrong or expired");
      SQLite::Statement used(db, "DELETE FROM mobile_codes WHERE mobile = ?");
      used.bind(1, mobile);
      used.exec();
      return AccountToken("mobile", mobile);
    }
    for (const auto& [name, fields] : OutsideProviders()) {
      if (name != type) continue;
      std::string token = Need(args, fields.first.c_str()), id;
      if (fields.second.empty()) {
        // A token with no id beside it names the id before its signature.
        auto dot = token.rfind('.');
        if (dot == std::string::npos) Refuse(kAccountTokenError, "account token is not signed");
        id = token.substr(0, dot);
        token = token.substr(dot + 1);
      } else {
        id = Need(args, fields.second.c_str());
      }
      if (!SameBytes(token, HmacHex(Key(name), name + ":" + id)))
        Refuse(kAccountTokenError, "account token wrong or expired");
      return AccountToken(name, id);
    }
    Refuse(kParamIncomplete, "unknown account type " + type, 404);
  }

  std::int64_t AccountOf(const std::string& accountToken) {
    auto account = Check("account", accountToken);
    if (!account) Refuse(kAccountTokenError, "account token wrong or expired");
    return *account;
  }

  Json UserLogin(const Json& args) {
    const std::int64_t account = AccountOf(Need(args, "account_token"));
    SQLite::Statement s(db, "SELECT type, user_id FROM accounts WHERE id = ?");
    s.bind(1, account);
    s.executeStep();
    const std::string type = s.getColumn(0).getString();
    std::int64_t user = s.getColumn(1).isNull() ? 0 : s.getColumn(1).getInt64();
    if (!user) {
      SQLite::Statement add(db,
                            "INSERT INTO users(nick_name, create_time, last_login_time, is_guest, afid, nation) "
                            "VALUES('', ?, ?, ?, ?, ?)");
      add.bind(1, Now());
      add.bind(2, Now());
      add.bind(3, type == "guest" ? 1 : 0);
      add.bind(4, Text(args, "afid"));
      add.bind(5, Text(args, "nation"));
      add.exec();
      user = db.getLastInsertRowid();
      SQLite::Statement link(db, "UPDATE accounts SET user_id = ? WHERE id = ?");
      link.bind(1, user);
      link.bind(2, account);
      link.exec();
    }
    return LoginAs(user, args);
  }

  Json Bind(const Json& args, bool bind) {
    const std::int64_t user = UserOf(Need(args, "token"));
    const std::int64_t account = AccountOf(Need(args, "account_token"));
    SQLite::Statement s(db, "SELECT type, user_id FROM accounts WHERE id = ?");
    s.bind(1, account);
    s.executeStep();
    const std::string type = s.getColumn(0).getString();
    const std::int64_t holder = s.getColumn(1).isNull() ? 0 : s.getColumn(1).getInt64();
    SQLite::Statement sameType(db, "SELECT id FROM accounts WHERE user_id = ? AND type = ? AND id != ?");
    sameType.bind(1, user);
    sameType.bind(2, type);
    sameType.bind(3, account);
    const bool otherOfType = sameType.executeStep();
    SQLite::Statement set(db, "UPDATE accounts SET user_id = ? WHERE id = ?");
    set.bind(2, account);
    if (bind) {
      if (holder == user) Refuse(kAccountAlreadyBound, "the account is already bound to this user");
      if (holder != 0) Refuse(kAccountHeldElsewhere, "the account is bound to another user");
      if (otherOfType) Refuse(kSameTypeBound, "the user has another account of this type");
      set.bind(1, user);
    } else {
      if (holder != user) {
        if (otherOfType) Refuse(kSameTypeOther, "the user is bound to another account of this type");
        Refuse(kAccountHeldElsewhere, "the account is not bound to this user");
      }
      set.bind(1, nullptr);
    }
    set.exec();
    return {{"bind", BindList(user)}};
  }

  Json Delete(const Json& args, bool del) {
    const std::int64_t user = UserOf(Need(args, "token"));
    SQLite::Statement s(db, "SELECT status FROM users WHERE id = ?");
    s.bind(1, user);
    s.executeStep();
    const int status = s.getColumn(0).getInt();
    if (del == (status == 1)) Refuse(kUserDeleted, del ? "deletion already requested" : "no deletion to cancel");
    const std::int64_t delTime = del ? Now() + 7 * 86400 : 0;
    SQLite::Statement set(db, "UPDATE users SET status = ?, del_time = ? WHERE id = ?");
    set.bind(1, del ? 1 : 0);
    set.bind(2, delTime);
    set.bind(3, user);
    set.exec();
    return {{"status", del ? 1 : 0}, {"del_time", delTime}};
  }

  Json ZqServiceLogin(const Json& args) {
    const std::int64_t user = UserOf(Need(args, "token"));
    SQLite::Statement s(db, "SELECT ext_id FROM accounts WHERE user_id = ? AND type = 'zqacc'");
    s.bind(1, user);
    if (!s.executeStep()) Refuse(kAccountMissing, "the user has no ZQ account");
    const std::string zqId = s.getColumn(0).getString();
    const std::string token = HmacHex(Key("zqacc"), "zqacc:" + zqId);
    const std::string expiry = std::to_string(Now() + options.tokenTtl);
    return {{"zq_token", token},
            {"zq_token_expiry", expiry},
            {"zq_token_sign", HmacHex(Key("service"), token + ":" + expiry)},
            {"user_id", zqId},
            {"operate_type", ""}};
  }

  // --- mobile codes -------------------------------------------------------------------

  Json SendMobileCode(const std::string& mobile) {
    if (mobile.size() > 32 || mobile.find_first_not_of("+0123456789") != std::string::npos)
      Refuse(kParamIncomplete, "not a mobile number");
    SQLite::Statement s(db, "SELECT next_time FROM mobile_codes WHERE mobile = ?");
    s.bind(1, mobile);
    if (s.executeStep() && s.getColumn(0).getInt64() > Now())
      Refuse(kParamIncomplete, fmt::format("send again after {}", s.getColumn(0).getInt64()));
    const std::string code = std::to_string(100000 + std::stoul(RandomHex(4), nullptr, 16) % 900000);
    const std::int64_t next = Now() + options.mobileResend;
    SQLite::Statement set(db, "INSERT OR REPLACE INTO mobile_codes VALUES(?, ?, ?, ?)");
    set.bind(1, mobile);
    set.bind(2, code);
    set.bind(3, next);
    set.bind(4, Now() + 300);
    set.exec();
    return {{"next_time", std::to_string(next)}};
  }

  Json ImgCode() {
    const std::string code = std::to_string(1000 + std::stoul(RandomHex(4), nullptr, 16) % 9000);
    const std::string md5 = Md5Hex(code);
    const std::int64_t expiry = Now() + 300;
    SQLite::Statement s(db, "INSERT OR REPLACE INTO img_codes VALUES(?, ?)");
    s.bind(1, md5);
    s.bind(2, expiry);
    s.exec();
    return {{"img_base64", Base64(DigitsPng(code))}, {"v_code_md5", md5}, {"expiry_time", std::to_string(expiry)}};
  }

  Json VerifyByImg(const Json& args) {
    const std::string code = Need(args, "v_code"), md5 = Need(args, "v_code_md5"), mobile = Need(args, "mobile");
    SQLite::Statement s(db, "SELECT expiry FROM img_codes WHERE md5 = ?");
    s.bind(1, md5);
    if (!s.executeStep() || s.getColumn(0).getInt64() <= Now() || !SameBytes(Md5Hex(code), md5))
      Refuse(kParamIncomplete, "image code wrong or expired");
    SQLite::Statement used(db, "DELETE FROM img_codes WHERE md5 = ?");
    used.bind(1, md5);
    used.exec();
    return SendMobileCode(mobile);
  }

  // --- products, orders, receipts -----------------------------------------------------

  static std::string Store(const std::string& payType) {
    // The shell sends the store's number (its enumeration) or its name.
    if (payType == "0" || payType == "apple") return "apple";
    if (payType == "1" || payType == "google") return "google";
    if (payType == "2" || payType == "huawei") return "huawei";
    Refuse(kProductNotConfigured, "unknown store " + payType);
  }

  Json Products(const Json& args) {
    UserOf(Need(args, "token"));
    SQLite::Statement s(db, "SELECT app_product_id, pay_product_id FROM products WHERE store = ? ORDER BY rowid");
    s.bind(1, Store(Need(args, "pay_type")));
    Json list = Json::array();
    while (s.executeStep())
      list.push_back({{"app_product_id", s.getColumn(0).getString()}, {"pay_product_id", s.getColumn(1).getString()}});
    return {{"product", list}};
  }

  Json CreateOrder(const Json& args) {
    const std::int64_t user = UserOf(Need(args, "token"));
    for (const char* f : {"callback_id", "role_id", "server_id", "platfrom_region"}) Need(args, f);
    const std::string store = Store(Need(args, "pay_type"));
    const std::string product = Need(args, "product_id"), appOrder = Need(args, "app_order_id");
    SQLite::Statement p(db, "SELECT pay_product_id FROM products WHERE store = ? AND app_product_id = ?");
    p.bind(1, store);
    p.bind(2, product);
    if (!p.executeStep()) {
      SQLite::Statement elsewhere(db, "SELECT 1 FROM products WHERE app_product_id = ?");
      elsewhere.bind(1, product);
      if (elsewhere.executeStep()) Refuse(kAbnormalProduct, "the product is not sold in this store");
      Refuse(kProductNotConfigured, "no such product");
    }
    const std::string sku = p.getColumn(0).getString();
    const std::string orderId = "T7" + RandomHex(10);
    SQLite::Statement add(db, "INSERT OR IGNORE INTO orders(order_id, app_order_id, user_id, store, app_product_id, sku_id) "
                              "VALUES(?, ?, ?, ?, ?, ?)");
    add.bind(1, orderId);
    add.bind(2, appOrder);
    add.bind(3, user);
    add.bind(4, store);
    add.bind(5, product);
    add.bind(6, sku);
    if (add.exec() == 0) Refuse(kTradeIdRepeated, "app_order_id already used");
    return {{"pay_sign", HmacHex(Key("service"), orderId + ":" + sku)},
            {"order_id", orderId},
            {"sku_id", sku},
            {"extension", Text(args, "extension")}};
  }

  Json VerifyOrder(const std::string& store, const Json& args) {
    const std::string orderId = Need(args, "order_id");
    const StoreProof proof = ProofOf(store, args);
    if (!SameBytes(proof.signature, HmacHex(Key(store), proof.payload))) Refuse(kSignError, "receipt signature wrong");
    Json receipt = Json::parse(proof.payload, nullptr, false);
    if (!receipt.is_object() || !receipt.contains("orderId") || !receipt["orderId"].is_string() ||
        receipt["orderId"].get<std::string>() != orderId)
      Refuse(kSignError, "the receipt is not for this order");
    SQLite::Statement o(db, "SELECT store, sku_id, paid FROM orders WHERE order_id = ?");
    o.bind(1, orderId);
    if (!o.executeStep()) Refuse(kParamIncomplete, "no such order");
    if (o.getColumn(0).getString() != store) Refuse(kAbnormalProduct, "the order is for another store");
    if (!receipt.contains("productId") || receipt["productId"] != o.getColumn(1).getString())
      Refuse(kAbnormalProduct, "the receipt is for another product");
    const std::string hash = Sha256(store + ":" + proof.payload);
    SQLite::Statement used(db, "INSERT OR IGNORE INTO receipts VALUES(?, ?)");
    used.bind(1, hash.data(), static_cast<int>(hash.size()));
    used.bind(2, orderId);
    if (used.exec() == 0 || o.getColumn(2).getInt() != 0) Refuse(kOrderPaid, "the order has been paid");
    SQLite::Statement paid(db, "UPDATE orders SET paid = 1 WHERE order_id = ?");
    paid.bind(1, orderId);
    paid.exec();
    return {{"verify_result", "1"}, {"order_id", orderId}};
  }

  // --- traces, tools ------------------------------------------------------------------

  Json Trace(const std::string& kind, const Json& args) {
    SQLite::Statement s(db, "INSERT INTO traces(kind, body, time) VALUES(?, ?, ?)");
    s.bind(1, kind);
    s.bind(2, args.dump());
    s.bind(3, Now());
    s.exec();
    return "ok";
  }

  Json Call(const std::string& group, const std::string& op, const Json& args) {
    if (group == "accountLogin") return AccountLogin(op, args);
    if (group == "user") {
      if (op == "login") return UserLogin(args);
      if (op == "autoLogin") {
        const std::int64_t user = UserOf(Need(args, "token"));
        return LoginAs(user, args);
      }
      if (op == "tokenVerify") {
        const std::int64_t user = UserOf(Need(args, "token"));
        if (std::to_string(user) != Need(args, "user_id")) Refuse(kUidMismatch, "the token is another user's");
        return "ok";
      }
      if (op == "accountBind" || op == "accountUnBind") return Bind(args, op == "accountBind");
      if (op == "del" || op == "closeDel") return Delete(args, op == "del");
      if (op == "zqServiceLogin") return ZqServiceLogin(args);
    }
    if (group == "mobile") {
      if (op == "verifyCode") return SendMobileCode(Need(args, "mobile"));
      if (op == "imgCode") return ImgCode();
      if (op == "verifyCodeByImgCode") return VerifyByImg(args);
    }
    if (group == "order") {
      if (op == "getProduct") return Products(args);
      if (op == "createOrder") return CreateOrder(args);
    }
    if (group == "orderVerify" && (op == "apple" || op == "google" || op == "huawei")) return VerifyOrder(op, args);
    if (group == "trace" && (op == "gameActivate" || op == "gameStep" || op == "gameErr" || op == "gameAd"))
      return Trace(op, args);
    if (group == "net") {
      if (op == "info") return Json{{"type", "wifi"}};
      if (op == "ip") return Json{{"ip", "127.0.0.1"}, {"city", "Localhost"}, {"region", "Loopback"}};
    }
    if (group == "translation" && op == "google") {
      const std::string content = Need(args, "content"), target = Need(args, "target");
      return "[" + target + "] " + content;
    }
    Refuse(kParamIncomplete, fmt::format("no operation {}/{}", group, op), 404);
  }
};

AccountService::AccountService(AccountServiceOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}
AccountService::~AccountService() = default;

ApiAnswer AccountService::Handle(const std::string& method, const std::string& path, const std::string& body) {
  auto refusal = [](const Refusal& r) {
    return ApiAnswer{r.status, Json{{"code", r.code}, {"msg", r.msg}}};
  };
  try {
    if (method != "POST") Refuse(kParamIncomplete, "calls are POSTed", 405);
    if (body.size() > kMaxBody) Refuse(kParamIncomplete, "body too large", 413);
    const std::string_view rest = std::string_view(path).substr(std::min<std::size_t>(path.size(), 5));
    const auto slash = rest.find('/');
    if (!path.starts_with("/api/") || slash == std::string_view::npos || rest.find('/', slash + 1) != std::string_view::npos)
      Refuse(kParamIncomplete, "no such route", 404);
    Json args = body.empty() ? Json::object() : Json::parse(body, nullptr, false);
    if (args.is_discarded()) Refuse(kParamIncomplete, "body is not JSON", 400);
    if (!args.is_object()) Refuse(kParamIncomplete, "body is not a JSON object", 400);
    std::lock_guard guard(impl_->lock);
    SQLite::Transaction tx(impl_->db);
    Json data = impl_->Call(std::string(rest.substr(0, slash)), std::string(rest.substr(slash + 1)), args);
    tx.commit();
    return ApiAnswer{200, Json{{"code", kOk}, {"data", std::move(data)}}};
  } catch (const Refusal& r) {
    return refusal(r);
  } catch (const std::exception& e) {
    return refusal(Refusal{kServerErr, std::string("server error: ") + e.what(), 500});
  }
}

void AccountService::Attach(HttpServer& server) {
  server.AddRoute("/api/", [this](const HttpServer::Request& req) -> std::optional<HttpServer::Response> {
    auto target = std::string_view(req.target().data(), req.target().size());
    ApiAnswer a = Handle(std::string(req.method_string()), std::string(target.substr(0, target.find('?'))), req.body());
    HttpServer::Response res{static_cast<http::status>(a.status), req.version()};
    res.set(http::field::content_type, "application/json");
    res.set(http::field::cache_control, "no-store");
    res.keep_alive(req.keep_alive());
    res.body() = a.body.dump(-1, ' ', false, Json::error_handler_t::replace);
    res.prepare_payload();
    return res;
  });
}

std::vector<nlohmann::ordered_json> AccountService::Traces(const std::string& kind) {
  std::lock_guard guard(impl_->lock);
  std::vector<Json> out;
  SQLite::Statement s(impl_->db, "SELECT body FROM traces WHERE kind = ? ORDER BY id");
  s.bind(1, kind);
  while (s.executeStep()) out.push_back(Json::parse(s.getColumn(0).getString()));
  return out;
}

std::string AccountService::MobileCode(const std::string& mobile) {
  std::lock_guard guard(impl_->lock);
  SQLite::Statement s(impl_->db, "SELECT code FROM mobile_codes WHERE mobile = ?");
  s.bind(1, mobile);
  return s.executeStep() ? s.getColumn(0).getString() : std::string();
}

std::int64_t AccountService::OrderCount() {
  std::lock_guard guard(impl_->lock);
  SQLite::Statement s(impl_->db, "SELECT COUNT(*) FROM orders");
  s.executeStep();
  return s.getColumn(0).getInt64();
}

}  // namespace Tools::Serve

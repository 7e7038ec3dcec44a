#pragma once
// The account service that `t7 serve --accounts DB` runs beside the files: users, their
// links to outside accounts, user tokens, mobile and image codes, products, orders, store
// receipts and event traces, kept in one SQLite file.
//
// Wire: every operation is `POST /api/<group>/<operation>` with a JSON object as the body
// (the argument record of the shell's request, or {} when it has none). Every answer is a
// JSON object with a "code": 200 and the result under "data" (an object or a text), or
// the service's error code and a "msg". A body that is not a JSON object, a member of the
// wrong type, an unknown route or an oversized body gets a 4xx status with such an error
// object and changes nothing.
//
// Tokens are "<id>.<secret>": the id finds the row, the secret's SHA-256 is kept and
// compared in constant time, so a stolen database holds no usable token. Outside account
// tokens and store receipts are signed by the stand-in providers and stores with the keys
// this service is given (HMAC-SHA256); see Sign() for what each one signs.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/serve/HttpServer.h"

namespace Tools::Serve {

struct AccountServiceOptions {
  std::string database;          // SQLite file; created owner-only
  std::int64_t tokenTtl = 86400;  // seconds a user token lives
  // Signing key by provider or store name ("facebook", "google", "apple", "huawei" ...).
  // A name left out uses DefaultProviderKey(name), which the desktop layer also knows.
  std::map<std::string, std::string> providerKeys;
  // Seconds before a mobile code may be sent again to the same number.
  std::int64_t mobileResend = 60;
  // The clock, in seconds since the epoch; tests move it.
  std::function<std::int64_t()> now;
};

// The key the local stand-ins sign with when nobody chose one. Public by design: it only
// ties the demo's pieces together.
std::string DefaultProviderKey(const std::string& provider);

// HMAC-SHA256 of `text` as 64 lower-case hexadecimal digits.
std::string HmacHex(const std::string& key, const std::string& text);

// The providers that log in outside accounts: request group name -> (token field, id field).
// An outside account token is HmacHex(key(provider), provider + ":" + id).
const std::vector<std::pair<std::string, std::pair<std::string, std::string>>>& OutsideProviders();

// The answer of one call: HTTP status and the JSON object sent.
struct ApiAnswer {
  int status = 200;
  nlohmann::ordered_json body;
};

class AccountService {
 public:
  explicit AccountService(AccountServiceOptions options);
  ~AccountService();
  AccountService(const AccountService&) = delete;
  AccountService& operator=(const AccountService&) = delete;

  // Serves /api/ on `server` (before it starts).
  void Attach(HttpServer& server);

  // One call as it arrives over HTTP: method, path ("/api/user/login") and body.
  ApiAnswer Handle(const std::string& method, const std::string& path, const std::string& body);

  // What tests read back: stored traces of one kind ("gameStep" ...), oldest first, and
  // the code last sent to a mobile number ("" when none).
  std::vector<nlohmann::ordered_json> Traces(const std::string& kind);
  std::string MobileCode(const std::string& mobile);
  std::int64_t OrderCount();

  // Largest request body read, in bytes.
  static constexpr std::size_t kMaxBody = 64 * 1024;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace Tools::Serve

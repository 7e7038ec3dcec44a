#include "tools/nativesdk/StandIns.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>

namespace Tools::NativeSdk {
namespace {

using Json = nlohmann::ordered_json;

std::string Dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::string Member(const Json& j, const char* name) {
  return j.is_object() && j.contains(name) && j[name].is_string() ? j[name].get<std::string>() : std::string();
}

// Store failure codes of the shell's table: a purchase that failed, a lookup that failed.
std::int32_t PayFail(const std::string& store) { return store == "apple" ? 50103 : store == "google" ? 50203 : 50301; }
std::int32_t SearchFail(const std::string& store) { return store == "apple" ? 50102 : store == "google" ? 50202 : 50301; }

std::string PriceOf(const std::string& sku) {
  if (sku.ends_with("gems_300")) return "4.99";
  if (sku.ends_with("gems_980")) return "14.99";
  return "0.99";
}

}  // namespace

std::string LocalProviderKey(const std::string& provider) { return "t7-local-" + provider + "-key"; }

std::string SignHex(const std::string& key, const std::string& text) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(text.data()),
       text.size(), out, &n);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string s;
  for (unsigned int i = 0; i < n; ++i) (s += kDigits[out[i] >> 4]) += kDigits[out[i] & 15];
  return s;
}

std::string StandIns::Key(const std::string& provider) const {
  for (const auto& [k, v] : profile_->keys)
    if (k == provider) return v;
  return LocalProviderKey(provider);
}

std::string StandIns::Identity(const std::string& provider) const {
  for (const auto& [k, v] : profile_->identities)
    if (k == provider) return v;
  return "desktop-" + provider;
}

std::optional<std::pair<std::int32_t, std::string>> StandIns::Answer(const std::string& m, const std::string& s,
                                                                    const std::string& args) {
  const Json arg = Json::parse(args.empty() ? "{}" : args, nullptr, false);
  if (s == "userInfo") {
    const std::string id = Identity(m);
    const std::string token = SignHex(Key(m), m + ":" + id);
    if (m == "facebook" || m == "google") return {{0, Dump(Json{{"accessToken", token}, {"userID", id}})}};
    if (m == "apple") return {{0, Dump(Json{{"identityToken", token}, {"userID", id}})}};
    if (m == "gamecenter")
      return {{0, Dump(Json{{"publicKeyUrl", "https://local/gc.cer"}, {"playerID", id}, {"signature", token},
                            {"gc_timestamp", "0"}, {"salt", "local"}})}};
    if (m == "vk" || m == "line") return {{0, Dump(Json{{"access_token", token}, {"user_id", id}})}};
    if (m == "twitter") return {{0, Dump(Json{{"auth_token", token}, {"token_secret", "local"}, {"user_id", id}})}};
    if (m == "qq") return {{0, Dump(Json{{"access_token", token}, {"open_id", id}})}};
    if (m == "wx") return {{0, Dump(Json{{"code", id + "." + token}})}};
    if (m == "zqacc") {
      // The centre's player logs in to the profile's ZQ account and binds it or switches to it.
      if (profile_->centre == "close") return {{40703, "the player closed the account centre"}};
      return {{0, Dump(Json{{"zq_token", token}, {"zq_token_expiry", "0"}, {"zq_token_sign", ""}, {"user_id", id},
                            {"operate_type", profile_->centre == "switch" ? "2" : "1"}})}};
    }
    return std::nullopt;
  }
  const bool store = m == "apple" || m == "google" || m == "huawei";
  if (!store || (m == "google" && s == "appReview")) return Component(m, s, arg);
  if (s == "inAppPurchases") {
    const std::string order = Member(arg, "order_id"), sku = Member(arg, "sku_id");
    if (order.empty() || sku.empty()) return {{PayFail(m), "no order to pay"}};
    const std::string payload =
        Dump(Json{{"orderId", order}, {"productId", sku}, {"purchaseToken", m + "-" + std::to_string(++purchases_)}});
    const std::string sig = SignHex(Key(m), payload);
    Json r;
    if (m == "apple") {
      r = {{"receiptData", payload + "|" + sig}, {"order_id", order}, {"payment", "apple"}, {"payment_code", "1"}};
      applePending_.push_back(r);
    } else if (m == "google") {
      r = {{"json_data", payload}, {"signature", sig}, {"payment", "google"}, {"payment_code", "1"}, {"order_id", order}};
      googlePending_.push_back(r);
    } else {
      r = {{"inAppDataSignature", sig}, {"inAppPurchaseData", payload}, {"order_id", order},
           {"sku_id", sku},            {"payment", "huawei"},         {"payment_code", "1"}};
    }
    return {{0, Dump(r)}};
  }
  if (s == "localProduct") {
    if (!arg.is_object() || !arg.contains("product") || !arg["product"].is_array() || arg["product"].empty())
      return {{SearchFail(m), "no products to look up"}};
    Json list = Json::array();
    for (const auto& p : arg["product"]) {
      const std::string sku = Member(p, "pay_product_id");
      const std::string price = PriceOf(sku);
      list.push_back({{"pay_product_id", sku}, {"price", price}, {"currency", "USD"}, {"symbol", "$"},
                      {"title", Member(p, "app_product_id")}, {"dec", "A pack of gems"}, {"formattedPrice", "$" + price},
                      {"countryCode", "US"}});
    }
    return {{0, Dump(Json{{"product", list}})}};
  }
  if (m == "apple" && s == "closeOrder") {
    const std::string order = Member(arg, "order_id");
    std::erase_if(applePending_, [&](const Json& p) { return p["order_id"] == order; });
    return {{0, "ok"}};
  }
  if (m == "apple" && s == "leakOrder") return {{0, Dump(Json{{"leakOrder", applePending_}})}};
  if (m == "google" && s == "queryPurchases") return {{0, Dump(Json{{"purchases", googlePending_}})}};
  return std::nullopt;
}

}  // namespace Tools::NativeSdk

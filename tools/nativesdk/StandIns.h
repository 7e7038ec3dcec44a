#pragma once
// The outside account providers and stores of the desktop native layer. Each provider's
// "userInfo" names the profile's identity for it (or "desktop-<provider>") with a token
// signed as the account service checks it; each store's purchase returns a receipt signed
// with the store's key. Keys are the profile's, or the local default that `t7 serve
// --accounts` also uses when it was given none. Purchases stay listed as unfinished
// (apple/leakOrder, google/queryPurchases) until an Apple one is closed.
//
// The other components (attribution, adverts, consent, push, customer service, web views)
// answer every request with a result of the shape the shell reads: a record where it
// expects one, a short text otherwise. Push tags added are listed until deleted or
// cleaned.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/nativesdk/Profile.h"

namespace Tools::NativeSdk {

// "t7-local-<provider>-key": the key that ties the local stand-ins to the local service.
std::string LocalProviderKey(const std::string& provider);
// HMAC-SHA256 as 64 lower-case hexadecimal digits.
std::string SignHex(const std::string& key, const std::string& text);

class StandIns {
 public:
  explicit StandIns(const Profile* profile) : profile_(profile) {}
  // (code, content) for a request they answer, or nothing.
  std::optional<std::pair<std::int32_t, std::string>> Answer(const std::string& mainOrder, const std::string& subOrder,
                                                            const std::string& args);

 private:
  std::string Key(const std::string& provider) const;
  std::string Identity(const std::string& provider) const;
  std::optional<std::pair<std::int32_t, std::string>> Component(const std::string& mainOrder,
                                                                const std::string& subOrder,
                                                                const nlohmann::ordered_json& arg);
  const Profile* profile_;
  std::vector<std::string> pushTags_;
  std::int64_t localNotices_ = 0;
  std::vector<nlohmann::ordered_json> applePending_, googlePending_;
  std::int64_t purchases_ = 0;
};

}  // namespace Tools::NativeSdk

#pragma once
// The client configuration for this client version and platform: every key of the
// document's "config" object kept as text, the resource download hosts with their
// rotation, linked products, the web payment rule and the rating-prompt conditions.
//
// Query fetches "<cdn>/client_config/common/<prefix>.<number>/<platform>" as a versioned
// CDN document. The application version is cut at its last "."; the part after it plus
// the channel id (both as integers) is the number, so 2.0.15 on channel 1000 reads
// client_config/common/2.0.1015/android on an Android build.
//
// A query that fetched nothing completes with false and keeps the previous tables; a
// document that cannot be used fails the query with DocumentError and also keeps them.
// Malformed "AssociationURL", "Evaluation" and "WebPayURL" values are only logged.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Core/ProcessState.h"
#include "Engine/Async/Task.h"
#include "T7Framework/Network/DocumentText.h"

namespace T7Framework::Network::PHP {

class PHP_ClientConfig {
 public:
  struct Association {
    std::int32_t icon = 0;
    std::string name;
    std::string url;
  };
  struct WebPay {
    std::int32_t level = 0;
    std::vector<std::string> countries;  // no repeats; empty: every country
    std::string url;
  };

  static Engine::Async::Task<bool> Query();
  // What Query does with the fetched document (not empty): the same answer, the same throws.
  static bool Parse(std::string_view body);

  // The value under `key`, or empty text.
  static std::string Get(const std::string& key);

  // Resource download host after any pending rotation (DownloadUrlDirty).
  static std::string GetResCdnURL();
  // By index when 0 <= index < count (which also moves the rotation there); otherwise
  // the current host, and the rotation moves on by one.
  static std::string ResUpdateCDNUrl(int index);
  static int ResUpdateCDNUrlCount();
  static inline bool DownloadUrlDirty = false;

  static bool MeetConditionOfEvaluation(const std::string& type, const std::string& val);
  // -1 without evaluation settings or without "interval"; throws DocumentError when
  // "interval" is not an integer.
  static int EvaluationPopupInterval();

  static bool MeetWebPayLevel(int level);
  static bool MeetWebPayCountries(const std::string& country);
  static std::string WebPayURL();

  static int AssociationCount();
  static std::optional<Association> GetAssociation(int index);

  // The directory and cache key that Query uses for the current version and channel.
  static std::string Directory(const std::string& cdnBase);
  static std::string CacheKey();

 private:
  static inline std::map<std::string, std::string> mClientConfig;
  static inline std::vector<std::string> resUpdateCDNUrlRootList;
  static inline std::int32_t autoSeed = 0;
  static inline std::vector<Association> mAssociationLit;
  static inline std::optional<WebPay> mWebPay;
  static inline std::optional<Json> mEvaluation;

  // Back to what a fresh process has; run by Engine::ResetProcessState.
  static void ResetState();
  static const Engine::ProcessStateReset processReset_;
};

inline const Engine::ProcessStateReset PHP_ClientConfig::processReset_{
    "PHP_ClientConfig", Engine::ResetStage::Services, &PHP_ClientConfig::ResetState};

}  // namespace T7Framework::Network::PHP

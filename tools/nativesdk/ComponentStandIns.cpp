// The stand-in answers of the components that are not accounts or stores.
#include <algorithm>

#include "tools/nativesdk/StandIns.h"

namespace Tools::NativeSdk {
namespace {

using Json = nlohmann::ordered_json;
using Answer = std::optional<std::pair<std::int32_t, std::string>>;

// Compact output with non-ASCII text left as it is; invalid UTF-8 is replaced instead of making
// dump throw.
std::string Dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }
Answer Ok(const std::string& text) { return {{0, text}}; }

// The text results: ids the component would hand out, "1" for a yes, "ok" for the rest.
struct TextResult {
  const char* request;
  const char* text;
};
// Keys are "component/request", searched from the top after the special cases in Component, so an
// entry for a request answered there would have no effect.
constexpr TextResult kTexts[] = {
    {"google/appReview", "ok"},          {"qq/install", "1"},
    {"wx/install", "1"},                 {"facebook/purchaseEvent", "ok"},
    {"facebook/customEvent", "ok"},      {"facebook/shareImg", "ok"},
    {"facebook/shareLink", "ok"},        {"vk/share", "ok"},
    {"firebase/purchaseEvent", "ok"},    {"firebase/customEvent", "ok"},
    {"appsflyer/uid", "desktop-appsflyer-uid"},
    {"appsflyer/purchaseEvent", "ok"},   {"appsflyer/customEvent", "ok"},
    {"adjust/adid", "desktop-adjust-adid"},
    {"adjust/purchaseEvent", "ok"},      {"adjust/customEvent", "ok"},
    {"trackingIO/purchaseEvent", "ok"},  {"trackingIO/customEvent", "ok"},
    {"maxAd/closeBanner", "ok"},         {"maxAd/closeMREC", "ok"},
    {"maxAd/mediationDebugger", "ok"},   {"topon/init", "ok"},
    {"ump/show", "ok"},                  {"ump/isPrivacy", "1"},
    {"jgPush/regid", "desktop-jgpush-regid"},
    {"jgPush/setUserLan", "ok"},         {"jgPush/local", "ok"},
    {"jgPush/removeLocal", "ok"},        {"noti/removeLocal", "ok"},
    {"noti/regid", "desktop-mobpush-regid"},
    {"noti/addTags", "ok"},              {"noti/deleteTags", "ok"},
    {"aihelp/init", "ok"},               {"aihelp/setUserInfo", "ok"},
    {"aihelp/cleanUserInfo", "ok"},      {"aihelp/updateLan", "ok"},
    {"aihelp/showRPA", "ok"},            {"webView/show", "ok"},
    {"webView/browserShow", "ok"},
};

// A missing or malformed list gives no tags, and entries that are not strings are skipped:
// {"tags":["a",5,"b"]} gives a and b.
std::vector<std::string> Tags(const Json& arg) {
  std::vector<std::string> out;
  if (arg.is_object() && arg.contains("tags") && arg["tags"].is_array())
    for (const auto& t : arg["tags"])
      if (t.is_string()) out.push_back(t.get<std::string>());
  return out;
}

}  // namespace

// Answers that depend on the argument or on kept state come first, then the fixed table. A request
// found in neither gives nullopt, which differs from an answer with empty text.
Answer StandIns::Component(const std::string& m, const std::string& s, const Json& arg) {
  if (m == "maxAd" && (s == "interstitial" || s == "rewarded" || s == "banner" || s == "mrec"))
    return Ok(Dump(Json{{"status", 1}, {"networkName", "desktop"}, {"msg", s + " shown"}, {"revenue", 0.01}}));
  // Here status is the string "1", while maxAd answers with the number 1; placementId from the
  // argument comes back as adunit_id.
  if (m == "topon" && s == "rewarded")
    return Ok(Dump(Json{{"status", "1"},
                        {"statusName", "rewarded"},
                        {"adunit_format", "RewardedVideo"},
                        {"network_type", "desktop"},
                        {"network_placement_id", "desktop-placement"},
                        {"publisher_revenue", "0.01"},
                        {"currency", "USD"},
                        {"adsource_id", "desktop-source"},
                        {"adunit_id", arg.is_object() && arg.contains("placementId") ? arg["placementId"] : Json("")}}));
  // The counter is raised before use and removeLocal does not lower it, so an id is not handed out
  // again after a removal.
  if (m == "noti" && s == "local") return Ok(Dump(Json{{"push_id", "desktop-push-" + std::to_string(++localNotices_)}}));
  // Tags persist in pushTags_ between calls, in order of first adding and without duplicates:
  // adding a, b and then b, c gives a, b, c, and deleting b leaves a, c. The noti tag requests
  // only get "ok" from the table and store nothing.
  if (m == "jgPush") {
    if (s == "addTags") {
      for (auto& t : Tags(arg))
        if (std::find(pushTags_.begin(), pushTags_.end(), t) == pushTags_.end()) pushTags_.push_back(t);
    } else if (s == "deleteTags") {
      for (auto& t : Tags(arg)) std::erase(pushTags_, t);
    } else if (s == "cleanTags") {
      pushTags_.clear();
    } else if (s == "getTags") {
      return Ok(Dump(Json{{"tags", pushTags_}}));
    }
    // The three changing requests answer "ok" even when no tag changed; other jgPush requests,
    // such as regid, go on to the table.
    if (s == "addTags" || s == "deleteTags" || s == "cleanTags") return Ok("ok");
  }
  const std::string request = m + "/" + s;
  for (const auto& t : kTexts)
    if (request == t.request) return Ok(t.text);
  return std::nullopt;
}

}  // namespace Tools::NativeSdk

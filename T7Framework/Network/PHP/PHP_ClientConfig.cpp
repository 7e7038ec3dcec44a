/*
 * Turns a fetched JSON document into static tables and answers questions about settings, download
 * hosts, web payment and evaluation from them. Query derives the directory and the cache key from
 * the application version and channel id, lets NetworkHelper fetch the text and gives it to Parse,
 * which replaces the tables in one go at its end. The getters only read those tables, except the
 * two host getters, which also move the shared counter autoSeed. Before a first successful Parse
 * the getters answer empty, false, zero or -1, while the host getters throw.
 */
#include "T7Framework/Network/PHP/PHP_ClientConfig.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

#include "Engine/Core/Application.h"
#include "T7Framework/Network/NetworkHelper.h"
#include "T7Framework/Network/PHP/PHP_URL.h"
#include "T7Framework/Network/NetLog.h"
#include "T7Framework/Config/Enums.h"
#include "T7Framework/Config/GameConfig.h"

namespace T7Framework::Network::PHP {
namespace {

constexpr const char* WHAT = "PHP_ClientConfig";

struct ClientVersion {
  std::string prefix;
  std::int32_t number = 0;
};

ClientVersion CurrentClientVersion() {
  const std::string& version = Engine::Application::version();
  const auto dot = version.rfind('.');
  if (dot == std::string::npos)
    throw DocumentError(fmt::format("{}: the application version \"{}\" has no \".\"", WHAT, version));
  ClientVersion v;
  v.prefix = version.substr(0, dot);
  const auto last = TryParseInt32(std::string_view(version).substr(dot + 1));
  if (!last)
    throw DocumentError(fmt::format("{}: the application version \"{}\" does not end in a number", WHAT, version));
  const auto channel = TryParseInt32(GameConfig::ChannelId);
  if (!channel)
    throw DocumentError(fmt::format("{}: the channel id \"{}\" is not a number", WHAT, GameConfig::ChannelId));
  v.number = *last + *channel;
  return v;
}

// The list is built locally and returned whole, so one bad element discards all of it; the catch
// in Parse then leaves no associations.
std::vector<PHP_ClientConfig::Association> ParseAssociations(const std::string& text) {
  const Json list = ParseDocument(text, "AssociationURL");
  if (!list.is_array()) throw DocumentError(fmt::format("AssociationURL: expected an array, got {}", list.type_name()));
  std::vector<PHP_ClientConfig::Association> out;
  for (const auto& item : list) {
    if (!item.is_object()) throw DocumentError(fmt::format("AssociationURL: an element is {}, not an object", item.type_name()));
    PHP_ClientConfig::Association a;
    if (auto it = item.find("icon"); it != item.end() && !it->is_null()) {
      // The range is checked before narrowing to 32 bits; an integer outside it takes the text
      // path below instead of being cut. A missing or null icon stays 0.
      if (it->is_number_integer() && it->get<std::int64_t>() >= INT32_MIN && it->get<std::int64_t>() <= INT32_MAX)
        a.icon = static_cast<std::int32_t>(it->get<std::int64_t>());
      else
        a.icon = ParseInt32(TextOf(*it), "AssociationURL icon");
    }
    if (auto it = item.find("name"); it != item.end()) a.name = TextOf(*it);
    if (auto it = item.find("url"); it != item.end()) a.url = TextOf(*it);
    out.push_back(std::move(a));
  }
  return out;
}

PHP_ClientConfig::WebPay ParseWebPay(const std::string& text) {
  const Json rule = ParseDocument(text, "WebPayURL");
  PHP_ClientConfig::WebPay pay;
  pay.level = ParseInt32(TextOf(Member(rule, "level", "WebPayURL")), "WebPayURL level");
  const Json& url = Member(rule, "url", "WebPayURL");
  if (url.is_null()) throw DocumentError("WebPayURL: \"url\" is null");
  pay.url = TextOf(url);
  // "area" is optional: without it `countries` stays empty, which MeetWebPayCountries takes as no
  // restriction.
  if (auto it = rule.find("area"); it != rule.end()) {
    if (!it->is_array()) throw DocumentError(fmt::format("WebPayURL: \"area\" is {}, not an array", it->type_name()));
    for (const auto& c : *it) {
      std::string country = TextOf(c);
      // Repeats are dropped and the first occurrence keeps its place: US, JP, US becomes US, JP.
      if (std::find(pay.countries.begin(), pay.countries.end(), country) == pay.countries.end())
        pay.countries.push_back(std::move(country));
    }
  }
  return pay;
}

// Fallback for both host getters when the rotation list is empty. It returns a reference into the
// map, which the callers copy into their own result.
const std::string& RawResourceHost(const std::map<std::string, std::string>& config) {
  auto it = config.find("resUpdateRawUrlRootList");
  if (it == config.end())
    throw std::out_of_range(
        "PHP_ClientConfig: no resource host: \"resUpdateCDNUrlRootList\" gave none and \"resUpdateRawUrlRootList\" is "
        "missing");
  return it->second;
}

}  // namespace

std::string PHP_ClientConfig::Directory(const std::string& cdnBase) {
  const ClientVersion v = CurrentClientVersion();
  return fmt::format("{}/client_config/common/{}.{}/{}", cdnBase, v.prefix, v.number,
                     EnumName(GameConfig::RuntimeEnvironment));
}

std::string PHP_ClientConfig::CacheKey() {
  const ClientVersion v = CurrentClientVersion();
  return fmt::format("ls_cdn_client_{}.{}_config", v.prefix, v.number);
}

Engine::Async::Task<bool> PHP_ClientConfig::Query() {
  // Directory and CacheKey can both throw on a bad version or channel id; both run before the
  // request is started.
  const std::string directory = Directory(PHP_URL::GetCdn());
  const std::string body = co_await NetworkHelper::RecursionCdnFile(directory, CacheKey());
  if (body.empty()) co_return false;
  co_return Parse(body);
}

bool PHP_ClientConfig::Parse(std::string_view body) {
  // Everything is read into fresh tables first, so a document that fails half-way leaves
  // the previous configuration whole.
  const Json doc = ParseDocument(body, WHAT);
  const Json& config = Member(doc, "config", WHAT);
  if (!config.is_object()) throw DocumentError(fmt::format("{}: \"config\" is {}, not an object", WHAT, config.type_name()));

  std::map<std::string, std::string> values;
  std::vector<std::string> hosts;
  // Associations and the web payment rule start from the current values, so a document that lacks
  // their key keeps them. The evaluation settings start empty and are gone unless the new document
  // brings them.
  std::vector<Association> associations = mAssociationLit;
  std::optional<WebPay> webPay = mWebPay;
  std::optional<Json> evaluation;

  for (const auto& [key, value] : config.items()) {
    // This conversion stands outside the try blocks below, so an exception from it fails the whole
    // document and not just the one key.
    std::string text = TextOf(value);
    if (key == "resUpdateCDNUrlRootList") {
      for (auto& piece : Split(text, "||")) hosts.push_back(std::move(piece));
    } else if (key == "AssociationURL") {
      // Once the key is present the old list no longer counts, even when the new text turns out to
      // be malformed.
      associations.clear();
      try {
        associations = ParseAssociations(text);
      } catch (const std::exception& e) {
        detail::LogE("解析AssociationURL参数出错:{0}", std::string(e.what()));
        associations.clear();
      }
    } else if (key == "Evaluation") {
      try {
        evaluation = ParseDocument(text, "Evaluation");
      } catch (const std::exception& e) {
        detail::LogE("解析Evaluation参数出错:{0}", std::string(e.what()));
        evaluation.reset();
      }
    } else if (key == "WebPayURL") {
      try {
        webPay = ParseWebPay(text);
      } catch (const std::exception& e) {
        detail::LogE("解析WebPay参数出错:{0}", std::string(e.what()));
        webPay.reset();
      }
    }
    // Has to come after the branches, since it moves `text` away. The specially parsed keys are
    // stored as well, even malformed ones, so Get("WebPayURL") gives the raw JSON text.
    values[key] = std::move(text);
  }

  mClientConfig = std::move(values);
  resUpdateCDNUrlRootList = std::move(hosts);
  // The new host list starts at its first entry. DownloadUrlDirty is not touched, so a rotation
  // still pending is applied by the next GetResCdnURL.
  autoSeed = 0;
  mAssociationLit = std::move(associations);
  mWebPay = std::move(webPay);
  mEvaluation = std::move(evaluation);
  return true;
}

std::string PHP_ClientConfig::Get(const std::string& key) {
  auto it = mClientConfig.find(key);
  return it == mClientConfig.end() ? std::string{} : it->second;
}

std::string PHP_ClientConfig::GetResCdnURL() {
  if (resUpdateCDNUrlRootList.empty()) return RawResourceHost(mClientConfig);
  // The flag is used up here, so setting it several times between two calls still moves on by a
  // single host.
  if (DownloadUrlDirty) {
    DownloadUrlDirty = false;
    ++autoSeed;
  }
  const int n = static_cast<int>(resUpdateCDNUrlRootList.size());
  // Wraps the counter into 0..n-1, also for a negative value: with three hosts, 5 gives 2 and -1
  // gives 2.
  const int i = ((autoSeed % n) + n) % n;
  return resUpdateCDNUrlRootList[static_cast<std::size_t>(i)];
}

// With three hosts and autoSeed 0, index 1 returns host 1 and sets the counter to 1; a following
// -1 returns host 1 again and leaves 2, and the next -1 returns host 2. DownloadUrlDirty plays no
// part here.
std::string PHP_ClientConfig::ResUpdateCDNUrl(int index) {
  if (resUpdateCDNUrlRootList.empty()) return RawResourceHost(mClientConfig);
  const int n = static_cast<int>(resUpdateCDNUrlRootList.size());
  if (index >= 0 && index < n) {
    autoSeed = index;
    return resUpdateCDNUrlRootList[static_cast<std::size_t>(index)];
  }
  const int i = ((autoSeed % n) + n) % n;
  ++autoSeed;
  return resUpdateCDNUrlRootList[static_cast<std::size_t>(i)];
}

int PHP_ClientConfig::ResUpdateCDNUrlCount() { return static_cast<int>(resUpdateCDNUrlRootList.size()); }

// The value under `type` may be a single scalar or an array of accepted ones: with ["3","5"], "5"
// passes and "4" does not. The comparison is on exact text, and missing settings or an unknown
// type fail the condition.
bool PHP_ClientConfig::MeetConditionOfEvaluation(const std::string& type, const std::string& val) {
  if (!mEvaluation || !mEvaluation->is_object()) return false;
  auto it = mEvaluation->find(type);
  if (it == mEvaluation->end()) return false;
  if (it->is_array())
    return std::any_of(it->begin(), it->end(), [&](const Json& e) { return TextOf(e) == val; });
  return TextOf(*it) == val;
}

int PHP_ClientConfig::EvaluationPopupInterval() {
  if (!mEvaluation || !mEvaluation->is_object()) return -1;
  auto it = mEvaluation->find("interval");
  if (it == mEvaluation->end()) return -1;
  if (!it->is_number_integer() || it->get<std::int64_t>() < INT32_MIN || it->get<std::int64_t>() > INT32_MAX)
    throw DocumentError(fmt::format("Evaluation: \"interval\" is {}, not a 32-bit integer", it->dump()));
  return static_cast<int>(it->get<std::int64_t>());
}

// The bound is inclusive: a rule of level 10 admits 10 and refuses 9. Countries are not looked at,
// so a caller that needs both conditions has to ask both methods.
bool PHP_ClientConfig::MeetWebPayLevel(int level) { return mWebPay && level >= mWebPay->level; }

bool PHP_ClientConfig::MeetWebPayCountries(const std::string& country) {
  // No rule at all refuses every country, unlike a rule whose country list is empty.
  if (!mWebPay) return false;
  if (mWebPay->countries.empty()) return true;
  return std::find(mWebPay->countries.begin(), mWebPay->countries.end(), country) != mWebPay->countries.end();
}

std::string PHP_ClientConfig::WebPayURL() { return mWebPay ? mWebPay->url : std::string{}; }

int PHP_ClientConfig::AssociationCount() { return static_cast<int>(mAssociationLit.size()); }

// Returns a copy, so the result stays valid after a later Parse replaces the list.
std::optional<PHP_ClientConfig::Association> PHP_ClientConfig::GetAssociation(int index) {
  if (index < 0 || index >= AssociationCount()) return std::nullopt;
  return mAssociationLit[static_cast<std::size_t>(index)];
}

// Also clears DownloadUrlDirty, which Parse leaves alone. A new static table has to be added here,
// or its content survives a process reset.
void PHP_ClientConfig::ResetState() {
  mClientConfig.clear();
  resUpdateCDNUrlRootList.clear();
  autoSeed = 0;
  DownloadUrlDirty = false;
  mAssociationLit.clear();
  mWebPay.reset();
  mEvaluation.reset();
}

}  // namespace T7Framework::Network::PHP

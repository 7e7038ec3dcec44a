/*
 * Loads notices from a CDN document and keeps their texts by language, with the text for the
 * current language held apart as the default answer. Query needs the platform id from
 * PHP_ClientConfig, so that configuration has to be loaded first, and empties the old texts before
 * it lets Parse read the new ones.
 */
#include "T7Framework/Network/PHP/PHP_NoticeVersion.h"

#include <fmt/format.h>

#include <vector>

#include "T7Framework/ForScreen/Language.h"
#include "T7Framework/Network/DocumentText.h"
#include "T7Framework/Network/NetworkHelper.h"
#include "T7Framework/Network/PHP/PHP_ClientConfig.h"
#include "T7Framework/Network/PHP/PHP_URL.h"
#include "T7Framework/Network/NetLog.h"

namespace T7Framework::Network::PHP {
namespace {

constexpr const char* WHAT = "PHP_NoticeVersion";

}  // namespace

Engine::Async::Task<bool> PHP_NoticeVersion::Query() {
  // Cleared before the fetch, so GetContent answers with empty text while the request runs and
  // after one that fetched nothing. Version keeps its value.
  ContentLookup.clear();
  Content.clear();
  const std::string directory = fmt::format("{}/notice_version/{}", PHP_URL::GetCdn(),
                                            PathSegment(PHP_ClientConfig::Get("platformId"), "platformId"));
  const std::string body = co_await NetworkHelper::RecursionCdnFile(directory, "ls_cdn_notice_version");
  if (body.empty()) co_return false;

  co_return Parse(body);
}

bool PHP_NoticeVersion::Parse(std::string_view body) {
  const Json doc = ParseDocument(body, WHAT);
  const Json& config = Member(doc, "config", WHAT);
  if (!config.is_array()) throw DocumentError(fmt::format("{}: \"config\" is {}, not an array", WHAT, config.type_name()));

  const std::string language = ForScreen::Language::GetLanguageTypeString();
  std::int64_t max = 0;
  try {
    for (const auto& entry : config) {
      const auto pieces = Split(TextOf(Member(entry, "version", WHAT)), ".");
      if (pieces.size() < 3) continue;
      // Packs the first three parts into one comparable number: 1.2.3 becomes 10203, and further
      // parts are ignored. The order holds only while the second and third parts stay below 100,
      // since 1.100.0 gives 20000 just as 2.0.0 does.
      const std::int64_t value = std::int64_t{ParseInt32(pieces[0], WHAT)} * 10000 +
                                 std::int64_t{ParseInt32(pieces[1], WHAT)} * 100 + ParseInt32(pieces[2], WHAT);
      // `max` starts at 0, so 0.0.0 is skipped, as is an entry no newer than one already read.
      if (value <= max) continue;
      Version = static_cast<std::int32_t>(value);
      max = value;
      const Json& contents = Member(entry, "content_list", WHAT);
      if (!contents.is_array())
        throw DocumentError(fmt::format("{}: \"content_list\" is {}, not an array", WHAT, contents.type_name()));
      for (const auto& item : contents) {
        std::string lang = TextOf(Member(item, "language", WHAT));
        std::string text = TextOf(Member(item, "content", WHAT));
        if (lang == language) Content = text;
        ContentLookup[std::move(lang)] = std::move(text);
      }
    }
  } catch (const DocumentError& e) {
    // A damaged entry only ends the walk; the notices read before it stand.
    detail::LogW("{0}", std::string(e.what()));
  }
  // Tells whether there is text for the current language; false can still leave other languages in
  // ContentLookup.
  return !Content.empty();
}

// A language without a notice gets the current language's text, which may be empty.
std::string PHP_NoticeVersion::GetContent(const std::string& langType) {
  auto it = ContentLookup.find(langType);
  return it == ContentLookup.end() ? Content : it->second;
}

void PHP_NoticeVersion::ResetState() {
  Version = 0;
  Content.clear();
  ContentLookup.clear();
}

}  // namespace T7Framework::Network::PHP

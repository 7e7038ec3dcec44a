// The served tree: what a web server hands out as it stands. The client reads its CDN
// documents at paths derived from its own version and platform, and then fetches bundles
// from the resource roots that its client configuration names, below the update path:
// `<root>/<gameUpdatePath>/<platform>/<bundle>` and the language files below
// `<root>/<language_res>/<platform>/languages/`. So the client configurations decide where
// everything else goes.
#include <nlohmann/json.hpp>

#include <cctype>
#include <map>
#include <set>
#include <string_view>

#include "tools/pack/Pack.h"

namespace Tools::Pack {

namespace {

using Json = nlohmann::ordered_json;

// The trailing slash is part of the prefix, so what is left after cutting it off starts directly
// with the version.
constexpr std::string_view kClientConfigs = "cdn/client_config/common/";

// Gives a member as text whether the configuration writes it as a string or as an integer: "1" and
// 1 both yield "1". A missing member and one of another type both yield an empty string, so
// callers cannot tell these cases apart.
std::string TextMember(const Json& config, const char* name) {
  auto it = config.find(name);
  if (it == config.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return std::to_string(it->get<long long>());
  return {};
}

// A segment of a served path: no way out of the served folder, nothing a URL would need
// escaped.
bool SafeSegment(std::string_view s) {
  // Refusing an empty segment also refuses a leading, trailing or doubled slash, since SafePath
  // splits "a//b" into "a", "" and "b".
  if (s.empty() || s == "." || s == "..") return false;
  for (unsigned char c : s)
    if (!(std::isalnum(c) || c == '_' || c == '-' || c == '.')) return false;
  return true;
}

bool SafePath(std::string_view p) {
  // An empty path counts as valid because a root may be the host itself. A caller that needs a
  // name must test for empty separately, as is done for "gameUpdatePath".
  if (p.empty()) return true;
  std::size_t start = 0;
  for (;;) {
    const auto slash = p.find('/', start);
    if (!SafeSegment(p.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start))) return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

// "http://host:port/res1/" -> "res1": the path a root names on its host.
std::string RootPath(const std::string& url, const std::string& origin) {
  const auto scheme = url.find("://");
  if (scheme == std::string::npos) throw PackError(origin + ": the resource root \"" + url + "\" is not a URL");
  const auto slash = url.find('/', scheme + 3);
  std::string path = slash == std::string::npos ? std::string() : url.substr(slash + 1);
  while (!path.empty() && path.back() == '/') path.pop_back();
  if (!SafePath(path))
    throw PackError(origin + ": the resource root \"" + url + "\" has a path that cannot be a served folder");
  return path;
}

// Cuts a list at each "||" and drops empty items, so "a||b" gives two entries, "||a||" gives one
// and an empty string gives none. A single bar stays part of its item.
std::vector<std::string> Split(const std::string& list) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    const auto bar = list.find("||", start);
    std::string item = list.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
    if (!item.empty()) out.push_back(item);
    if (bar == std::string::npos) return out;
    start = bar + 2;
  }
}

// An empty first part adds no slash, so a root without a path gives "1/android" and not
// "/1/android".
std::string Joined(const std::string& a, const std::string& b) { return a.empty() ? b : a + "/" + b; }

}  // namespace

// Works in two passes. The first reads the client configurations and collects the places they
// name; the second copies the CDN documents once and everything else to each place. Nothing is
// copied until all configurations have passed.
std::vector<OutputFile> PublishedTree(const std::vector<OutputFile>& files) {
  struct Location {
    std::string bundles, languages;
  };
  std::vector<Location> locations;
  Faults faults;
  for (auto& f : files) {
    if (f.path.rfind(kClientConfigs, 0) != 0) continue;
    const std::string rest = f.path.substr(kClientConfigs.size());  // <version>/<platform>/latest.txt
    // For "2.1/android/latest.txt" the slashes are at 3 and 11, which gives the platform
    // "android". If the first search finds nothing, the second starts again from 0 and also finds
    // nothing, and both are tested before use.
    const auto first = rest.find('/'), second = rest.find('/', first + 1);
    if (first == std::string::npos || second == std::string::npos || rest.substr(second + 1) != "latest.txt") continue;
    const std::string platform = rest.substr(first + 1, second - first - 1);
    faults.Check([&] {
      const std::string origin = f.path;
      // With exceptions turned off, broken JSON gives a discarded value that is not an object, so
      // it ends in the same PackError as a document of the wrong kind.
      auto doc = Json::parse(f.bytes.begin(), f.bytes.end(), nullptr, false);
      const Json* config = doc.is_object() ? &doc : nullptr;
      // The settings may sit at the top level or inside a "config" object; from here on the
      // pointer stands for whichever applies.
      if (config && config->contains("config") && (*config)["config"].is_object()) config = &(*config)["config"];
      if (!config) throw PackError(origin + ": not a client configuration");
      const std::string update = TextMember(*config, "gameUpdatePath");
      if (update.empty() || !SafePath(update))
        throw PackError(origin + ": \"gameUpdatePath\" must name the update path (letters, digits, _ - .), e.g. \"1\"");
      std::string languages = TextMember(*config, "language_res");
      // Without a "language_res" of their own, the language files share the update path.
      if (languages.empty()) languages = update;
      if (!SafePath(languages)) throw PackError(origin + ": \"language_res\" cannot be a served folder");
      std::vector<std::string> roots = Split(TextMember(*config, "resUpdateCDNUrlRootList"));
      // Both lists are treated alike: each URL in either one becomes a place that receives a full
      // copy.
      for (auto& raw : Split(TextMember(*config, "resUpdateRawUrlRootList"))) roots.push_back(raw);
      if (roots.empty())
        throw PackError(origin + ": names no resource root (\"resUpdateCDNUrlRootList\" or \"resUpdateRawUrlRootList\")");
      for (auto& url : roots) {
        const std::string root = RootPath(url, origin);
        locations.push_back({Joined(root, update + "/" + platform), Joined(root, languages + "/" + platform)});
      }
    });
  }
  faults.ThrowIfAny();
  if (locations.empty())
    throw PackError("nothing says where the bundles are served: a published tree needs a client configuration, "
                    "cdn/client_config/common/<version>/<platform>/<n>.json in the content, naming \"gameUpdatePath\" "
                    "and the resource roots");

  std::vector<OutputFile> out;
  std::set<std::string> seen;
  auto add = [&](std::string path, const Bytes& bytes) {
    // Several configurations, or several hosts with the same path, can name one place. The first
    // copy of a path is kept and repeats are dropped, so shared places do not reach Plan's check
    // as files written twice.
    if (seen.insert(path).second) out.push_back({std::move(path), bytes});
  };
  bool probe = false;
  for (auto& f : files)
    if (f.path.rfind("cdn/", 0) == 0) {
      add(f.path, f.bytes);
      probe = probe || f.path == "cdn/checkspeed.txt";
    }
  // Each distinct place gets its own copy of every file outside cdn/: ten such files and two
  // places with no path in common make twenty outputs.
  for (auto& loc : locations)
    for (auto& f : files) {
      if (f.path.rfind("cdn/", 0) == 0) continue;
      // The path keeps its own "languages/" prefix, which supplies the last folder of the language
      // location.
      if (f.path.rfind("languages/", 0) == 0)
        add(loc.languages + "/" + f.path, f.bytes);
      else
        add(loc.bundles + "/" + f.path, f.bytes);
    }
  // The launch probes each front end with this file before it picks one.
  if (!probe) add("cdn/checkspeed.txt", Bytes{'o', 'k', '\n'});
  const std::string marker = "published by t7 pack --publish; replaced as a whole by the next one\n";
  // The marker goes at the top of the tree, where WriteOutput looks for it; the manifest of a
  // published tree lies below a root, so it cannot be relied on to identify the folder.
  add(kPublishMarker, Bytes(marker.begin(), marker.end()));
  return out;
}

}  // namespace Tools::Pack

#include "T7Framework/Network/NetworkHelper.h"

#include <fmt/format.h>

#include <ctime>
#include <exception>
#include <set>

#include "ALBasicProtocolPack/ALProtocolBatch.h"
#include "Engine/Async/Scheduler.h"
#include "Engine/Net/Probe.h"
#include "Engine/Net/Reachability.h"
#include "Engine/Net/Uri.h"
#include "Engine/Storage/Settings.h"
#include "T7Framework/Network/DocumentText.h"
#include "T7Framework/Network/NetLog.h"
#include "T7Framework/Utils/TimeHelper.h"
#include "T7Framework/Config/GameConfig.h"
#include "T7Framework/Config/LaunchSteps.h"
#include "T7Framework/Config/SDKTool.h"

namespace T7Framework::Network {
namespace {

using Engine::Async::Task;
using Engine::Net::ErrorKind;
using Engine::Net::HttpRequest;


// The local wall-clock reading counted as if it were UTC: the cache-busting value the
// web service's other clients send, kept although it is not a true epoch time.
std::int64_t LocalClockSeconds() {
  return Utils::TimeHelper::DateTimeToTimestamp(Utils::TimeHelper::ToLocal(std::time(nullptr)));
}

// The "version" of a document body, when the body is a JSON object that has one.
std::optional<std::string> VersionOf(const Json& doc) {
  if (!doc.is_object()) return std::nullopt;
  auto it = doc.find("version");
  if (it == doc.end()) return std::nullopt;
  return ScalarText(*it);
}

std::optional<Json> TryParse(std::string_view body) {
  try {
    return Json::parse(body);
  } catch (const Json::exception&) {
    return std::nullopt;
  }
}

}  // namespace

std::string NetworkHelper::VersionKey(const std::string& cdnKey) { return GameConfig::ChannelId + cdnKey; }

Task<std::string> NetworkHelper::Get(std::string url, int /*retryTimeLimit*/) {
  detail::LogI("NetworkHelper.Get:{0}", url);
  Task<HttpRequest::Ptr> sent;
  std::string failure;
  try {
    sent = HttpRequest::Get(url)->Send();
  } catch (const std::exception& e) {
    failure = e.what();
  }
  if (!sent.Valid()) {
    SDKTool::TraceGameStep("-1", -1, LaunchStep::CdnGetThrew, url);
    detail::LogW("{0}", failure);
    co_return std::string{};
  }
  HttpRequest::Ptr request = co_await sent;
  if (request->errorKind() != ErrorKind::None) {
    SDKTool::TraceGameStep("-1", -1, LaunchStep::CdnGetFailed, url);
    co_return std::string{};
  }
  // The body is moved out rather than copied: a copy of a large document costs as much as
  // its transfer (fresh pages for every byte). The request is ours alone and finished.
  co_return request->TakeText();
}

Task<std::string> NetworkHelper::Post(std::string url, Engine::Net::FormFields postData, int retryTimeLimit) {
  for (int attempts = 0; attempts < retryTimeLimit; ++attempts) {
    auto request = HttpRequest::PostForm(url, postData);
    co_await request->Send();
    if (request->errorKind() == ErrorKind::None) co_return request->text();
    co_await Engine::Async::Delay{1.0};
  }
  co_return std::string{};
}

std::optional<NetworkHelper::CdnLink> NetworkHelper::ReadCdnLink(std::string_view body) {
  auto doc = TryParse(body);
  auto version = doc ? VersionOf(*doc) : std::nullopt;
  if (!version) return std::nullopt;
  CdnLink link{std::move(*version), std::nullopt};
  auto it = doc->find("next_version");
  if (it != doc->end()) link.next = ScalarText(*it);
  return link;
}

Task<std::string> NetworkHelper::RecursionCdnFile(std::string url, std::string cdnKey) {
  const std::string storeKey = VersionKey(cdnKey);
  std::string ver = Engine::Settings::HasKey(storeKey) ? Engine::Settings::GetString(storeKey) : std::string{};

  if (ver.empty()) {
    std::string body = co_await Get(fmt::format("{}/latest.txt?t={}", url, LocalClockSeconds()));
    if (body.empty()) co_return std::string{};
    auto link = ReadCdnLink(body);
    if (!link) co_return std::string{};
    Engine::Settings::SetString(storeKey, link->version);
    co_return body;
  }

  // Only a document that parses and names its version replaces one already in hand, so a
  // damaged file further down the chain never hides the last good one; a damaged first
  // file is handed on as it is, for the caller to report what is wrong with it. A chain
  // that comes back to a version already fetched ends there instead of going round for
  // ever.
  std::string content;
  std::string next = ver;
  std::set<std::string> fetched;
  while (fetched.insert(next).second) {
    std::string body = co_await Get(url + "/" + Engine::Net::PercentEncode(next) + ".txt");
    if (body.empty()) break;
    auto link = ReadCdnLink(body);
    if (!link) {
      if (content.empty()) content = std::move(body);
      break;
    }
    content = std::move(body);
    ver = std::move(link->version);
    if (!link->next) break;
    next = std::move(*link->next);
  }
  if (!ver.empty()) Engine::Settings::SetString(storeKey, ver);
  co_return content;
}

bool NetworkHelper::IsExist(const std::string& fileUrl, int timeOutMs) {
  try {
    Engine::Net::ProbeOptions options;
    options.url = fileUrl;
    options.method = Engine::Net::HttpMethod::Head;
    options.timeout = timeOutMs / 1000.0;
    auto result = Engine::Net::BlockingProbe(options);
    return result.errorKind == ErrorKind::None && result.status == 200;
  } catch (const std::exception&) {
    return false;
  }
}

namespace {

std::vector<std::uint8_t> InflateScratch(std::span<const std::uint8_t> bytes) {
  auto& scratch = NetworkHelper::byteList;
  scratch.assign(bytes.begin(), bytes.end());
  struct Clear {
    ~Clear() { NetworkHelper::byteList.clear(); }
  } clear;
  return ALBasicProtocolPack::ALProtocolBatch::Inflate(scratch);
}

}  // namespace

std::string NetworkHelper::DecompressToString(std::span<const std::uint8_t> bytes) {
  auto inflated = InflateScratch(bytes);
  return std::string(inflated.begin(), inflated.end());
}

void NetworkHelper::Decompress(std::span<const std::uint8_t> bytes, const RecordCallback& callback) {
  // The records are walked over a copy of their own, so a callback that inflates again
  // (a script reacting to one record) cannot disturb this walk.
  auto inflated = InflateScratch(bytes);
  ALBasicProtocolPack::ALProtocolBatch::Walk(
      inflated, [&](std::int16_t a, std::int16_t b, ALBasicProtocolPack::ALProtocolBuf body) {
        if (callback) callback(a, b, std::move(body));
      });
}

bool NetworkHelper::IsConnected() {
  return Engine::Net::GetReachability() != Engine::Net::Reachability::NotReachable;
}
bool NetworkHelper::IsWifi() {
  return Engine::Net::GetReachability() == Engine::Net::Reachability::ReachableViaLocalAreaNetwork;
}
bool NetworkHelper::IsViaCarrierData() {
  return Engine::Net::GetReachability() == Engine::Net::Reachability::ReachableViaCarrierDataNetwork;
}

}  // namespace T7Framework::Network

/*
 * Chooses one front end from GameConfig::PHPUrls and builds the http addresses from it. Pick
 * either takes the first entry or starts a Check for each one and waits; the probes report back
 * only through the shared static members. GetCdn derives the base and the CDN address afresh from
 * s_autoSeed on every call, so a probe's win has to be stored there as well as in s_base.
 * s_pickRound ties a probe to the round in which it began.
 */
#include "T7Framework/Network/PHP/PHP_URL.h"

#include <fmt/format.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "Engine/Async/Scheduler.h"
#include "Engine/Core/Time.h"
#include "Engine/Net/Http.h"
#include "T7Framework/Utils/CoroutineManager.h"
#include "T7Framework/Network/NetLog.h"
#include "T7Framework/Config/GameConfig.h"

namespace T7Framework::Network::PHP {
namespace {

using Engine::Net::ErrorKind;
using Engine::Net::HttpRequest;

const std::vector<std::string>& RequireHosts(const TextList& list, const char* name) {
  if (!list || list->empty())
    throw std::runtime_error(fmt::format("PHP_URL: GameConfig.{} is empty; at least one host is needed", name));
  return *list;
}

// Maps a seed into 0..count-1; count must not be 0, which RequireHosts ensures for GetCdn. With 3
// hosts, seed 4 gives 1, while seed -1 leaves remainder -1, which is moved up to 2.
int Wrap(int seed, std::size_t count) {
  const int n = static_cast<int>(count);
  const int r = seed % n;
  return r < 0 ? r + n : r;
}

std::string CdnOf(const std::string& base) { return "http://" + base + "/cdn"; }

}  // namespace

void PHP_URL::ResetState() {
  s_base.clear();
  s_cdn.clear();
  s_api.clear();
  s_dirty = false;
  s_autoSeed = 0;
  // Advanced, not zeroed: a probe still running from before the reset holds the old number and so
  // cannot set s_base afterwards.
  ++s_pickRound;
}

Engine::Async::Task<bool> PHP_URL::Pick(std::function<void(int)> progress) {
  // Both lists are checked before any state changes, so a throw leaves the earlier choice in
  // place.
  const auto& hosts = RequireHosts(GameConfig::PHPUrls, "PHPUrls");
  const auto& apis = RequireHosts(GameConfig::APIUrls, "APIUrls");
  s_base.clear();
  s_api = "http://" + apis[0] + "/api";
  const int round = ++s_pickRound;

  if (GameConfig::ChannelId != "2000" && GameConfig::ChannelId != "1000") {
    s_base = hosts[0];
    s_cdn = CdnOf(s_base);
    co_return true;
  }

  std::vector<Engine::RoutineHandle> probes;
  // Copied: a script may replace GameConfig.PHPUrls while the probes run.
  const std::vector<std::string> candidates = hosts;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    probes.push_back(Utils::CoroutineManager::Instance()->Run(
        Check(fmt::format("http://{}/cdn/checkspeed.txt", candidates[i]), static_cast<int>(i))));
    if (progress) progress(static_cast<int>(i) + 1);
  }

  // Counted in real time: what it bounds is waiting for the network, which frame time
  // says nothing about.
  const double deadline = Engine::Time::realtimeSinceStartup() + PickTimeoutSeconds;
  // A named awaiter: GCC 12 destroys a temporary one with a non-trivial member twice.
  Engine::Async::WaitUntil settled{[&] {
    // A newer Pick or a reset also ends this wait; the round test after it then makes this call
    // return false, even if s_base has been set by then.
    if (!s_base.empty() || round != s_pickRound) return true;
    if (Engine::Time::realtimeSinceStartup() >= deadline) return true;
    for (auto& p : probes)
      if (p.IsRunning()) return false;
    return true;
  }};
  co_await settled;
  if (!s_base.empty() && round == s_pickRound) co_return true;
  detail::LogW("PHP_URL.Pick: none of the {0} front ends answered", static_cast<int>(candidates.size()));
  co_return false;
}

Engine::Routine PHP_URL::Check(std::string url, int index) {
  // Taken before the first suspension, to be compared once the answer is in.
  const int round = s_pickRound;
  detail::LogI("[{0}] 开始测试：{1}", static_cast<std::int64_t>(Engine::Time::frameCount()), url);
  HttpRequest::Ptr request;
  try {
    request = HttpRequest::Get(url);
    request->Send();
  } catch (const std::exception&) {
    detail::LogE("[{0}] {1} 访问异常!!!!!", static_cast<std::int64_t>(Engine::Time::frameCount()), url);
    co_return;
  }
  while (!request->isDone()) co_yield Engine::NextStep{};
  detail::LogI("[{0}] {1} 完成了", static_cast<std::int64_t>(Engine::Time::frameCount()), url);

  // Once s_base is set, later answers are dropped, as are answers from an older round.
  if (request->errorKind() != ErrorKind::None || !s_base.empty() || round != s_pickRound) co_return;
  // The list may have been replaced during the request, so the index is checked against the
  // current one.
  if (!GameConfig::PHPUrls || index < 0 || static_cast<std::size_t>(index) >= GameConfig::PHPUrls->size()) co_return;
  const auto& hosts = *GameConfig::PHPUrls;
  // Without this the next GetCdn would go back to the host of the earlier seed.
  s_autoSeed = index;
  s_base = hosts[static_cast<std::size_t>(index)];
  s_cdn = CdnOf(s_base);
  detail::LogI("最终确认的地址为：{0}, {1}, {2}", s_base, s_cdn, s_api);
}

std::string PHP_URL::GetCdn() {
  const auto& hosts = RequireHosts(GameConfig::PHPUrls, "PHPUrls");
  if (s_dirty) {
    // Setting Dirty several times between two calls still moves on by one host only. With 3 hosts,
    // seed 2 becomes 3, which wraps to host 0.
    ++s_autoSeed;
    s_dirty = false;
  }
  s_base = hosts[static_cast<std::size_t>(Wrap(s_autoSeed, hosts.size()))];
  s_cdn = CdnOf(s_base);
  return s_cdn;
}

}  // namespace T7Framework::Network::PHP

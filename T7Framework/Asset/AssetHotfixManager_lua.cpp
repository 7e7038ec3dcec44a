// T7Framework.Asset.AssetHotfixManager as the scripts see it. Callbacks are Lua functions;
// UpdateLanguage returns a script task. A CDN address a script gives may not be a file
// address outside the data folders (Engine/Net/ScriptAddress.h); the entries' own paths are
// checked by the manager itself.
#include "Engine/Lua/Class.h"
#include "Engine/Lua/Tasks.h"
#include "Engine/Net/ScriptAddress.h"
#include "T7Framework/Asset/AssetHotfixManager.h"

namespace T7Framework::Asset {
namespace {

// Hands the address back unchanged, so the check can wrap an argument in place and runs before the
// manager receives the value.
std::string CheckedCdn(std::string_view what, std::string cdnUrl) {
  Engine::Net::CheckScriptAddress(what, cdnUrl, Engine::Net::BareAddress::Network);
  return cdnUrl;
}

// Scripts queue bundles, call CalculateTotalSize, then Start; with TotalSize left at 0, onProgress
// reports 100 from the first bytes. SetPrompt has no binding here, so the retry prompt has to be
// installed from native code, and without it a pass with failures ends without onComplete.
void BindAssetHotfixManager(lua_State* L) {
  using H = AssetHotfixManager;
  // Assigning CDNUrl affects no task already queued, since a task's address is fixed in Add, and
  // the next Add overwrites the property with its own argument. Retries do not read it either:
  // they ask PHP_ClientConfig for the root.
  Engine::Lua::Class<H>(L, "T7Framework.Asset.AssetHotfixManager")
      .StaticProperty("Instance", [] { return &H::Instance(); }, "the one download queue of the hot update")
      .Constant("ONE_MB", H::ONE_MB, "bytes in a megabyte")
      .Constant("CHECK_SPEED_TIME_INTERVAL", static_cast<double>(H::CHECK_SPEED_TIME_INTERVAL),
          "seconds between download speed samples")
      .Property(
          "CDNUrl", [](H& h) { return h.CDNUrl; },
          [](H& h, std::string url) { h.CDNUrl = CheckedCdn("AssetHotfixManager.CDNUrl", std::move(url)); },
          "the resource root the bundles are fetched from")
      .Property("TotalSize", &H::TotalSize, "bytes of the queued bundles (see CalculateTotalSize)")
      .Property("DownloadedSize", &H::DownloadedSize, "bytes received in this pass")
      .Property("DownloadSpeed", [](H& h) { return h.DownloadSpeed(); },
          "the last speed sample as text: \"2 MB/S\", \"1.5 KB/S\"")
      .Property("IsRunning", [](H& h) { return h.IsRunning(); }, "whether a pass is in progress")
      .Method("Add",
              [](H& h, std::string cdnUrl, const BundleVersion& bv) {
                // Only the root is checked at this point; the bundle's relative path goes through
                // CheckEntryPath inside Add.
                h.Add(CheckedCdn("AssetHotfixManager.Add", std::move(cdnUrl)), bv);
              }, "(cdnUrl, bundle) -- queues one bundle to download from that root")
      .Method("AddRange",
              [](H& h, std::string cdnUrl, const std::vector<BundleVersion>& bvs) {
                // One check covers the whole list, because AddRange passes the same root to every
                // Add. It comes before the first bundle is queued, so a refused root leaves the
                // queue as it was.
                h.AddRange(CheckedCdn("AssetHotfixManager.AddRange", std::move(cdnUrl)), bvs);
              }, "(cdnUrl, bundles) -- queues several")
      .Method("CalculateTotalSize", &H::CalculateTotalSize,
          "the sum of size over the queued bundles (kept in TotalSize)")
      .Method("Start", &H::Start,
          "(onProgress, onComplete) -- starts the pass: onProgress(percent), onComplete() once every bundle is in "
          "place; an error while one runs")
      .Method("Reset", &H::Reset,
          "during a pass: ends it without calling its completion handler, logs an error, `IsRunning` false")
      .Method("IsNeedUpdateLanguage",
              [](H& h, std::optional<std::string> langType) { return h.IsNeedUpdateLanguage(langType.value_or("")); },
          "(langType?) -- true when the configured language version differs from the installed one or its file is "
          "missing; nil: the saved language; never with local resources")
      .Method("UpdateLanguage", &H::UpdateLanguage,
          "(langType, onProgress, onComplete) -- downloads that language's file and replaces the installed one; "
          "onProgress(percent), then onComplete(ok); the task gives ok");
}

// The binding function is local to this file, so this object, constructed during static
// initialization, is what makes it known to the Lua layer.
const Engine::Lua::AutoBind g_bind("AssetHotfixManager", &BindAssetHotfixManager);

}  // namespace
}  // namespace T7Framework::Asset

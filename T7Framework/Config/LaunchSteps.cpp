/*
 * Turns a launch step number into its name by searching a compile-time table, then falling back to
 * a number range for download progress marks.
 */
#include "T7Framework/Config/LaunchSteps.h"

#include <array>
#include <utility>

namespace T7Framework::LaunchStep {

namespace {

// Spelled once more here only as text: the compiler checks every name against the numbers.
#define T7_STEP(name) std::pair<int, std::string_view>{name, #name}
// The macro uses each identifier both as value and as text, so renaming or removing a constant
// breaks the build here. A newly added constant is not noticed: Name answers empty for it until it
// is listed.
constexpr std::array kNames = {
    T7_STEP(EntranceStarted),        T7_STEP(SdkInitRequested),         T7_STEP(SdkInitReturned),
    T7_STEP(CustomerServiceRequested), T7_STEP(CustomerServiceReady),   T7_STEP(CustomerServiceFailed),
    T7_STEP(AttributionRequested),   T7_STEP(AttributionReceived),      T7_STEP(AttributionFailed),
    T7_STEP(DeviceIdRequested),      T7_STEP(DeviceIdReceived),         T7_STEP(DeviceIdFailed),
    T7_STEP(DeviceLanguageRequested), T7_STEP(DeviceLanguageReceived),  T7_STEP(DeviceLanguageFailed),
    T7_STEP(CdnGetFailed),           T7_STEP(CdnGetThrew),              T7_STEP(ManifestUnreachable),
    T7_STEP(ManifestNotFound),       T7_STEP(HostPickStarted),          T7_STEP(HostPicked),
    T7_STEP(HostPickFailed),         T7_STEP(HostPickFailureConfirmed), T7_STEP(ClientConfigStarted),
    T7_STEP(ClientConfigDone),       T7_STEP(ClientConfigFailed),       T7_STEP(ClientConfigFailureConfirmed),
    T7_STEP(NoticeVersionStarted),   T7_STEP(AreaMapStarted),           T7_STEP(AreaMapDone),
    T7_STEP(AreaMapFailed),          T7_STEP(LoginServersStarted),      T7_STEP(LoginServersDone),
    T7_STEP(LoginServersFailed),     T7_STEP(ServerListsStarted),       T7_STEP(ServerListsDone),
    T7_STEP(ServerListsFailed),      T7_STEP(BundleCheckStarted),       T7_STEP(UpdateListBuilt),
    T7_STEP(DownloadWithinFreeLimit), T7_STEP(NoDownload),              T7_STEP(DownloadAccepted),
    T7_STEP(DownloadStarted),        T7_STEP(DownloadRetryOffered),     T7_STEP(DownloadRetryChosen),
    T7_STEP(DownloadFinished),       T7_STEP(NoBundleUpdate),
};
#undef T7_STEP

}  // namespace

// The returned view points at a string literal, so it stays valid for the whole run.
std::string_view Name(int step) {
  for (auto& [number, name] : kNames)
    if (number == step) return name;
  // The ten marks cover 917 to 926, 10 % to 100 %. The table is searched first, so numbers in that
  // range with an entry keep their own name: 918 gives "DownloadProgressMark", while 921, also the
  // 50 % mark, gives "DownloadRetryOffered".
  if (step >= FirstProgressMark && step < FirstProgressMark + 10) return "DownloadProgressMark";
  return {};
}

}  // namespace T7Framework::LaunchStep

#pragma once
#include <string_view>

// Every number the shell reports through SDKTool::TraceGameStep, by name. The numbers are
// what the maker's step trace stores and charts, so they never change; a new step gets a
// new number. Reports carry user "-1" and player -1 unless their caller says otherwise.
namespace T7Framework::LaunchStep {

inline constexpr int EntranceStarted = 10;

// Platform SDK side queries of the launch.
inline constexpr int SdkInitRequested = 20;
inline constexpr int SdkInitReturned = 21;
inline constexpr int CustomerServiceRequested = 30;
inline constexpr int CustomerServiceReady = 31;
inline constexpr int CustomerServiceFailed = 32;
inline constexpr int AttributionRequested = 40;
inline constexpr int AttributionReceived = 41;
inline constexpr int AttributionFailed = 42;
inline constexpr int DeviceIdRequested = 50;
inline constexpr int DeviceIdReceived = 51;
inline constexpr int DeviceIdFailed = 52;
inline constexpr int DeviceLanguageRequested = 70;
inline constexpr int DeviceLanguageReceived = 71;
inline constexpr int DeviceLanguageFailed = 72;

// Web access and the published manifest.
inline constexpr int CdnGetFailed = 100;        // error status or network error; extra = address
inline constexpr int CdnGetThrew = 102;         // extra = address
inline constexpr int ManifestUnreachable = 103; // time-out or transport error; extra = address
inline constexpr int ManifestNotFound = 104;    // not found, empty, non-200; extra = address

// Web-service host and client configuration.
inline constexpr int HostPickStarted = 200;
inline constexpr int HostPicked = 201;  // extra = CDN base address
inline constexpr int HostPickFailed = 202;
inline constexpr int HostPickFailureConfirmed = 203;
inline constexpr int ClientConfigStarted = 300;
inline constexpr int ClientConfigDone = 301;
inline constexpr int ClientConfigFailed = 302;  // extra = CDN base address
inline constexpr int ClientConfigFailureConfirmed = 303;
inline constexpr int NoticeVersionStarted = 801;

// Server directory, fetched in the background.
inline constexpr int AreaMapStarted = 400;
inline constexpr int AreaMapDone = 401;
inline constexpr int AreaMapFailed = 402;
inline constexpr int LoginServersStarted = 500;
inline constexpr int LoginServersDone = 501;
inline constexpr int LoginServersFailed = 502;
inline constexpr int ServerListsStarted = 504;
inline constexpr int ServerListsDone = 505;
inline constexpr int ServerListsFailed = 506;

// Bundle update.
inline constexpr int BundleCheckStarted = 911;
inline constexpr int UpdateListBuilt = 912;
inline constexpr int DownloadWithinFreeLimit = 913;
inline constexpr int NoDownload = 914;
inline constexpr int DownloadAccepted = 915;
inline constexpr int DownloadStarted = 916;
// Progress marks: FirstProgressMark for 10 %, one more for each further 10 %, up to 100 %.
inline constexpr int FirstProgressMark = 917;
inline constexpr int DownloadRetryOffered = 921;
inline constexpr int DownloadRetryChosen = 922;
inline constexpr int DownloadFinished = 924;
inline constexpr int NoBundleUpdate = 999;

// The name of a step number as spelled above ("DownloadStarted"); a progress mark without a
// name of its own is "DownloadProgressMark"; empty for a number that is no step.
std::string_view Name(int step);

}  // namespace T7Framework::LaunchStep

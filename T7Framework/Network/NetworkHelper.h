#pragma once
// Every HTTP exchange of the shell that is not a resumable file download: text GET, form
// POST, the blocking HEAD probe, versioned CDN documents, inflating zlib data that the
// scripts hand over, and network reachability.
//
// A failed remote fetch is an empty text, never an exception: the callers decide whether
// to retry. Only programming faults (an exception while sending a POST) and bad
// compressed data travel as exceptions.
//
// Versioned CDN documents: a CDN directory holds "latest.txt" (the newest document) and
// one "<version>.txt" per published version; each is a JSON object with "version" and,
// unless it is the newest, "next_version". The newest version seen is remembered in the
// settings store under GameConfig::ChannelId + cache key, so a later call walks the chain
// from there instead of asking for "latest.txt" again.
//
// Frame thread only (IsExist blocks the calling thread for up to its time-out).
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ALBasicProtocolPack/ALProtocolBuf.h"
#include "Engine/Async/Task.h"
#include "Engine/Net/Http.h"

namespace T7Framework::Network {

class NetworkHelper {
 public:
  using RecordCallback = std::function<void(std::int16_t, std::int16_t, ALBasicProtocolPack::ALProtocolBuf)>;

  // One GET (the retry limit is accepted for the callers' sake and not used). The body,
  // or empty text on any failure; step 100 is reported for an error status or a network
  // error, step 102 when the request could not be sent.
  static Engine::Async::Task<std::string> Get(std::string url, int retryTimeLimit = 0);

  // Up to `retryTimeLimit` form POSTs, one second of frame time after each failed one.
  // The body of the first success, or empty text.
  static Engine::Async::Task<std::string> Post(std::string url, Engine::Net::FormFields postData,
                                               int retryTimeLimit);

  // The newest document reachable in the CDN directory `url` (no trailing "/"), or empty
  // text when nothing could be fetched.
  static Engine::Async::Task<std::string> RecursionCdnFile(std::string url, std::string cdnKey);

  // What RecursionCdnFile reads from each document of a chain: its version and the one it
  // names next (none when "next_version" is missing or not a scalar). nullopt when the body
  // is not a JSON object with a scalar "version".
  struct CdnLink {
    std::string version;
    std::optional<std::string> next;
  };
  static std::optional<CdnLink> ReadCdnLink(std::string_view body);

  // HEAD with a time-out, answered on the calling thread: true only for status 200.
  static bool IsExist(const std::string& fileUrl, int timeOutMs);

  // Inflate a zlib stream (RFC 1950). Damaged data throws ALProtocolError.
  static std::string DecompressToString(std::span<const std::uint8_t> bytes);
  // Inflate, then call `callback` for every record (short a, short b, int length, bytes)
  // until a record with a = b = 0 or the end of the data. A cut-off record throws
  // ALProtocolError after the records before it were handled.
  static void Decompress(std::span<const std::uint8_t> bytes, const RecordCallback& callback);

  static bool IsConnected();
  static bool IsWifi();
  static bool IsViaCarrierData();

  // Scratch space of the inflate operations: the compressed bytes of the current call.
  static inline std::vector<std::uint8_t> byteList;

  // The settings key of a CDN document's version.
  static std::string VersionKey(const std::string& cdnKey);
};

}  // namespace T7Framework::Network

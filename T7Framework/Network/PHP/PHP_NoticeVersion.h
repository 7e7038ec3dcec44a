#pragma once
// The current notice: its version and its text per language.
//
// Query fetches "<cdn>/notice_version/<platformId>"; its "config" is an array of entries
// with a "version" "a.b.c" (read as a*10000 + b*100 + c) and a "content_list" of
// {"language", "content"}. Entries are taken in order, each only when its version is
// above every one before it; an entry that cannot be read ends the walk and keeps what
// the entries before it stored. The query succeeds when there is a text for the current
// language.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "Engine/Core/ProcessState.h"
#include "Engine/Async/Task.h"

namespace T7Framework::Network::PHP {

class PHP_NoticeVersion {
 public:
  static inline std::int32_t Version = 0;
  static inline std::string Content;
  static inline std::map<std::string, std::string> ContentLookup;

  static Engine::Async::Task<bool> Query();
  // What Query does with the fetched document (not empty): the same answer, the same throws.
  static bool Parse(std::string_view body);
  // The notice for that language, else Content.
  static std::string GetContent(const std::string& langType);

 private:
  // Back to what a fresh process has; run by Engine::ResetProcessState.
  static void ResetState();
  static const Engine::ProcessStateReset processReset_;
};

inline const Engine::ProcessStateReset PHP_NoticeVersion::processReset_{
    "PHP_NoticeVersion", Engine::ResetStage::Services, &PHP_NoticeVersion::ResetState};

}  // namespace T7Framework::Network::PHP

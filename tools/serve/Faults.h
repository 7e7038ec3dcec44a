#pragma once
// Fault injection for the local HTTP server.
//
// A spec is a list of rules separated by ";". A rule is
//
//     [METHOD ]PATTERN:FAULT[,FAULT...]
//
// PATTERN is matched against the whole request path (without the query): "*" matches any
// run of characters, "/" included, "?" any one character. An optional METHOD ("GET",
// "HEAD", "POST") in front, separated by a space, limits the rule to that method. The
// last ":" of a rule separates the pattern from its faults. The first rule that matches a
// request (and has uses left) applies to it; later rules are not looked at.
//
// FAULT is one of
//     delay=MS       wait MS milliseconds before answering
//     status=CODE    answer with this status (100-599) and a short text body
//     reset=N        send the headers and N body bytes, then reset the connection
//     stall=N        send the headers and N body bytes, then send nothing more
//     norange        ignore Range and If-Range: 200 with the whole body
//     length=N       declare Content-Length N whatever the body is, then close
//     corrupt=N      send the file's byte at offset N inverted (when the body covers it)
//     rate=BPS       send the body at about BPS bytes per second
//     resign         answer a request for DOC.sig with a signature of DOC made by a key
//                    of the server's own (a document re-signed by someone else)
//     tamper         change one byte of the file (its last decimal digit, so a JSON
//                    document still parses) and serve it whole; its signature stays
//     times=N        the rule applies to its first N matching requests only
//
// Example: "*.bundle:reset=1000,times=1;HEAD /cdn/*:delay=6000;/api/*:status=500"
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Tools::Serve {

struct Fault {
  int delayMs = 0;
  std::optional<int> status;
  std::optional<std::int64_t> resetAfter;
  std::optional<std::int64_t> stallAfter;
  bool ignoreRange = false;
  std::optional<std::int64_t> declaredLength;
  std::optional<std::int64_t> corruptAt;  // offset in the resource
  std::int64_t bytesPerSecond = 0;
  bool resign = false;
  bool tamper = false;
  std::string text;  // the rule's fault list as written, for the request log
};

struct FaultRule {
  std::string method;   // empty: any
  std::string pattern;
  Fault fault;
  int remaining = -1;   // uses left; -1: unlimited
};

// One kind of fault as a rule may name it: "NAME=VALUE", or "NAME" alone when `value`
// is empty. `apply` stores a parsed value (from min to max) in the rule.
struct FaultKind {
  std::string_view name;
  std::string_view value;  // what the value is, for the help ("MS", "N"); empty: none
  std::string_view help;
  std::int64_t min = 0;
  std::int64_t max = 0;
  void (*apply)(FaultRule& rule, std::int64_t value) = nullptr;
};

// Every fault kind the parser accepts, in the order the help lists them.
std::span<const FaultKind> FaultKinds();
// "delay=MS (wait MS milliseconds before answering), status=CODE (...), ...".
std::string FaultKindsHelp();

// "*" and "?" glob over the whole text.
bool GlobMatch(std::string_view pattern, std::string_view text);

// Thread-safe: the server matches on its own thread while a test may replace the rules.
class FaultSet {
 public:
  FaultSet() = default;
  FaultSet(const FaultSet& other);
  FaultSet& operator=(const FaultSet& other);

  // Throws std::invalid_argument naming the rule or fault that does not parse.
  static FaultSet Parse(std::string_view spec);

  // The fault for a request, using up one of the rule's uses.
  std::optional<Fault> Match(std::string_view method, std::string_view path);
  std::vector<FaultRule> Rules() const;
  bool Empty() const;

 private:
  mutable std::mutex mutex_;
  std::vector<FaultRule> rules_;
};

}  // namespace Tools::Serve

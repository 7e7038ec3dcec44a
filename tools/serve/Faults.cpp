/*
 * Turns a textual fault specification into an ordered list of rules and picks the rule that
 * applies to a request. FaultSet::Parse cuts the text into rules and faults, and ParseFault looks
 * up each fault name in the kKinds table, whose apply function writes the checked value into the
 * rule. At request time Match walks the finished rules in order, tests method and glob, and counts
 * down limited rules. The mutex of a FaultSet guards its rule list, because matching changes the
 * remaining uses.
 */
#include "tools/serve/Faults.h"

#include <charconv>
#include <cstdint>
#include <stdexcept>

#include "Engine/Core/Ascii.h"

namespace Tools::Serve {
namespace {

// Only spaces count as blanks in a fault specification.
std::string_view Trim(std::string_view s) { return Engine::Ascii::Trim(s, " "); }

// Yields one piece more than there are separators, so empty text gives one empty piece and "a;;b"
// gives "a", "" and "b"; the caller decides what an empty piece means. The pieces are views into s
// and live no longer than its text.
std::vector<std::string_view> Split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (;;) {
    auto pos = s.find(sep, start);
    out.push_back(s.substr(start, pos == std::string_view::npos ? std::string_view::npos : pos - start));
    if (pos == std::string_view::npos) break;
    start = pos + 1;
  }
  return out;
}

// The whole text must be one decimal number: "12x" stops the parse early, and a number too large
// for 64 bits sets ec. Both end in the same exception as a value outside min to max.
std::int64_t ParseNumber(std::string_view value, std::string_view fault, std::int64_t min, std::int64_t max) {
  std::int64_t v = 0;
  auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
  if (value.empty() || ec != std::errc() || end != value.data() + value.size() || v < min || v > max)
    throw std::invalid_argument("bad value \"" + std::string(value) + "\" for fault " + std::string(fault) + " (expected a number from " +
                                std::to_string(min) + " to " + std::to_string(max) + ")");
  return v;
}

// Two values up to this bound can be added without overflowing a signed 64-bit integer.
constexpr std::int64_t kMax = INT64_MAX / 2;

// The one list of fault kinds: the parser accepts these and nothing else, and the help
// text is written from it.
const FaultKind kKinds[] = {
    {"delay", "MS", "wait MS milliseconds before answering", 0, 24 * 3600 * 1000,
     [](FaultRule& r, std::int64_t v) { r.fault.delayMs = static_cast<int>(v); }},
    {"status", "CODE", "answer with this status and a short text body", 100, 599,
     [](FaultRule& r, std::int64_t v) { r.fault.status = static_cast<int>(v); }},
    {"reset", "N", "reset the connection after N body bytes", 0, kMax, [](FaultRule& r, std::int64_t v) { r.fault.resetAfter = v; }},
    {"stall", "N", "send nothing more after N body bytes", 0, kMax, [](FaultRule& r, std::int64_t v) { r.fault.stallAfter = v; }},
    {"norange", "", "ignore Range and If-Range", 0, 0, [](FaultRule& r, std::int64_t) { r.fault.ignoreRange = true; }},
    {"length", "N", "declare Content-Length N whatever the body is", 0, kMax,
     [](FaultRule& r, std::int64_t v) { r.fault.declaredLength = v; }},
    {"corrupt", "N", "invert the byte at offset N of the file", 0, kMax, [](FaultRule& r, std::int64_t v) { r.fault.corruptAt = v; }},
    {"rate", "BPS", "send the body at about BPS bytes per second", 1, kMax,
     [](FaultRule& r, std::int64_t v) { r.fault.bytesPerSecond = v; }},
    {"resign", "", "answer DOC.sig with a signature of DOC made by another key", 0, 0,
     [](FaultRule& r, std::int64_t) { r.fault.resign = true; }},
    {"tamper", "", "alter the last decimal digit of the file: one changed byte that still parses but fails its "
                   "signature",
     0, 0, [](FaultRule& r, std::int64_t) { r.fault.tamper = true; }},
    {"times", "N", "apply the rule to its first N matching requests only", 1, 1'000'000'000,
     [](FaultRule& r, std::int64_t v) { r.remaining = static_cast<int>(v); }},
};

std::string KindNames() {
  std::string out;
  for (const auto& k : kKinds) {
    if (!out.empty()) out += ", ";
    out += k.name;
  }
  return out;
}

// Changes only the field its fault kind owns, so several faults add up in one rule, and a kind
// named twice keeps its last value.
void ParseFault(std::string_view item, FaultRule& rule) {
  auto eq = item.find('=');
  auto name = Trim(item.substr(0, eq));
  auto value = eq == std::string_view::npos ? std::string_view{} : Trim(item.substr(eq + 1));
  for (const auto& kind : kKinds) {
    if (kind.name != name) continue;
    if (kind.value.empty()) {
      // The "=" itself is refused, so "norange=" fails just like "norange=1".
      if (eq != std::string_view::npos) throw std::invalid_argument("fault " + std::string(name) + " takes no value");
      return kind.apply(rule, 0);
    }
    if (eq == std::string_view::npos)
      throw std::invalid_argument("fault " + std::string(name) + " needs a value (" + std::string(name) + "=" + std::string(kind.value) + ")");
    // The range check comes before apply, which may narrow the value to int: the largest delay, 24
    // * 3600 * 1000 = 86,400,000, still fits.
    return kind.apply(rule, ParseNumber(value, name, kind.min, kind.max));
  }
  throw std::invalid_argument("unknown fault \"" + std::string(name) + "\" (known: " + KindNames() + ")");
}

}  // namespace

std::span<const FaultKind> FaultKinds() { return kKinds; }

std::string FaultKindsHelp() {
  std::string out;
  for (const auto& k : kKinds) {
    if (!out.empty()) out += ", ";
    out += std::string(k.name);
    if (!k.value.empty()) out += "=" + std::string(k.value);
    out += " (" + std::string(k.help) + ")";
  }
  return out;
}

bool GlobMatch(std::string_view pattern, std::string_view text) {
  // Iterative matcher with one backtrack point for the last "*".
  std::size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = t;
    } else if (star != std::string_view::npos) {
      // The last "*" takes one more character and the rest of the pattern is tried again. With
      // "*ab" on "aab", the star first takes nothing, "a" matches and "b" fails on the second "a";
      // the star then takes the first "a", and "ab" matches to the end.
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Text used up is not enough: "ab" fails on "a" because "b" is left over, while "a*" passes, as
  // trailing stars may stand for nothing.
  return p == pattern.size();
}

// Takes a snapshot under the other set's lock and starts with a mutex of its own. Uses already
// spent stay spent in the copy.
FaultSet::FaultSet(const FaultSet& other) : rules_(other.Rules()) {}

FaultSet& FaultSet::operator=(const FaultSet& other) {
  if (this != &other) {
    // The other set's lock is released before this one is taken. Holding both could deadlock two
    // threads that assign two sets to each other.
    auto copy = other.Rules();
    std::lock_guard lock(mutex_);
    rules_ = std::move(copy);
  }
  return *this;
}

// Empty rules are skipped, so a trailing ";" is harmless, but an empty fault inside a rule throws.
// An exception leaves no half-built set behind, and the rules own their strings, so spec may go
// away afterwards.
FaultSet FaultSet::Parse(std::string_view spec) {
  FaultSet set;
  for (auto raw : Split(spec, ';')) {
    auto text = Trim(raw);
    if (text.empty()) continue;
    // Searching from the right lets a pattern contain colons: "/a:b:delay=5" gives the pattern
    // "/a:b" and the fault "delay=5".
    auto colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == text.size())
      throw std::invalid_argument("bad fault rule \"" + std::string(text) + "\": expected [METHOD ]PATTERN:FAULT[,FAULT...]");
    FaultRule rule;
    auto target = Trim(text.substr(0, colon));
    // The first space ends the method, so a pattern that itself contains a space needs a method in
    // front of it.
    if (auto sp = target.find(' '); sp != std::string_view::npos) {
      rule.method = std::string(target.substr(0, sp));
      target = Trim(target.substr(sp + 1));
      if (rule.method != "GET" && rule.method != "HEAD" && rule.method != "POST")
        throw std::invalid_argument("bad method \"" + rule.method + "\" in fault rule \"" + std::string(text) + "\" (GET, HEAD or POST)");
    }
    if (target.empty()) throw std::invalid_argument("fault rule \"" + std::string(text) + "\" has no pattern");
    rule.pattern = std::string(target);
    auto faults = Trim(text.substr(colon + 1));
    rule.fault.text = std::string(faults);
    for (auto item : Split(faults, ',')) {
      item = Trim(item);
      if (item.empty()) throw std::invalid_argument("empty fault in rule \"" + std::string(text) + "\"");
      ParseFault(item, rule);
    }
    set.rules_.push_back(std::move(rule));
  }
  return set;
}

// The search and the countdown share one lock, so two threads cannot both take a rule's last use.
// The fault is returned as a copy and stays valid if the rules are replaced.
std::optional<Fault> FaultSet::Match(std::string_view method, std::string_view path) {
  std::lock_guard lock(mutex_);
  for (auto& rule : rules_) {
    // A used-up rule stays in the list but no longer hides later ones: after
    // "*:status=500,times=1;*:delay=10" has answered one request with 500, the next gets the
    // delay. The unlimited -1 passes here and is not counted down.
    if (rule.remaining == 0) continue;
    if (!rule.method.empty() && rule.method != method) continue;
    if (!GlobMatch(rule.pattern, path)) continue;
    if (rule.remaining > 0) --rule.remaining;
    return rule.fault;
  }
  return std::nullopt;
}

std::vector<FaultRule> FaultSet::Rules() const {
  std::lock_guard lock(mutex_);
  return rules_;
}

// Tells whether there are rules at all, not whether one can still apply: a set whose rules are all
// used up is not empty.
bool FaultSet::Empty() const {
  std::lock_guard lock(mutex_);
  return rules_.empty();
}

}  // namespace Tools::Serve

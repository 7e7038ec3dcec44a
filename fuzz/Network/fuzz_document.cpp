// Web-service document text as it arrives from the CDN: either refused with DocumentError
// or read, and the text helpers keep their promises on any input.
#include <cstdlib>
#include <string>
#include <string_view>

#include "T7Framework/Network/DocumentText.h"

using namespace T7Framework::Network;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const Json doc = ParseDocument(text, "fuzz");
    (void)TextOf(doc);
    if (doc.is_object()) {
      for (const auto& [key, value] : doc.items()) {
        (void)ScalarText(value);
        if (&Member(doc, key, "fuzz") != &value) std::abort();
      }
    }
    (void)Member(doc, "config", "fuzz");
  } catch (const DocumentError&) {
  }

  // The strict and the lenient integer readers agree.
  const auto i32 = TryParseInt32(text);
  try {
    if (ParseInt32(text, "fuzz") != i32.value()) std::abort();
  } catch (const DocumentError&) {
    if (i32) std::abort();
  }
  const auto i64 = TryParseInt64(text);
  if (i32 && (!i64 || *i64 != *i32)) std::abort();

  // Splitting loses nothing.
  const auto pieces = Split(text, "||");
  std::string joined;
  for (std::size_t i = 0; i < pieces.size(); ++i) joined += (i ? "||" : "") + pieces[i];
  if (joined != text) std::abort();

  // A path segment never climbs or crosses a directory.
  try {
    const std::string segment = PathSegment(text, "fuzz");
    if (segment == "." || segment == ".." || segment.find('/') != std::string::npos) std::abort();
  } catch (const DocumentError&) {
    if (text != "." && text != "..") std::abort();
  }
  return 0;
}

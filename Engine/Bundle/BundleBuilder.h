#pragma once
// Writes asset bundles. The same entries always give the same bytes: entries are stored in
// name order, every entry carries the same fixed time stamp (1980-01-01 00:00, the zip
// format's epoch) and file attributes, and everything is deflated at one level. Publishing
// relies on this: an unchanged bundle keeps its checksum, so clients do not fetch it again.
#include <map>
#include <string>

#include "Engine/Bundle/Asset.h"

namespace Engine::Bundle {

class BundleBuilder {
 public:
  // An empty name, a name ending in "/" or a name added twice is a BundleError.
  void Add(const std::string& name, Bytes bytes);
  void Add(const std::string& name, std::string_view text);
  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }

  Bytes Build() const;

 private:
  std::map<std::string, Bytes> entries_;
};

}  // namespace Engine::Bundle

#include "T7Framework/Utils/SerializablePropDictionary.h"

#include <algorithm>
#include <stdexcept>

namespace T7Framework::Utils {

std::size_t SerializablePropDictionary::IndexOf(const std::string& key) const {
  return static_cast<std::size_t>(std::find(keys.begin(), keys.end(), key) - keys.begin());
}

SerializablePropDictionary::PropertyPtr SerializablePropDictionary::Get(const std::string& key) const {
  std::size_t i = IndexOf(key);
  return i < properties.size() ? properties[i] : nullptr;
}

void SerializablePropDictionary::Set(const std::string& key, PropertyPtr value) {
  std::size_t i = IndexOf(key);
  if (i >= properties.size()) return Add(key, std::move(value));
  if (!value) throw std::invalid_argument("SerializablePropDictionary: no property given for key \"" + key + "\"");
  value->Key = key;
  properties[i] = std::move(value);
}

void SerializablePropDictionary::Add(const std::string& key, PropertyPtr value) {
  if (!value) throw std::invalid_argument("SerializablePropDictionary: no property given for key \"" + key + "\"");
  value->Key = key;
  keys.push_back(key);
  properties.push_back(std::move(value));
}

void SerializablePropDictionary::Remove(const std::string& key) {
  std::size_t i = IndexOf(key);
  if (i >= keys.size()) return;
  keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(i));
  if (i < properties.size()) properties.erase(properties.begin() + static_cast<std::ptrdiff_t>(i));
}

void SerializablePropDictionary::Clear() {
  keys.clear();
  properties.clear();
}

}  // namespace T7Framework::Utils

#pragma once
// An ordered, string-keyed list of typed properties that the editor fills and the scripts
// read: two parallel lists, `keys` and `properties`, kept the same length and order.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/Math.h"
#include "Engine/Core/Scene.h"

namespace T7Framework::Utils {

enum class PropertyValueType : int {
  Number = 0,
  Vector2 = 1,
  Text = 2,
  DataEventParameters = 3,
  GameObject = 4,
  Transform = 5,
  Animator = 6,
  Volume = 7,
  VirtualCamera = 8,
  Texture = 9,
  Color = 10,
  AudioListener = 11,
};

struct Color32 {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const Color32&, const Color32&) = default;
};

// One value; the types 4 to 9 and 11 keep their object in ObjectValue. Shared, so that a
// property handed out (to a script, say) stays valid while the lists change.
struct Property {
  std::string Key;
  PropertyValueType Type = PropertyValueType::Number;
  Engine::Ref<Engine::Object> ObjectValue;
  Color32 ColorValue;
  float NumberValue = 0;
  Engine::Vector2 Vector2Value;
  std::string TextValue;
};

class SerializablePropDictionary {
 public:
  using PropertyPtr = std::shared_ptr<Property>;

  std::vector<std::string> keys;
  std::vector<PropertyPtr> properties;

  // The property of the key, or null (also when `keys` names more entries than
  // `properties` holds).
  PropertyPtr Get(const std::string& key) const;
  PropertyPtr operator[](const std::string& key) const { return Get(key); }
  // Replaces the property of an existing key, or adds the key; either way the property
  // carries the key it is stored under.
  void Set(const std::string& key, PropertyPtr value);
  // Appends the key and the property, and writes the key into the property.
  void Add(const std::string& key, PropertyPtr value);
  void Add(const std::string& key, Property value) { Add(key, std::make_shared<Property>(std::move(value))); }
  // Both entries of the key; a missing key changes nothing.
  void Remove(const std::string& key);
  void Clear();
  int Count() const { return static_cast<int>(keys.size()); }

  // The properties in list order.
  std::vector<PropertyPtr>::const_iterator begin() const { return properties.begin(); }
  std::vector<PropertyPtr>::const_iterator end() const { return properties.end(); }

 private:
  std::size_t IndexOf(const std::string& key) const;  // keys.size() when absent
};

}  // namespace T7Framework::Utils

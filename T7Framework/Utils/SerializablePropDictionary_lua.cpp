// T7Framework.Utils.SerializablePropDictionary and its Property records as the scripts see
// them: `dict:Get("speed").NumberValue`, `dict.keys`, `dict.properties` (tables, read and
// written whole). A property's engine object and its two-component vector are left out:
// this build has no script-side types for them.
//
// `dict:GetEnumerator()` walks the properties in list order as the editor's scripts do:
//   local e = dict:GetEnumerator()
//   while e:MoveNext() do print(e.Current.Key) end
// It walks the list as it was when the enumerator was made.
#include <cstddef>
#include <memory>
#include <vector>

#include "Engine/Lua/Class.h"
#include "T7Framework/Utils/SerializablePropDictionary.h"

namespace T7Framework::Utils {

namespace {

class PropertyEnumerator {
 public:
  explicit PropertyEnumerator(std::vector<SerializablePropDictionary::PropertyPtr> items) : items_(std::move(items)) {}
  bool MoveNext() {
    if (next_ < items_.size()) {
      current_ = items_[next_++];
      return true;
    }
    current_ = nullptr;
    return false;
  }
  // Null before the first MoveNext and after the last.
  SerializablePropDictionary::PropertyPtr Current() const { return current_; }
  void Reset() {
    next_ = 0;
    current_ = nullptr;
  }

 private:
  std::vector<SerializablePropDictionary::PropertyPtr> items_;
  std::size_t next_ = 0;
  SerializablePropDictionary::PropertyPtr current_;
};

}  // namespace

void BindSerializablePropDictionary(lua_State* L) {
  using T = PropertyValueType;
  Engine::Lua::Enum<PropertyValueType>(
      L, "T7Framework.Utils.PropertyValueType",
      {{"Number", T::Number, "the value is in NumberValue"},
       {"Vector2", T::Vector2, "the value is a 2D vector"},
       {"Text", T::Text, "the value is in TextValue"},
       {"DataEventParameters", T::DataEventParameters, "no value field; kept as authored"},
       {"GameObject", T::GameObject, "the value is an object (kept in the object field)"},
       {"Transform", T::Transform, "the value is an object (kept in the object field)"},
       {"Animator", T::Animator, "the value is an object (kept in the object field)"},
       {"Volume", T::Volume, "the value is an object (kept in the object field)"},
       {"VirtualCamera", T::VirtualCamera, "the value is an object (kept in the object field)"},
       {"Texture", T::Texture, "the value is an object (kept in the object field)"},
       {"Color", T::Color, "the value is in ColorValue"},
       {"AudioListener", T::AudioListener, "the value is an object (kept in the object field)"}});

  Engine::Lua::Class<Color32>(L, "T7Framework.Utils.Color32")
      .Factory([](std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) { return Color32{r, g, b, a}; },
          "(r, g, b, a) -- each 0..255")
      .Property("r", &Color32::r, "0..255")
      .Property("g", &Color32::g, "0..255")
      .Property("b", &Color32::b, "0..255")
      .Property("a", &Color32::a, "0..255 (255: opaque)");

  Engine::Lua::Class<Property>(L, "T7Framework.Utils.Property")
      .Constructor<>("() -- a number property 0 without a key")
      .Property("Key", &Property::Key, "the key it is stored under")
      .Property("Type", &Property::Type, "which of the values holds")
      .Property("ColorValue", &Property::ColorValue, "the value of a colour property")
      .Property("NumberValue", &Property::NumberValue, "the value of a number property")
      .Property("TextValue", &Property::TextValue, "the value of a text property");

  using D = SerializablePropDictionary;
  Engine::Lua::Class<D>(L, "T7Framework.Utils.SerializablePropDictionary")
      .Constructor<>("() -- an empty dictionary")
      .Property("keys", &D::keys, "the keys, in list order (a table, read and written whole)")
      .Property("properties", &D::properties, "the properties, in the same order (read and written whole)")
      .Method("Get", [](D& d, const std::string& key) { return d.Get(key); }, "(key) -- the key's property, or nil")
      .Method("Set", [](D& d, const std::string& key, D::PropertyPtr value) { d.Set(key, std::move(value)); },
          "(key, value) -- replaces the key's property or adds the key; the property carries the key")
      .Method("Add", [](D& d, const std::string& key, D::PropertyPtr value) { d.Add(key, std::move(value)); },
          "(key, value) -- appends the key and the property")
      .Method("Remove", &D::Remove, "(key) -- both entries of the key; a missing key changes nothing")
      .Method("Clear", &D::Clear, "removes every entry")
      .Method("Count", &D::Count, "the number of keys")
      .Method("GetEnumerator",
              [](D& d) { return std::make_shared<PropertyEnumerator>(std::vector<D::PropertyPtr>(d.begin(), d.end())); },
          "a `SerializablePropDictionary.Enumerator` over the properties in list order, as they are now");

  Engine::Lua::Class<PropertyEnumerator>(L, "T7Framework.Utils.SerializablePropDictionary.Enumerator")
      .Property("Current", &PropertyEnumerator::Current,
          "the property stepped to, or nil before the first step and past the last")
      .Method("MoveNext", &PropertyEnumerator::MoveNext, "steps to the next property; false past the last")
      .Method("Reset", &PropertyEnumerator::Reset, "back to before the first");
}

namespace {
const Engine::Lua::AutoBind g_bind("SerializablePropDictionary", &BindSerializablePropDictionary);
}  // namespace

}  // namespace T7Framework::Utils

#pragma once
// Shaders by name, property ids from names, and the values every material sees.
//
// A shader here is a name with the properties it declares (and their defaults): a material
// made for it, or switched to it, has those properties, which is what "the material has
// that property" means to the effects. Shaders nobody declared still work as names; their
// materials have only the properties set on them.
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Engine/Render/Material.h"

namespace Engine {

class Shader {
 public:
  using Value = std::variant<float, ColorRGBA, Vector4>;
  struct Property {
    std::string name;
    Value initial;
  };

  // The same name always gives the same id, in every run of one process.
  static int PropertyToID(const std::string& name);
  // The name behind an id, or empty for an id never given out.
  static std::string NameOfID(int id);

  // Declares (or re-declares) a shader and its properties.
  static void Declare(const std::string& shaderName, std::vector<Property> properties);
  static bool Exists(const std::string& shaderName);
  static const std::vector<Property>* PropertiesOf(const std::string& shaderName);

  // Values every shader reads when its material does not set them.
  static void SetGlobalFloat(const std::string& name, float v);
  static void SetGlobalColor(const std::string& name, ColorRGBA c);
  static std::optional<float> GetGlobalFloat(const std::string& name);
  static std::optional<ColorRGBA> GetGlobalColor(const std::string& name);
};

}  // namespace Engine

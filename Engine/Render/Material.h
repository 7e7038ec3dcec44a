#pragma once
// Materials as the UI and the effects set them up without a renderer: a shader chosen by
// name and property values by name. Copies are independent; Destroy marks a material gone
// (whoever still holds it sees `destroyed()`), which is how tests tell a cached copy from
// a shared original.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "Engine/Core/Math.h"
#include "Engine/Core/Scene.h"

namespace Engine {

class Texture2D;

struct Vector4 {
  float x = 0, y = 0, z = 0, w = 0;
  friend bool operator==(Vector4, Vector4) = default;
};

// RGBA, each 0..1.
struct ColorRGBA {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(ColorRGBA, ColorRGBA) = default;
};

class Material {
 public:
  explicit Material(std::string shaderName = "UI/Default");

  std::string name;
  const std::string& shader() const { return shader_; }
  void SetShader(std::string shaderName) { shader_ = std::move(shaderName); }

  void SetFloat(const std::string& prop, float v) { floats_[prop] = v; }
  std::optional<float> GetFloat(const std::string& prop) const;
  void SetVector(const std::string& prop, Vector4 v) { vectors_[prop] = v; }
  std::optional<Vector4> GetVector(const std::string& prop) const;
  void SetColor(const std::string& prop, ColorRGBA c) { colors_[prop] = c; }
  std::optional<ColorRGBA> GetColor(const std::string& prop) const;
  void SetTexture(const std::string& prop, std::shared_ptr<Texture2D> t) { textures_[prop] = std::move(t); }
  std::shared_ptr<Texture2D> GetTexture(const std::string& prop) const;
  void SetTextureScale(const std::string& prop, Vector2 s) { texScale_[prop] = s; }
  Vector2 GetTextureScale(const std::string& prop) const;
  void SetTextureOffset(const std::string& prop, Vector2 o) { texOffset_[prop] = o; }
  Vector2 GetTextureOffset(const std::string& prop) const;
  bool HasProperty(const std::string& prop) const;

  // An independent copy (same shader and values, textures shared), named "<name> (Instance)".
  std::shared_ptr<Material> Clone() const;
  void Destroy() { destroyed_ = true; }
  bool destroyed() const { return destroyed_; }

  // From a material asset: {"shader": "...", "floats": {..}, "vectors": {"p": [x,y,z,w]},
  // "colors": {"p": [r,g,b,a]}}. Throws std::invalid_argument naming `origin` and the member.
  static std::shared_ptr<Material> FromJson(const nlohmann::json& doc, const std::string& origin);

 private:
  std::string shader_;
  std::map<std::string, float> floats_;
  std::map<std::string, Vector4> vectors_;
  std::map<std::string, ColorRGBA> colors_;
  std::map<std::string, std::shared_ptr<Texture2D>> textures_;
  std::map<std::string, Vector2> texScale_, texOffset_;
  bool destroyed_ = false;
};

// What draws a scene object: its materials, one per sub-mesh.
class Renderer : public CopyableComponent<Renderer> {
 public:
  std::vector<std::shared_ptr<Material>> sharedMaterials;
  const char* TypeName() const override { return "Renderer"; }
};

}  // namespace Engine

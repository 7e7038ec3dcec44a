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
#include "Engine/Render/Geometry.h"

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
  // Switching to a declared shader adds the properties it declares that are not set yet.
  void SetShader(std::string shaderName);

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
  void SetMatrix(const std::string& prop, const Matrix4x4& m) { matrices_[prop] = m; }
  std::optional<Matrix4x4> GetMatrix(const std::string& prop) const;
  bool HasProperty(const std::string& prop) const;
  // The same by property id (Shader::PropertyToID).
  void SetFloat(int id, float v);
  std::optional<float> GetFloat(int id) const;
  void SetColor(int id, ColorRGBA c);
  bool HasProperty(int id) const;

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
  std::map<std::string, Matrix4x4> matrices_;
  bool destroyed_ = false;
};

// Per-renderer values that override its material's without copying the material.
class MaterialPropertyBlock {
 public:
  void SetFloat(const std::string& prop, float v) { floats_[prop] = v; }
  void SetColor(const std::string& prop, ColorRGBA c) { colors_[prop] = c; }
  std::optional<float> GetFloat(const std::string& prop) const;
  std::optional<ColorRGBA> GetColor(const std::string& prop) const;
  void Clear() {
    floats_.clear();
    colors_.clear();
  }
  bool empty() const { return floats_.empty() && colors_.empty(); }

 private:
  std::map<std::string, float> floats_;
  std::map<std::string, ColorRGBA> colors_;
};

// What draws a scene object: its materials, one per sub-mesh.
//
// The shared material is what every renderer made from the same asset points at; `material()`
// gives this renderer its own copy the first time it is asked and that copy from then on, so
// changing it touches nobody else.
class Renderer : public CopyableComponent<Renderer> {
 public:
  std::vector<std::shared_ptr<Material>> sharedMaterials;
  int sortingOrder = 0;

  std::shared_ptr<Material> sharedMaterial() const { return sharedMaterials.empty() ? nullptr : sharedMaterials[0]; }
  void setSharedMaterial(std::shared_ptr<Material> m);
  // This renderer's own copy of its first material (none without one).
  std::shared_ptr<Material> material();
  void setMaterial(std::shared_ptr<Material> m);
  bool hasInstancedMaterial() const { return instanced_; }

  void SetPropertyBlock(const MaterialPropertyBlock& block) { block_ = block; }
  const MaterialPropertyBlock& propertyBlock() const { return block_; }

  const char* TypeName() const override { return "Renderer"; }

 private:
  bool instanced_ = false;
  MaterialPropertyBlock block_;
};

}  // namespace Engine

/*
 * Stores material values in one map per kind, keyed by property name, and gives a renderer its own
 * copy of a material on demand. Property ids are turned into names through Shader before any
 * lookup. Shader defaults fill only gaps, so values already set survive a change of shader. On a
 * renderer, instanced_ records whether the first slot already holds its own material, which
 * decides whether material() clones.
 */
#include "Engine/Render/Material.h"

#include <stdexcept>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "Engine/Render/Shader.h"

namespace Engine {

Material::Material(std::string shaderName) { SetShader(std::move(shaderName)); }

void Material::SetShader(std::string shaderName) {
  shader_ = std::move(shaderName);
  const auto* props = Shader::PropertiesOf(shader_);
  // A shader with no declared properties on record still becomes the current one; the values stay
  // as they were.
  if (!props) return;
  for (const auto& p : *props) {
    // The check spans all kinds, so a name already set as a vector also blocks a float default of
    // that name.
    if (HasProperty(p.name)) continue;
    if (auto* f = std::get_if<float>(&p.initial)) floats_[p.name] = *f;
    else if (auto* c = std::get_if<ColorRGBA>(&p.initial)) colors_[p.name] = *c;
    else vectors_[p.name] = std::get<Vector4>(p.initial);
  }
}

void Material::SetFloat(int id, float v) { SetFloat(Shader::NameOfID(id), v); }
std::optional<float> Material::GetFloat(int id) const { return GetFloat(Shader::NameOfID(id)); }
void Material::SetColor(int id, ColorRGBA c) { SetColor(Shader::NameOfID(id), c); }
bool Material::HasProperty(int id) const { return HasProperty(Shader::NameOfID(id)); }

namespace {
// Returns a copy of the stored value, so callers can't change the material through it.
template <class M>
auto Find(const M& m, const std::string& k) -> std::optional<typename M::mapped_type> {
  auto it = m.find(k);
  if (it == m.end()) return std::nullopt;
  return it->second;
}
}  // namespace

std::optional<float> Material::GetFloat(const std::string& p) const { return Find(floats_, p); }
std::optional<Vector4> Material::GetVector(const std::string& p) const { return Find(vectors_, p); }
std::optional<ColorRGBA> Material::GetColor(const std::string& p) const { return Find(colors_, p); }
// A missing texture and one stored as null both give null here; HasProperty tells them apart,
// since it looks for the key.
std::shared_ptr<Texture2D> Material::GetTexture(const std::string& p) const { return Find(textures_, p).value_or(nullptr); }
Vector2 Material::GetTextureScale(const std::string& p) const { return Find(texScale_, p).value_or(Vector2{1, 1}); }
Vector2 Material::GetTextureOffset(const std::string& p) const { return Find(texOffset_, p).value_or(Vector2{}); }

std::optional<Matrix4x4> Material::GetMatrix(const std::string& p) const { return Find(matrices_, p); }

bool Material::HasProperty(const std::string& p) const {
  // Texture scale and offset are left out: setting only those does not make the property count as
  // present.
  return floats_.count(p) || vectors_.count(p) || colors_.count(p) || textures_.count(p) || matrices_.count(p);
}

std::optional<float> MaterialPropertyBlock::GetFloat(const std::string& p) const { return Find(floats_, p); }
std::optional<ColorRGBA> MaterialPropertyBlock::GetColor(const std::string& p) const { return Find(colors_, p); }

void Renderer::setSharedMaterial(std::shared_ptr<Material> m) {
  if (sharedMaterials.empty()) sharedMaterials.push_back(std::move(m));
  else sharedMaterials[0] = std::move(m);
  // The new material may be shared with others, so the next material() call has to clone it again.
  instanced_ = false;
}

std::shared_ptr<Material> Renderer::material() {
  if (sharedMaterials.empty() || !sharedMaterials[0]) return nullptr;
  if (!instanced_) {
    // The clone replaces the first slot, so later calls return the same object and
    // sharedMaterial() sees it too. The other slots stay shared.
    sharedMaterials[0] = sharedMaterials[0]->Clone();
    instanced_ = true;
  }
  return sharedMaterials[0];
}

void Renderer::setMaterial(std::shared_ptr<Material> m) {
  setSharedMaterial(std::move(m));
  // Must follow setSharedMaterial, which clears the flag. With it set, material() hands back m
  // itself instead of a clone.
  instanced_ = true;
}

std::shared_ptr<Material> Material::Clone() const {
  auto m = std::make_shared<Material>(*this);
  // The member-wise copy carries the flag over, so a clone of a destroyed material would otherwise
  // start out destroyed.
  m->destroyed_ = false;
  m->name = name + " (Instance)";
  return m;
}

std::shared_ptr<Material> Material::FromJson(const nlohmann::json& doc, const std::string& origin) {
  auto fail = [&](const std::string& where, const std::string& what) {
    throw std::invalid_argument(fmt::format("material {}: {}: {}", origin, where, what));
  };
  if (!doc.is_object()) fail("(top)", "expected an object");
  auto m = std::make_shared<Material>();
  m->name = origin;
  auto numbers = [&](const nlohmann::json& v, const std::string& where, std::size_t n) {
    // The length must match exactly: a colour given as three numbers is refused, not padded with
    // an alpha.
    if (!v.is_array() || v.size() != n) fail(where, fmt::format("expected a list of {} numbers", n));
    std::vector<float> out;
    for (auto& x : v) {
      if (!x.is_number()) fail(where, "expected a number");
      out.push_back(x.get<float>());
    }
    return out;
  };
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    const std::string& key = it.key();
    const auto& v = it.value();
    if (key == "shader") {
      if (!v.is_string() || v.get<std::string>().empty()) fail("shader", "expected a shader name");
      // Members come in key order, so "colors" and "floats" are applied before this and "vectors"
      // after. Both work: SetShader skips names already set, and the setters overwrite defaults.
      m->SetShader(v.get<std::string>());
    } else if (key == "floats" || key == "vectors" || key == "colors") {
      if (!v.is_object()) fail(key, "expected an object of name -> value");
      for (auto p = v.begin(); p != v.end(); ++p) {
        std::string at = key + "." + p.key();
        if (key == "floats") {
          if (!p.value().is_number()) fail(at, "expected a number");
          m->SetFloat(p.key(), p.value().get<float>());
        } else {
          auto n = numbers(p.value(), at, 4);
          if (key == "vectors") m->SetVector(p.key(), {n[0], n[1], n[2], n[3]});
          else m->SetColor(p.key(), {n[0], n[1], n[2], n[3]});
        }
      }
    } else {
      // A misspelt member stops the load instead of being silently ignored.
      fail(key, "unknown member");
    }
  }
  return m;
}

}  // namespace Engine

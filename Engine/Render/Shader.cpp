/*
 * Keeps process-wide tables of property ids, declared shaders and global values, which the static
 * Shader methods read and write. Declaring a shader also gives ids to its properties. Lookups
 * report a missing entry as null, empty or nullopt instead of creating it.
 */
#include "Engine/Render/Shader.h"

#include "Engine/Core/ProcessState.h"

namespace Engine {

namespace {
struct Registry {
  std::map<std::string, int> ids;
  std::vector<std::string> names;
  std::map<std::string, std::vector<Shader::Property>> shaders;
  std::map<std::string, float> globalFloats;
  std::map<std::string, ColorRGBA> globalColors;
};
// Built on first call, so static initializers in other files can use the tables whatever order
// they run in.
Registry& R() {
  static Registry r;
  return r;
}
// Clears just the global values. Ids, names and declared shaders stay, so ids handed out earlier
// still resolve.
const ProcessStateReset g_reset{"Shader", ResetStage::EngineObjects, [] {
                                  R().globalFloats.clear();
                                  R().globalColors.clear();
                                }};
}  // namespace

int Shader::PropertyToID(const std::string& name) {
  auto& r = R();
  // Ids count from 1: the first name gets 1 and is stored at names[0]. A known name keeps its id
  // and adds nothing.
  auto [it, fresh] = r.ids.try_emplace(name, static_cast<int>(r.names.size()) + 1);
  if (fresh) r.names.push_back(name);
  return it->second;
}

std::string Shader::NameOfID(int id) {
  auto& r = R();
  return id >= 1 && id <= static_cast<int>(r.names.size()) ? r.names[static_cast<std::size_t>(id - 1)] : std::string();
}

void Shader::Declare(const std::string& shaderName, std::vector<Property> properties) {
  // Must run before the move below empties the list.
  for (const auto& p : properties) PropertyToID(p.name);
  R().shaders[shaderName] = std::move(properties);
}

bool Shader::Exists(const std::string& shaderName) { return R().shaders.count(shaderName) > 0; }

const std::vector<Shader::Property>* Shader::PropertiesOf(const std::string& shaderName) {
  auto it = R().shaders.find(shaderName);
  return it == R().shaders.end() ? nullptr : &it->second;
}

void Shader::SetGlobalFloat(const std::string& name, float v) { R().globalFloats[name] = v; }
void Shader::SetGlobalColor(const std::string& name, ColorRGBA c) { R().globalColors[name] = c; }
std::optional<float> Shader::GetGlobalFloat(const std::string& name) {
  auto it = R().globalFloats.find(name);
  return it == R().globalFloats.end() ? std::nullopt : std::optional<float>(it->second);
}
std::optional<ColorRGBA> Shader::GetGlobalColor(const std::string& name) {
  auto it = R().globalColors.find(name);
  return it == R().globalColors.end() ? std::nullopt : std::optional<ColorRGBA>(it->second);
}

}  // namespace Engine

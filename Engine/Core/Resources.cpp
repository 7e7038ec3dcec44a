/*
 * Loads packaged text and scene-object templates from below the streaming assets directory.
 * LoadPrefab parses a JSON description, has Build create the object tree through the scene, and
 * caches the inactive root by path. A cached Ref that tests false counts as missing, and the
 * template is built again.
 */
#include "Engine/Core/Resources.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unordered_map>

#include "Engine/Core/Application.h"
#include "Engine/Core/Log.h"

namespace Engine {
namespace {

std::unordered_map<std::string, Ref<GameObject>>& Cache() {
  static std::unordered_map<std::string, Ref<GameObject>> cache;
  return cache;
}

std::optional<std::string> ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A resource path names something inside the packaged directory and nothing else.
bool SafeRelative(const std::string& path) {
  // Judged by path component: "a/../b" is refused although it stays inside, while "a..b" is an
  // ordinary name.
  std::filesystem::path p(path);
  if (p.is_absolute()) return false;
  for (auto& part : p)
    if (part == "..") return false;
  return true;
}

// Recurses through "children". Missing keys fall back to defaults, but a value of the wrong type
// throws, which LoadPrefab turns into a warning.
GameObject* Build(const nlohmann::json& j, Transform* parent) {
  GameObject* go = GameObject::Create(j.value("name", std::string("GameObject")));
  go->tag = j.value("tag", std::string("Untagged"));
  if (j.contains("layer")) go->setLayer(j.at("layer").get<int>());
  if (parent) go->transform()->SetParent(parent, false);
  // A position that is not an array of exactly three entries is ignored.
  if (auto it = j.find("position"); it != j.end() && it->is_array() && it->size() == 3)
    go->transform()->localPosition = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
  if (auto it = j.find("children"); it != j.end())
    for (auto& c : *it) Build(c, go->transform());
  return go;
}

}  // namespace

std::optional<std::string> Resources::LoadText(const std::string& path) {
  if (!SafeRelative(path)) return std::nullopt;
  std::filesystem::path base = std::filesystem::path(Application::streamingAssetsPath()) / path;
  // Extensions are tried in list order, so "notes.txt" wins over "notes.json".
  for (const char* ext : {"", ".txt", ".json", ".bytes"}) {
    auto p = base;
    p += ext;
    if (std::filesystem::is_regular_file(p))
      if (auto text = ReadFile(p)) return text;
  }
  return std::nullopt;
}

GameObject* Resources::LoadPrefab(const std::string& path) {
  auto& cache = Cache();
  if (auto it = cache.find(path); it != cache.end() && it->second) return it->second.get();
  if (!SafeRelative(path)) {
    Debug::LogWarning("resource path leaves the packaged data: " + path);
    return nullptr;
  }
  auto file = std::filesystem::path(Application::streamingAssetsPath()) / (path + ".prefab.json");
  auto text = ReadFile(file);
  if (!text) {
    Debug::LogWarning("no packaged resource " + path);
    return nullptr;
  }
  // With exceptions off, malformed text yields a discarded value, tested next.
  auto j = nlohmann::json::parse(*text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    Debug::LogWarning("packaged resource " + path + " is not a JSON object");
    return nullptr;
  }
  try {
    GameObject* go = Build(j, nullptr);
    // Keeps the template out of updates and Scene::Find; the next call lets it outlive LoadScene.
    go->SetActive(false);
    Scene::DontDestroyOnLoad(go);
    cache[path] = Ref<GameObject>(go);
    return go;
  } catch (const std::exception& e) {
    Debug::LogWarning("packaged resource " + path + ": " + e.what());
    return nullptr;
  }
}

void Resources::UnloadUnusedAssets() {
  // Drops entries whose object is gone; live templates stay cached.
  std::erase_if(Cache(), [](auto& kv) { return !kv.second; });
}

}  // namespace Engine

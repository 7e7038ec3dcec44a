#pragma once
// Scene components holding editor-set named values and named scene objects for the
// scripts to read.
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Engine/Core/Math.h"
#include "Engine/Core/Scene.h"

namespace T7Framework {

template <class V>
struct ConfigItem {
  std::string key;
  V value{};
};

class MonoConfig : public Engine::CopyableComponent<MonoConfig> {
 public:
  // Editor lists; an absent list is skipped.
  std::optional<std::vector<ConfigItem<std::string>>> stringItems;
  std::optional<std::vector<ConfigItem<Engine::Vector2>>> vec2Items;
  std::optional<std::vector<ConfigItem<Engine::Vector3>>> vec3Items;
  std::optional<std::vector<ConfigItem<int>>> intItems;
  std::optional<std::vector<ConfigItem<float>>> floatItems;

  int GetInt(const std::string& key) const;
  float GetFloat(const std::string& key) const;
  std::optional<std::string> GetString(const std::string& key) const;
  Engine::Vector2 GetVec2(const std::string& key) const;
  Engine::Vector3 GetVec3(const std::string& key) const;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void Clear();
  std::unordered_map<std::string, std::string> strings_;
  std::unordered_map<std::string, Engine::Vector2> vec2_;
  std::unordered_map<std::string, Engine::Vector3> vec3_;
  std::unordered_map<std::string, int> ints_;
  std::unordered_map<std::string, float> floats_;
};

struct Injection {
  std::string name;
  Engine::Ref<Engine::GameObject> value;
};

class MonoInjection : public Engine::CopyableComponent<MonoInjection> {
 public:
  std::vector<Injection> injections;
  std::unordered_map<std::string, Engine::Ref<Engine::GameObject>> Map;

  // The object of that name, or null (also once the object is destroyed).
  Engine::GameObject* Get(const std::string& name) const;

 protected:
  void Awake() override;
};

}  // namespace T7Framework

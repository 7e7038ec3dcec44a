/*
 * Copies the editor's lists into hash maps at Awake, and the Get methods read those maps alone. A
 * list changed later is therefore not seen until Awake runs again. MonoConfig keeps one map per
 * value type, so the same key may stand in several of them without a clash.
 */
#include "T7Framework/launch/MonoConfig.h"

namespace T7Framework {
namespace {
template <class M, class L>
void Fill(M& map, const L& list) {
  if (!list) return;
  // A repeated key keeps its first value.
  for (auto& item : *list) map.emplace(item.key, item.value);
}
template <class M>
auto Lookup(const M& map, const std::string& key) -> typename M::mapped_type {
  // A missing key gives a value-initialized result: GetInt returns 0 both for an absent key and
  // for a stored 0.
  auto it = map.find(key);
  return it == map.end() ? typename M::mapped_type{} : it->second;
}
}  // namespace

void MonoConfig::Clear() {
  strings_.clear();
  vec2_.clear();
  vec3_.clear();
  ints_.clear();
  floats_.clear();
}

void MonoConfig::Awake() {
  // emplace does not overwrite, so entries left from an earlier Awake would win over the lists'
  // present values.
  Clear();
  Fill(strings_, stringItems);
  Fill(vec2_, vec2Items);
  Fill(vec3_, vec3Items);
  Fill(ints_, intItems);
  Fill(floats_, floatItems);
}

void MonoConfig::OnDestroy() { Clear(); }

int MonoConfig::GetInt(const std::string& key) const { return Lookup(ints_, key); }
float MonoConfig::GetFloat(const std::string& key) const { return Lookup(floats_, key); }
Engine::Vector2 MonoConfig::GetVec2(const std::string& key) const { return Lookup(vec2_, key); }
Engine::Vector3 MonoConfig::GetVec3(const std::string& key) const { return Lookup(vec3_, key); }
// An empty optional tells a missing key from a stored empty string.
std::optional<std::string> MonoConfig::GetString(const std::string& key) const {
  auto it = strings_.find(key);
  if (it == strings_.end()) return std::nullopt;
  return it->second;
}

void MonoInjection::Awake() {
  Map.clear();
  for (auto& i : injections) Map.emplace(i.name, i.value);
}

Engine::GameObject* MonoInjection::Get(const std::string& name) const {
  auto it = Map.find(name);
  return it == Map.end() ? nullptr : it->second.get();
}

}  // namespace T7Framework

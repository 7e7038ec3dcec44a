#pragma once
// Resources packed with the application, by path without extension below the packaged
// data directory ("Loading/effect/9012"). Scene-object templates are JSON descriptions
// ("<path>.prefab.json": a name, a layer, a tag, children) built once into an inactive
// object that survives scene changes and is copied with Scene::Instantiate.
#include <optional>
#include <string>

#include "Engine/Core/Scene.h"

namespace Engine {

class Resources {
 public:
  // The template, or null (with a warning in the log) when there is no such resource or
  // it cannot be read.
  static GameObject* LoadPrefab(const std::string& path);
  // The text of "<path>" or "<path>.txt"/".json"/".bytes", or nothing.
  static std::optional<std::string> LoadText(const std::string& path);
  static void UnloadUnusedAssets();
};

}  // namespace Engine

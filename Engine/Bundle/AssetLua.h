#pragma once
// Assets as the scripts see them. Bound objects are pushed with the class of their static
// type, so an asset handed to a script goes through AnyAsset, which pushes it as its own
// class (Engine.Bundle.TextAsset, JsonAsset, AssetBundleManifest, else Engine.Bundle.Asset)
// and accepts any of them back. Include this wherever assets are bound.
#include <memory>

#include "Engine/Bundle/Asset.h"
#include "Engine/Lua/Convert.h"

namespace Engine::Bundle {

struct AnyAsset {
  std::shared_ptr<Asset> asset;
};

}  // namespace Engine::Bundle

namespace Engine::Lua {

template <>
struct Stack<Engine::Bundle::AnyAsset> {
  static int Push(lua_State* L, const Engine::Bundle::AnyAsset& a);
  static bool Is(lua_State* L, int idx) { return Stack<std::shared_ptr<Engine::Bundle::Asset>>::Is(L, idx); }
  static Engine::Bundle::AnyAsset Get(lua_State* L, int idx) {
    return {Stack<std::shared_ptr<Engine::Bundle::Asset>>::Get(L, idx)};
  }
};

}  // namespace Engine::Lua

#pragma once
// Assets as the scripts see them. Bound objects are pushed with the class of their static
// type, so an asset handed to a script goes through AnyAsset, which pushes it as its own
// class (Engine.Bundle.TextAsset, JsonAsset, AssetBundleManifest, else Engine.Bundle.Asset)
// and accepts any of them back. Include this wherever assets are bound. The classes are
// registered by AssetBundle_lua.cpp (library t7_engine_bundle_lua); the conversion is
// inline so that bindings elsewhere link without it.
#include <memory>

#include "Engine/Bundle/Asset.h"
#include "Engine/Bundle/AssetBundleManifest.h"
#include "Engine/Lua/Convert.h"

namespace Engine::Bundle {

struct AnyAsset {
  std::shared_ptr<Asset> asset;
};

}  // namespace Engine::Bundle

namespace Engine::Lua {

template <>
struct Stack<Engine::Bundle::AnyAsset> {
  static int Push(lua_State* L, const Engine::Bundle::AnyAsset& a) {
    using namespace Engine::Bundle;
    if (!a.asset) {
      lua_pushnil(L);
      return 1;
    }
    if (auto m = std::dynamic_pointer_cast<AssetBundleManifest>(a.asset)) return Lua::Push(L, m);
    if (auto j = std::dynamic_pointer_cast<JsonAsset>(a.asset)) return Lua::Push(L, j);
    if (auto t = std::dynamic_pointer_cast<TextAsset>(a.asset)) return Lua::Push(L, t);
    return Lua::Push(L, a.asset);
  }
  static bool Is(lua_State* L, int idx) { return Stack<std::shared_ptr<Engine::Bundle::Asset>>::Is(L, idx); }
  static Engine::Bundle::AnyAsset Get(lua_State* L, int idx) {
    return {Stack<std::shared_ptr<Engine::Bundle::Asset>>::Get(L, idx)};
  }
};

}  // namespace Engine::Lua

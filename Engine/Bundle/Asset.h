#pragma once
// Objects loaded from asset bundles.
//
// Every asset is an Engine::Object, so a Ref<T> to it reads as null once it is destroyed
// (a bundle unloaded with its objects). Holders of a shared_ptr keep the memory; the
// destroyed flag is what tells them the asset is gone.
//
// What kind of object an archive entry becomes is decided by its name: AssetTypes maps
// name suffixes (".prefab", ".wav", "AssetBundleManifest") to factories, the longest
// matching suffix wins, and an entry no factory claims is a TextAsset (text and bytes as
// stored). Modules with their own asset classes (audio clips, UI packages) register a
// factory for their suffix once at start-up.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "Engine/Core/Scene.h"

namespace Engine::Bundle {

// A bundle that cannot be opened or read, or an entry that cannot be turned into its asset.
struct BundleError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

using Bytes = std::vector<std::uint8_t>;

// ASCII lower case: how asset names and suffixes are compared.
std::string FoldCase(std::string_view s);
using SharedBytes = std::shared_ptr<const Bytes>;

class Asset : public Object {
 public:
  explicit Asset(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }
  // The class name scripts and typed look-ups use ("TextAsset", "JsonAsset", ...).
  virtual const char* TypeName() const = 0;

  // Marks the asset destroyed; its memory goes with the last holder.
  void Destroy() {
    if (!destroyed_) {
      destroyed_ = true;
      OnDestroyed();
    }
  }

 protected:
  virtual void OnDestroyed() {}

 private:
  std::string name_;
};

// Text and bytes exactly as stored. The bytes are shared, so readers that work in place
// (FlatBuffers tables) can keep them after the asset or its bundle is gone.
class TextAsset : public Asset {
 public:
  TextAsset(std::string name, SharedBytes bytes) : Asset(std::move(name)), bytes_(std::move(bytes)) {}
  const char* TypeName() const override { return "TextAsset"; }

  std::span<const std::uint8_t> bytes() const { return {bytes_->data(), bytes_->size()}; }
  const SharedBytes& sharedBytes() const { return bytes_; }
  std::string_view view() const { return {reinterpret_cast<const char*>(bytes_->data()), bytes_->size()}; }
  std::string text() const { return std::string(view()); }

 private:
  SharedBytes bytes_;
};

// A structured asset (prefab, material, sound descriptor, scriptable data) stored as JSON.
// `kind` is the suffix it was stored under, without the dot ("prefab", "mat").
class JsonAsset : public Asset {
 public:
  JsonAsset(std::string name, std::string kind, nlohmann::json data)
      : Asset(std::move(name)), kind_(std::move(kind)), data_(std::move(data)) {}
  const char* TypeName() const override { return "JsonAsset"; }

  const std::string& kind() const { return kind_; }
  const nlohmann::json& data() const { return data_; }

  // Parses `bytes`; malformed JSON is a BundleError naming the asset.
  static std::shared_ptr<JsonAsset> Parse(const std::string& name, std::string kind, const Bytes& bytes);

 private:
  std::string kind_;
  nlohmann::json data_;
};

class AssetTypes {
 public:
  using Factory = std::function<std::shared_ptr<Asset>(const std::string& name, SharedBytes bytes)>;

  // Entries whose name ends with `suffix` (compared without regard to case) are made by
  // `factory`. A later registration of the same suffix replaces the earlier one.
  static void Register(std::string suffix, Factory factory);
  // The asset an entry's bytes make; throws BundleError when the factory refuses them.
  static std::shared_ptr<Asset> Make(const std::string& name, SharedBytes bytes);
};

}  // namespace Engine::Bundle

#pragma once
// UI packages: named sets of component descriptions, read from JSON (format in README.md
// beside this file), from which the UI's objects are built by name.
//
// A package is added once and found by its name or id until removed; components refer to
// components of other packages by URL ("ui://Package/Item"), which must be added by then
// (a package's `dependencies` list them for the loader, which adds them). Adding reads and
// checks the whole description: a malformed one throws PackageError naming the source,
// the member and the fault, and adds nothing.
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Engine/UI/UIComponent.h"

namespace Engine::UI {

struct PackageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

namespace detail {
struct ComponentDesc;
}

// Calls the toolkit makes while it builds from packages, for the binding of components to
// scripts and the localization of titles. Each may be left empty.
struct PackageHooks {
  // A component built from a package item, before its construction is announced: what it
  // returns becomes the component's scriptBinding (an empty value: no script side).
  std::function<std::any(const class Package&, const std::string& itemName, UIComponent*)> bindComponent;
  // A component built from a package item (the root of an item, not an inline one).
  std::function<void(UIComponent*)> onComponentConstructed;
  std::function<void(UIComponent*)> onComponentDisposed;
  // Every object read from a package, once it is set up and added to its parent.
  std::function<void(UIObject*)> onObjectSetup;
  // After a button or label is set up: true when the hook set its title (the package's
  // own title stays otherwise).
  std::function<bool(UIObject*)> trySetTitle;
};

// Classes of the application that back package items or every list: registered by name
// (the name scripts use), then attached to an item URL. Building that item makes an object
// of the class instead of the item's own kind.
class ItemClasses {
 public:
  using Creator = std::function<std::shared_ptr<UIComponent>()>;
  static void Register(const std::string& typeName, Creator creator);
  static bool Has(const std::string& typeName);
  // False (and nothing set) when the type is not registered.
  static bool SetForItem(const std::string& url, const std::string& typeName);
  static void SetForItem(const std::string& url, Creator creator);
  // Every list read from a package is made by this (none: the toolkit's own List).
  static void SetForLists(Creator creator);
  // The creator for an item, by either URL form, or none.
  static Creator ForItem(const std::string& packageName, const std::string& itemName);
  static Creator ForList();
  // Forgets the item and list extensions (registered types stay).
  static void Clear();
};

class Package {
 public:
  // Reads the bytes of a named asset; none when it does not exist.
  using LoadFunc = std::function<std::optional<std::string>(const std::string& name)>;

  ~Package();

  const std::string& name() const { return name_; }
  const std::string& id() const { return id_; }
  // Where it was read from (the path or the asset name given to the loader).
  const std::string& assetPath() const { return assetPath_; }
  // Each entry holds at least "name" (and usually "id") of a package this one uses.
  const std::vector<std::map<std::string, std::string>>& dependencies() const { return dependencies_; }
  std::vector<std::string> componentNames() const;
  // Whether the package was added with a resource loader, and a resource's bytes from it.
  bool hasResources() const { return static_cast<bool>(resources_); }
  std::optional<std::string> LoadResource(const std::string& name) const;
  bool HasComponent(const std::string& itemName) const;

  // Builds the component `itemName` of this package; none when it has no such item.
  // Throws PackageError when the item refers to a package or item that is not there.
  std::shared_ptr<UIObject> CreateObject(const std::string& itemName) const;

  // ---- the registry ----

  // From a file: `path` with ".json" appended unless it ends so. A relative path is looked
  // for under the packaged data directory, then the application's data directory, then
  // the working directory. Throws PackageError when no file is found or it is malformed.
  // A package whose name is already added is returned as it is.
  static Package* AddPackage(const std::string& path);
  // From a loader (an asset bundle, memory): asks `load` for assetPath + ".json".
  static Package* AddPackage(const std::string& assetPath, const LoadFunc& load);
  // From a description loader and a resource loader (textures, sounds) that the package
  // keeps for its pictures.
  static Package* AddPackage(const std::string& assetPath, const LoadFunc& load, LoadFunc resources);
  // From description text (origin names it in errors).
  static Package* AddPackageFromText(const std::string& jsonText, const std::string& origin);

  static Package* GetByName(const std::string& name);
  static Package* GetById(const std::string& id);
  static std::vector<Package*> GetPackages();
  // By name or id; false when no such package was added. Objects built from it stay.
  static bool RemovePackage(const std::string& nameOrId);
  static void RemoveAllPackages();

  // None when the package or the item is unknown.
  static std::shared_ptr<UIObject> CreateObject(const std::string& packageName, const std::string& itemName);
  // "ui://Package/Item" (package by name or id) or "ui://" + package id + item id, the form
  // items name each other by; none when unknown or not such a URL.
  static std::shared_ptr<UIObject> CreateObjectFromURL(const std::string& url);
  // The package name and item name a URL of either form names, or none.
  static std::optional<std::pair<std::string, std::string>> ResolveURL(const std::string& url);
  static std::string GetItemURL(const std::string& packageName, const std::string& itemName);

  static PackageHooks& hooks();
  static void RaiseDisposed(UIComponent* c);

 private:
  Package() = default;
  friend struct PackageBuilder;
  std::string name_, id_, assetPath_;
  LoadFunc resources_;
  std::vector<std::map<std::string, std::string>> dependencies_;
  std::map<std::string, std::shared_ptr<detail::ComponentDesc>> items_;
};

}  // namespace Engine::UI

#pragma once
// The UI toolkit's link to the scripts and to the bundles (class-wide state only).
//
// Components built from packages get their script side through the scripts' "screenbinder"
// (by package and item name) or, when it has none, "extensionBinder" (by the item's URL of
// package id and item id); both are looked up by Init and forgotten by UnInit. Without them
// the hooks do nothing and components have no script side.
//
// Packages come from the bundles "ui/<name>/desc" and, when the installed content has it,
// "ui/<name>/res" (textures and sounds), with the packages they depend on; in the local
// resources mode straight from "Assets/SCUI/ui/<name>" of the project.
//
// Frame thread only.
#include <any>
#include <map>
#include <memory>
#include <string>

#include "Engine/Core/Math.h"
#include "Engine/Core/ProcessState.h"
#include "Engine/Render/Material.h"
#include "Engine/UI/DisplayObject.h"
#include "Engine/UI/Package.h"
#include "Engine/UI/Widgets.h"
#include "T7Framework/ScriptContracts/ScriptInterfaces.h"

namespace Engine {
class Camera;
}

namespace T7Framework::ForScreen {

class T7ScreenUtility {
 public:
  static inline std::shared_ptr<ForScript::IScreenComponentBindLua> binder;
  static inline std::shared_ptr<ForScript::IScreenComponentExtensionBindLua> extensionBinder;
  // Materials cloned for alpha masks, per image loader.
  static inline std::map<const Engine::UI::UIObject*, std::shared_ptr<Engine::Material>> mCache;

  // The material asset of the alpha mask and the requester flag of its painting mode.
  static constexpr const char* kAlphaMaskMaterial = "shaders/AlphaMask.mat";
  static constexpr int kAlphaMaskRequester = 4096;

  static void Init();
  static void UnInit();
  // Routes the toolkit's construction, disposal, set-up and title hooks here.
  static void InstallHooks();

  // The script table bound to a component (an Engine::Lua::Table), or an empty value.
  static std::any Bind(const Engine::UI::Package& package, const std::string& itemName,
                       Engine::UI::UIComponent* component);
  static void OnConstruct(Engine::UI::UIObject* obj);
  static void OnDispose(Engine::UI::UIObject* obj);
  static void OnInit(Engine::UI::UIObject* obj);
  static void OnGet(Engine::UI::UIObject* obj);
  static void OnRest(Engine::UI::UIObject* obj);
  static void OnScreenObjectSetupAfterAdd(Engine::UI::UIObject* obj);

  static bool TrySetTitleLanguage(Engine::UI::UIObject* obj, const std::string& _langKey);

  static Engine::UI::Package* AddPackage(const std::string& _pkgName);
  static Engine::UI::Package* Load(const std::string& _pkgName);
  static void RemovePackage(const std::string& _pkgName);

  static Engine::Vector3 ConvertToWorldPos(Engine::UI::UIObject* obj, Engine::Camera* camera, Engine::Vector2 localPos);
  static Engine::Vector3 GetGlobalPosByChildObj(Engine::UI::UIObject* obj, Engine::Vector2 localPos);
  static Engine::Vector2 ConvertToRootPos(Engine::UI::UIObject* obj);
  static Engine::UI::UIObject* GetPointerOverUIObject();

  static void EnableAlphaMask(Engine::UI::Loader* loader, bool _cloneMaterial);
  static void DisableAlphaMask(Engine::UI::Loader* loader);

  static Engine::UI::LineMesh* GetLineMesh(Engine::UI::Graphics* graphics);

  // A material asset, read once and shared (never destroyed here); none when missing.
  static std::shared_ptr<Engine::Material> SharedMaterial(const std::string& fullName);

  // The camera that draws the UI (none: world positions use the main camera, if any).
  static inline Engine::Camera* uiCamera = nullptr;

 private:
  static void ResetState();
  static const Engine::ProcessStateReset processReset_;
};

inline const Engine::ProcessStateReset T7ScreenUtility::processReset_{"T7ScreenUtility", Engine::ResetStage::Services,
                                                                       &T7ScreenUtility::ResetState};

}  // namespace T7Framework::ForScreen

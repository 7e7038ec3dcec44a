/*
 * Adds the packages that a panel's own package depends on when the component starts, and takes the
 * dissolve filter off the panel's UI when it is disabled. Awake looks up the panel that both later
 * steps use; without one they leave packages and filters alone.
 */
#include "T7Framework/ForScreen/ScreenImageDissolve.h"

#include "Engine/UI/Package.h"
#include "T7Framework/ForScreen/DissolveFilter.h"
#include "T7Framework/Utils/Log.h"

namespace T7Framework::ForScreen {

void ScreenImageDissolve::Awake() {
  uiPanel = gameObject()->GetComponent<Engine::UI::UIPanel>();
  inited = false;
}

void ScreenImageDissolve::Start() {
  if (uiPanel) {
    if (auto* pkg = Engine::UI::Package::GetByName(uiPanel->packageName)) {
      auto deps = pkg->dependencies();
      for (auto& entry : deps) {
        auto it = entry.find("name");
        if (it == entry.end() || it->second.empty()) continue;
        // Caught per entry, so one failing dependency leaves the rest to be tried.
        try {
          Engine::UI::Package::AddPackage(kDependencyRoot + it->second);
        } catch (const std::exception& e) {
          Utils::Log::E("{0}", Engine::Args(std::string(e.what())));
        }
      }
    }
  }
  inited = true;
}

void ScreenImageDissolve::OnDisable() {
  if (uiPanel && uiPanel->ui) DissolveFilter::Disable(uiPanel->ui.get());
}

}  // namespace T7Framework::ForScreen

/*
 * Holds one shared asset source, which InstallScreenAssets replaces and CurrentScreenAssets hands
 * out as an unowned pointer.
 */
#include "T7Framework/ForScreen/ScreenAssets.h"

#include "Engine/Core/ProcessState.h"

namespace T7Framework::ForScreen {

namespace {
std::shared_ptr<IScreenAssets>& Installed() {
  // Never deleted, so it stays usable while other statics are destroyed.
  static auto* p = new std::shared_ptr<IScreenAssets>();
  return *p;
}
const Engine::ProcessStateReset g_reset{"ScreenAssets", Engine::ResetStage::Services, [] { Installed().reset(); }};
}  // namespace

IScreenAssets* CurrentScreenAssets() { return Installed().get(); }
void InstallScreenAssets(std::shared_ptr<IScreenAssets> assets) { Installed() = std::move(assets); }

}  // namespace T7Framework::ForScreen

#pragma once
// Copies of an effect's materials per clipping group of the UI, so that clipping one group
// never changes what another shows. Copies are made once per effect and group and kept for
// the process; a group not drawn in this frame or the previous one hands its copies over
// to the next group that asks.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "Engine/Core/ProcessState.h"
#include "Engine/UI/Widgets.h"

namespace T7Framework::ForScreen {

using MaterialArray = std::vector<std::shared_ptr<Engine::Material>>;

struct GoWrapperGroup {
  std::uint32_t group = 0;
  std::int32_t frame = 0;
  std::vector<MaterialArray> materials;
};

struct GoWrapperMaterials {
  std::int32_t sfxId = 0;
  std::vector<MaterialArray> materials;  // the renderers' own
  std::vector<GoWrapperGroup> groups;
};

class GoWrapperMaterialsManager : public Engine::UI::IWrapperMaterials {
 public:
  // The one manager, which the toolkit's wrappers use from the first call on.
  static GoWrapperMaterialsManager& Instance();

  std::map<std::int32_t, GoWrapperMaterials> goWrapperMats;
  bool firstMaterialInFrame = false;

  void addSfx(int sfxId, const std::vector<Engine::UI::RendererInfo>& renderers) override;
  void getSfxMat(int sfxId, std::uint32_t group, const std::vector<Engine::UI::RendererInfo>& renderers) override;
  void disposeSfxMat(int sfxId) override;

 private:
  static GoWrapperMaterials MakeEntry(int sfxId, const std::vector<Engine::UI::RendererInfo>& renderers);
  static void ResetState();
  static const Engine::ProcessStateReset processReset_;
};

inline const Engine::ProcessStateReset GoWrapperMaterialsManager::processReset_{
    "GoWrapperMaterialsManager", Engine::ResetStage::Services, &GoWrapperMaterialsManager::ResetState};

}  // namespace T7Framework::ForScreen

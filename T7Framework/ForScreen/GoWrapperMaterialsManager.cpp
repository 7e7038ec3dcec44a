/*
 * Gives each clipping group its own clones of an effect's materials and puts them on the
 * renderers. The first call for an effect records the renderers' own materials, and later clones
 * are made from that record. getSfxMat then finds, takes over or creates the group's set, stamps
 * it with the current frame and assigns it.
 */
#include "T7Framework/ForScreen/GoWrapperMaterialsManager.h"

#include <algorithm>

#include "Engine/Core/Time.h"

namespace T7Framework::ForScreen {

GoWrapperMaterialsManager& GoWrapperMaterialsManager::Instance() {
  static auto* m = new GoWrapperMaterialsManager();
  // The manager is never deleted, so the pointer given to the toolkit stays valid until the
  // process ends.
  Engine::UI::SceneObjectWrapper::materialsManager = m;
  return *m;
}

GoWrapperMaterials GoWrapperMaterialsManager::MakeEntry(int sfxId, const std::vector<Engine::UI::RendererInfo>& renderers) {
  GoWrapperMaterials e;
  e.sfxId = sfxId;
  // This must see the renderers before getSfxMat replaces their materials, or later clones would
  // be made from clones.
  for (auto& r : renderers) e.materials.push_back(r.materials);
  return e;
}

void GoWrapperMaterialsManager::addSfx(int sfxId, const std::vector<Engine::UI::RendererInfo>& renderers) {
  if (sfxId == 0 || goWrapperMats.count(sfxId)) return;
  goWrapperMats.emplace(sfxId, MakeEntry(sfxId, renderers));
}

void GoWrapperMaterialsManager::getSfxMat(int sfxId, std::uint32_t group,
                                          const std::vector<Engine::UI::RendererInfo>& renderers) {
  if (sfxId == 0 || renderers.empty()) return;
  auto it = goWrapperMats.find(sfxId);
  if (it == goWrapperMats.end()) it = goWrapperMats.emplace(sfxId, MakeEntry(sfxId, renderers)).first;
  GoWrapperMaterials& entry = it->second;
  // At F = 100 a set stamped 99 or 100 is still in use, while one stamped 98 can be taken over.
  const auto F = static_cast<std::int32_t>(Engine::Time::frameCount());

  GoWrapperGroup* candidate = nullptr;
  for (auto& g : entry.groups) {
    if (g.group == group) {
      candidate = &g;
      if (g.frame == F) {
        firstMaterialInFrame = false;
      } else {
        firstMaterialInFrame = true;
        g.frame = F;
      }
    } else if (candidate) {
      // keep the candidate
    } else if (g.frame > F || g.frame < F - 1) {
      // Not drawn in this frame or the last: its copies are free for this group.
      g.frame = F;
      g.group = group;
      firstMaterialInFrame = true;
      candidate = &g;
    } else {
      candidate = nullptr;
    }
  }
  if (!candidate) {
    GoWrapperGroup g;
    g.group = group;
    g.frame = F;
    for (auto& array : entry.materials) {
      MaterialArray copies;
      // Empty slots are kept as null so that the clones stay at the same index as the originals.
      for (auto& m : array) copies.push_back(m ? m->Clone() : nullptr);
      g.materials.push_back(std::move(copies));
    }
    entry.groups.push_back(std::move(g));
    candidate = &entry.groups.back();
    firstMaterialInFrame = true;
  }
  // The renderer count can differ from the one recorded at the first call; renderers beyond it
  // keep their materials.
  std::size_t n = std::min(renderers.size(), candidate->materials.size());
  for (std::size_t i = 0; i < n; ++i)
    if (renderers[i].renderer) renderers[i].renderer->sharedMaterials = candidate->materials[i];
}

void GoWrapperMaterialsManager::disposeSfxMat(int) {}

void GoWrapperMaterialsManager::ResetState() {
  auto& m = Instance();
  m.goWrapperMats.clear();
  m.firstMaterialInFrame = false;
}

}  // namespace T7Framework::ForScreen

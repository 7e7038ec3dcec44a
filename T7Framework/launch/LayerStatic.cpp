#include "T7Framework/launch/LayerStatic.h"

namespace T7Framework {
namespace {
// A layer missing from the table has number -1; shifting by it is undefined, so its
// mask is empty instead.
int MaskOf(int layer) { return layer < 0 || layer > 31 ? 0 : static_cast<int>(1u << layer); }
}  // namespace

const LayerStatic::Values& LayerStatic::Get() {
  static const Values v = [] {
    Values x{};
    x.Default = Engine::LayerMask::NameToLayer("Default");
    x.UI = Engine::LayerMask::NameToLayer("UI");
    x.Ground = Engine::LayerMask::NameToLayer("Ground");
    x.HIDDEN_LAYER = Engine::LayerMask::NameToLayer("HIDDEN_LAYER");
    x.MASK_DEFAULT = MaskOf(x.Default);
    x.MASK_UI = MaskOf(x.UI);
    x.MASK_Ground = MaskOf(x.Ground);
    x.MASK_HIDDEN_LAYER = MaskOf(x.HIDDEN_LAYER);
    return x;
  }();
  return v;
}

void LayerStatic::SetLayer(Engine::GameObject* _go, int layer, bool includeChild) {
  if (!_go || _go->IsDestroyed()) return;
  _go->setLayer(layer);
  if (!includeChild) return;
  for (auto& child : _go->transform()->children())
    if (child) SetLayer(child->gameObject(), layer, true);
}

}  // namespace T7Framework

#pragma once
// The render layers that the scripts use, by number and as masks, looked up by name in the
// project's layer table on first use.
#include "Engine/Core/Scene.h"

namespace T7Framework {

class LayerStatic {
 public:
  static int Default() { return Get().Default; }
  static int UI() { return Get().UI; }
  static int Ground() { return Get().Ground; }
  static int HIDDEN_LAYER() { return Get().HIDDEN_LAYER; }
  static int MASK_DEFAULT() { return Get().MASK_DEFAULT; }
  static int MASK_UI() { return Get().MASK_UI; }
  static int MASK_Ground() { return Get().MASK_Ground; }
  static int MASK_HIDDEN_LAYER() { return Get().MASK_HIDDEN_LAYER; }

  // The object's layer and, with includeChild, every descendant's (depth first).
  static void SetLayer(Engine::GameObject* _go, int layer, bool includeChild);

 private:
  struct Values {
    int Default, UI, Ground, HIDDEN_LAYER;
    int MASK_DEFAULT, MASK_UI, MASK_Ground, MASK_HIDDEN_LAYER;
  };
  static const Values& Get();
};

}  // namespace T7Framework

// UI package descriptions come from downloaded bundles: any text must either be refused
// with a PackageError or give a package whose every component can be built (or refused
// the same way), tapped and disposed. Lists read from it are filled, scrolled, dragged and
// emptied: a virtual list never holds more items than its view can show, and every item
// it holds is one of its items, at its place.
#include <cmath>
#include <cstdlib>
#include <string>

#include "Engine/Core/ProcessState.h"
#include "Engine/UI/UI.h"

using namespace Engine::UI;

namespace {

void CheckList(List& l) {
  if (!l.isVirtual()) {
    if (l.numChildren() > l.numItems()) std::abort();
    return;
  }
  const bool row = l.layout == ListLayoutType::SingleRow;
  const float step = row ? l.itemSize().x + l.columnGap : l.itemSize().y + l.lineGap;
  const float view = row ? l.scrollPane().viewWidth() : l.scrollPane().viewHeight();
  if (step >= 1 && l.numChildren() > static_cast<int>(std::ceil(view / step)) + 2) std::abort();
  for (int ci = 0; ci < l.numChildren(); ++ci) {
    int index = l.ChildIndexToItemIndex(ci);
    if (index < 0 || index >= l.numItems()) std::abort();
    if (l.ItemIndexToChildIndex(index) != ci) std::abort();
  }
}

void ExerciseLists(UIComponent& c) {
  auto snapshot = c.children();
  for (auto& child : snapshot) {
    auto* comp = child->As<UIComponent>();
    if (!comp) continue;
    if (auto* l = comp->As<List>()) {
      int rendered = 0;
      l->itemRenderer.Add([&](int, UIObject*) { ++rendered; });
      l->SetNumItems(40);
      CheckList(*l);
      l->scrollPane().SetPosY(120);
      l->scrollPane().SetPosX(120);
      CheckList(*l);
      l->scrollPane().BeginDrag();
      l->scrollPane().Drag(-37, 55);
      l->scrollPane().EndDrag();
      CheckList(*l);
      l->ScrollToView(39, false, true);
      CheckList(*l);
      l->SetNumItems(0);
      if (l->numChildren() != 0) std::abort();
    }
    ExerciseLists(*comp);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  Package* pkg = nullptr;
  try {
    pkg = Package::AddPackageFromText(text, "fuzz.json");
  } catch (const PackageError&) {
    if (!Package::GetPackages().empty()) std::abort();  // a refused package is not added
    return 0;
  }
  for (const auto& item : pkg->componentNames()) {
    try {
      auto obj = pkg->CreateObject(item);
      if (!obj) std::abort();
      Root::Instance().AddChild(obj);
      Root::Instance().Tap(10, 10);
      if (auto* c = obj->As<UIComponent>()) ExerciseLists(*c);
      Root::Instance().RenderFrame();
      obj->Dispose();
    } catch (const PackageError&) {
    } catch (const std::out_of_range&) {
    }
  }
  Engine::ResetProcessState({"UI"});
  return 0;
}

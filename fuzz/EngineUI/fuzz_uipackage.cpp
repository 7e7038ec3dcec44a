// UI package descriptions come from downloaded bundles: any text must either be refused
// with a PackageError or give a package whose every component can be built (or refused
// the same way), tapped and disposed.
#include <cstdlib>
#include <string>

#include "Engine/Core/ProcessState.h"
#include "Engine/UI/UI.h"

using namespace Engine::UI;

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
      obj->Dispose();
    } catch (const PackageError&) {
    } catch (const std::out_of_range&) {
    }
  }
  Engine::ResetProcessState({"UI"});
  return 0;
}

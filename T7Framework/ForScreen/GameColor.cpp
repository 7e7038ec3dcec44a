/*
 * Turns the colour configuration into two static name lookups. Init fetches the asset, FromJson
 * checks and parses it, and the lookups are then filled from the new instance. GetColor and
 * GetGradientColor read only those lookups and return copies, so before a successful Init they
 * give their defaults.
 */
#include "T7Framework/ForScreen/GameColor.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "Engine/Bundle/Asset.h"
#include "T7Framework/ForScreen/ScreenAssets.h"
#include "T7Framework/Utils/Log.h"

namespace T7Framework::ForScreen {

std::shared_ptr<GameColor> GameColor::FromJson(const nlohmann::json& doc) {
  // This always throws, and the code after each check relies on that: it reads the value without
  // testing it again.
  auto fail = [](const std::string& where, const std::string& what) {
    throw std::invalid_argument(fmt::format("{}: {}: {}", kConfigAsset, where, what));
  };
  if (!doc.is_object()) fail("(top)", "expected an object");
  auto out = std::make_shared<GameColor>();
  auto entries = [&](const char* key) -> const nlohmann::json* {
    auto it = doc.find(key);
    // A missing list is allowed and skipped, while a member of another type is an error.
    if (it == doc.end()) return nullptr;
    if (!it->is_array()) fail(key, "expected a list");
    return &*it;
  };
  auto nameOf = [&](const nlohmann::json& e, const std::string& at) {
    if (!e.is_object() || !e.contains("name") || !e["name"].is_string()) fail(at, "expected an entry with a text \"name\"");
    return e["name"].get<std::string>();
  };
  if (auto* list = entries("colors")) {
    for (std::size_t i = 0; i < list->size(); ++i) {
      // The position goes into the message: a text in the third colour is reported at
      // "colors[2].color".
      std::string at = fmt::format("colors[{}]", i);
      const auto& e = (*list)[i];
      ColorData d{nameOf(e, at), {}};
      const auto c = e.find("color");
      if (c == e.end() || !c->is_array() || c->size() != 4) fail(at + ".color", "expected [r, g, b, a]");
      float v[4];
      for (int k = 0; k < 4; ++k) {
        if (!(*c)[k].is_number()) fail(at + ".color", "expected numbers");
        v[k] = (*c)[k].get<float>();
      }
      d.color = {v[0], v[1], v[2], v[3]};
      out->colors.push_back(std::move(d));
    }
  }
  if (auto* list = entries("gradientColors")) {
    for (std::size_t i = 0; i < list->size(); ++i) {
      std::string at = fmt::format("gradientColors[{}]", i);
      const auto& e = (*list)[i];
      GradientColorData d{nameOf(e, at), {}};
      if (!e.contains("color")) fail(at + ".color", "missing");
      d.color = Engine::Gradient::FromJson(e["color"], std::string(kConfigAsset) + ": " + at + ".color");
      out->gradientColors.push_back(std::move(d));
    }
  }
  return out;
}

void GameColor::Init() {
  auto* assets = CurrentScreenAssets();
  auto asset = assets ? std::dynamic_pointer_cast<Engine::Bundle::JsonAsset>(assets->Get(kConfigAsset)) : nullptr;
  // With no asset source, no such asset or one that is not JSON, the current instance and lookups
  // stay as they are.
  if (!asset) return;
  try {
    // FromJson throws before the assignment takes place, so a faulty configuration leaves the
    // earlier instance and both lookups untouched.
    instance = FromJson(asset->data());
  } catch (const std::exception& e) {
    Utils::Log::E("{0}", Engine::Args(std::string(e.what())));
    return;
  }
  if (!instance->colors.empty()) {
    colorLookup.clear();
    // emplace ignores a name that is already present, which is what makes the first entry win;
    // assigning through [] would let the last one win.
    for (auto& c : instance->colors) colorLookup.emplace(c.name, c.color);
  }
  if (!instance->gradientColors.empty()) {
    gradientColorLookup.clear();
    for (auto& g : instance->gradientColors) gradientColorLookup.emplace(g.name, g.color);
  }
}

Engine::ColorRGBA GameColor::GetColor(const std::string& _name) {
  auto it = colorLookup.find(_name);
  return it == colorLookup.end() ? Engine::ColorRGBA{1, 1, 1, 1} : it->second;
}

Engine::Gradient GameColor::GetGradientColor(const std::string& _name) {
  auto it = gradientColorLookup.find(_name);
  return it == gradientColorLookup.end() ? Engine::Gradient() : it->second;
}

void GameColor::ResetState() {
  instance.reset();
  colorLookup.clear();
  gradientColorLookup.clear();
}

}  // namespace T7Framework::ForScreen

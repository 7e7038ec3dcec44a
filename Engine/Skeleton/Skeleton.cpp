/*
 * Turns a JSON skeleton document into checked data and plays its animations over time. An asset
 * parses its text once, and the scene and UI components build a Skeleton from the result. Their
 * Update passes the frame time to an AnimationState, which advances the entry on each track, and
 * the entry calls its event and completion handlers. Entries point into the animation list of the
 * data, so that data must outlive them and its list must not change while they play.
 */
#include "Engine/Skeleton/Skeleton.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "Engine/Core/Log.h"
#include "Engine/Core/Time.h"

namespace Engine::Rig {

const Animation* SkeletonData::FindAnimation(const std::string& n) const {
  for (auto& a : animations)
    if (a.name == n) return &a;
  return nullptr;
}

// The index doubles as a parent link, and -1 matches the value BoneData uses for no parent.
int SkeletonData::FindBone(const std::string& n) const {
  for (std::size_t i = 0; i < bones.size(); ++i)
    if (bones[i].name == n) return static_cast<int>(i);
  return -1;
}

// Example: a root at (0, 0) turned 90 degrees has a child at x = 2 with length 1 and no rotation
// of its own. The child's origin lands at (0, 2), its tip at height 3, and the result is 3.
float SkeletonData::Height() const {
  // World origins of the bones, parents first, with each bone's tip along its rotation.
  std::vector<float> wx(bones.size()), wy(bones.size()), wr(bones.size());
  // Starting at 0 means a skeleton wholly below the origin, or one without bones, has height 0.
  float top = 0;
  // One pass is enough because a parent's index is lower than its child's, which FromJson
  // enforces.
  for (std::size_t i = 0; i < bones.size(); ++i) {
    const auto& b = bones[i];
    float px = 0, py = 0, pr = 0;
    if (b.parent >= 0) {
      const auto p = static_cast<std::size_t>(b.parent);
      px = wx[p];
      py = wy[p];
      pr = wr[p];
    }
    const float rad = pr * std::numbers::pi_v<float> / 180.0f;
    wx[i] = px + b.x * std::cos(rad) - b.y * std::sin(rad);
    wy[i] = py + b.x * std::sin(rad) + b.y * std::cos(rad);
    wr[i] = pr + b.rotation;
    const float tr = wr[i] * std::numbers::pi_v<float> / 180.0f;
    top = std::max({top, wy[i], wy[i] + b.length * std::sin(tr)});
  }
  return top;
}

std::shared_ptr<SkeletonData> SkeletonData::FromJson(const nlohmann::json& doc, const std::string& origin) {
  // Throws on every call, so the code after a failed check never runs and can rely on what was
  // checked.
  auto fail = [&](const std::string& where, const std::string& what) -> void {
    throw std::invalid_argument(fmt::format("skeleton {}: {}: {}", origin, where, what));
  };
  if (!doc.is_object()) fail("(top)", "expected an object");
  auto d = std::make_shared<SkeletonData>();
  d->name = origin;
  auto num = [&](const nlohmann::json& o, const char* key, const std::string& where) -> float {
    if (!o.contains(key)) return 0;
    if (!o[key].is_number()) fail(where + "." + key, "expected a number");
    const float v = o[key].get<float>();
    // JSON numbers are read as doubles: 1e39 is finite there but too large for a float, and is
    // caught here.
    if (!std::isfinite(v)) fail(where + "." + key, "expected a finite number");
    return v;
  };
  auto str = [&](const nlohmann::json& o, const char* key, const std::string& where, bool required) -> std::string {
    if (!o.contains(key)) {
      if (required) fail(where + "." + key, "missing");
      return {};
    }
    if (!o[key].is_string()) fail(where + "." + key, "expected a text");
    return o[key].get<std::string>();
  };
  if (doc.contains("bones")) {
    if (!doc["bones"].is_array()) fail("bones", "expected a list");
    for (std::size_t i = 0; i < doc["bones"].size(); ++i) {
      const auto& b = doc["bones"][i];
      const std::string at = fmt::format("bones[{}]", i);
      if (!b.is_object()) fail(at, "expected an object");
      BoneData bd;
      bd.name = str(b, "name", at, true);
      // Parents and slots refer to bones by name, so a duplicate would be ambiguous.
      if (d->FindBone(bd.name) >= 0) fail(at + ".name", "a second bone named " + bd.name);
      const std::string parent = str(b, "parent", at, false);
      if (!parent.empty()) {
        // The bone is not in the list yet, so it can find neither itself nor a later bone. This
        // rules out cycles.
        bd.parent = d->FindBone(parent);
        if (bd.parent < 0) fail(at + ".parent", "no earlier bone named " + parent);
      }
      bd.x = num(b, "x", at);
      bd.y = num(b, "y", at);
      bd.rotation = num(b, "rotation", at);
      bd.length = num(b, "length", at);
      d->bones.push_back(bd);
    }
  }
  if (doc.contains("slots")) {
    if (!doc["slots"].is_array()) fail("slots", "expected a list");
    for (std::size_t i = 0; i < doc["slots"].size(); ++i) {
      const auto& s = doc["slots"][i];
      const std::string at = fmt::format("slots[{}]", i);
      if (!s.is_object()) fail(at, "expected an object");
      SlotData sd;
      sd.name = str(s, "name", at, true);
      const std::string bone = str(s, "bone", at, true);
      // Needs the complete bone list, so slots are read after bones whatever their order in the
      // document.
      sd.bone = d->FindBone(bone);
      if (sd.bone < 0) fail(at + ".bone", "no bone named " + bone);
      sd.attachment = str(s, "attachment", at, false);
      d->slots.push_back(sd);
    }
  }
  if (doc.contains("skins")) {
    if (!doc["skins"].is_object()) fail("skins", "expected an object of skin -> slots");
    for (auto it = doc["skins"].begin(); it != doc["skins"].end(); ++it) {
      if (!it.value().is_object()) fail("skins." + it.key(), "expected an object of slot -> attachments");
      // Creates the entry even when the skin lists no slots, so SetSkin accepts an empty skin.
      auto& skin = d->skins[it.key()];
      for (auto s = it.value().begin(); s != it.value().end(); ++s) {
        const std::string at = "skins." + it.key() + "." + s.key();
        if (!s.value().is_array()) fail(at, "expected a list of attachment names");
        for (auto& a : s.value()) {
          if (!a.is_string()) fail(at, "expected a text");
          skin[s.key()].push_back(a.get<std::string>());
        }
      }
    }
  }
  if (doc.contains("animations")) {
    if (!doc["animations"].is_object()) fail("animations", "expected an object of name -> animation");
    for (auto it = doc["animations"].begin(); it != doc["animations"].end(); ++it) {
      const std::string at = "animations." + it.key();
      if (!it.value().is_object()) fail(at, "expected an object");
      Animation a;
      a.name = it.key();
      a.duration = num(it.value(), "duration", at);
      if (a.duration < 0) fail(at + ".duration", "expected zero or more");
      if (it.value().contains("events")) {
        const auto& ev = it.value()["events"];
        if (!ev.is_array()) fail(at + ".events", "expected a list");
        for (std::size_t i = 0; i < ev.size(); ++i) {
          const std::string eat = fmt::format("{}.events[{}]", at, i);
          if (!ev[i].is_object()) fail(eat, "expected an object");
          EventData e{num(ev[i], "time", eat), str(ev[i], "name", eat, true)};
          if (e.time < 0 || e.time > a.duration) fail(eat + ".time", "outside the animation");
          a.events.push_back(e);
        }
        // Stable, so events with equal times keep their document order.
        std::stable_sort(a.events.begin(), a.events.end(), [](auto& x, auto& y) { return x.time < y.time; });
      }
      d->animations.push_back(std::move(a));
    }
  }
  return d;
}

std::shared_ptr<SkeletonData> SkeletonData::Parse(const std::string& text, const std::string& origin) {
  // With exceptions turned off the parser returns a discarded value, which lets the error below
  // name the document.
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded()) throw std::invalid_argument(fmt::format("skeleton {}: not a JSON document", origin));
  return FromJson(doc, origin);
}

std::shared_ptr<SkeletonData> SkeletonDataAsset::GetSkeletonData(bool quiet) {
  // A failure is remembered as well as a success, so bad text is parsed once and changing json
  // afterwards has no effect.
  if (data_ || failed_) return data_;
  try {
    data_ = SkeletonData::Parse(json, name);
  } catch (const std::exception& e) {
    failed_ = true;
    if (!quiet) Debug::LogError(e.what());
  }
  return data_;
}

bool Skeleton::SetSkin(const std::string& n) {
  // An unknown name leaves the current skin as it was.
  if (!data_->skins.count(n)) return false;
  skin_ = n;
  return true;
}

void TrackEntry::Rewind() { trackTime = 0; }

void TrackEntry::RemoveComplete(const std::shared_ptr<Handler>& h) {
  // Compares pointers, as std::function objects cannot be compared. It removes every entry for
  // that handler and does nothing when there is none.
  std::erase(complete_, h);
}

void TrackEntry::Advance(float dt) {
  const float prev = trackTime;
  // The time moves before handlers run, so a handler that rewinds the entry is not overwritten.
  trackTime += dt;
  const float len = animationEnd - animationStart;
  int completions = 0;
  std::vector<const EventData*> crossed;
  if (len <= 0) {
    // A zero length cannot be divided by. A looping entry completes once per positive step,
    // another only on the step that leaves time 0.
    completions = (loop || prev <= 0) && dt > 0 ? 1 : 0;
  } else if (loop) {
    // Counts the loop boundaries passed. With length 1.5, going from 1.4 to 2.1 moves from loop 0
    // to loop 1: one completion, and an event at 0.5 fires because its second occurrence is at
    // 2.0.
    const auto c0 = static_cast<long>(std::floor(prev / len)), c1 = static_cast<long>(std::floor(trackTime / len));
    completions = static_cast<int>(c1 - c0);
    for (long c = c0; c <= c1; ++c)
      for (auto& e : animation_->events) {
        const float at = static_cast<float>(c) * len + e.time - animationStart;
        if (at > prev && at <= trackTime) crossed.push_back(&e);
      }
  } else {
    // True only on the step that reaches the end, although the track time keeps growing after it.
    completions = prev < len && trackTime >= len ? 1 : 0;
    for (auto& e : animation_->events) {
      const float at = e.time - animationStart;
      if (at > prev && at <= trackTime) crossed.push_back(&e);
    }
  }
  // Handlers may add or remove handlers, or rewind this entry, while they run.
  for (const EventData* e : crossed)
    for (auto h : std::vector(event_)) (*h)(*this, *e);
  // Completions come after all events of the step. Handlers run from a copy of the list, so one
  // removed meanwhile may still be called in that round.
  for (int i = 0; i < completions; ++i)
    for (auto h : std::vector(complete_)) (*h)(*this);
}

std::shared_ptr<TrackEntry> AnimationState::SetAnimation(int track, const Animation& anim, bool loop) {
  if (track < 0) throw std::invalid_argument("AnimationState.SetAnimation: negative track index");
  // Tracks may be set in any order: track 2 on an empty state makes three places, with 0 and 1
  // null.
  if (tracks_.size() <= static_cast<std::size_t>(track)) tracks_.resize(static_cast<std::size_t>(track) + 1);
  auto e = std::make_shared<TrackEntry>();
  e->animation_ = &anim;
  e->track_ = track;
  e->loop = loop;
  e->animationEnd = anim.duration;
  // The replaced entry gets no further time and no completion call, even if someone still holds
  // it.
  tracks_[static_cast<std::size_t>(track)] = e;
  return e;
}

std::shared_ptr<TrackEntry> AnimationState::GetCurrent(int track) const {
  return track >= 0 && static_cast<std::size_t>(track) < tracks_.size() ? tracks_[static_cast<std::size_t>(track)] : nullptr;
}

void AnimationState::ClearTrack(int track) {
  if (track >= 0 && static_cast<std::size_t>(track) < tracks_.size()) tracks_[static_cast<std::size_t>(track)] = nullptr;
}

void AnimationState::Update(float dt) {
  // Handlers can set or clear tracks during the loop. Indexing survives a resize of the list, and
  // the local pointer keeps the running entry alive.
  for (std::size_t i = 0; i < tracks_.size(); ++i)
    if (auto e = tracks_[i]) e->Advance(dt * timeScale);
}

std::shared_ptr<Material> SkeletonRenderer::SharedMaterialFor(const SkeletonDataAsset& asset) {
  // Weak pointers let a material go with its last holder, and the next call then makes a new one.
  static std::map<const SkeletonDataAsset*, std::weak_ptr<Material>> byAsset;
  auto& slot = byAsset[&asset];
  if (auto m = slot.lock()) return m;
  auto m = std::make_shared<Material>("Rig/Skeleton");
  m->name = asset.name + "_Material";
  slot = m;
  return m;
}

// Rebuilding replaces the Skeleton, so pointers taken from skeleton() before become invalid. When
// the data cannot be had, the old one stays.
bool SkeletonRenderer::Initialize(bool overwrite) {
  if (skeleton_ && !overwrite) return true;
  if (!skeletonDataAsset) return false;
  auto data = skeletonDataAsset->GetSkeletonData(quiet);
  if (!data) return false;
  skeleton_ = std::make_unique<Skeleton>(data);
  auto* mr = meshRenderer();
  if (!mr) mr = gameObject()->AddComponent<MeshRenderer>();
  // A material already set on the renderer is kept, also when rebuilding.
  if (!mr->sharedMaterial()) mr->setSharedMaterial(SharedMaterialFor(*skeletonDataAsset));
  return true;
}

MeshRenderer* SkeletonRenderer::meshRenderer() const { return gameObject()->GetComponent<MeshRenderer>(); }

void SkeletonAnimation::Update() { state_.Update(static_cast<float>(Time::deltaTime())); }

// Can be called again once an asset has been assigned. After a skeleton is built, further calls
// change nothing.
bool SkeletonGraphic::Initialize() {
  if (skeleton_) return true;
  if (!skeletonDataAsset) return false;
  auto data = skeletonDataAsset->GetSkeletonData();
  if (!data) return false;
  skeleton_ = std::make_unique<Skeleton>(data);
  return true;
}

// Time advances whether or not a skeleton was built, since the state does not depend on it.
void SkeletonGraphic::Update() { state_.Update(static_cast<float>(Time::deltaTime())); }

}  // namespace Engine::Rig

#pragma once
// A 2D skeletal animation model: skeleton data read from a packaged JSON document, a
// skeleton posed from it, an animation state with tracks and track entries, and the
// components that put a skeleton in the scene (with a mesh renderer and its material) or in
// the UI.
//
// Data document:
//   {"bones": [{"name": "root"}, {"name": "body", "parent": "root", "y": 2}],
//    "slots": [{"name": "torso", "bone": "body", "attachment": "torso"}],
//    "skins": {"default": {"torso": ["torso"]}, "hei": {...}},
//    "animations": {"idle": {"duration": 1.5, "events": [{"time": 0.5, "name": "step"}]}}}
// Bones come parents first; a slot names a bone; every animation has a duration of zero or
// more. Anything else is a std::invalid_argument naming the document and the member.
//
// Time: the animation state advances by the frame time it is given. A track entry completes
// each time its track time crosses a multiple of the animation's length (a looping entry
// again every loop; one that does not loop once), and its events fire as their times are
// crossed, in the frame that crosses them.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "Engine/Core/Scene.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/Mesh.h"

namespace Engine::Rig {

struct BoneData {
  std::string name;
  int parent = -1;
  float x = 0, y = 0, rotation = 0, length = 0;
};

struct SlotData {
  std::string name;
  int bone = 0;
  std::string attachment;
};

struct EventData {
  float time = 0;
  std::string name;
};

struct Animation {
  std::string name;
  float duration = 0;
  std::vector<EventData> events;  // by time
};

class SkeletonData {
 public:
  std::string name;
  std::vector<BoneData> bones;
  std::vector<SlotData> slots;
  std::map<std::string, std::map<std::string, std::vector<std::string>>> skins;  // skin -> slot -> attachments
  std::vector<Animation> animations;

  const Animation* FindAnimation(const std::string& name) const;
  int FindBone(const std::string& name) const;
  // Highest point of the bones above the origin (bone origins and tips), for effects.
  float Height() const;

  static std::shared_ptr<SkeletonData> FromJson(const nlohmann::json& doc, const std::string& origin);
  static std::shared_ptr<SkeletonData> Parse(const std::string& text, const std::string& origin);
};

// The packaged asset: JSON text read once into data on first use.
class SkeletonDataAsset : public Object {
 public:
  std::string name;
  std::string json;
  // The data, or none (with an error in the log) when the text does not read.
  std::shared_ptr<SkeletonData> GetSkeletonData(bool quiet = false);

 private:
  std::shared_ptr<SkeletonData> data_;
  bool failed_ = false;
};

class Skeleton {
 public:
  explicit Skeleton(std::shared_ptr<SkeletonData> data) : data_(std::move(data)) {}
  const SkeletonData& data() const { return *data_; }
  ColorRGBA color;
  const std::string& skin() const { return skin_; }
  // False for a skin the data does not have.
  bool SetSkin(const std::string& name);

 private:
  std::shared_ptr<SkeletonData> data_;
  std::string skin_ = "default";
};

class TrackEntry {
 public:
  using Handler = std::function<void(TrackEntry&)>;
  using EventHandler = std::function<void(TrackEntry&, const EventData&)>;

  const Animation* animation() const { return animation_; }
  int trackIndex() const { return track_; }
  bool loop = false;
  float trackTime = 0;
  float animationStart = 0;
  float animationEnd = 0;
  bool IsComplete() const { return trackTime >= animationEnd - animationStart; }
  // Back to the start of the animation; completions and events count again from there.
  void Rewind();

  // Handlers are kept by identity, so one added can be removed.
  void AddComplete(std::shared_ptr<Handler> h) { complete_.push_back(std::move(h)); }
  void RemoveComplete(const std::shared_ptr<Handler>& h);
  std::size_t completeHandlerCount() const { return complete_.size(); }
  void AddEvent(std::shared_ptr<EventHandler> h) { event_.push_back(std::move(h)); }

 private:
  friend class AnimationState;
  const Animation* animation_ = nullptr;
  int track_ = 0;
  std::vector<std::shared_ptr<Handler>> complete_;
  std::vector<std::shared_ptr<EventHandler>> event_;
  void Advance(float dt);
};

class AnimationState {
 public:
  std::shared_ptr<TrackEntry> SetAnimation(int track, const Animation& anim, bool loop);
  std::shared_ptr<TrackEntry> GetCurrent(int track) const;
  void ClearTrack(int track);
  float timeScale = 1;
  void Update(float dt);

 private:
  std::vector<std::shared_ptr<TrackEntry>> tracks_;
};

// A skeleton in the scene: builds its skeleton from the data asset, and a mesh renderer on
// the same object with the shared material of the data (shader "Rig/Skeleton").
class SkeletonRenderer : public Component {
 public:
  std::shared_ptr<SkeletonDataAsset> skeletonDataAsset;
  bool quiet = false;
  // Builds (again) from the data asset; false when it has none or it does not read.
  bool Initialize(bool overwrite = false);
  Skeleton* skeleton() const { return skeleton_.get(); }
  MeshRenderer* meshRenderer() const;
  const char* TypeName() const override { return "SkeletonRenderer"; }

  // The material every renderer of the same data shares.
  static std::shared_ptr<Material> SharedMaterialFor(const SkeletonDataAsset& asset);

 protected:
  void Awake() override { Initialize(); }
  std::unique_ptr<Skeleton> skeleton_;
};

// A scene skeleton that plays animations: its state advances by the frame time.
class SkeletonAnimation : public SkeletonRenderer {
 public:
  AnimationState& state() { return state_; }
  const char* TypeName() const override { return "SkeletonAnimation"; }

 protected:
  void Update() override;

 private:
  AnimationState state_;
};

// The same in the UI.
class SkeletonGraphic : public Component {
 public:
  std::shared_ptr<SkeletonDataAsset> skeletonDataAsset;
  bool Initialize();
  Skeleton* skeleton() const { return skeleton_.get(); }
  AnimationState& state() { return state_; }
  const char* TypeName() const override { return "SkeletonGraphic"; }

 protected:
  void Awake() override { Initialize(); }
  void Update() override;

 private:
  std::unique_ptr<Skeleton> skeleton_;
  AnimationState state_;
};

}  // namespace Engine::Rig

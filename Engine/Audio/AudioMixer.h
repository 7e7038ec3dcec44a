#pragma once
// A mixer: a tree of groups named by path ("Master", "Master/Music"). A player routed to
// a group sounds at its own volume times the volumes of its group and every group above.
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/Scene.h"

namespace Engine::Audio {

class AudioMixer;

class AudioMixerGroup : public Object {
 public:
  AudioMixerGroup(std::string name, std::string path, int index, std::uint64_t epoch);
  ~AudioMixerGroup() override;
  AudioMixerGroup(const AudioMixerGroup&) = delete;
  AudioMixerGroup& operator=(const AudioMixerGroup&) = delete;

  const std::string& name() const { return name_; }
  const std::string& path() const { return path_; }
  // Linear gain, 0 to whatever (1: unchanged).
  float volume() const;
  void setVolume(float v);
  // Index in the mixing core, -1 when the core had no room left.
  int index() const;

 private:
  std::string name_;
  std::string path_;
  int index_;
  std::uint64_t epoch_;
};

class AudioMixer : public Object {
 public:
  // Every path's parents are made too ("Master/Music" makes "Master").
  static std::shared_ptr<AudioMixer> Create(std::string name, const std::vector<std::string>& groupPaths);

  const std::string& name() const { return name_; }
  // Groups whose path is `subPath` or lies below it, in the order they were made; an
  // empty `subPath` matches all.
  std::vector<std::shared_ptr<AudioMixerGroup>> FindMatchingGroups(const std::string& subPath) const;
  const std::vector<std::shared_ptr<AudioMixerGroup>>& groups() const { return groups_; }

 private:
  std::shared_ptr<AudioMixerGroup> Ensure(const std::string& path);
  std::string name_;
  std::vector<std::shared_ptr<AudioMixerGroup>> groups_;
};

}  // namespace Engine::Audio

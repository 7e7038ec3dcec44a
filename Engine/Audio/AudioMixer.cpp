/*
 * Builds trees of mixer groups from slash-separated paths and ties each group to an index in the
 * mixing core. Create calls Ensure for each non-empty path, which takes the index from
 * AudioSystem. An index counts only in the epoch it was taken in: after a system reset the group
 * reads volume 1 and ignores changes.
 */
#include "Engine/Audio/AudioMixer.h"

#include "Engine/Audio/AudioSystem.h"

namespace Engine::Audio {

AudioMixerGroup::AudioMixerGroup(std::string name, std::string path, int index, std::uint64_t epoch)
    : name_(std::move(name)), path_(std::move(path)), index_(index), epoch_(epoch) {}

AudioMixerGroup::~AudioMixerGroup() {
  auto& sys = AudioSystem::Get();
  // A reset has already put every index back in the free list, so returning one from an older
  // epoch would list it twice.
  if (index_ >= 0 && epoch_ == sys.epoch()) sys.RemoveGroup(index_);
}

int AudioMixerGroup::index() const { return epoch_ == AudioSystem::Get().epoch() ? index_ : -1; }

float AudioMixerGroup::volume() const {
  int i = index();
  return i >= 0 ? AudioSystem::Get().core().GroupVolume(i) : 1.0f;
}

void AudioMixerGroup::setVolume(float v) {
  int i = index();
  if (i >= 0) AudioSystem::Get().core().SetGroupVolume(i, v < 0 ? 0 : v);
}

std::shared_ptr<AudioMixerGroup> AudioMixer::Ensure(const std::string& path) {
  for (auto& g : groups_)
    if (g->path() == path) return g;
  std::shared_ptr<AudioMixerGroup> parent;
  // Parents come first, because the child needs their index: "A/B/C" recurses to "A/B", then "A",
  // and groups_ ends up in the order A, A/B, A/B/C.
  if (auto slash = path.rfind('/'); slash != std::string::npos) parent = Ensure(path.substr(0, slash));
  auto& sys = AudioSystem::Get();
  const int index = sys.AddGroup(parent ? parent->index() : -1);
  auto slash = path.rfind('/');
  auto g = std::make_shared<AudioMixerGroup>(slash == std::string::npos ? path : path.substr(slash + 1), path, index,
                                             sys.epoch());
  groups_.push_back(g);
  return g;
}

std::shared_ptr<AudioMixer> AudioMixer::Create(std::string name, const std::vector<std::string>& groupPaths) {
  auto m = std::make_shared<AudioMixer>();
  m->name_ = std::move(name);
  for (auto& p : groupPaths)
    if (!p.empty()) m->Ensure(p);
  return m;
}

std::vector<std::shared_ptr<AudioMixerGroup>> AudioMixer::FindMatchingGroups(const std::string& subPath) const {
  std::vector<std::shared_ptr<AudioMixerGroup>> out;
  for (auto& g : groups_) {
    const std::string& p = g->path();
    // The slash after the prefix is required, so "Master/Mu" does not match "Master/Music".
    if (subPath.empty() || p == subPath || (p.size() > subPath.size() && p.compare(0, subPath.size(), subPath) == 0 &&
                                            p[subPath.size()] == '/'))
      out.push_back(g);
  }
  return out;
}

}  // namespace Engine::Audio

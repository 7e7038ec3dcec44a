// Clip files as the player opens them: truncated, corrupted or foreign bytes either open
// (and then decode what they can) or are refused with an error naming the file.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Engine/Core/Scene.h"
#include "Engine/Video/VideoPlayer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = "/tmp/fuzz_videoclip_" + std::to_string(getpid()) + ".mp4";
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  } else {
    return 0;
  }
  std::string error;
  auto clip = Engine::VideoClip::Open(path, error);
  if (!clip) {
    if (error.find(path) == std::string::npos) std::abort();
    return 0;
  }
  if (clip->width() <= 0 || clip->height() <= 0 || clip->length() < 0) std::abort();
  auto* go = Engine::GameObject::Create("fuzz");
  auto* player = go->AddComponent<Engine::VideoPlayer>();
  player->clip = clip;
  player->targetTexture = std::make_shared<Engine::RenderTexture>(8, 8);
  player->Play();
  for (int i = 0; i < 20 && player->isPlaying(); ++i) player->Advance(0.1);
  Engine::Scene::Destroy(go);
  Engine::Scene::Active().Sweep();
  return 0;
}

#pragma once
// Video clips decoded with FFmpeg's libavformat and libavcodec into a render texture.
//
// A clip is a file opened once to read its length and picture size; a player on a scene
// object decodes it while playing, frame time by frame time, scaling each picture into its
// target texture (headless too, so tests read real frames). A file that does not open or
// holds no decodable video gives a clear error in the log and a player that plays nothing.
#include <memory>
#include <string>

#include "Engine/Core/Scene.h"
#include "Engine/Render/RenderTexture.h"

namespace Engine {

class VideoClip {
 public:
  // The clip, or none with `error` saying why.
  static std::shared_ptr<VideoClip> Open(const std::string& path, std::string& error);
  const std::string& path() const { return path_; }
  double length() const { return length_; }  // seconds, from the container
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  std::string path_;
  double length_ = 0;
  int width_ = 0, height_ = 0;
};

class VideoPlayer : public Component {
 public:
  VideoPlayer();
  ~VideoPlayer() override;
  std::shared_ptr<VideoClip> clip;
  std::shared_ptr<RenderTexture> targetTexture;

  // Opens the decoder for the clip; false (logged) when it cannot.
  bool Prepare();
  void Play();
  void Stop();
  // Moves the playing clip on by dt seconds, decoding what that reaches (the frame loop
  // does this with the frame time).
  void Advance(double dt);
  bool isPlaying() const { return playing_; }
  double time() const { return time_; }
  int decodedFrames() const { return frames_; }
  const char* TypeName() const override { return "VideoPlayer"; }

 protected:
  void Update() override;

 private:
  struct Decoder;
  std::unique_ptr<Decoder> dec_;
  bool playing_ = false;
  double time_ = 0;
  int frames_ = 0;
  void DecodeUntil(double t);
};

}  // namespace Engine

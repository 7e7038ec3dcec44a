#pragma once
// Meshes and the renderers that draw scene objects: a mesh's vertices, texture
// coordinates and triangles, the holder that puts one on an object, the renderers of
// meshes, sprites, trails and particle systems, and the particle system itself.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/Math.h"
#include "Engine/Core/Scene.h"
#include "Engine/Render/Material.h"

namespace Engine {

class Mesh : public Object {
 public:
  std::string name;
  std::vector<Vector3> vertices;
  std::vector<Vector2> uv;
  std::vector<int> triangles;  // three vertex indices a triangle

  // Hands the current data to the renderer; counted, since the cells re-upload on change.
  void UploadMeshData() { ++uploads_; }
  int uploadCount() const { return uploads_; }

 private:
  int uploads_ = 0;
};

class MeshFilter : public CopyableComponent<MeshFilter> {
 public:
  std::shared_ptr<Mesh> mesh;
  const char* TypeName() const override { return "MeshFilter"; }
};

class MeshRenderer : public CopyableComponent<MeshRenderer, Renderer> {
 public:
  const char* TypeName() const override { return "MeshRenderer"; }
};

class SpriteRenderer : public CopyableComponent<SpriteRenderer, Renderer> {
 public:
  ColorRGBA color;
  const char* TypeName() const override { return "SpriteRenderer"; }
};

class TrailRenderer : public CopyableComponent<TrailRenderer, Renderer> {
 public:
  const char* TypeName() const override { return "TrailRenderer"; }
};

class ParticleSystemRenderer : public CopyableComponent<ParticleSystemRenderer, Renderer> {
 public:
  const char* TypeName() const override { return "ParticleSystemRenderer"; }
};

// Emits while playing; the stand-in keeps the state scripts and effects read (playing,
// colour, time since play, how often it was played) rather than particles.
class ParticleSystem : public CopyableComponent<ParticleSystem> {
 public:
  ColorRGBA startColor;
  float duration = 5;
  bool loop = true;

  void Play();
  void Stop();
  void Clear() { time_ = 0; }
  bool isPlaying() const { return playing_; }
  float time() const { return time_; }
  int playCount() const { return plays_; }
  // The renderer on the same object.
  ParticleSystemRenderer* renderer() const;

  const char* TypeName() const override { return "ParticleSystem"; }

 protected:
  void Update() override;

 private:
  bool playing_ = false;
  float time_ = 0;
  int plays_ = 0;
};

}  // namespace Engine

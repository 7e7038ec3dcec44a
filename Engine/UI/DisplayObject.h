#pragma once
// What draws a UI object: its graphics (a mesh and a material), and the painting mode in
// which the object and everything inside it is drawn through one extra set of graphics
// whose material (an alpha mask, a dissolve) the shell chooses.
//
// Several users may ask for painting mode at once; each names itself with a requester bit
// and the mode lasts while any bit is set.
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/Math.h"

namespace Engine {
class Material;
}

namespace Engine::UI {

struct Margin {
  float left = 0, right = 0, top = 0, bottom = 0;
};

// Builds the vertices of a graphics; the drawing knows the kinds it can show.
class MeshFactory {
 public:
  virtual ~MeshFactory() = default;
};

// A polyline through path points, `lineWidth` wide.
class LineMesh : public MeshFactory {
 public:
  std::vector<Vector2> path;
  float lineWidth = 2;
};

class Graphics {
 public:
  std::shared_ptr<Material> material;
  std::shared_ptr<MeshFactory> meshFactory;
  bool enabled = true;
  template <class T>
  T* GetMeshFactory() const {
    return dynamic_cast<T*>(meshFactory.get());
  }
};

class DisplayObject {
 public:
  Graphics& graphics() { return graphics_; }
  const Graphics& graphics() const { return graphics_; }

  void EnterPaintingMode(int requesterFlag, Margin margin);
  void LeavePaintingMode(int requesterFlag);
  bool paintingMode() const { return paintingFlags_ != 0; }
  int paintingFlags() const { return paintingFlags_; }
  const Margin& paintingMargin() const { return margin_; }
  // Present from the first EnterPaintingMode on (kept, disabled, once the mode ends).
  Graphics* paintingGraphics() { return painting_.get(); }
  const Graphics* paintingGraphics() const { return painting_.get(); }

 private:
  Graphics graphics_;
  std::unique_ptr<Graphics> painting_;
  int paintingFlags_ = 0;
  Margin margin_;
};

}  // namespace Engine::UI

namespace Engine::UI {

// The shaders the toolkit gives its graphics, by name.
struct ShaderConfig {
  static inline std::string imageShader = "UI/Image";
  static inline std::string imageDissolveShader = "UI/ImageDissolve";
};

// One point of a path (a line mesh's, a motion path's).
struct PathPoint {
  Vector2 pos;
  enum class CurveType { Straight, CRSpline, Bezier } curveType = CurveType::Straight;
};

}  // namespace Engine::UI

#pragma once
// Rotations, matrices and planes for the camera and the scene tuners. The core transform
// keeps Euler angles without applying them (the UI never turns anything), so what needs a
// turned frame — a camera, an orbit rig, a ground plane — asks here for the world rotation
// and the world matrix of a transform.
#include <array>

#include "Engine/Core/Math.h"
#include "Engine/Core/Scene.h"

namespace Engine {

inline float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vector3 Cross(Vector3 a, Vector3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vector3 Normalized(Vector3 v);

struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;
  // Degrees; turned about z, then x, then y (a yaw of 90 turns +z into +x).
  static Quaternion Euler(Vector3 degrees);
  static Quaternion AngleAxis(float degrees, Vector3 axis);
  Vector3 eulerAngles() const;  // each in 0..360
  friend Quaternion operator*(Quaternion a, Quaternion b);
  friend Vector3 operator*(Quaternion q, Vector3 v);
};

// Column-major 4x4; m[col][row].
struct Matrix4x4 {
  std::array<std::array<float, 4>, 4> m{};
  static Matrix4x4 Identity();
  static Matrix4x4 TRS(Vector3 t, Quaternion r, Vector3 s);
  static Matrix4x4 Perspective(float fovDegrees, float aspect, float zNear, float zFar);
  static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
  float at(int row, int col) const { return m[col][row]; }
  float& at(int row, int col) { return m[col][row]; }
  Matrix4x4 inverse() const;
  Vector3 MultiplyPoint(Vector3 p) const;  // with the perspective divide
  Vector3 MultiplyVector(Vector3 v) const;
  friend Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
};

struct Plane {
  Vector3 normal{0, 1, 0};
  float distance = 0;  // signed: a point p is on the plane when dot(normal, p) + distance == 0
  Plane() = default;
  Plane(Vector3 inNormal, Vector3 inPoint);
};

// Rotation of the transform and all its parents.
Quaternion WorldRotation(const Transform& t);
void SetWorldRotation(Transform& t, Quaternion q);
// The transform's frame with rotation: parents' positions, rotations and scales in turn.
Matrix4x4 LocalToWorld(const Transform& t);
Vector3 WorldPosition(const Transform& t);

}  // namespace Engine

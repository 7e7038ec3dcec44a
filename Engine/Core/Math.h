/*
 * Plain float value types with component-wise arithmetic, passed by value and zero by default.
 */
#pragma once
// The small vector types the scene, the UI model and the scripts share.
#include <cmath>

namespace Engine {

struct Vector2 {
  float x = 0, y = 0;
  friend Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
  friend Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
  friend Vector2 operator*(Vector2 a, float s) { return {a.x * s, a.y * s}; }
  // Compares exactly, without tolerance, so results of different roundings may differ.
  friend bool operator==(Vector2, Vector2) = default;
};

struct Vector3 {
  float x = 0, y = 0, z = 0;
  friend Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend Vector3 operator*(Vector3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  // Multiplies component by component: (1, 2, 3) by (2, 2, 0) gives (2, 4, 0).
  friend Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  friend bool operator==(Vector3, Vector3) = default;
  // Euclidean length: (3, 4, 0) gives 5.
  float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
};

}  // namespace Engine

/*
 * Provides the rotation, matrix and transform maths for placing objects and projecting points.
 * Matrices keep translation in the fourth column and act on column vectors, so the right-hand
 * factor of a product applies first, as it does for quaternions. Angles are degrees at the
 * interface and radians inside. The world functions walk up the parent chain on each call and
 * cache nothing.
 */
#include "Engine/Render/Geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Engine {

namespace {
constexpr float kDeg = std::numbers::pi_v<float> / 180.0f;

// Brings an angle into 0 up to but not including 360, so -30 becomes 330. The last test matters
// for tiny negative angles, where adding 360 rounds to exactly 360.
float Wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  return r >= 360.0f ? 0.0f : r;
}

// Rows and columns of the rotation matrix of a unit quaternion.
std::array<std::array<float, 3>, 3> RotationRows(Quaternion q) {
  // The formulas assume unit length; any other length would mix scaling and skew into the
  // rotation.
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  return {{{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
           {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
           {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}}};
}
}  // namespace

Vector3 Normalized(Vector3 v) {
  const float len = v.magnitude();
  // Very short vectors become zero, which avoids dividing by zero or blowing up rounding noise.
  return len > 1e-5f ? v * (1.0f / len) : Vector3{};
}

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
  const Vector3 n = Normalized(axis);
  // A quaternion holds half the angle: 90 degrees about y gives roughly (0, 0.707, 0, 0.707). A
  // zero axis leaves x, y and z at zero, which RotationRows turns into the identity.
  const float h = degrees * kDeg * 0.5f, s = std::sin(h);
  return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Quaternion Quaternion::Euler(Vector3 d) {
  // Applied from right to left: roll about z, then pitch about x, then yaw about y. eulerAngles
  // reads its matrix entries on the basis of this order, so the two must change together.
  return AngleAxis(d.y, {0, 1, 0}) * AngleAxis(d.x, {1, 0, 0}) * AngleAxis(d.z, {0, 0, 1});
}

Vector3 Quaternion::eulerAngles() const {
  const auto r = RotationRows(*this);
  // In this order the entry equals minus the sine of the pitch. Rounding can push it just past 1,
  // where asin would return NaN, hence the clamp.
  const float sx = std::clamp(-r[1][2], -1.0f, 1.0f);
  const float pitch = std::asin(sx);
  float yaw, roll;
  if (std::abs(sx) < 0.9999f) {
    yaw = std::atan2(r[0][2], r[2][2]);
    roll = std::atan2(r[1][0], r[1][1]);
  } else {  // looking straight up or down: the roll folds into the yaw
    // Here the cosine of the pitch is almost zero and the usual entries carry no usable angle.
    // With roll taken as 0, these two entries are the sine and cosine of the yaw.
    yaw = std::atan2(-r[2][0], r[0][0]);
    roll = 0;
  }
  return {Wrap360(pitch / kDeg), Wrap360(yaw / kDeg), Wrap360(roll / kDeg)};
}

Quaternion operator*(Quaternion a, Quaternion b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
          a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Vector3 operator*(Quaternion q, Vector3 v) {
  const auto r = RotationRows(q);
  return {r[0][0] * v.x + r[0][1] * v.y + r[0][2] * v.z, r[1][0] * v.x + r[1][1] * v.y + r[1][2] * v.z,
          r[2][0] * v.x + r[2][1] * v.y + r[2][2] * v.z};
}

Matrix4x4 Matrix4x4::Identity() {
  Matrix4x4 r;
  for (int i = 0; i < 4; ++i) r.at(i, i) = 1;
  return r;
}

Matrix4x4 Matrix4x4::TRS(Vector3 t, Quaternion q, Vector3 s) {
  const auto rot = RotationRows(q);
  Matrix4x4 r = Identity();
  const float sc[3] = {s.x, s.y, s.z};
  // Scaling the columns makes the scale act along the object's own axes, before the rotation.
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) r.at(row, col) = rot[row][col] * sc[col];
  r.at(0, 3) = t.x;
  r.at(1, 3) = t.y;
  r.at(2, 3) = t.z;
  return r;
}

Matrix4x4 Matrix4x4::Perspective(float fov, float aspect, float n, float f) {
  const float c = 1.0f / std::tan(fov * kDeg * 0.5f);
  Matrix4x4 r;
  r.at(0, 0) = c / aspect;
  r.at(1, 1) = c;
  // Together with the next entry and the division by w, this sends z = -n to -1 and z = -f to 1,
  // so n and f must differ.
  r.at(2, 2) = -(f + n) / (f - n);
  r.at(2, 3) = -2 * f * n / (f - n);
  // Makes w equal to -z, the distance in front; MultiplyPoint's division by it makes far things
  // smaller.
  r.at(3, 2) = -1;
  return r;
}

Matrix4x4 Matrix4x4::Ortho(float l, float rt, float b, float t, float n, float f) {
  Matrix4x4 r = Identity();
  // Opposite bounds must differ. With l = -10 and rt = 10 the factor is 0.1 and the offset 0, so x
  // = 10 maps to 1.
  r.at(0, 0) = 2 / (rt - l);
  r.at(1, 1) = 2 / (t - b);
  r.at(2, 2) = -2 / (f - n);
  r.at(0, 3) = -(rt + l) / (rt - l);
  r.at(1, 3) = -(t + b) / (t - b);
  r.at(2, 3) = -(f + n) / (f - n);
  return r;
}

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
  Matrix4x4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a.at(i, k) * b.at(k, j);
      r.at(i, j) = s;
    }
  return r;
}

Matrix4x4 Matrix4x4::inverse() const {
  // Gauss-Jordan on a copy; a singular matrix gives zeros.
  float a[4][8];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      a[i][j] = at(i, j);
      a[i][j + 4] = i == j ? 1.0f : 0.0f;
    }
  for (int c = 0; c < 4; ++c) {
    // Picks the largest remaining entry in the column as pivot, which limits rounding error and
    // copes with a zero on the diagonal.
    int p = c;
    for (int i = c + 1; i < 4; ++i)
      if (std::abs(a[i][c]) > std::abs(a[p][c])) p = i;
    if (std::abs(a[p][c]) < 1e-12f) return Matrix4x4{};
    for (int j = 0; j < 8; ++j) std::swap(a[c][j], a[p][j]);
    const float inv = 1.0f / a[c][c];
    for (int j = 0; j < 8; ++j) a[c][j] *= inv;
    for (int i = 0; i < 4; ++i)
      if (i != c) {
        // Copied out first, because the loop overwrites a[i][c] when j reaches c.
        const float f = a[i][c];
        for (int j = 0; j < 8; ++j) a[i][j] -= f * a[c][j];
      }
  }
  Matrix4x4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.at(i, j) = a[i][j + 4];
  return r;
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
  const float x = at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3);
  const float y = at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3);
  const float z = at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3);
  const float w = at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
  // A w near zero gives the zero vector instead of infinities. For matrices built by TRS, w is 1
  // and the division changes nothing.
  const float iw = std::abs(w) > 1e-12f ? 1.0f / w : 0.0f;
  return {x * iw, y * iw, z * iw};
}

// Leaves out the translation column and the division by w, so it suits directions and offsets, not
// positions.
Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
  return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z, at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z,
          at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z};
}

// The distance uses the normalised member, so normal must be declared before distance in the
// class. A normal of (0, 2, 0) through (0, 3, 0) gives (0, 1, 0) and -3.
Plane::Plane(Vector3 inNormal, Vector3 inPoint) : normal(Normalized(inNormal)), distance(-Dot(normal, inPoint)) {}

Quaternion WorldRotation(const Transform& t) {
  const Quaternion local = Quaternion::Euler(t.localEulerAngles);
  return t.parent() ? WorldRotation(*t.parent()) * local : local;
}

void SetWorldRotation(Transform& t, Quaternion q) {
  if (t.parent()) {
    Quaternion p = WorldRotation(*t.parent());
    // For a unit quaternion the negated vector part gives the inverse. World rotation is parent *
    // local, so this takes the parent's share off the left.
    q = Quaternion{-p.x, -p.y, -p.z, p.w} * q;
  }
  t.localEulerAngles = q.eulerAngles();
}

Matrix4x4 LocalToWorld(const Transform& t) {
  const Matrix4x4 local = Matrix4x4::TRS(t.localPosition, Quaternion::Euler(t.localEulerAngles), t.localScale);
  // The parent's matrix goes on the left, so a point passes through the local transform first and
  // then up the chain to the root.
  return t.parent() ? LocalToWorld(*t.parent()) * local : local;
}

Vector3 WorldPosition(const Transform& t) { return LocalToWorld(t).MultiplyPoint({}); }

}  // namespace Engine

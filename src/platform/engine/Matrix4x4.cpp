/*
 * Builds, multiplies, inverts and applies matrices held as four rows. Products are worked out on
 * the rows directly, while the inverse goes through GLM by way of two conversions that swap the
 * index order. Points and directions share the vector product and differ in the w they feed it.
 */
#include "platform/engine/Matrix4x4.h"

#include "platform/engine/Mathf.h"

#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>

#include <cmath>

namespace zarn::engine {

namespace {

// GLM stores columns; our rows are its columns' entries.
glm::mat4 ToGlm(const Matrix4x4& m) noexcept {
  // Both loops together write all sixteen entries, so nothing depends on what GLM's default
  // constructor leaves here.
  glm::mat4 g;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) g[c][r] = m(r, c);
  }
  return g;
}

Matrix4x4 FromGlm(const glm::mat4& g) noexcept {
  Matrix4x4 m;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) m.Set(r, c, g[c][r]);
  }
  return m;
}

}  // namespace

Matrix4x4 Matrix4x4::TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale) noexcept {
  // The images of the scaled axes become the first three columns, which is why each row below
  // takes one component from x, y and z.
  const Vector3 x = rotation * Vector3{scale.x, 0, 0};
  const Vector3 y = rotation * Vector3{0, scale.y, 0};
  const Vector3 z = rotation * Vector3{0, 0, scale.z};
  return {{x.x, y.x, z.x, position.x}, {x.y, y.y, z.y, position.y}, {x.z, y.z, z.z, position.z}, {0, 0, 0, 1}};
}

Matrix4x4 Matrix4x4::Perspective(float fieldOfView, float aspect, float nearPlane, float farPlane) noexcept {
  // The cotangent of half the angle: 90 degrees gives 1, and a narrower view a larger factor.
  const float f = 1.0f / std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
  const float depth = nearPlane - farPlane;
  // The last row puts -z into w. With near 1 and far 3 the third row is (0, 0, -2, -3): z = -1
  // gives -1 / 1 = -1, and z = -3 gives 3 / 3 = 1.
  return {{f / aspect, 0, 0, 0},
          {0, f, 0, 0},
          {0, 0, (farPlane + nearPlane) / depth, 2.0f * farPlane * nearPlane / depth},
          {0, 0, -1, 0}};
}

// GLM does not test the determinant, so a singular matrix, such as one with a zero scale, yields
// non-finite entries and no error.
Matrix4x4 Matrix4x4::Inverse() const noexcept { return FromGlm(glm::inverse(ToGlm(*this))); }

Vector4 Matrix4x4::operator*(const Vector4& v) const noexcept {
  return {Vector4::Dot(rows_[0], v), Vector4::Dot(rows_[1], v), Vector4::Dot(rows_[2], v), Vector4::Dot(rows_[3], v)};
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& other) const noexcept {
  Matrix4x4 out;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += (*this)(r, k) * other(k, c);
      out.Set(r, c, sum);
    }
  }
  return out;
}

Vector3 Matrix4x4::MultiplyPoint(const Vector3& p) const noexcept {
  const Vector4 v = *this * Vector4{p.x, p.y, p.z, 1};
  // A point whose w is zero is returned undivided.
  const float w = v.w != 0.0f ? v.w : 1.0f;
  return {v.x / w, v.y / w, v.z / w};
}

Vector3 Matrix4x4::MultiplyVector(const Vector3& d) const noexcept {
  // With w = 0 the translation column drops out.
  const Vector4 v = *this * Vector4{d.x, d.y, d.z, 0};
  return {v.x, v.y, v.z};
}

}  // namespace zarn::engine

#pragma once
// A 4 x 4 float matrix for column vectors (m(row, column); a point p maps to
// M * (p, 1)). Views and projections use the engine's camera convention: view
// space looks down -Z, clip space runs from -1 to 1 in x, y and z.
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"
#include "platform/engine/Vector4.h"

#include <array>

namespace zarn::engine {

class Matrix4x4 {
public:
  constexpr Matrix4x4() noexcept = default;  // all zero
  // By rows.
  constexpr Matrix4x4(const Vector4& row0, const Vector4& row1, const Vector4& row2, const Vector4& row3) noexcept
      : rows_{row0, row1, row2, row3} {}

  [[nodiscard]] static constexpr Matrix4x4 Identity() noexcept {
    return {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  }
  [[nodiscard]] static constexpr Matrix4x4 Scale(const Vector3& s) noexcept {
    return {{s.x, 0, 0, 0}, {0, s.y, 0, 0}, {0, 0, s.z, 0}, {0, 0, 0, 1}};
  }
  // Translation, rotation and scale: scale first, then rotate, then move.
  [[nodiscard]] static Matrix4x4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale) noexcept;
  // The perspective projection of a vertical field of view (degrees).
  [[nodiscard]] static Matrix4x4 Perspective(float fieldOfView, float aspect, float nearPlane, float farPlane) noexcept;

  [[nodiscard]] constexpr float operator()(int row, int column) const noexcept { return At(rows_[row], column); }
  constexpr void Set(int row, int column, float value) noexcept { Ref(rows_[row], column) = value; }
  [[nodiscard]] constexpr const Vector4& Row(int row) const noexcept { return rows_[row]; }
  constexpr void SetRow(int row, const Vector4& value) noexcept { rows_[row] = value; }

  [[nodiscard]] Matrix4x4 Inverse() const noexcept;
  [[nodiscard]] Vector4 operator*(const Vector4& v) const noexcept;
  [[nodiscard]] Matrix4x4 operator*(const Matrix4x4& other) const noexcept;
  // A point (w 1, the result divided by its w) and a direction (w 0).
  [[nodiscard]] Vector3 MultiplyPoint(const Vector3& p) const noexcept;
  [[nodiscard]] Vector3 MultiplyVector(const Vector3& d) const noexcept;

  friend constexpr bool operator==(const Matrix4x4&, const Matrix4x4&) noexcept = default;

private:
  [[nodiscard]] static constexpr float At(const Vector4& v, int i) noexcept {
    return i == 0 ? v.x : i == 1 ? v.y : i == 2 ? v.z : v.w;
  }
  [[nodiscard]] static constexpr float& Ref(Vector4& v, int i) noexcept {
    return i == 0 ? v.x : i == 1 ? v.y : i == 2 ? v.z : v.w;
  }

  std::array<Vector4, 4> rows_{};
};

}  // namespace zarn::engine

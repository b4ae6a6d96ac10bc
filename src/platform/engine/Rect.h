/*
 * Stores a corner and a signed size, and works out the edges on demand. Width and height may be
 * negative: the edge getters put the edges in order, and Contains and Overlaps go through them, so
 * neither test depends on the sign.
 */
#pragma once
// Axis-aligned 2D rectangle from its minimum corner (x, y) and size.
#include "platform/engine/Vector2.h"

namespace zarn::engine {

struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;

  constexpr Rect() noexcept = default;
  constexpr Rect(float x_, float y_, float w, float h) noexcept : x(x_), y(y_), width(w), height(h) {}

  [[nodiscard]] static constexpr Rect MinMax(float xMin, float yMin, float xMax, float yMax) noexcept {
    return {xMin, yMin, xMax - xMin, yMax - yMin};
  }

  // With x 10 and width -4 the corner is on the right, so XMin is 6 and XMax is 10.
  [[nodiscard]] constexpr float XMin() const noexcept { return width < 0 ? x + width : x; }
  [[nodiscard]] constexpr float XMax() const noexcept { return width < 0 ? x : x + width; }
  [[nodiscard]] constexpr float YMin() const noexcept { return height < 0 ? y + height : y; }
  [[nodiscard]] constexpr float YMax() const noexcept { return height < 0 ? y : y + height; }
  [[nodiscard]] constexpr Vector2 Position() const noexcept { return {x, y}; }
  [[nodiscard]] constexpr Vector2 Size() const noexcept { return {width, height}; }
  [[nodiscard]] constexpr Vector2 Center() const noexcept { return {x + width / 2, y + height / 2}; }

  // Minimum edges inside, maximum edges outside.
  [[nodiscard]] constexpr bool Contains(Vector2 p) const noexcept {
    return p.x >= XMin() && p.x < XMax() && p.y >= YMin() && p.y < YMax();
  }
  [[nodiscard]] constexpr bool Overlaps(const Rect& o) const noexcept {
    // The comparisons are strict, so rectangles that merely share an edge do not overlap.
    return o.XMax() > XMin() && o.XMin() < XMax() && o.YMax() > YMin() && o.YMin() < YMax();
  }
  // Compares the raw fields: (10, 0, -4, 2) and (6, 0, 4, 2) cover the same area but are unequal.
  friend constexpr bool operator==(const Rect& a, const Rect& b) noexcept = default;
};

}  // namespace zarn::engine

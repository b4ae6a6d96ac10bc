#pragma once
// A small fog-of-war package: a manager that keeps a square visibility grid
// over the map and revealers that uncover the cells around them.
//
// The map's original and current world positions are the package's own
// globals: the grid is laid out from the original position, and a revealer
// at a world point p uncovers the cells around p - (current - original), so
// a map that was moved (scrolled) keeps its fog in place.
//
// Grid cells are hidden until a revealer has been within its radius of them;
// they stay revealed until the maps are initialised again. Fields of the
// manager: "cellsPerSide" (64), "cellSize" (1, world units); of a revealer:
// "radius" (3, world units).
#include "platform/engine/Component.h"
#include "platform/engine/Vector3.h"
#include "platform/io/JsonFwd.h"

#include <cstdint>
#include <vector>

namespace zarn::fog {

class FogOfWarManager : public engine::Component {
public:
  static inline engine::Vector3 MapOriginalWorldPosition;
  static inline engine::Vector3 MapCurrentWorldPosition;

  int cellsPerSide = 64;
  float cellSize = 1.0f;

  // Makes the visibility grid anew, every cell hidden. A size below 1 cell or
  // a cell size that is not positive is logged and the grid is left empty.
  void InitializeVisibilityMaps();
  [[nodiscard]] bool Initialized() const noexcept { return !visible_.empty(); }
  // Whether the cell under the world point (seen in map space) was revealed;
  // false outside the grid or before the maps are initialised.
  [[nodiscard]] bool IsRevealed(const engine::Vector3& worldPoint) const noexcept;
  [[nodiscard]] int RevealedCellCount() const noexcept;

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  // Uncovers the cells around every active revealer.
  void OnFrame() override;

private:
  [[nodiscard]] bool CellOf(const engine::Vector3& mapPoint, int& column, int& row) const noexcept;
  void Reveal(const engine::Vector3& worldPoint, float radius);

  std::vector<std::uint8_t> visible_;  // cellsPerSide x cellsPerSide, row by row
};

class FogOfWarRevealer : public engine::Component {
public:
  float radius = 3.0f;
  void Deserialize(const zarn::io::Json& fields) override;
  // The revealers that are active and enabled, in the order they became so.
  [[nodiscard]] static const std::vector<FogOfWarRevealer*>& Active() noexcept { return active_; }

protected:
  void OnActivated() override;
  void OnDeactivated() override;

private:
  static inline std::vector<FogOfWarRevealer*> active_;
};

}  // namespace zarn::fog

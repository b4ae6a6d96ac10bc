/*
 * Keeps one byte per cell of a square grid over x and z and sets it where a revealer comes within
 * reach. Each frame the manager walks the shared list that revealers join on activation and leave
 * on deactivation. World points are first shifted back by the map's movement, both for marking and
 * for lookups. Until InitializeVisibilityMaps has built the grid, frames mark nothing and lookups
 * answer false.
 */
#include "platform/engine/FogOfWar.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/io/Json.h"

#include <algorithm>
#include <cmath>

namespace zarn::fog {

using engine::Vector3;

void FogOfWarManager::InitializeVisibilityMaps() {
  visible_.clear();
  // The negated comparison also catches a NaN cell size.
  if (cellsPerSide < 1 || !(cellSize > 0.0f)) {
    engine::Log::Error("FogOfWarManager: a grid of {} cells of {} is no grid", cellsPerSide, cellSize);
    return;
  }
  visible_.assign(static_cast<std::size_t>(cellsPerSide) * static_cast<std::size_t>(cellsPerSide), 0);
}

bool FogOfWarManager::CellOf(const Vector3& mapPoint, int& column, int& row) const noexcept {
  if (visible_.empty()) return false;
  const float x = (mapPoint.x - MapOriginalWorldPosition.x) / cellSize;
  const float z = (mapPoint.z - MapOriginalWorldPosition.z) / cellSize;
  // Tested as floats, before the casts: NaN fails, and -0.3 is refused instead of being truncated
  // to cell 0.
  if (!(x >= 0.0f && z >= 0.0f && x < static_cast<float>(cellsPerSide) && z < static_cast<float>(cellsPerSide))) {
    return false;
  }
  column = static_cast<int>(x);
  row = static_cast<int>(z);
  return true;
}

bool FogOfWarManager::IsRevealed(const Vector3& worldPoint) const noexcept {
  int column = 0, row = 0;
  if (!CellOf(worldPoint - (MapCurrentWorldPosition - MapOriginalWorldPosition), column, row)) return false;
  return visible_[static_cast<std::size_t>(row) * static_cast<std::size_t>(cellsPerSide) + static_cast<std::size_t>(column)] != 0;
}

int FogOfWarManager::RevealedCellCount() const noexcept {
  return static_cast<int>(std::count(visible_.begin(), visible_.end(), std::uint8_t{1}));
}

void FogOfWarManager::Reveal(const Vector3& worldPoint, float radius) {
  const Vector3 p = worldPoint - (MapCurrentWorldPosition - MapOriginalWorldPosition);
  // From here on lengths are in cells. With cellSize 2, radius 3 and a point 5 units from the
  // origin in x, reach is 1.5 and cx is 2.5, so columns 1 to 4 are visited.
  const float reach = std::max(radius, 0.0f) / cellSize;
  const float cx = (p.x - MapOriginalWorldPosition.x) / cellSize;
  const float cz = (p.z - MapOriginalWorldPosition.z) / cellSize;
  // Clamping keeps the indices inside the grid; a circle wholly outside leaves the first index
  // above the last, and the loop does not run.
  const int c0 = std::max(0, static_cast<int>(std::floor(cx - reach)));
  const int c1 = std::min(cellsPerSide - 1, static_cast<int>(std::floor(cx + reach)));
  const int r0 = std::max(0, static_cast<int>(std::floor(cz - reach)));
  const int r1 = std::min(cellsPerSide - 1, static_cast<int>(std::floor(cz + reach)));
  for (int r = r0; r <= r1; ++r) {
    for (int c = c0; c <= c1; ++c) {
      const float dx = static_cast<float>(c) + 0.5f - cx;
      const float dz = static_cast<float>(r) + 0.5f - cz;
      // The distance is taken to the cell's centre. In the example above column 4 has its centre 2
      // cells away and stays hidden.
      if (dx * dx + dz * dz <= reach * reach) {
        visible_[static_cast<std::size_t>(r) * static_cast<std::size_t>(cellsPerSide) + static_cast<std::size_t>(c)] = 1;
      }
    }
  }
}

void FogOfWarManager::OnFrame() {
  if (visible_.empty()) return;
  for (auto* revealer : FogOfWarRevealer::Active()) {
    Reveal(revealer->GetTransform().Position(), revealer->radius);
  }
}

void FogOfWarManager::Deserialize(const zarn::io::Json& fields) {
  cellsPerSide = fields.value("cellsPerSide", cellsPerSide);
  cellSize = fields.value("cellSize", cellSize);
}

void FogOfWarRevealer::Deserialize(const zarn::io::Json& fields) { radius = fields.value("radius", radius); }
void FogOfWarRevealer::OnActivated() { active_.push_back(this); }
void FogOfWarRevealer::OnDeactivated() { std::erase(active_, this); }

ZARN_COMPONENT(FogOfWarManager);
ZARN_COMPONENT(FogOfWarRevealer);

}  // namespace zarn::fog

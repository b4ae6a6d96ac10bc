#pragma once
// The formations of the heroes on their paths: the formation kinds a way point
// is authored with, the three named rows, and the slot layouts a group of
// slots is built from. A layout is plain geometry: the world position and the
// row tag of every slot around a way point at P turned by R (the slots take
// R as their rotation). Forward, back, right and left are R applied to the
// world's unit vectors.
//
//   stacked   n slots, all at P, no tag
//   single    one slot at P, "FrontRow"
//   echelon   five fixed slots, then pairs of extra slots further back
//   2-2-1     groups of five: two front, two middle wider, one behind
//   3-2       groups of five: three front, two behind
//   PVP rows  rows 0..3 of given sizes, each centred on P's line
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ZarnGamePlay {

enum class BattleFormations : std::int32_t {
  None = 0,
  Formation_Echelon = 1,
  Formation_Crab = 2,
  Formation_Vertical = 3,
  Formation_Horizontal = 4,
  Formation_221 = 5,
};

enum class FormationSequence : std::int32_t { None = 0, FrontRow = 1, MiddleRow = 2, BackRow = 3 };

struct FormationSlot {
  zarn::engine::Vector3 Position;
  std::string Tag;  // empty: the slot keeps the untagged tag
};

namespace FormationLayouts {

// Each layout is written into `storage` (emptied first) and handed back, so
// that a caller who passes its last layout back keeps the storage:
//   slots = TwoTwoOne(p, r, n, std::move(slots));  // nothing from the heap once slots held n
[[nodiscard]] std::vector<FormationSlot> Stacked(const zarn::engine::Vector3& p, int count,
                                                 std::vector<FormationSlot> storage = {});
[[nodiscard]] std::vector<FormationSlot> Single(const zarn::engine::Vector3& p, std::vector<FormationSlot> storage = {});
// Five fixed slots and `extra` more, two per row behind them.
[[nodiscard]] std::vector<FormationSlot> Echelon(const zarn::engine::Vector3& p, const zarn::engine::Quaternion& r,
                                                 int extra, std::vector<FormationSlot> storage = {});
[[nodiscard]] std::vector<FormationSlot> TwoTwoOne(const zarn::engine::Vector3& p, const zarn::engine::Quaternion& r,
                                                   int count, std::vector<FormationSlot> storage = {});
[[nodiscard]] std::vector<FormationSlot> ThreeTwo(const zarn::engine::Vector3& p, const zarn::engine::Quaternion& r,
                                                  int count, std::vector<FormationSlot> storage = {});
// `rowSizes[r]` heroes in row r, `rowSpacing` between rows, and
// `spacingOfRow(n)` between neighbours of a row of n (n > 1).
[[nodiscard]] std::vector<FormationSlot> PvpRows(const zarn::engine::Vector3& p, const zarn::engine::Quaternion& r,
                                                 const std::vector<int>& rowSizes, float rowSpacing,
                                                 const std::function<float(int)>& spacingOfRow);

}  // namespace FormationLayouts

}  // namespace ZarnGamePlay

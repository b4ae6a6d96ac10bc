/*
 * Turns a way point's position and rotation into a list of tagged slot positions. The rotated
 * layouts derive sideways and backward axes from the rotation, then offset slots from the way
 * point along them; two of them are only tables fed to one shared generator. Nothing is kept
 * between calls: where a caller passes its old vector, it comes in by value, is refilled and moves
 * back out, so its capacity survives.
 */
#include "battle/flow/BattleFormations.h"

#include <algorithm>
#include <array>
#include <utility>

namespace ZarnGamePlay::FormationLayouts {

using zarn::engine::Quaternion;
using zarn::engine::Vector3;

namespace {

struct Axes {
  Vector3 back, right, left;
  explicit Axes(const Quaternion& r) : back(r * Vector3::Back()), right(r * Vector3::Right()), left(r * Vector3::Left()) {}
};

// A layout of groups of five, each group `rowsPerGroup` rows `rowGap` apart:
// member m of a group stands `side` to the right (negative: left) in row
// `row` of its group. Slots below `frontSlots` are tagged "FrontRow", below
// `middleSlots` "MiddleRow", the rest "MiddleRowA".
struct FivePlaces {
  float rowGap;
  int rowsPerGroup;
  std::array<std::pair<float, int>, 5> places;  // (side, row)
  // Both limits count slots over the whole layout, not per group, so from the second group on the
  // 2-2-1 and 3-2 tables give only "MiddleRowA".
  int frontSlots;
  int middleSlots;
};

std::vector<FormationSlot> GroupsOfFive(const Vector3& p, const Quaternion& r, int count, const FivePlaces& layout,
                                        std::vector<FormationSlot> slots) {
  const Axes a(r);
  slots.clear();
  for (int i = 0; i < count; ++i) {
    const auto [side, row] = layout.places[static_cast<std::size_t>(i % 5)];
    // Rows of the groups in front are added to the member's own row. In the 2-2-1 table slot 7 is
    // member 2 of group 1, so it stands 2.3 to the right and 1.9 * (3 * 1 + 1) = 7.6 behind.
    const float behind = layout.rowGap * static_cast<float>(layout.rowsPerGroup * (i / 5) + row);
    slots.push_back({p + a.right * side + a.back * behind,
                     i < layout.frontSlots ? "FrontRow" : i < layout.middleSlots ? "MiddleRow" : "MiddleRowA"});
  }
  return slots;
}

}  // namespace

std::vector<FormationSlot> Stacked(const Vector3& p, int count, std::vector<FormationSlot> storage) {
  // A negative count has to become 0 before the cast, or it would wrap to a huge size.
  storage.assign(static_cast<std::size_t>(std::max(count, 0)), FormationSlot{p, {}});
  return storage;
}

std::vector<FormationSlot> Single(const Vector3& p, std::vector<FormationSlot> storage) {
  storage.assign(1, FormationSlot{p, "FrontRow"});
  return storage;
}

std::vector<FormationSlot> Echelon(const Vector3& p, const Quaternion& r, int extra, std::vector<FormationSlot> slots) {
  const Axes a(r);
  slots.clear();
  slots.push_back({p, "FrontRow"});
  slots.push_back({p + a.back * 2.2f + a.right * 2.5f, "MiddleRow"});
  slots.push_back({p + a.back * 2.2f + a.left * 2.5f, "MiddleRow"});
  slots.push_back({p + a.back * 4.4f + a.right * 1.8f, "MiddleRowA"});
  slots.push_back({p + a.back * 4.4f + a.left * 1.8f, "MiddleRowA"});
  for (int j = 0; j < extra; ++j) {
    // Extras start on the left, unlike the fixed pairs: j = 0 and 1 stand 6.6 behind, and j = 2
    // opens the next row at 8.8.
    const Vector3& side = j % 2 == 1 ? a.right : a.left;
    slots.push_back({p + a.back * (2.2f * static_cast<float>(j / 2 + 3)) + side * 1.8f, "MiddleRowB"});
  }
  return slots;
}

std::vector<FormationSlot> TwoTwoOne(const Vector3& p, const Quaternion& r, int count, std::vector<FormationSlot> storage) {
  return GroupsOfFive(p, r, count, {1.9f, 3, {{{1.5f, 0}, {-1.5f, 0}, {2.3f, 1}, {-2.3f, 1}, {0, 2}}}, 2, 4},
                      std::move(storage));
}

std::vector<FormationSlot> ThreeTwo(const Vector3& p, const Quaternion& r, int count, std::vector<FormationSlot> storage) {
  return GroupsOfFive(p, r, count, {2.2f, 2, {{{0, 0}, {2.4f, 0}, {-2.4f, 0}, {1.5f, 1}, {-1.5f, 1}}}, 3, 5},
                      std::move(storage));
}

std::vector<FormationSlot> PvpRows(const Vector3& p, const Quaternion& r, const std::vector<int>& rowSizes,
                                   float rowSpacing, const std::function<float(int)>& spacingOfRow) {
  static constexpr std::array<const char*, 4> kTags{"FrontRow", "MiddleRow", "MiddleRowA", "BackRow"};
  const Axes a(r);
  std::vector<FormationSlot> slots;
  for (std::size_t row = 0; row < rowSizes.size(); ++row) {
    const int n = rowSizes[row];
    // An empty row adds no slots but keeps its depth, because the offset below uses the row index.
    if (n <= 0) continue;
    const float v = n == 1 ? 0.0f : spacingOfRow(n);
    // Half the row's width, which centres it: three heroes 2 apart give b = 2 and stand at 2, 0
    // and -2 to the left.
    const float b = static_cast<float>(n - 1) * v / 2;
    const std::string tag = kTags[std::min(row, kTags.size() - 1)];
    for (int j = 0; j < n; ++j) {
      slots.push_back({p + a.left * (b - v * static_cast<float>(j)) + a.back * (rowSpacing * static_cast<float>(row)), tag});
    }
  }
  return slots;
}

}  // namespace ZarnGamePlay::FormationLayouts

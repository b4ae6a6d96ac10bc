#pragma once
// The physics world's broad phase: which of many axis-aligned bounds meet,
// rebuilt every fixed step because nearly everything moves.
//
// The bounds are laid on a uniform grid over X and Z whose cell is twice the
// mean width of the bounds (each counted up to 4 units), so a typical volume
// covers one to four cells; the grid is a hash of cells into about as many
// buckets as items (twice the bounds), filled by counting, so one pass costs
// O(bounds + pairs tested) and allocates nothing once warm (or once Reserve
// made room), however the volumes bunch along one axis. A pair is reported
// only from the one cell that holds the corner (max of the mins) of its
// bounds' overlap, so every pair comes once, without a set.
// Bounds with the same filter form a class (up to kFilterClasses-1 of them a
// pass; the rest share one last class that may meet every other). Each
// bucket holds its items class by class, so two classes that never want each
// other are passed over as a whole instead of pair by pair. A class that
// meets no bounds of its own class (units' bodies, which want no other body,
// crowded in one cell) need not be on the grid at all when every class it
// meets is: its bounds then only look their cells up.
// Bounds wider than kMaxCellsPerBounds cells (a battle-wide trigger) stay
// off the grid and are tested against all others: few are expected.
// A few dozen bounds are not worth a grid: up to kSweepUpTo of them are
// swept instead, along X or Z, whichever they spread wider over, in the order
// of the previous pass (bounds move little from step to step, so an insertion
// sort puts it right in about one walk); a pass whose bounds all bunch in one
// spot then tests every pair of them at worst, which for so few is still cheap.
// Bounds that are not finite meet nothing. Each bounds may carry a filter
// (its layer's bit and the layers it wants): a pair is reported only when one
// side wants the other's layer, checked before the bounds themselves.
//
// The pairs come in no meaningful order; the caller sorts what it keeps.
#include "platform/engine/Vector3.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace zarn::engine::detail {

// Which bounds a bounds may be paired with.
struct ContactFilter {
  std::uint32_t layer = 1;    // one bit: the layer the bounds are on
  std::uint32_t wants = ~0u;  // the layers whose bounds it wants to meet
};

class ContactGrid {
public:
  struct Bounds {
    Vector3 min, max;
  };
  using Pair = std::pair<std::uint32_t, std::uint32_t>;  // indices into the bounds, first < second

  static constexpr std::int64_t kMaxCellsPerBounds = 64;
  static constexpr std::size_t kSweepUpTo = 64;
  static constexpr std::size_t kFilterClasses = 8;
  static constexpr std::size_t kCellRoomPerBounds = 8;

  // Starts a new pass; bounds are then added in index order.
  void Clear() noexcept {
    bounds_.clear();
    filters_.clear();
  }
  void Add(const Vector3& min, const Vector3& max, ContactFilter filter = {}) {
    bounds_.push_back(Bounds{min, max});
    filters_.push_back(filter);
  }
  // Every pair of the added bounds that meet (touching counts); valid until
  // the next Clear.
  [[nodiscard]] const std::vector<Pair>& FindPairs();
  // Room for a pass of `bounds` bounds covering up to kCellRoomPerBounds
  // cells each on average and finding `pairs` pairs, so that it allocates nothing.
  void Reserve(std::size_t bounds, std::size_t pairs);

private:
  struct Item {
    std::int32_t x, z;     // the cell
    std::uint32_t bounds;  // index into the bounds
    std::uint32_t bucket;
  };
  enum class Place : std::uint8_t { None, Grid, Wide };
  [[nodiscard]] std::int32_t CellOf(float v) const noexcept;
  [[nodiscard]] std::uint32_t BucketOf(std::int32_t x, std::int32_t z) const noexcept;
  // The finite bounds by filter class, the classes' meetings and the cell size.
  void SortByClass();
  [[nodiscard]] std::uint8_t ClassOf(const ContactFilter& filter) noexcept;
  void FillBuckets();
  void PairsOnTheGrid();
  void PairsOfTheLookedUp();
  void PairsOnTheCell(const Item& first, const Item& second);
  void PairsOfTheWide();
  void Sweep();
  void ChooseSweepAxis();

  [[nodiscard]] bool Wanted(std::uint32_t i, std::uint32_t j) const noexcept {
    const ContactFilter &a = filters_[i], &b = filters_[j];
    return ((a.wants & b.layer) | (b.wants & a.layer)) != 0;
  }

  std::vector<Bounds> bounds_;
  std::vector<ContactFilter> filters_;
  std::vector<Pair> pairs_;
  std::vector<Place> places_;

  float inverseCell_ = 1.0f;
  std::uint32_t bucketMask_ = 0;
  std::vector<Item> items_, sorted_;
  std::vector<std::uint32_t> bucketEnd_;
  std::vector<std::uint32_t> wide_;

  // The filter classes of this pass: the filter of each (the last class,
  // when in use, holds several), the classes each may meet (bit d: class d),
  // each bounds' class, and the finite bounds ordered by class, then index.
  std::array<ContactFilter, kFilterClasses> classFilters_{};
  std::array<std::uint32_t, kFilterClasses> classMeets_{};
  std::size_t classes_ = 0;
  std::vector<std::uint8_t> classOf_;
  std::vector<std::uint32_t> byClass_;
  std::array<std::uint32_t, kFilterClasses + 1> classStart_{};  // each class's first place in byClass_
  std::uint32_t built_ = 0;  // the classes on the grid (bit c: class c); the others look up
  // Bounds of a class off the grid, with the cells they cover.
  struct LookUp {
    std::uint32_t bounds;
    std::int32_t x0, x1, z0, z1;
  };
  std::vector<LookUp> lookUps_;

  // The sweep's order of the bounds along its axis, kept from pass to pass,
  // and the keys it sorts by (min.x or min.z; infinity for bounds that are
  // not finite).
  std::array<std::uint32_t, kSweepUpTo> order_{};
  std::size_t ordered_ = 0;
  std::array<float, kSweepUpTo> keys_{};
  bool sweepAlongZ_ = false;  // else along X
  std::uint32_t sweeps_ = 0;
};

}  // namespace zarn::engine::detail

#include "platform/engine/detail/ContactGrid.h"

#include <algorithm>
#include <cmath>

namespace zarn::engine::detail {
namespace {

// The cell never gets smaller than this (bounds of points would give 0).
constexpr float kMinCell = 0.01f;
// Widths count at most this much towards the cell, so that a few battle-wide
// volumes do not make cells that hold everything.
constexpr float kWidthCountedUpTo = 4.0f;
// Cell coordinates are clamped here, far from the int range, so far-off
// bounds share edge cells instead of overflowing.
constexpr float kCellLimit = 1e9f;
// The sweep turns to the other axis when the bounds spread this much wider
// along it, looked at every kSweepsPerAxisChoice passes (bounds move little
// from step to step).
constexpr float kAxisSwitch = 1.5f;
constexpr std::uint32_t kSweepsPerAxisChoice = 16;

bool Finite(const ContactGrid::Bounds& b) noexcept {
  return std::isfinite(b.min.x) && std::isfinite(b.min.y) && std::isfinite(b.min.z) && std::isfinite(b.max.x) &&
         std::isfinite(b.max.y) && std::isfinite(b.max.z);
}

bool Meet(const ContactGrid::Bounds& a, const ContactGrid::Bounds& b) noexcept {
  return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.z <= b.max.z && b.min.z <= a.max.z && a.min.y <= b.max.y &&
         b.min.y <= a.max.y;
}

ContactGrid::Pair Ordered(std::uint32_t i, std::uint32_t j) noexcept { return i < j ? ContactGrid::Pair{i, j} : ContactGrid::Pair{j, i}; }

}  // namespace

std::int32_t ContactGrid::CellOf(float v) const noexcept {
  // floor by hand: without SSE4.1 std::floor is a library call, and this runs
  // several thousand times a step.
  const float f = std::clamp(v * inverseCell_, -kCellLimit, kCellLimit);
  const auto i = static_cast<std::int32_t>(f);
  return i - (f < static_cast<float>(i) ? 1 : 0);
}

std::uint32_t ContactGrid::BucketOf(std::int32_t x, std::int32_t z) const noexcept {
  return (static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(z) * 19349663u) & bucketMask_;
}

const std::vector<ContactGrid::Pair>& ContactGrid::FindPairs() {
  pairs_.clear();
  if (bounds_.size() <= kSweepUpTo) {
    Sweep();
    return pairs_;
  }
  ChooseCellSize();
  FillBuckets();
  PairsOnTheGrid();
  PairsOfTheWide();
  return pairs_;
}

void ContactGrid::ChooseCellSize() {
  float sum = 0.0f;
  std::size_t counted = 0;
  for (const Bounds& b : bounds_) {
    if (!Finite(b)) continue;
    sum += std::min(std::max(b.max.x - b.min.x, b.max.z - b.min.z), kWidthCountedUpTo);
    ++counted;
  }
  const float cell = counted > 0 ? 2.0f * sum / static_cast<float>(counted) : 1.0f;
  inverseCell_ = 1.0f / std::max(cell, kMinCell);
}

void ContactGrid::FillBuckets() {
  items_.clear();
  wide_.clear();
  places_.assign(bounds_.size(), Place::None);
  for (std::uint32_t i = 0; i < bounds_.size(); ++i) {
    const Bounds& b = bounds_[i];
    if (!Finite(b)) continue;
    const std::int32_t x0 = CellOf(b.min.x), x1 = CellOf(b.max.x), z0 = CellOf(b.min.z), z1 = CellOf(b.max.z);
    if ((std::int64_t{x1} - x0 + 1) * (std::int64_t{z1} - z0 + 1) > kMaxCellsPerBounds) {
      places_[i] = Place::Wide;
      wide_.push_back(i);
      continue;
    }
    places_[i] = Place::Grid;
    for (std::int32_t x = x0; x <= x1; ++x) {
      for (std::int32_t z = z0; z <= z1; ++z) items_.push_back(Item{x, z, i, 0});
    }
  }
  // About one bucket per item: few cells share one, and the counts stay small.
  std::uint32_t buckets = 16;
  while (buckets < items_.size()) buckets *= 2;
  bucketMask_ = buckets - 1;
  bucketEnd_.assign(buckets, 0);
  for (Item& item : items_) ++bucketEnd_[item.bucket = BucketOf(item.x, item.z)];
  std::uint32_t sum = 0;
  for (std::uint32_t& end : bucketEnd_) end = sum += end;
  // Placed from the back, each bucket keeps the items' order, and its end
  // becomes its start.
  sorted_.resize(items_.size());
  for (std::size_t i = items_.size(); i-- > 0;) sorted_[--bucketEnd_[items_[i].bucket]] = items_[i];
}

void ContactGrid::PairsOnTheGrid() {
  const std::size_t n = sorted_.size();
  for (std::size_t s = 0; s < n; ++s) {
    const Item& first = sorted_[s];
    const Bounds& p = bounds_[first.bounds];
    for (std::size_t t = s + 1; t < n && sorted_[t].bucket == first.bucket; ++t) {
      const Item& second = sorted_[t];
      if (second.x != first.x || second.z != first.z) continue;  // another cell in the same bucket
      const Bounds& q = bounds_[second.bounds];
      if (!Wanted(first.bounds, second.bounds) || !Meet(p, q)) continue;
      // Both cover the cell of the overlap's low corner: the pair is kept there only.
      if (CellOf(std::max(p.min.x, q.min.x)) != first.x || CellOf(std::max(p.min.z, q.min.z)) != first.z) continue;
      pairs_.push_back(Ordered(first.bounds, second.bounds));
    }
  }
}

void ContactGrid::PairsOfTheWide() {
  for (const std::uint32_t w : wide_) {
    for (std::uint32_t i = 0; i < bounds_.size(); ++i) {
      // Two wide bounds are paired from the lower index.
      if (places_[i] == Place::None || (places_[i] == Place::Wide && i <= w)) continue;
      if (Wanted(w, i) && Meet(bounds_[w], bounds_[i])) pairs_.push_back(Ordered(w, i));
    }
  }
}

void ContactGrid::ChooseSweepAxis() {
  float lowX = Mathf::Infinity, highX = -Mathf::Infinity, lowZ = Mathf::Infinity, highZ = -Mathf::Infinity;
  for (const Bounds& b : bounds_) {
    if (!Finite(b)) continue;
    lowX = std::min(lowX, b.min.x);
    highX = std::max(highX, b.min.x);
    lowZ = std::min(lowZ, b.min.z);
    highZ = std::max(highZ, b.min.z);
  }
  const float spreadX = highX - lowX, spreadZ = highZ - lowZ;
  if (sweepAlongZ_ ? spreadX > kAxisSwitch * spreadZ : spreadZ > kAxisSwitch * spreadX) sweepAlongZ_ = !sweepAlongZ_;
}

void ContactGrid::Sweep() {
  const auto n = static_cast<std::uint32_t>(bounds_.size());
  if (sweeps_++ % kSweepsPerAxisChoice == 0) ChooseSweepAxis();
  for (std::uint32_t i = 0; i < n; ++i) {
    const Bounds& b = bounds_[i];
    keys_[i] = !Finite(b) ? Mathf::Infinity : sweepAlongZ_ ? b.min.z : b.min.x;
  }
  // Indices past the end are gone; new ones come last.
  if (ordered_ > n) {
    auto* end = std::remove_if(order_.data(), order_.data() + ordered_, [n](std::uint32_t i) { return i >= n; });
    ordered_ = static_cast<std::size_t>(end - order_.data());
  }
  for (; ordered_ < n; ++ordered_) order_[ordered_] = static_cast<std::uint32_t>(ordered_);
  for (std::uint32_t k = 1; k < n; ++k) {
    const std::uint32_t i = order_[k];
    const float key = keys_[i];
    std::uint32_t m = k;
    for (; m > 0 && keys_[order_[m - 1]] > key; --m) order_[m] = order_[m - 1];
    order_[m] = i;
  }
  for (std::uint32_t k = 0; k < n; ++k) {
    const std::uint32_t i = order_[k];
    if (keys_[i] == Mathf::Infinity) break;  // the rest are not finite either
    const Bounds& a = bounds_[i];
    const float reach = sweepAlongZ_ ? a.max.z : a.max.x;
    for (std::uint32_t m = k + 1; m < n && keys_[order_[m]] <= reach; ++m) {
      const std::uint32_t j = order_[m];
      if (Wanted(i, j) && Meet(a, bounds_[j])) pairs_.push_back(Ordered(i, j));
    }
  }
}

}  // namespace zarn::engine::detail

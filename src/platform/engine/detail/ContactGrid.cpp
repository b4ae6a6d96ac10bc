#include "platform/engine/detail/ContactGrid.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace zarn::engine::detail {
namespace {

// The cell never gets smaller than this (bounds of points would give 0).
constexpr float kMinCell = 0.01f;
// The hash of cells never has fewer buckets than this.
constexpr std::uint32_t kMinBuckets = 16;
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
// The class of bounds that are not finite: they meet nothing and stay off the grid.
constexpr std::uint8_t kNotFinite = 0xff;
// The class that holds every filter past the first kFilterClasses - 1 of a pass.
constexpr std::uint8_t kMixed = ContactGrid::kFilterClasses - 1;

bool Wants(const ContactFilter& a, const ContactFilter& b) noexcept { return ((a.wants & b.layer) | (b.wants & a.layer)) != 0; }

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

void ContactGrid::Reserve(std::size_t bounds, std::size_t pairs) {
  bounds_.reserve(bounds);
  filters_.reserve(bounds);
  places_.reserve(bounds);
  classOf_.reserve(bounds);
  byClass_.reserve(bounds);
  wide_.reserve(bounds);
  lookUps_.reserve(bounds);
  const std::size_t items = bounds * kCellRoomPerBounds;
  items_.reserve(items);
  sorted_.reserve(items);
  bucketEnd_.reserve(std::bit_ceil(std::max<std::size_t>(2 * bounds, kMinBuckets)));
  pairs_.reserve(pairs);
}

const std::vector<ContactGrid::Pair>& ContactGrid::FindPairs() {
  pairs_.clear();
  if (bounds_.size() <= kSweepUpTo) {
    Sweep();
    return pairs_;
  }
  SortByClass();
  FillBuckets();
  PairsOnTheGrid();
  PairsOfTheLookedUp();
  PairsOfTheWide();
  return pairs_;
}

std::uint8_t ContactGrid::ClassOf(const ContactFilter& filter) noexcept {
  for (std::size_t c = 0; c < classes_; ++c)
    if (classFilters_[c].layer == filter.layer && classFilters_[c].wants == filter.wants) return static_cast<std::uint8_t>(c);
  if (classes_ == kMixed) return kMixed;
  classFilters_[classes_] = filter;
  return static_cast<std::uint8_t>(classes_++);
}

void ContactGrid::SortByClass() {
  classes_ = 0;
  const auto n = static_cast<std::uint32_t>(bounds_.size());
  classOf_.resize(n);
  std::array<std::uint32_t, kFilterClasses + 1> start{};
  // The cell is twice the mean width of the finite bounds.
  float widths = 0.0f;
  // Neighbours mostly share a filter: the last one's class is tried first.
  ContactFilter last{0, 0};
  std::uint8_t lastClass = kNotFinite;
  for (std::uint32_t i = 0; i < n; ++i) {
    const Bounds& b = bounds_[i];
    if (!Finite(b)) {
      classOf_[i] = kNotFinite;
      continue;
    }
    widths += std::min(std::max(b.max.x - b.min.x, b.max.z - b.min.z), kWidthCountedUpTo);
    const ContactFilter& filter = filters_[i];
    if (lastClass == kNotFinite || filter.layer != last.layer || filter.wants != last.wants) {
      last = filter;
      lastClass = ClassOf(filter);
    }
    classOf_[i] = lastClass;
    ++start[lastClass + 1u];
  }
  for (std::size_t c = 1; c <= kFilterClasses; ++c) start[c] += start[c - 1];
  const std::uint32_t finite = start[kFilterClasses];
  const float cell = finite > 0 ? 2.0f * widths / static_cast<float>(finite) : 1.0f;
  inverseCell_ = 1.0f / std::max(cell, kMinCell);
  classStart_ = start;
  byClass_.resize(finite);
  for (std::uint32_t i = 0; i < n; ++i)
    if (classOf_[i] != kNotFinite) byClass_[start[classOf_[i]]++] = i;
  // The mixed class may hold any filters: it may meet every class, and the
  // pairs it takes part in are checked one by one.
  for (std::size_t c = 0; c < kFilterClasses; ++c) {
    std::uint32_t meets = 0;
    for (std::size_t d = 0; d < kFilterClasses; ++d) {
      const bool may = c == kMixed || d == kMixed || (c < classes_ && d < classes_ && Wants(classFilters_[c], classFilters_[d]));
      meets |= static_cast<std::uint32_t>(may) << d;
    }
    classMeets_[c] = meets;
  }
  // The classes put on the grid: every class that meets itself, and of two
  // others that meet, the smaller. The rest (bodies, which want no body)
  // only look their cells up, so each pair that is wanted has a side on it.
  std::array<std::uint32_t, kFilterClasses> count{};
  for (std::size_t c = 0; c < kFilterClasses; ++c) count[c] = classStart_[c + 1] - classStart_[c];
  built_ = 0;
  for (std::size_t c = 0; c < kFilterClasses; ++c)
    if (count[c] > 0 && (classMeets_[c] >> c & 1u) != 0) built_ |= 1u << c;
  for (std::size_t c = 0; c < kFilterClasses; ++c) {
    for (std::size_t d = c + 1; d < kFilterClasses; ++d) {
      const bool open = count[c] > 0 && count[d] > 0 && (built_ >> c & 1u) == 0 && (built_ >> d & 1u) == 0;
      if (open && (classMeets_[c] >> d & 1u) != 0) built_ |= 1u << (count[c] <= count[d] ? c : d);
    }
  }
}

void ContactGrid::FillBuckets() {
  items_.clear();
  wide_.clear();
  lookUps_.clear();
  places_.assign(bounds_.size(), Place::None);
  // About one bucket per cell that is covered or looked up (a bounds covers
  // one to four cells): few cells share one, and the counts stay small.
  const std::uint32_t buckets = std::bit_ceil(std::max<std::uint32_t>(kMinBuckets, 2 * static_cast<std::uint32_t>(byClass_.size())));
  bucketMask_ = buckets - 1;
  bucketEnd_.assign(buckets, 0);
  // Class by class, so that each bucket, filled in this order, holds its
  // items class by class.
  for (const std::uint32_t i : byClass_) {
    const Bounds& b = bounds_[i];
    const std::int32_t x0 = CellOf(b.min.x), x1 = CellOf(b.max.x), z0 = CellOf(b.min.z), z1 = CellOf(b.max.z);
    if ((std::int64_t{x1} - x0 + 1) * (std::int64_t{z1} - z0 + 1) > kMaxCellsPerBounds) {
      places_[i] = Place::Wide;
      wide_.push_back(i);
      continue;
    }
    places_[i] = Place::Grid;
    if ((built_ >> classOf_[i] & 1u) == 0) {
      lookUps_.push_back(LookUp{i, x0, x1, z0, z1});
      continue;
    }
    for (std::int32_t x = x0; x <= x1; ++x) {
      for (std::int32_t z = z0; z <= z1; ++z) {
        const std::uint32_t bucket = BucketOf(x, z);
        items_.push_back(Item{x, z, i, bucket});
        ++bucketEnd_[bucket];
      }
    }
  }
  std::uint32_t sum = 0;
  for (std::uint32_t& end : bucketEnd_) end = sum += end;
  // Placed from the back, each bucket keeps the items' order, and its end
  // becomes its start.
  sorted_.resize(items_.size());
  for (std::size_t i = items_.size(); i-- > 0;) sorted_[--bucketEnd_[items_[i].bucket]] = items_[i];
}

void ContactGrid::PairsOnTheGrid() {
  const std::size_t n = sorted_.size();
  // A bucket at a time: its runs of one class each, and of those the pairs
  // of runs whose classes may meet.
  std::array<std::size_t, kFilterClasses + 1> runStart{};
  std::array<std::uint8_t, kFilterClasses> runClass{};
  for (std::size_t begin = 0; begin < n;) {
    const std::uint32_t bucket = sorted_[begin].bucket;
    std::size_t runs = 0, end = begin;
    for (; end < n && sorted_[end].bucket == bucket; ++end) {
      const std::uint8_t c = classOf_[sorted_[end].bounds];
      if (runs == 0 || runClass[runs - 1] != c) {
        runStart[runs] = end;
        runClass[runs++] = c;
      }
    }
    runStart[runs] = end;
    for (std::size_t r = 0; r < runs; ++r) {
      const std::uint32_t meets = classMeets_[runClass[r]];
      for (std::size_t u = r; u < runs; ++u) {
        if ((meets >> runClass[u] & 1u) == 0) continue;
        for (std::size_t s = runStart[r]; s < runStart[r + 1]; ++s) {
          for (std::size_t t = u == r ? s + 1 : runStart[u]; t < runStart[u + 1]; ++t) PairsOnTheCell(sorted_[s], sorted_[t]);
        }
      }
    }
    begin = end;
  }
}

void ContactGrid::PairsOfTheLookedUp() {
  // After the placing, a bucket's slot holds where it starts.
  const auto n = static_cast<std::uint32_t>(sorted_.size());
  for (const LookUp& look : lookUps_) {
    const std::uint32_t meets = classMeets_[classOf_[look.bounds]];
    for (std::int32_t x = look.x0; x <= look.x1; ++x) {
      for (std::int32_t z = look.z0; z <= look.z1; ++z) {
        const std::uint32_t bucket = BucketOf(x, z);
        const std::uint32_t end = bucket < bucketMask_ ? bucketEnd_[bucket + 1] : n;
        const Item probe{x, z, look.bounds, bucket};
        for (std::uint32_t t = bucketEnd_[bucket]; t < end; ++t)
          if ((meets >> classOf_[sorted_[t].bounds] & 1u) != 0) PairsOnTheCell(probe, sorted_[t]);
      }
    }
  }
}

void ContactGrid::PairsOnTheCell(const Item& first, const Item& second) {
  if (second.x != first.x || second.z != first.z) return;  // another cell in the same bucket
  const Bounds& p = bounds_[first.bounds];
  const Bounds& q = bounds_[second.bounds];
  if (!Wanted(first.bounds, second.bounds) || !Meet(p, q)) return;
  // Both cover the cell of the overlap's low corner: the pair is kept there only.
  if (CellOf(std::max(p.min.x, q.min.x)) != first.x || CellOf(std::max(p.min.z, q.min.z)) != first.z) return;
  pairs_.push_back(Ordered(first.bounds, second.bounds));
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

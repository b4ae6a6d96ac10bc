#pragma once
// Sorting and selection that keep equal elements in the order they came in
// (camp order, table order), so that ties never depend on the library's
// algorithm. Short ranges are sorted in place without allocating; long ones go
// to std::stable_sort.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <iterator>
#include <utility>

namespace zarn::engine {

namespace detail {
inline constexpr std::ptrdiff_t kInsertionSortLimit = 32;
}

template <class It, class Less = std::less<>>
void StableSort(It first, It last, Less less = {}) {
  if (std::distance(first, last) > detail::kInsertionSortLimit) {
    std::stable_sort(first, last, less);
    return;
  }
  for (It i = first; i != last; ++i) {
    // Rotate the element before the first element it is strictly less than.
    It at = std::upper_bound(first, i, *i, less);
    std::rotate(at, i, std::next(i));
  }
}

template <class Range, class Less = std::less<>>
void StableSort(Range& range, Less less = {}) {
  StableSort(std::begin(range), std::end(range), less);
}

// Orders the range so that its first `count` elements are the `count`
// smallest in stable order (the rest keep no particular order); returns the
// end of that prefix.
template <class It, class Less = std::less<>>
It StableSelect(It first, It last, std::size_t count, Less less = {}) {
  auto n = static_cast<std::size_t>(std::distance(first, last));
  if (count >= n) {
    StableSort(first, last, less);
    return last;
  }
  It end = std::next(first, static_cast<std::ptrdiff_t>(count));
  if (count == 0) return first;
  StableSort(first, end, less);
  for (It i = end; i != last; ++i) {
    // Only a strictly smaller later element displaces one of the prefix.
    if (!less(*i, *std::prev(end))) continue;
    It at = std::upper_bound(first, end, *i, less);  // after the equal ones it follows
    std::iter_swap(std::prev(end), i);
    std::rotate(at, std::prev(end), end);
  }
  return end;
}

}  // namespace zarn::engine

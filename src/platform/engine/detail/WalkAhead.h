#pragma once
// A walk over items that sit far apart in memory (components, and what they
// point to), which a large battle's frame does not find in the caches: before
// item i is visited, `far(i + 2)` asks for the item two ahead and `near(i + 1)`
// for what the next one points to (its fields, asked for a step before, are
// there by then). Both only give hints (__builtin_prefetch); the visits are
// those of a plain walk, in the same order.
#include <cstddef>

namespace zarn::engine::detail {

template <class Far, class Near, class Visit>
void WalkAhead(std::size_t count, Far&& far, Near&& near, Visit&& visit) {
  for (std::size_t i = 0; i < 2 && i < count; ++i) far(i);
  if (count > 0) near(std::size_t{0});
  for (std::size_t i = 0; i < count; ++i) {
    if (i + 2 < count) far(i + 2);
    if (i + 1 < count) near(i + 1);
    visit(i);
  }
}

}  // namespace zarn::engine::detail

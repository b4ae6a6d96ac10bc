#include "platform/engine/detail/WalkAhead.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(WalkAhead, VisitsEachItemInOrderAfterAskingForItTwoAndOneAhead) {
  // "f" asks for an item two ahead, "n" for what the next one points to, "v" visits.
  const struct {
    std::size_t count;
    std::vector<std::string> calls;
  } cases[] = {
      {0, {}},
      {1, {"f0", "n0", "v0"}},
      {2, {"f0", "f1", "n0", "n1", "v0", "v1"}},
      {4, {"f0", "f1", "n0", "f2", "n1", "v0", "f3", "n2", "v1", "n3", "v2", "v3"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> calls;
    zarn::engine::detail::WalkAhead(
        c.count, [&](std::size_t i) { calls.push_back("f" + std::to_string(i)); },
        [&](std::size_t i) { calls.push_back("n" + std::to_string(i)); },
        [&](std::size_t i) { calls.push_back("v" + std::to_string(i)); });
    EXPECT_EQ(calls, c.calls) << c.count << " items";
  }
}

}  // namespace

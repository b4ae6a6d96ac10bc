// A thousand random shows, backs and closes of the panel manager, with
// eviction, loads that arrive frames later and scripts that sometimes fail,
// keep it consistent: no name twice on the stack, the cache within its limit
// and holding every registered cacheable panel, and, once the loads are in,
// a panel wanted on screen exactly when it is registered and active. Two
// fixed seeds run, one with a cache of 5 and one of 3; ZARN_PANEL_SEED runs
// another.
#include "PanelManagerFixture.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <random>
#include <set>

namespace panel_test {
namespace {

using UIManagerProperty = PanelManagerFixture;

const std::vector<std::string> kCacheable{"P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8", "P9"};
const std::vector<std::string> kResident{"Keep1", "Keep2"};

void CheckAlways(const std::string& step) {
  const auto& stack = UIManager::ShowingPanelStack.Items();
  EXPECT_EQ(std::set<std::string>(stack.begin(), stack.end()).size(), stack.size()) << "a name twice on the stack after " << step;
  const auto& cache = UIManager::PanelLimitContainer();
  EXPECT_LE(static_cast<int>(cache.size()), UIManager::PANEL_LIMIT_COUNT) << step;
  EXPECT_EQ(std::set<std::string>(cache.begin(), cache.end()).size(), cache.size()) << step;
  for (const std::string& name : kCacheable) {
    if (UIManager::Registered(name)) {
      EXPECT_NE(std::find(cache.begin(), cache.end(), name), cache.end()) << name << " is made but not cached, after " << step;
    }
  }
  for (const auto& [name, ref] : UIManager::InstantiatedPanelDic) {
    auto it = UIManager::PanelShowingState.find(name);
    if (ref.Get() && ref.Get()->ActiveSelf()) {
      EXPECT_TRUE(it != UIManager::PanelShowingState.end() && it->second) << name << " is active but not wanted, after " << step;
    }
  }
}

void CheckSettled(const std::string& step) {
  for (const auto& [name, showing] : UIManager::PanelShowingState) {
    SceneObject* panel = UIManager::Registered(name);
    EXPECT_EQ(showing, panel && panel->ActiveSelf()) << name << " after " << step;
  }
}

class UIManagerPropertyRun : public UIManagerProperty {
protected:
  void RunWithSeed(std::uint32_t seed, int limit) {
    SCOPED_TRACE("seed " + std::to_string(seed) + ", cache of " + std::to_string(limit));
    std::mt19937 random(seed);
    auto pick = [&](const std::vector<std::string>& names) {
      return names[std::uniform_int_distribution<std::size_t>(0, names.size() - 1)(random)];
    };
    std::uniform_int_distribution<int> percent(0, 99);
    UIManager::PANEL_LIMIT_COUNT = limit;
    int evictions = 0;
    std::deque<std::string> history;  // the last steps and their calls, told on a failure
    const bool failedBefore = HasFailure();
    for (int op = 0; op < 1000 && HasFailure() == failedBefore; ++op) {
      const int p = percent(random);
      std::string step;
      if (p < 40) step = "show " + pick(kCacheable);
      else if (p < 45) step = "keep " + pick(kResident);
      else if (p < 50) step = "side " + pick(kCacheable);
      else if (p < 65) step = "back";
      else if (p < 73) step = "close";
      else if (p < 76) step = "closewait";
      else if (p < 84) step = "closeby " + pick(percent(random) < 80 ? kCacheable : kResident);
      else if (p < 86) step = "clear";
      else if (p < 95) step = "frame";
      else step = "settle";
      if (percent(random) < 3) {
        // A script that fails on one panel for a while.
        const std::string failing = percent(random) < 50 ? "nil" : "'" + pick(kCacheable) + "'";
        ASSERT_TRUE(Lua("failShow = " + failing + "; failRefresh = " + failing));
      }
      Run(step);
      const std::string calls = Calls();
      history.push_back(std::to_string(op) + ": " + step + " -> " + calls);
      if (history.size() > 20) history.pop_front();
      if (step != "clear") {
        for (std::size_t at = calls.find("Unload"); at != std::string::npos; at = calls.find("Unload", at + 1)) ++evictions;
      }
      CheckAlways(std::to_string(op) + ": " + step);
      if (step == "settle") CheckSettled(std::to_string(op) + ": " + step);
    }
    if (HasFailure() != failedBefore) {
      for (const std::string& line : history) std::printf("  %s\n", line.c_str());
    }
    Settle();
    CheckSettled("the end");
    EXPECT_GT(evictions, 0) << "the run evicted nothing";
  }
};

TEST_F(UIManagerPropertyRun, RandomShowsBacksAndClosesKeepTheManagerConsistent) {
  if (const char* fixed = std::getenv("ZARN_PANEL_SEED")) {
    RunWithSeed(static_cast<std::uint32_t>(std::strtoul(fixed, nullptr, 10)), UIManager::kPanelLimit);
    return;
  }
  RunWithSeed(78, UIManager::kPanelLimit);
  UIManager::ClearCameraUI(true);
  UIManager::Reset();
  Settle();
  RunWithSeed(20251, UIManager::kLowMemoryPanelLimit);
}

}  // namespace
}  // namespace panel_test

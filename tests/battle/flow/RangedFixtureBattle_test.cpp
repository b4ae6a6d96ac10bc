// The ranged fixture battle run from birth to its win: the archer's arrows
// fly from its bow and hit, and seed 7 gives the golden log kept in
// golden/ranged_fixture_battle_seed7.log (regenerate it as the melee
// fixture's: ZARN_WRITE_GOLDEN=1 with --gtest_filter='RangedFixtureBattle.*Golden*'),
// and every warhead copy is back in the pool after the end and after a quit.
#include "FixtureBattle.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace flow_test {
namespace {

constexpr std::uint64_t kGoldenSeed = 7;
constexpr int kArcher = 2;  // the second unit's actor id

std::filesystem::path GoldenPath() { return std::filesystem::path(ZARN_GOLDEN_DIR) / "ranged_fixture_battle_seed7.log"; }

std::vector<std::string> ReadLines(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::size_t Count(const std::vector<std::string>& log, const std::string& part) {
  std::size_t n = 0;
  for (const std::string& line : log) n += line.find(part) != std::string::npos;
  return n;
}

TEST(RangedFixtureBattle, ReachesItsWinWithTheArchersArrowsAndTheGoldenLog) {
  const FixtureBattleResult run = RunFixtureBattle(kGoldenSeed, 120.0f, RangedFixture());
  std::string text;
  for (const std::string& line : run.log) text += line + '\n';
  ASSERT_TRUE(run.won) << "no win after " << run.steps << " steps; the log:\n" << text;
  EXPECT_EQ(run.log.back(), "step " + std::to_string(run.steps) + " win");
  // The archer shoots (its releases) and its arrows land: goblins take 100-point hits.
  EXPECT_GT(Count(run.log, "release actor " + std::to_string(kArcher) + " skill 90031"), 0u);
  EXPECT_GT(Count(run.log, " 100.0 result"), 0u) << text;
  // After the end every arrow, its trail and its hit mark are back in the pool.
  int arrows = 0;
  for (const auto& [url, count] : run.pool) {
    if (url.find("/Warheads/") == std::string::npos) continue;
    EXPECT_EQ(count.out, 0) << url << ": " << count.out << " of " << count.handedOut << " never went back";
    if (url.ends_with("/Arrow")) arrows = count.handedOut;
  }
  EXPECT_GT(arrows, 0);
  if (std::getenv("ZARN_WRITE_GOLDEN")) {
    std::ofstream out(GoldenPath());
    out << text;
    GTEST_SKIP() << "golden log written to " << GoldenPath();
  }
  const std::vector<std::string> golden = ReadLines(GoldenPath());
  ASSERT_FALSE(golden.empty()) << "no golden log at " << GoldenPath();
  EXPECT_EQ(run.log, golden);
  EXPECT_EQ(RunFixtureBattle(kGoldenSeed, 120.0f, RangedFixture()).log, run.log);  // and again
}

// Leaving the battle while arrows fly: the quit ends them and every copy the
// fight took (arrows, trails, hit marks, effect particles) is back in the
// pool at once, with no frame run after the quit.
TEST(RangedFixtureBattle, QuittingWithArrowsInFlightHandsEveryCopyBackAtOnce) {
  FixtureBattle battle(kGoldenSeed, RangedFixture());
  const std::map<std::string, FixturePoolCount> baseline = battle.PoolCounts();
  const auto arrowsOut = [&] {
    for (const auto& [url, count] : battle.PoolCounts())
      if (url.ends_with("/Arrow") && count.out > 0) return true;
    return false;
  };
  while (!battle.Over() && battle.Frames() < 3000 && !arrowsOut()) battle.Frame();
  ASSERT_TRUE(arrowsOut()) << "no arrow in flight after " << battle.Frames() << " frames";
  battle.Quit();
  for (const auto& [url, count] : battle.PoolCounts()) {
    const auto before = baseline.find(url);
    EXPECT_EQ(count.out, before == baseline.end() ? 0 : before->second.out) << url << " after the quit";
  }
}

}  // namespace
}  // namespace flow_test

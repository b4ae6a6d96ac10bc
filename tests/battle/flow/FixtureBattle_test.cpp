// The fixture battle run from birth to its win, with its event log as a
// replay check: the same seed gives the same log in every run and in another
// process, another seed another log, and seed 7 gives the golden log kept in
// golden/fixture_battle_seed7.log. A battle nobody can win by deaths is lost
// on its clock, and a unit that enters the fight without hit points dies.
//
// To regenerate the golden log after a deliberate change of the battle's
// behaviour, run this test program with ZARN_WRITE_GOLDEN=1:
//   ZARN_WRITE_GOLDEN=1 build/tests/battle/flow/zarn_flow_tests --gtest_filter='FixtureBattle.*Golden*'
// and review the difference before committing it.
#include "FixtureBattle.h"

#include "battle/actors/ClientActor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace flow_test {
namespace {

constexpr std::uint64_t kGoldenSeed = 7;

std::filesystem::path GoldenPath() { return std::filesystem::path(ZARN_GOLDEN_DIR) / "fixture_battle_seed7.log"; }

std::vector<std::string> ReadLines(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void WriteLines(const std::filesystem::path& path, const std::vector<std::string>& lines) {
  std::ofstream out(path);
  for (const std::string& line : lines) out << line << '\n';
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + '\n';
  return text;
}

// The kinds of entry the log holds, each at least once.
bool HasEntry(const std::vector<std::string>& log, const std::string& kind) {
  for (const std::string& line : log)
    if (line.find(" " + kind) != std::string::npos) return true;
  return false;
}

TEST(FixtureBattle, ReachesItsWinWithTheGoldenLog) {
  const FixtureBattleResult run = RunFixtureBattle(kGoldenSeed);
  ASSERT_TRUE(run.won) << "no win after " << run.steps << " steps; the log:\n" << Joined(run.log);
  for (const char* kind : {"birth actor", "release actor", "damage actor", "dead actor", "win"})
    EXPECT_TRUE(HasEntry(run.log, kind)) << "the log has no " << kind;
  EXPECT_EQ(run.log.back(), "step " + std::to_string(run.steps) + " win");
  if (std::getenv("ZARN_WRITE_GOLDEN")) {
    WriteLines(GoldenPath(), run.log);
    GTEST_SKIP() << "golden log written to " << GoldenPath();
  }
  const std::vector<std::string> golden = ReadLines(GoldenPath());
  ASSERT_FALSE(golden.empty()) << "no golden log at " << GoldenPath();
  EXPECT_EQ(run.log, golden);
}

// Writes the log of the golden seed where ZARN_FIXTURE_LOG_OUT says: the
// other process of the next test.
TEST(FixtureBattle, WritesItsLogForAnotherProcess) {
  const char* out = std::getenv("ZARN_FIXTURE_LOG_OUT");
  if (!out) GTEST_SKIP() << "only run as the other process";
  WriteLines(out, RunFixtureBattle(kGoldenSeed).log);
}

TEST(FixtureBattle, TheSameSeedGivesTheSameLogInEveryRunAndProcess) {
  const std::vector<std::string> first = RunFixtureBattle(kGoldenSeed).log;
  EXPECT_EQ(RunFixtureBattle(kGoldenSeed).log, first);
  EXPECT_EQ(RunFixtureBattle(kGoldenSeed).log, first);

  const std::filesystem::path out = std::filesystem::temp_directory_path() /
                                    ("zarn_fixture_battle_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                     "_" + std::to_string(reinterpret_cast<std::uintptr_t>(&first)) + ".log");
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string command = "ZARN_FIXTURE_LOG_OUT='" + out.string() + "' '" + self +
                              "' --gtest_filter=FixtureBattle.WritesItsLogForAnotherProcess > /dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  EXPECT_EQ(ReadLines(out), first);
  std::filesystem::remove(out);
}

TEST(FixtureBattle, AnotherSeedGivesAnotherLog) {
  const FixtureBattleResult other = RunFixtureBattle(kGoldenSeed + 1);
  EXPECT_TRUE(other.won);
  EXPECT_NE(other.log, RunFixtureBattle(kGoldenSeed).log);
}

TEST(FixtureBattle, ABattleThatCannotEndByDeathsIsLostWhenItsClockRunsOut) {
  FixtureSetup setup = MeleeFixture();
  setup.battleSeconds = 10;
  for (FixtureUnit& unit : setup.units) unit.attributes = {{1, 0.0f}};  // AttackDamage 0: nobody is hurt
  FixtureBattle battle(3, setup, 1.0f / 60);
  while (!battle.Over() && battle.SimulatedSeconds() < 20) battle.Frame();
  EXPECT_TRUE(battle.Lost());
  EXPECT_TRUE(battle.TimedOut());
  EXPECT_FALSE(battle.Won());
  EXPECT_NEAR(battle.SimulatedSeconds(), 10.0, 2.0 / 60);
  for (const auto* actor : battle.Actors()) EXPECT_FALSE(actor->IsDead());
}

TEST(FixtureBattle, AUnitWithoutHitPointsDiesAsTheFightStarts) {
  const struct {
    float maxHp;
    bool dead;
  } cases[] = {{0.0f, true}, {1.0f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.maxHp);
    FixtureSetup setup = MeleeFixture();
    setup.units.back().attributes = {{5, c.maxHp}};  // MaxHp of the last goblin
    FixtureBattle battle(3, setup, 1.0f / 60);
    const auto* goblin = battle.Actors().back();
    EXPECT_EQ(goblin->IsDead(), c.dead);
    EXPECT_EQ(HasEntry(battle.Log(), "dead"), c.dead) << Joined(battle.Log());
    EXPECT_FALSE(battle.Over());
  }
}

}  // namespace
}  // namespace flow_test

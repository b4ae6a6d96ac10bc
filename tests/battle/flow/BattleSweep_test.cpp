// Battles generated from a seed, each run to its end: teams of any size, drawn
// from the heroes of the sweep fixture (the fixture battles' heroes and
// records at the edges of what the tables allow), placed anywhere (several on
// one spot), some with zero or huge attributes. Each battle has the sample
// levels' clock, so that one that cannot end by deaths (a side that deals no
// damage, a unit that dodges everything, a huge healer) is lost when the clock
// runs out; a watchdog past the clock catches a battle that ends neither way.
// A seed that leaves one side empty from the start makes no battle and is
// skipped. After every battle no hit points or position is NaN or infinite,
// no living unit is without hit points, and the frame hook's handlers and the
// buff pool are back where they were.
//
// CI runs the first seeds; a longer sweep from the build folder:
//   ZARN_SWEEP_SEEDS=1000 ZARN_SWEEP_FIRST=1 build/tests/battle/flow/zarn_flow_tests --gtest_filter='BattleSweep.*'
#include "FixtureBattle.h"

#include "battle/actors/ClientActor.h"
#include "battle/heroes/Hero.h"
#include "battle/heroes/HeroAttributes.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "shell/SceneBehaviourSimulator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace flow_test {
namespace {

using ZarnGamePlay::HeroAttributes;

constexpr float kFrame = 1.0f / 60.0f;
// The sample levels' BattleDuration, and a watchdog past it.
constexpr float kLevelSeconds = 180.0f;
constexpr double kWatchdogSeconds = kLevelSeconds + 5.0;
constexpr int kHeroes[] = {9001, 9002, 9003, 9101, 9201, 9202, 9203, 9204, 9205, 9206};

int Attribute(HeroAttributes a) { return static_cast<int>(a); }

// The extreme values a unit may get in place of its record's.
const std::vector<std::pair<int, float>>& Extremes() {
  static const std::vector<std::pair<int, float>> extremes = {
      {Attribute(HeroAttributes::MaxHp), 0.0f},
      {Attribute(HeroAttributes::MaxHp), 1e30f},
      {Attribute(HeroAttributes::AttackDamage), 0.0f},
      {Attribute(HeroAttributes::AttackDamage), 1e30f},
      {Attribute(HeroAttributes::MoveSpeed), 0.0f},
      {Attribute(HeroAttributes::MoveSpeed), 1e6f},
      {Attribute(HeroAttributes::HitChancePercent), 0.0f},
      {Attribute(HeroAttributes::DodgeChancePercent), 1.0f},
      {Attribute(HeroAttributes::CriticalChancePercent), 1.0f},
      {Attribute(HeroAttributes::CriticalEffectPercent), 1e30f},
  };
  return extremes;
}

std::uint64_t EnvNumber(const char* name, std::uint64_t fallback) {
  const char* text = std::getenv(name);
  return text ? std::strtoull(text, nullptr, 10) : fallback;
}

// The battle of a seed: each side 0 to 8 units (rarely none), on one of a few
// spots or anywhere in its half, a quarter of them with one or two extreme values.
FixtureSetup SweepSetup(std::uint64_t seed) {
  std::mt19937_64 random(seed);
  auto below = [&random](int n) { return static_cast<int>(random() % static_cast<std::uint64_t>(n)); };
  auto uniform = [&random](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
  FixtureSetup setup{"sweep_battle_fixture.bbb", {}, kLevelSeconds};
  for (const bool player : {true, false}) {
    const int count = below(20) == 0 ? 0 : 1 + below(8);
    for (int i = 0; i < count; ++i) {
      FixtureUnit unit{kHeroes[below(std::size(kHeroes))], player, 0, 0};
      if (below(4) == 0) {
        unit.x = 0;
        unit.z = 6;  // stacked on one spot
      } else {
        unit.x = uniform(-8, 8);
        unit.z = uniform(0.5f, 12);
      }
      if (player) unit.z = -unit.z;
      if (below(4) == 0) {
        for (int n = 1 + below(2); n > 0; --n) unit.attributes.push_back(Extremes()[below(Extremes().size())]);
      }
      setup.units.push_back(std::move(unit));
    }
  }
  return setup;
}

// The first actor whose hit points or position is not finite, described.
std::optional<std::string> NotFinite(const FixtureBattle& battle) {
  for (const ZarnGamePlay::ClientActor* actor : battle.Actors()) {
    const zarn::engine::Vector3 p = actor->Object().GetTransform().Position();
    const float hp = actor->GetHero() ? actor->GetHero()->HP() : 0.0f;
    if (!std::isfinite(hp) || !std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
      return "actor " + std::to_string(actor->ActorId) + " hp " + std::to_string(hp) + " at " + std::to_string(p.x) + "," +
             std::to_string(p.y) + "," + std::to_string(p.z) + " in frame " + std::to_string(battle.Frames());
    }
  }
  return std::nullopt;
}

bool BothSidesFight(const FixtureSetup& setup) {
  bool sides[2] = {false, false};
  for (const FixtureUnit& unit : setup.units) sides[unit.player ? 0 : 1] = true;
  return sides[0] && sides[1];
}

// The first living actor without hit points, described.
std::optional<std::string> AliveWithoutHp(const FixtureBattle& battle) {
  for (const ZarnGamePlay::ClientActor* actor : battle.Actors()) {
    if (actor->IsDead() || !actor->GetHero() || actor->GetHero()->HP() > 0) continue;
    return "actor " + std::to_string(actor->ActorId) + " lives at 0 hp in frame " + std::to_string(battle.Frames());
  }
  return std::nullopt;
}

struct SweepOutcome {
  bool ended = false;
  bool timedOut = false;
  std::optional<std::string> fault;
};

SweepOutcome RunSweepBattle(const FixtureSetup& setup, std::uint64_t seed) {
  SweepOutcome outcome;
  const int hooks = ZarnDaemon::SceneBehaviourSimulator::HandlerCount();
  std::shared_ptr<const FixtureCounters> counters;
  {
    FixtureBattle battle(seed, setup, kFrame);
    counters = battle.Counters();
    while (!battle.Over() && battle.SimulatedSeconds() < kWatchdogSeconds && !outcome.fault) {
      battle.Frame();
      if (battle.Frames() % 10 == 0) outcome.fault = NotFinite(battle);
    }
    if (!outcome.fault) outcome.fault = NotFinite(battle);
    if (!outcome.fault) outcome.fault = AliveWithoutHp(battle);
    outcome.ended = battle.Over();
    outcome.timedOut = battle.TimedOut();
  }
  if (outcome.fault) return outcome;
  if (ZarnDaemon::SceneBehaviourSimulator::HandlerCount() != hooks) {
    outcome.fault = "frame hook handlers " + std::to_string(ZarnDaemon::SceneBehaviourSimulator::HandlerCount()) + ", before " +
                    std::to_string(hooks);
  } else if (counters->buffsTaken != counters->buffsStored) {
    outcome.fault = "buffs taken " + std::to_string(counters->buffsTaken) + ", given back " + std::to_string(counters->buffsStored);
  }
  return outcome;
}

class BattleSweep : public ::testing::Test {
protected:
  // The fixture avatars carry no death animation event; each death would warn of it.
  void SetUp() override { zarn::engine::Log::SetLevel(zarn::engine::LogLevel::Error); }
  void TearDown() override { zarn::engine::Log::SetLevel(std::nullopt); }
};

TEST_F(BattleSweep, SeededBattlesEndSoundlyAndGiveEverythingBack) {
  const std::uint64_t first = EnvNumber("ZARN_SWEEP_FIRST", 1);
  const std::uint64_t seeds = EnvNumber("ZARN_SWEEP_SEEDS", 24);
  int byDeaths = 0, skipped = 0;
  std::vector<std::uint64_t> byClock, unended;
  for (std::uint64_t seed = first; seed < first + seeds; ++seed) {
    const FixtureSetup setup = SweepSetup(seed);
    if (!BothSidesFight(setup)) {
      ++skipped;
      continue;
    }
    SweepOutcome outcome;
    try {
      outcome = RunSweepBattle(setup, seed);
    } catch (const std::exception& e) {
      outcome.fault = std::string("threw: ") + e.what();
    }
    EXPECT_FALSE(outcome.fault) << "seed " << seed << ": " << *outcome.fault;
    EXPECT_TRUE(outcome.ended) << "seed " << seed << ": neither side won and the clock did not end it";
    if (!outcome.ended) unended.push_back(seed);
    else if (outcome.timedOut) byClock.push_back(seed);
    else ++byDeaths;
  }
  auto list = [](const std::vector<std::uint64_t>& numbers) {
    std::string text;
    for (const std::uint64_t n : numbers) text += " " + std::to_string(n);
    return text;
  };
  std::printf("battle sweep: %llu seeds from %llu, %d skipped (a side empty), %d ended by deaths, %zu lost on the %.0f s clock:%s;"
              " %zu not ended:%s\n",
              static_cast<unsigned long long>(seeds), static_cast<unsigned long long>(first), skipped, byDeaths, byClock.size(),
              static_cast<double>(kLevelSeconds), list(byClock).c_str(), unended.size(), list(unended).c_str());
}

}  // namespace
}  // namespace flow_test

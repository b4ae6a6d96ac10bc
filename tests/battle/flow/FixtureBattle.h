#pragma once
// The fixture battles: two heroes of the player against three goblins, from the
// records and templates of content/fixtures (built into the test-fixtures
// folder), run headless through the real coordinator and client battle
// components. The units are placed by a small flow of this fixture that
// stands in for the battle field set-up and the section's waves: it makes each
// unit's object with its components (as the client actor template carries
// them), gives birth to it, lists it in the camps and starts the section's
// fight once every avatar is in; when the last enemy dies it posts the win.
//
// Everything the battle does that matters for a replay is written into one
// event log, in order: births, skill releases, damage, deaths and the win,
// each with the physics step it happened in. The template source counts what
// it hands out and gets back, so a run shows what never went back.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace flow_test {

// The copies of one template the battle took from the pool, and those still out.
struct FixturePoolCount {
  int handedOut = 0;
  int out = 0;
};

struct FixtureBattleResult {
  bool won = false;
  int steps = 0;
  std::vector<std::string> log;
  // By template, one second of game time after the end (or the time limit).
  std::map<std::string, FixturePoolCount> pool;
};

// One unit of a fixture battle: its hero record, side, tag and place.
struct FixtureUnit {
  int heroId;
  bool player;
  float x, z;
};

// A fixture battle's records (a table file of the test-fixtures folder) and units.
struct FixtureSetup {
  std::string tables;
  std::vector<FixtureUnit> units;
};

// What a test adds to a fixture battle: the player choosing the heroes' skills
// (no automatic releases), and calls once the fight has begun and before
// each of its physics steps (numbered from 1).
struct FixtureHooks {
  bool manual = false;
  std::function<void()> started;
  std::function<void(int step)> beforeStep;
};

// The melee fixture: a knight and a lancer against three goblins.
[[nodiscard]] FixtureSetup MeleeFixture();
// The ranged fixture: a knight and an archer, who shoots homing arrows, against three goblins.
[[nodiscard]] FixtureSetup RangedFixture();

// Runs the fixture battle with `seed` for at most `maxSeconds` of game time.
FixtureBattleResult RunFixtureBattle(std::uint64_t seed, float maxSeconds = 120.0f);
FixtureBattleResult RunFixtureBattle(std::uint64_t seed, float maxSeconds, const FixtureSetup& setup,
                                     const FixtureHooks& hooks = {});

}  // namespace flow_test

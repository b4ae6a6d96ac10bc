#pragma once
// The fixture battles: the player's heroes against goblins, from the records
// and templates of content/fixtures (built into the test-fixtures folder), run
// headless through the real coordinator and client battle components. The
// units are placed by a small flow of this fixture that stands in for the
// battle field set-up and the section's waves: it makes each unit's object
// with its components (as the client actor template carries them), gives
// birth to it, lists it in the camps and starts the section's fight once every
// avatar is in; when the last enemy dies it posts the win, when the last
// player hero dies the battle is lost.
//
// Everything the battle does that matters for a replay is written into one
// event log, in order: births, skill releases, damage, deaths and the end,
// each with the frame it happened in. The recorders keep compact entries in
// storage reserved ahead and spell them out only when the log is read, so a
// warm battle allocates nothing for them. The template source counts what it
// hands out and gets back, so a run shows what never went back.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ZarnGamePlay {
class BattleManager;
class ClientActor;
}  // namespace ZarnGamePlay

namespace flow_test {

// The copies of one template the battle took from the pool, and those still out.
struct FixturePoolCount {
  int handedOut = 0;
  int out = 0;
};

struct FixtureBattleResult {
  bool won = false;
  bool lost = false;
  int steps = 0;
  std::vector<std::string> log;
  // By template, one second of game time after the end (or the time limit).
  std::map<std::string, FixturePoolCount> pool;
};

// One unit of a fixture battle: its hero record, side and place, and battle
// values that replace the record's (attribute index, value; the hero's hit
// points follow its maximum).
struct FixtureUnit {
  int heroId;
  bool player;
  float x, z;
  std::vector<std::pair<int, float>> attributes = {};
};

// A fixture battle's records (a table file of the test-fixtures folder), units
// and the battle clock's seconds (an hour unless a level's duration is given):
// when it runs out the battle is lost, as the client battle's time-out ends it.
struct FixtureSetup {
  std::string tables;
  std::vector<FixtureUnit> units;
  float battleSeconds = 3600.0f;
};

// What a test adds to a fixture battle: the player choosing the heroes' skills
// (no automatic releases), and calls once the fight has begun and before
// each of its frames (numbered from 1).
struct FixtureHooks {
  bool manual = false;
  std::function<void()> started;
  std::function<void(int step)> beforeStep;
};

// The melee fixture: a knight and a lancer against three goblins.
[[nodiscard]] FixtureSetup MeleeFixture();
// The ranged fixture: a knight and an archer, who shoots homing arrows, against three goblins.
[[nodiscard]] FixtureSetup RangedFixture();
// `perSide` units on each side, the heroes of `base`'s sides taken in turn,
// in ranks of ten facing each other.
[[nodiscard]] FixtureSetup LineUp(const FixtureSetup& base, int perSide);

// What a battle took from the process-wide pools and gave back; it outlives the battle.
struct FixtureCounters {
  long buffsTaken = 0;
  long buffsStored = 0;
};

// One fixture battle, set up and in its fight once made; Frame runs one
// engine frame of `frameSeconds`. Destroying it ends the battle and puts the
// process-wide services back.
class FixtureBattle {
public:
  FixtureBattle(std::uint64_t seed, const FixtureSetup& setup, float frameSeconds = 0.02f, FixtureHooks hooks = {});
  ~FixtureBattle();
  FixtureBattle(const FixtureBattle&) = delete;
  FixtureBattle& operator=(const FixtureBattle&) = delete;

  void Frame();
  // Frames of `seconds` more that count as no frame of the fight and call no hook.
  void Linger(float seconds);
  // Leaves the battle as the coordinator's reset does; no frame runs after it.
  void Quit();
  [[nodiscard]] bool Over() const;
  [[nodiscard]] bool Won() const;
  [[nodiscard]] bool Lost() const;
  // Lost because the battle clock ran out.
  [[nodiscard]] bool TimedOut() const;
  // Frames run since the fight began.
  [[nodiscard]] int Frames() const;
  [[nodiscard]] double SimulatedSeconds() const;
  [[nodiscard]] const std::vector<ZarnGamePlay::ClientActor*>& Actors() const;
  [[nodiscard]] ZarnGamePlay::BattleManager& Manager() const;
  [[nodiscard]] std::vector<std::string> Log() const;
  [[nodiscard]] std::shared_ptr<const FixtureCounters> Counters() const;
  [[nodiscard]] std::map<std::string, FixturePoolCount> PoolCounts() const;

private:
  struct State;
  // Shared so that the bus handlers of the fixture flow hold it weakly.
  std::shared_ptr<State> _state;
};

// Runs the fixture battle with `seed` for at most `maxSeconds` of game time.
FixtureBattleResult RunFixtureBattle(std::uint64_t seed, float maxSeconds = 120.0f);
FixtureBattleResult RunFixtureBattle(std::uint64_t seed, float maxSeconds, const FixtureSetup& setup,
                                     const FixtureHooks& hooks = {});

}  // namespace flow_test

#pragma once
// The sample client battle in a running client: the scripts start a map level
// (through the bound BattleManager and AsyncLoadSceneManager), the frames run
// until the battle has ended and the client is back in "MainScene", and what
// the battle did is written into one event log, in order: the units that
// come and fall, the skills they begin, the wins of the sections and the end,
// the views the battle camera switches to, and every second of battle time
// each unit's hit points, shield, control state and place and the camera's
// place, each line with its frame counted from the start of the
// battle's clock; the end is the last line, after what its frame showed of the
// units. The result panel counts as closed (its button pressed) when the way
// back begins. The client must be booted and signed in, with the battle's
// team chosen; the run takes a fixed seed. A start that is given up ends the
// run as soon as the client is back in "MainScene".
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zarn::test {

struct ClientBattleRunResult {
  bool started = false;     // the scripts' scene change was accepted
  bool ended = false;       // BATTLE_IS_END was posted
  bool abandoned = false;   // back in "MainScene" without the battle's end (its start was given up)
  bool backInMain = false;  // "MainScene" is active again afterwards
  int frames = 0;           // frames from the start to the end
  std::vector<std::string> log;
};

// The levels of the sample client battle (content/fixtures/make_client_battle_fixture.py).
inline constexpr int kClientBattleWonLevel = 9801;
inline constexpr int kClientBattleLostLevel = 9802;
// The won level with a story of two lines before the battle.
inline constexpr int kClientBattleStoryLevel = 9803;
// The team of the test game server's heroes that fights it, and another of
// them: the lancer and the two archers, without the knight's shield and stun.
inline const std::vector<int> kClientBattleTeam = {100, 101, 102, 103};
inline const std::vector<int> kClientBattleOtherTeam = {101, 102, 103};

struct ClientBattleRunOptions {
  int levelId = kClientBattleWonLevel;
  std::uint64_t seed = 7;
  int maxFrames = 60 * 240;
  // The frame time, as the game runs: 60 frames and 50 physics steps a second.
  double dt = 1.0 / 60;
  // One frame of the client; the caller's loop (the engine's frame and the
  // waits its transports need).
  std::function<void(double dt)> frame;
  // Called once the battle has ended, before the way back; true to go on.
  std::function<bool()> afterEnd;
};

// Starts the level from the scripts and runs it; see above.
ClientBattleRunResult RunClientBattle(const ClientBattleRunOptions& options);

}  // namespace zarn::test

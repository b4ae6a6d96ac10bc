#pragma once
// The end-of-battle reply handlers: each game mode's answer brings the
// player's local data up to date at once (progress, star records, counters,
// the mode's own records), so the screens opened after the battle show the new
// state without asking the server again. The connection has merged the
// reply's generic parts already; these are the mode-specific ones.
//
// Reply members are read with their types checked: a member that is missing
// or of another kind is logged and the update that needed it is skipped, and
// the result sequence still goes on. Star levels are 3-bit masks; comparing
// two compares their set bits (7 counts 3).
//
// Main thread only; the data is the player data store's.
#include "battle/flow/BattleEndRequest.h"
#include "records/vocabulary/MapLevelTypes.h"

#include <vector>

namespace ZarnGamePlay {

// What the handlers know of the battle that ended.
struct BattleEndOutcome {
  BattleModules Module = BattleModules::None;
  BattleStatus Status = BattleStatus::None;
  bool IsEscape = false;
  int MissionId = 0;
  int StarLevel = 0;
  MapLevelTypes MapType = MapLevelTypes::None;
  int ChapterId = 0;
  int MapItemId = 0;
  int CrusadeGridId = 0;
  // The "cid" of each hero of the player's team.
  std::vector<int> PlayerTeamIds;

  [[nodiscard]] bool Won() const noexcept { return Status == BattleStatus::Win; }
};

// How the result goes on after a handler.
enum class AfterBattleEndReply {
  ResultWithReply,     // the result sequence, with the reply for the panel
  ResultWithoutReply,  // the result sequence, without reply data
  EscapeDefeatPanel,   // the defeat panel of an escape at once, no result sequence
};

class BattleEndReplies {
public:
  // Runs the handler's local updates on a successful reply (`reply` is the
  // reply's "data"; the arena adds "lastPoint" to it for the panel). `sent`
  // is the request that was answered.
  static AfterBattleEndReply Apply(BattleEndReply handler, const BattleEndOutcome& outcome, const BattleEndRequest& sent,
                                   zarn::io::Json& reply);

  // The number of stars of a mask.
  [[nodiscard]] static int StarCount(int starLevel) noexcept;
  // The first place of the level in the last profession-daily row that lists
  // it; 0 when no row does.
  [[nodiscard]] static int GetLevelDifficulty(int levelId);
  // Whether the player's progress meets the entry conditions of the boss
  // level that follows the mission in the chapters' boss lists.
  [[nodiscard]] static bool CheckBossChallengeUnlockHero(int missionId);
  // The temple records under `key` ("holy_temple", "xp_mission", "talent_mission").
  static void DealTempleBattleData(const std::string& key, const BattleEndOutcome& outcome);
};

}  // namespace ZarnGamePlay

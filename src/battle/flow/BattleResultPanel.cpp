/*
 * Maps the outcome of a battle to the name of the panel to open and the values that panel gets by
 * position. Choose works from the facts alone: it derives won and lost from the status, then picks
 * one row by module, with a shared default for modules that have no row of their own. Both flags
 * are false for a status that is neither Win nor Lose, so whether a row tests lost or won decides
 * what such a battle shows.
 */
#include "battle/flow/BattleResultPanel.h"

#include <cmath>
#include <limits>

namespace ZarnGamePlay {

using zarn::io::Json;

namespace {

constexpr const char* kDefeat = "BattleDefeatPanel";

BattleResultPanel Panel(std::string name, std::vector<Json> parameters = {}) {
  return BattleResultPanel{std::move(name), std::move(parameters)};
}

// Seconds times `scale`, cut toward zero and held to the int range.
int Truncated(float seconds, double scale) {
  const double value = std::trunc(static_cast<double>(seconds) * scale);
  // A NaN compares false with both bounds, so it would pass the clamp and reach the cast, whose
  // result would be undefined.
  if (std::isnan(value)) return 0;
  // The clamp comes before the cast because converting an out-of-range double to int is undefined.
  // For example, 3000000 seconds at scale 1000 make 3000000000, which becomes 2147483647.
  constexpr double kLow = std::numeric_limits<int>::min(), kHigh = std::numeric_limits<int>::max();
  return static_cast<int>(value < kLow ? kLow : value > kHigh ? kHigh : value);
}

}  // namespace

std::optional<BattleResultPanel> BattleResultPanel::Choose(const BattleResultFacts& facts) {
  const bool lost = facts.Status == BattleStatus::Lose;
  const bool won = facts.Status == BattleStatus::Win;
  const Json& result = facts.Result;
  switch (facts.Module) {
    case BattleModules::PVE_Crusade_Monster:
    case BattleModules::PVE_Crusade_Hero: return lost ? Panel(kDefeat) : Panel("CrusadeBattleEndPanel");
    case BattleModules::MPVE_ALLIANCEBOSS: return std::nullopt;
    case BattleModules::PVE_Training: return lost ? Panel(kDefeat) : Panel("GeneralBattleVictoryPanel");
    case BattleModules::PVE_Resources_Coin:
    case BattleModules::PVE_Resources_EXP:
    case BattleModules::PVE_Resources_Talent:
    case BattleModules::PVE_Resources_Dust:
      return Panel("MapResourcesBattleEndPanel",
                   {result, Json(std::to_string(facts.EnemyDeathCount) + "/" + std::to_string(facts.EnemyTotalCount)),
                    Json(facts.StarLevel)});
    // Gets true for every status but Lose, while the endless challenge below gets true for Win
    // alone.
    case BattleModules::PVE_BIG_SECRET: return Panel("SecretMissionBattleEndPanel", {Json(!lost)});
    case BattleModules::PVE_ENDLESS_CHALLENGE: return Panel("EndlessChallengeEnd", {Json(won)});
    case BattleModules::PVE_BOSS_CHALLENGE:
      return lost ? Panel(kDefeat) : Panel("BattleVictoryPanel", {result, Json(facts.StarLevel)});
    case BattleModules::PVE_UltimateChallenge: return lost ? Panel(kDefeat) : Panel("UltimateChallengeWinPanel", {result});
    case BattleModules::PVE_ProfessionChallenge:
      return lost ? Panel(kDefeat) : Panel("ProfessionChallengeEndPanel", {Json(false), Json(facts.MissionId), result});
    case BattleModules::PVE_Teach: return lost ? Panel(kDefeat) : Panel("TeacherEndBattle");
    // The outcome is not consulted: the reply is null and the star mask 7 has all three bits set
    // that GetBattleStarState reads.
    case BattleModules::PVE_Guide: return Panel("BattleVictoryPanel", {Json(nullptr), Json(7)});
    // The escape flag decides here, not the status: a lost fight without an escape still opens the
    // boss panel. Its time is in whole seconds, so 61.9 arrives as 61.
    case BattleModules::PVE_World_Boss:
      return facts.IsEscape ? Panel(kDefeat)
                            : Panel("WorldBossBattleEndPanel",
                                    {result, Json(facts.Damage), Json(Truncated(facts.BattleTime, 1.0))});
    // The time goes out in milliseconds here, so 2.5 seconds arrive as 2500.
    case BattleModules::PVE_UltimateTraining:
      return Panel("UltimateEndBattlePanel", {Json(facts.StarLevel), Json(Truncated(facts.BattleTime, 1000.0)), result});
    case BattleModules::PVE_RaceChallenge: return Panel("RaceChallengeBattleEndPanel", {result});
    case BattleModules::PVE_Arena: return Panel("ArenaVictoryPanel", {result});
    case BattleModules::PVE_DUEL: return Panel("DuelVictoryPanel", {result, Json(won ? 1 : 2)});
    case BattleModules::PVE_Spiling: return Panel("SpilingEndBattlePanel");
    case BattleModules::PVE_Endless_Tower:
      return Panel("EndlessTowerEndBattlePanel", {result, Json(won), Json(facts.MissionId)});
    case BattleModules::PVE_AllianceBattle: return Panel("AllianceBattleEndPanel", {result});
    // This defeat carries the escape flag as its parameter; the defeat rows above open the same
    // panel without parameters.
    default:
      return lost ? Panel(kDefeat, {Json(facts.IsEscape)}) : Panel("BattleVictoryPanel", {result, Json(facts.StarLevel)});
  }
}

BattleResultPanel BattleResultPanel::Defeat() { return Panel(kDefeat, {Json(false)}); }

// A mask of 5 is binary 101 and gives {1, 0, 1}; bits above the third are ignored.
std::vector<int> BattleResultPanel::GetBattleStarState(int starLevel) {
  return {starLevel & 1 ? 1 : 0, starLevel & 2 ? 1 : 0, starLevel & 4 ? 1 : 0};
}

}  // namespace ZarnGamePlay

// The result panel of every game mode and the parameters its script reads by
// position, for won, lost and escaped battles.
#include "battle/flow/BattleResultPanel.h"

#include <gtest/gtest.h>

#include <functional>

namespace ZarnGamePlay {
namespace {

using zarn::io::Json;

// Gives BattleResultPanel::Choose the facts of a finished battle and compares the panel name and
// the parameters it returns. The parameters are compared as compact JSON text, which checks their
// order, type and value together; this matters because the script finds them by position. In the
// large table only the module, the status and the escape flag change from row to row, so a
// different answer comes from one of these three. Two small tests add a battle without a result
// and the splitting of the star level into bits.
struct Row {
  const char* name;
  BattleModules module;
  BattleStatus status;
  bool escaped;
  const char* panel;       // "" for none
  const char* parameters;  // the parameter array as compact text
};

TEST(BattleResultPanel, EveryModeOpensItsPanelWithItsParameters) {
  using M = BattleModules;
  constexpr BattleStatus W = BattleStatus::Win, L = BattleStatus::Lose;
  // The numbers come from the facts filled in by the loop. "7/12" is the dead count over the total
  // count. The battle time 12.9876 is cut, not rounded: the world boss gets 12 whole seconds, and
  // ultimate training gets 12987 thousandths. BattleDefeatPanel takes no parameters in several
  // modes, but true for an escaped normal battle and false for a lost temple. The guide row shows
  // null although a result is set, so that mode does not pass the result on.
  const Row rows[] = {
      {"crusade won", M::PVE_Crusade_Monster, W, false, "CrusadeBattleEndPanel", "[]"},
      {"crusade lost", M::PVE_Crusade_Hero, L, false, "BattleDefeatPanel", "[]"},
      {"alliance boss opens none", M::MPVE_ALLIANCEBOSS, W, false, "", "[]"},
      {"training won", M::PVE_Training, W, false, "GeneralBattleVictoryPanel", "[]"},
      {"training lost", M::PVE_Training, L, false, "BattleDefeatPanel", "[]"},
      {"resource lost keeps its panel", M::PVE_Resources_Coin, L, false, "MapResourcesBattleEndPanel",
       R"([{"gold":5},"7/12",5])"},
      {"resource dust", M::PVE_Resources_Dust, W, false, "MapResourcesBattleEndPanel", R"([{"gold":5},"7/12",5])"},
      {"secret area lost", M::PVE_BIG_SECRET, L, false, "SecretMissionBattleEndPanel", "[false]"},
      {"secret area still going counts as not lost", M::PVE_BIG_SECRET, BattleStatus::InProgress, false,
       "SecretMissionBattleEndPanel", "[true]"},
      {"endless challenge won", M::PVE_ENDLESS_CHALLENGE, W, false, "EndlessChallengeEnd", "[true]"},
      {"boss challenge won", M::PVE_BOSS_CHALLENGE, W, false, "BattleVictoryPanel", R"([{"gold":5},5])"},
      {"boss challenge lost", M::PVE_BOSS_CHALLENGE, L, false, "BattleDefeatPanel", "[]"},
      {"ultimate challenge won", M::PVE_UltimateChallenge, W, false, "UltimateChallengeWinPanel", R"([{"gold":5}])"},
      {"profession won", M::PVE_ProfessionChallenge, W, false, "ProfessionChallengeEndPanel", R"([false,1203,{"gold":5}])"},
      {"profession lost", M::PVE_ProfessionChallenge, L, false, "BattleDefeatPanel", "[]"},
      {"teach won", M::PVE_Teach, W, false, "TeacherEndBattle", "[]"},
      {"guide", M::PVE_Guide, L, false, "BattleVictoryPanel", "[null,7]"},
      {"world boss heroes dead", M::PVE_World_Boss, L, false, "WorldBossBattleEndPanel", R"([{"gold":5},98765,12])"},
      {"world boss escaped", M::PVE_World_Boss, L, true, "BattleDefeatPanel", "[]"},
      {"ultimate training", M::PVE_UltimateTraining, L, false, "UltimateEndBattlePanel", R"([5,12987,{"gold":5}])"},
      {"race challenge", M::PVE_RaceChallenge, W, false, "RaceChallengeBattleEndPanel", R"([{"gold":5}])"},
      {"arena", M::PVE_Arena, L, false, "ArenaVictoryPanel", R"([{"gold":5}])"},
      {"duel lost", M::PVE_DUEL, L, false, "DuelVictoryPanel", R"([{"gold":5},2])"},
      {"spiling", M::PVE_Spiling, W, false, "SpilingEndBattlePanel", "[]"},
      {"endless tower won", M::PVE_Endless_Tower, W, false, "EndlessTowerEndBattlePanel", R"([{"gold":5},true,1203])"},
      {"alliance battle", M::PVE_AllianceBattle, L, false, "AllianceBattleEndPanel", R"([{"gold":5}])"},
      {"normal won", M::PVE_Normal, W, false, "BattleVictoryPanel", R"([{"gold":5},5])"},
      {"normal escaped", M::PVE_Normal, L, true, "BattleDefeatPanel", "[true]"},
      {"holy temple lost", M::PVE_Holy_Temple, L, false, "BattleDefeatPanel", "[false]"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Fresh facts for each row keep one case from leaking into the next.
    BattleResultFacts facts;
    facts.Module = row.module;
    facts.Status = row.status;
    // For a world boss this flag outweighs the status: the same Lose opens the end panel without
    // it and the defeat panel with it.
    facts.IsEscape = row.escaped;
    facts.Result = Json{{"gold", 5}};
    facts.StarLevel = 5;
    facts.MissionId = 1203;
    facts.Damage = 98765;
    facts.BattleTime = 12.9876f;
    facts.EnemyDeathCount = 7;
    facts.EnemyTotalCount = 12;
    const std::optional<BattleResultPanel> panel = BattleResultPanel::Choose(facts);
    EXPECT_EQ(panel ? panel->Name : "", row.panel);
    // A missing panel is written as an empty array, so the alliance boss row looks like a panel
    // without parameters here; only the name check above tells the two apart.
    EXPECT_EQ(zarn::io::DumpJson(Json(panel ? panel->Parameters : std::vector<Json>{})), row.parameters);
  }
}

// Result is left unset. It must come out as null and not be dropped, or the star level would move
// from the second position to the first and the script would read the wrong value.
TEST(BattleResultPanel, ASimulatorWithoutReplyShowsNullVictoryParameters) {
  BattleResultFacts facts;
  facts.Module = BattleModules::PVP_Simulator;
  facts.Status = BattleStatus::Win;
  facts.StarLevel = 3;
  const auto panel = BattleResultPanel::Choose(facts);
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->Name, "BattleVictoryPanel");
  EXPECT_EQ(zarn::io::DumpJson(Json(panel->Parameters)), "[null,3]");
}

TEST(BattleResultPanel, TheStarStateHasOneElementPerBit) {
  // 5 is 4 + 1, so the outer two elements are set and the middle one is not.
  EXPECT_EQ(BattleResultPanel::GetBattleStarState(5), (std::vector<int>{1, 0, 1}));
  EXPECT_EQ(BattleResultPanel::GetBattleStarState(7), (std::vector<int>{1, 1, 1}));
  // Zero still gives three elements, so a reader can index all three without checking the length.
  EXPECT_EQ(BattleResultPanel::GetBattleStarState(0), (std::vector<int>{0, 0, 0}));
}

}  // namespace
}  // namespace ZarnGamePlay

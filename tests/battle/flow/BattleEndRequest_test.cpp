// The end-of-battle request of every game mode: its route, its body (keys in
// the server's order, with their JSON kinds) and its reply handler, for won,
// lost and escaped battles; and the modes that report nothing.
#include "battle/flow/BattleEndRequest.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace ZarnGamePlay {
namespace {

using zarn::io::Json;

// Gives a won battle with a value for the facts the rows read, so that a wrong source field shows
// up in the body text. IsEscape keeps its default here; the Escaped helper sets it. Changing a
// number in this function means changing the expected bodies that carry it, such as 1203 as
// missionId.
BattleEndFacts BaseFacts(BattleModules module) {
  BattleEndFacts f;
  f.Module = module;
  f.Status = BattleStatus::Win;
  f.MissionId = 1203;
  f.StarLevel = 5;
  // Differs from StarLevel on purpose: a lost ultimate training expects starLevel 3, while a lost
  // normal mission expects 0, so the two star counts can't be swapped unnoticed.
  f.StarLevelIgnoringResult = 3;
  // A binary float holds 12.5 exactly, so it prints as 12.5 where a body carries the time as a
  // fraction and gives 12500 in the profession body, which wants thousandths as an integer.
  f.BattleTime = 12.5f;
  f.ReviveCount = 2;
  f.Damage = 98765;
  // The resource rows expect this count as ratio 7.0, a floating number and not the integer 7.
  f.EnemyDeathCount = 7;
  f.DeadHeroCount = 2;
  f.TrainingDifficulty = 3;
  f.BigSecretNodeId = 44;
  f.RaceBuffIndex = 6;
  f.CompletedGuideIds = Json::array({1, 2});
  f.WorldBossGroup = "g7";
  f.AllianceTargetId = 31;
  f.AllianceBossId = 32;
  f.GuideEndAllowed = true;
  f.CrusadeGridId = 9;
  // The second enemy has no HP left and still has to appear in the enemyInfo of a lost crusade;
  // won and escaped crusades leave that list out.
  f.CrusadeEnemyInfo = Json::array({Json{{"HP", 40}}, Json{{"HP", 0}}});
  f.CrusadeHerosInfo = Json{{"501", Json{{"HP", 100}, {"skills", Json::object()}}}};
  f.CrusadeArtifactInfo = Json{{"77", Json{{"cd", 150}, {"castFlag", 0}}}};
  return f;
}

// Clears only StarLevel. StarLevelIgnoringResult stays 3, and ultimate training depends on that
// difference.
void Lost(BattleEndFacts& f) {
  f.Status = BattleStatus::Lose;
  f.StarLevel = 0;
}
// Builds on Lost, so the status is still Lose and only IsEscape tells the two apart. Modes that
// treat an escape separately must therefore look at the flag before the status: a crusade sends
// battleState 0 when lost but 2 when escaped.
void Escaped(BattleEndFacts& f) {
  Lost(f);
  f.IsEscape = true;
}

// One case of the table below. The rows are filled by position, so a new or moved field has to be
// matched in every row.
struct Row {
  const char* name;
  BattleModules module;
  // Runs on a fresh BaseFacts before the request is built. It must hold a callable, since calling
  // an empty std::function throws; rows that change nothing pass the do-nothing lambda.
  std::function<void(BattleEndFacts&)> change;
  // For any value other than Request, the rows expect an empty route, an empty object as body and
  // no reply handler.
  BattleEndSend send;
  const char* route;
  const char* body;  // compact text, members in order
  BattleEndReply reply;
};

TEST(BattleEndRequest, EveryModeSendsItsRouteAndBody) {
  using M = BattleModules;
  using S = BattleEndSend;
  using R = BattleEndReply;
  const auto none = [](BattleEndFacts&) {};
  // Result codes don't carry over between modes: a loss is 2 in the arena, 0 in a crusade and 1
  // for the world boss. Reply handlers don't follow the mode names either: the ultimate challenge
  // answers through RaceChallenge and the race challenge through UltimateBattle. An escape may
  // also change the route, as in the alliance battle, which moves from allianceHandler to
  // battleHandler.
  const Row rows[] = {
      {"crusade won", M::PVE_Crusade_Monster, none, S::Request, "connector.crusadeHandler.endAttackMonster",
       R"({"gridId":9,"herosInfo":{"501":{"HP":100,"skills":{}}},"artifactInfo":{"77":{"cd":150,"castFlag":0}},"battleState":1})",
       R::CrusadeBattleEnd},
      {"crusade lost", M::PVE_Crusade_Hero, Lost, S::Request, "connector.crusadeHandler.endAttackMonster",
       R"({"enemyInfo":[{"HP":40},{"HP":0}],"gridId":9,"herosInfo":{"501":{"HP":100,"skills":{}}},"artifactInfo":{"77":{"cd":150,"castFlag":0}},"battleState":0})",
       R::CrusadeBattleEnd},
      {"crusade escaped", M::PVE_Crusade_Monster, Escaped, S::Request, "connector.crusadeHandler.endAttackMonster",
       R"({"gridId":9,"battleState":2})", R::CrusadeBattleEnd},
      {"training won", M::PVE_Training, none, S::Request, "connector.trainingHandler.battleEnd", R"({"difficultyLevel":3})",
       R::Training},
      {"training lost", M::PVE_Training, Lost, S::ResultAtOnce, "", "{}", R::None},
      {"resource won", M::PVE_Resources_Coin, none, S::Request, "connector.resourcesMissionHandler.endResourceBattle",
       R"({"starLevel":5,"missionId":1203,"ratio":7.0})", R::ResBattle},
      {"resource lost", M::PVE_Resources_Dust, Lost, S::Request, "connector.resourcesMissionHandler.endResourceBattle",
       R"({"starLevel":0,"missionId":1203,"ratio":7.0})", R::ResBattle},
      {"resource escaped", M::PVE_Resources_EXP, Escaped, S::Request,
       "connector.resourcesMissionHandler.endResourceBattle", R"({"starLevel":-1})", R::ResBattle},
      {"resource talent", M::PVE_Resources_Talent, none, S::Request,
       "connector.resourcesMissionHandler.endResourceBattle", R"({"starLevel":5,"missionId":1203,"ratio":7.0})",
       R::ResBattle},
      {"secret area", M::PVE_BIG_SECRET, none, S::Request, "connector.secretMissionHandler.battleEnd",
       R"({"nodeId":44,"result":1,"dieNum":2})", R::SecretMission},
      {"secret area lost", M::PVE_BIG_SECRET, Lost, S::Request, "connector.secretMissionHandler.battleEnd",
       R"({"nodeId":44,"result":2,"dieNum":2})", R::SecretMission},
      {"endless challenge", M::PVE_ENDLESS_CHALLENGE, none, S::Request, "connector.battleHandler.endEndlessBattle",
       R"({"missionId":1203,"battleResult":1,"time":12.5})", R::Endless},
      {"boss challenge", M::PVE_BOSS_CHALLENGE, none, S::Request, "connector.battleHandler.endBossBattle",
       R"({"missionId":1203,"starLevel":5,"reviveCount":2,"battleDuration":12.5})", R::BossChallenge},
      {"ultimate challenge lost", M::PVE_UltimateChallenge, Lost, S::Request, "connector.battleHandler.endRaceBattle",
       R"({"missionId":1203,"battleResult":2,"buffIndex":6})", R::RaceChallenge},
      {"profession", M::PVE_ProfessionChallenge, none, S::Request, "connector.battleHandler.endProfessionBattle",
       R"({"missionId":1203,"time":12500,"battleResult":1})", R::ProfessionChallenge},
      {"teach", M::PVE_Teach, none, S::ResultAtOnce, "", "{}", R::None},
      {"guide", M::PVE_Guide, none, S::Request, "connector.playerHandler.saveClientData",
       R"({"clientData":{"completedGuideIds":[1,2]}})", R::FirstGuide},
      {"guide the scripts keep", M::PVE_Guide, [](BattleEndFacts& f) { f.GuideEndAllowed = false; }, S::Nothing, "", "{}",
       R::None},
      {"world boss heroes dead", M::PVE_World_Boss, Lost, S::Request, "connector.battleHandler.endAttckWordBoss",
       R"({"groupId":"g7","damage":98765,"reviveCount":2,"battleResult":1})", R::WorldBoss},
      {"world boss escaped", M::PVE_World_Boss, Escaped, S::Request, "connector.battleHandler.endAttckWordBoss",
       R"({"battleResult":-1})", R::WorldBoss},
      {"ultimate training lost counts its stars", M::PVE_UltimateTraining, Lost, S::Request,
       "connector.battleHandler.endUltimateBattle", R"({"missionId":1203,"starLevel":3,"battleDuration":12.5})",
       R::UltimateBattle},
      {"ultimate training escaped", M::PVE_UltimateTraining, Escaped, S::Request,
       "connector.battleHandler.endUltimateBattle", R"({"missionId":1203,"starLevel":0,"battleDuration":12.5})",
       R::UltimateBattle},
      {"race challenge", M::PVE_RaceChallenge, none, S::Request, "connector.raceChallengeHandler.endRaceChallengeBattle",
       R"({"result":1,"useTime":12.5})", R::UltimateBattle},
      {"holy temple", M::PVE_Holy_Temple, none, S::Request, "connector.battleHandler.endHolyTempleMission",
       R"({"missionId":1203,"starLevel":5})", R::HolyTemple},
      {"simulator", M::PVP_Simulator, none, S::PanelAtOnce, "", "{}", R::None},
      {"arena lost", M::PVE_Arena, Lost, S::Request, "connector.arena2Handler.endArenaBattle", R"({"result":2})", R::Arena},
      {"duel", M::PVE_DUEL, none, S::Request, "connector.duelHandler.endDuelBattle", R"({"result":1})", R::Duel},
      {"spiling", M::PVE_Spiling, none, S::Request, "connector.battleHandler.endSpilingBattle", R"({"result":1})",
       R::Spiling},
      {"talent temple", M::PVE_Talent_Temple, none, S::Request, "connector.battleHandler.endTalentMission",
       R"({"missionId":1203,"starLevel":5})", R::TalentTemple},
      {"xp temple lost", M::PVE_XP_Temple, Lost, S::Request, "connector.battleHandler.endXpMission",
       R"({"missionId":1203,"starLevel":0})", R::XpTemple},
      {"endless tower", M::PVE_Endless_Tower, none, S::Request, "connector.battleHandler.endEndlessTowerBattle",
       R"({"missionId":1203,"battleResult":1,"battleDuration":12.5})", R::Endless},
      {"alliance battle", M::PVE_AllianceBattle, none, S::Request, "connector.allianceHandler.endResourceBattle",
       R"({"damage":98765,"targetId":31,"bossId":32})", R::AllianceBattle},
      {"alliance battle escaped", M::PVE_AllianceBattle, Escaped, S::Request, "connector.battleHandler.endResourceBattle",
       R"({"battleExit":1})", R::AllianceBattle},
      {"normal mission", M::PVE_Normal, none, S::Request, "connector.battleHandler.endMissionBattle",
       R"({"missionId":1203,"starLevel":5,"reviveCount":2,"battleDuration":12.5})", R::BattleEnd},
      {"normal mission lost", M::PVE_Normal, Lost, S::Request, "connector.battleHandler.endMissionBattle",
       R"({"missionId":1203,"starLevel":0,"reviveCount":2,"battleDuration":12.5})", R::BattleEnd},
      {"another mode takes the default route", M::PVE_RunningHero, none, S::Request,
       "connector.battleHandler.endMissionBattle",
       R"({"missionId":1203,"starLevel":5,"reviveCount":2,"battleDuration":12.5})", R::BattleEnd},
  };
  for (const Row& row : rows) {
    // Adds the row's name to each failure inside the loop, since the checks share the same source
    // lines for all rows.
    SCOPED_TRACE(row.name);
    // Made anew for each row, so that a Lost or Escaped change can't leak into the next one.
    BattleEndFacts facts = BaseFacts(row.module);
    row.change(facts);
    const BattleEndRequest request = BattleEndRequest::Build(facts);
    // EXPECT rather than ASSERT lets the remaining checks and rows run after a mismatch.
    EXPECT_EQ(request.Send, row.send);
    EXPECT_EQ(request.Route, row.route);
    // Comparing the dumped text also checks member order and number kind, so 7 in place of 7.0
    // fails.
    EXPECT_EQ(zarn::io::DumpJson(request.Body), row.body);
    EXPECT_EQ(request.Reply, row.reply);
  }
}

// Covers the number conversions that the table's round values can't show: cutting, limiting to the
// int range, keeping a fraction and raising a negative count to zero.
TEST(BattleEndRequest, TimesAreCutTowardZeroAndCountsNeverGoNegative) {
  BattleEndFacts profession = BaseFacts(BattleModules::PVE_ProfessionChallenge);
  // In thousandths this is about 12345.6, so cutting gives 12345 where rounding would give 12346.
  profession.BattleTime = 12.3456f;
  EXPECT_EQ(BattleEndRequest::Build(profession).Body["time"], 12345);
  // Times 1000 this is about 1e15, against an int maximum of 2147483647. Converting such a float
  // straight to int is undefined in C++, so the value has to be limited first.
  profession.BattleTime = 1e12f;  // far past the int range
  EXPECT_EQ(BattleEndRequest::Build(profession).Body["time"], std::numeric_limits<int>::max());

  BattleEndFacts endless = BaseFacts(BattleModules::PVE_ENDLESS_CHALLENGE);
  // 12.25 is exact in both float and double, so the equality below holds without a tolerance;
  // 12.3456f would not equal the double 12.3456.
  endless.BattleTime = 12.25f;
  EXPECT_TRUE(BattleEndRequest::Build(endless).Body["time"].is_number_float());
  EXPECT_EQ(BattleEndRequest::Build(endless).Body["time"], 12.25);

  BattleEndFacts secret = BaseFacts(BattleModules::PVE_BIG_SECRET);
  // A count below zero must be sent as 0, not as -3 and not left out of the body.
  secret.DeadHeroCount = -3;
  EXPECT_EQ(BattleEndRequest::Build(secret).Body["dieNum"], 0);
}

}  // namespace
}  // namespace ZarnGamePlay

/*
 * Turns the facts of a finished battle into the route, JSON body and reply handler that report it,
 * or into an unsent request whose Send value says how the result opens. Build switches on the
 * module and fills the body, with helpers for the shapes that several modes share. Nothing here
 * keeps state or reads beyond the facts, so the same facts give the same request. The Reply value
 * chosen here is what BattleEndReplies::Apply later switches on when the answer arrives.
 */
#include "battle/flow/BattleEndRequest.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace ZarnGamePlay {

using zarn::io::Json;

namespace {

// 1 won, 2 not won.
int Result(const BattleEndFacts& facts) { return facts.Status == BattleStatus::Win ? 1 : 2; }

// Seconds as whole milliseconds, cut toward zero and held to the int range.
int Milliseconds(float seconds) {
  // The product is formed in double, which also holds both int limits exactly. 1.2345 seconds
  // becomes 1234, without rounding up.
  const double ms = std::trunc(static_cast<double>(seconds) * 1000.0);
  // NaN has to be caught on its own: clamp would let it through, and converting it to int is
  // undefined. Infinities are held by the clamp below.
  if (std::isnan(ms)) return 0;
  return static_cast<int>(std::clamp(ms, static_cast<double>(std::numeric_limits<int>::min()),
                                     static_cast<double>(std::numeric_limits<int>::max())));
}

// Widening keeps the float's exact value, so 0.5 stays 0.5 and nothing is rounded to a number of
// decimals.
double Seconds(float seconds) { return static_cast<double>(seconds); }

BattleEndRequest Sent(std::string route, Json body, BattleEndReply reply) {
  return BattleEndRequest{BattleEndSend::Request, std::move(route), std::move(body), reply};
}

// The route is empty and the handler None, so a caller has to look at Send before it uses either.
BattleEndRequest Unsent(BattleEndSend how) { return BattleEndRequest{how, {}, Json::object(), BattleEndReply::None}; }

// "missionId", "starLevel", "reviveCount", "battleDuration": the normal
// mission's and the boss challenge's body.
Json MissionBody(const BattleEndFacts& facts) {
  return Json{{"missionId", facts.MissionId},
              {"starLevel", facts.StarLevel},
              {"reviveCount", facts.ReviveCount},
              {"battleDuration", Seconds(facts.BattleTime)}};
}

// Shared by the three temple modes, which differ in route and reply handler.
Json TempleBody(const BattleEndFacts& facts) {
  return Json{{"missionId", facts.MissionId}, {"starLevel", facts.StarLevel}};
}

}  // namespace

Json BattleEndRequest::CrusadeBattleEnd(const BattleEndFacts& facts) {
  Json body = Json::object();
  const bool lost = facts.Status == BattleStatus::Lose;
  // The enemies' states go along only after a real loss. A win sends heroes and artifacts without
  // them, and an escape sends just "gridId" and "battleState". This key is added ahead of "gridId"
  // to keep the server's key order.
  if (lost && !facts.IsEscape) body["enemyInfo"] = facts.CrusadeEnemyInfo;
  body["gridId"] = facts.CrusadeGridId;
  if (!facts.IsEscape) {
    body["herosInfo"] = facts.CrusadeHerosInfo;
    body["artifactInfo"] = facts.CrusadeArtifactInfo;
  }
  // Escape is tested first, so it gives 2 even when the status is Lose. Otherwise a loss is 0, and
  // any other status counts as 1.
  body["battleState"] = facts.IsEscape ? 2 : lost ? 0 : 1;
  return body;
}

BattleEndRequest BattleEndRequest::Build(const BattleEndFacts& facts) {
  // An escape has no value of its own here: any status but Win gives 2. Modes that must tell an
  // escape apart do so in their own body.
  const int result = Result(facts);
  switch (facts.Module) {
    case BattleModules::PVE_Crusade_Monster:
    case BattleModules::PVE_Crusade_Hero:
      return Sent("connector.crusadeHandler.endAttackMonster", CrusadeBattleEnd(facts), BattleEndReply::CrusadeBattleEnd);
    case BattleModules::PVE_Training:
      // Only a won training battle is reported; otherwise the result sequence starts without a
      // request.
      if (facts.Status != BattleStatus::Win) return Unsent(BattleEndSend::ResultAtOnce);
      return Sent("connector.trainingHandler.battleEnd", Json{{"difficultyLevel", facts.TrainingDifficulty}},
                  BattleEndReply::Training);
    case BattleModules::PVE_Resources_Coin:
    case BattleModules::PVE_Resources_EXP:
    case BattleModules::PVE_Resources_Talent:
    case BattleModules::PVE_Resources_Dust: {
      // A star level of -1 marks the escape, and the mission and the count of dead enemies are
      // then left out. Otherwise "ratio" carries that plain count as a double: 12 dead enemies are
      // sent as 12.0.
      Json body = facts.IsEscape ? Json{{"starLevel", -1}}
                                 : Json{{"starLevel", facts.StarLevel},
                                        {"missionId", facts.MissionId},
                                        {"ratio", static_cast<double>(facts.EnemyDeathCount)}};
      return Sent("connector.resourcesMissionHandler.endResourceBattle", std::move(body), BattleEndReply::ResBattle);
    }
    case BattleModules::PVE_BIG_SECRET:
      // Its result waits for the reply like every other mode's, so a failed
      // report is never shown as done.
      return Sent("connector.secretMissionHandler.battleEnd",
                  Json{{"nodeId", facts.BigSecretNodeId}, {"result", result}, {"dieNum", std::max(0, facts.DeadHeroCount)}},
                  BattleEndReply::SecretMission);
    case BattleModules::PVE_ENDLESS_CHALLENGE:
      return Sent("connector.battleHandler.endEndlessBattle",
                  Json{{"missionId", facts.MissionId}, {"battleResult", result}, {"time", Seconds(facts.BattleTime)}},
                  BattleEndReply::Endless);
    case BattleModules::PVE_BOSS_CHALLENGE:
      return Sent("connector.battleHandler.endBossBattle", MissionBody(facts), BattleEndReply::BossChallenge);
    case BattleModules::PVE_UltimateChallenge:
      return Sent("connector.battleHandler.endRaceBattle",
                  Json{{"missionId", facts.MissionId}, {"battleResult", result}, {"buffIndex", facts.RaceBuffIndex}},
                  BattleEndReply::RaceChallenge);
    case BattleModules::PVE_ProfessionChallenge:
      // The time goes out in whole milliseconds here, while the other bodies carry seconds: 12.5
      // seconds is sent as 12500 instead of 12.5.
      return Sent("connector.battleHandler.endProfessionBattle",
                  Json{{"missionId", facts.MissionId}, {"time", Milliseconds(facts.BattleTime)}, {"battleResult", result}},
                  BattleEndReply::ProfessionChallenge);
    case BattleModules::PVE_Teach:
      return Unsent(BattleEndSend::ResultAtOnce);
    case BattleModules::PVE_Guide:
      // When the scripts do not let the guide battle report its end, nothing is sent and nothing
      // opens.
      if (!facts.GuideEndAllowed) return Unsent(BattleEndSend::Nothing);
      // Carries no battle result: the body holds only the completed guide ids, nested under
      // "clientData".
      return Sent("connector.playerHandler.saveClientData",
                  Json{{"clientData", Json{{"completedGuideIds", facts.CompletedGuideIds}}}}, BattleEndReply::FirstGuide);
    case BattleModules::PVE_World_Boss: {
      // A battle fought to its end sends 1 whether won or lost, with the damage as its outcome. An
      // escape sends -1 and nothing else.
      Json body = facts.IsEscape ? Json{{"battleResult", -1}}
                                 : Json{{"groupId", facts.WorldBossGroup},
                                        {"damage", facts.Damage},
                                        {"reviveCount", facts.ReviveCount},
                                        {"battleResult", 1}};
      return Sent("connector.battleHandler.endAttckWordBoss", std::move(body), BattleEndReply::WorldBoss);
    }
    case BattleModules::PVE_UltimateTraining:
      // A battle fought to its end sends the mask judged without the result, so a lost one can
      // still carry stars. An escape sends the mask judged with the result, which is 0 for a lost
      // battle.
      return Sent("connector.battleHandler.endUltimateBattle",
                  Json{{"missionId", facts.MissionId},
                       {"starLevel", facts.IsEscape ? facts.StarLevel : facts.StarLevelIgnoringResult},
                       {"battleDuration", Seconds(facts.BattleTime)}},
                  BattleEndReply::UltimateBattle);
    case BattleModules::PVE_RaceChallenge:
      return Sent("connector.raceChallengeHandler.endRaceChallengeBattle",
                  Json{{"result", result}, {"useTime", Seconds(facts.BattleTime)}}, BattleEndReply::UltimateBattle);
    case BattleModules::PVE_Holy_Temple:
      return Sent("connector.battleHandler.endHolyTempleMission", TempleBody(facts), BattleEndReply::HolyTemple);
    case BattleModules::PVP_Simulator:
      return Unsent(BattleEndSend::PanelAtOnce);
    case BattleModules::PVE_Arena:
      return Sent("connector.arena2Handler.endArenaBattle", Json{{"result", result}}, BattleEndReply::Arena);
    case BattleModules::PVE_DUEL:
      return Sent("connector.duelHandler.endDuelBattle", Json{{"result", result}}, BattleEndReply::Duel);
    case BattleModules::PVE_Spiling:
      return Sent("connector.battleHandler.endSpilingBattle", Json{{"result", result}}, BattleEndReply::Spiling);
    case BattleModules::PVE_Talent_Temple:
      return Sent("connector.battleHandler.endTalentMission", TempleBody(facts), BattleEndReply::TalentTemple);
    case BattleModules::PVE_XP_Temple:
      return Sent("connector.battleHandler.endXpMission", TempleBody(facts), BattleEndReply::XpTemple);
    // Shares the Endless handler with the endless challenge; Apply updates no local records for
    // it.
    case BattleModules::PVE_Endless_Tower:
      return Sent("connector.battleHandler.endEndlessTowerBattle",
                  Json{{"missionId", facts.MissionId},
                       {"battleResult", result},
                       {"battleDuration", Seconds(facts.BattleTime)}},
                  BattleEndReply::Endless);
    case BattleModules::PVE_AllianceBattle:
      if (facts.IsEscape) {
        return Sent("connector.battleHandler.endResourceBattle", Json{{"battleExit", 1}}, BattleEndReply::AllianceBattle);
      }
      return Sent("connector.allianceHandler.endResourceBattle",
                  Json{{"damage", facts.Damage}, {"targetId", facts.AllianceTargetId}, {"bossId", facts.AllianceBossId}},
                  BattleEndReply::AllianceBattle);
    default:
      // Also takes module None and any enumerator added without a case: such a mode is reported as
      // a normal mission, and its reply updates the normal mission records.
      return Sent("connector.battleHandler.endMissionBattle", MissionBody(facts), BattleEndReply::BattleEnd);
  }
}

}  // namespace ZarnGamePlay

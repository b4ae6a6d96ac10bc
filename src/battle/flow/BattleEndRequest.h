#pragma once
// The end-of-battle request of a client battle: which game-server route a game
// mode reports its result on, the request body in the server's key order, and
// which reply handler takes the answer; or, for the modes that report nothing,
// how the result sequence starts without a request.
//
// The builder is a pure function of the battle's facts (BattleEndFacts), which
// the client battle gathers once when the battle ends, so every mode's body can
// be checked without a battle. The built request is kept by the client battle
// until its reply has been handled: a failed request is sent again unchanged.
#include "battle/flow/BattleEnums.h"
#include "platform/io/Json.h"

#include <string>

namespace ZarnGamePlay {

// What the bodies are made of, read when the battle ended.
struct BattleEndFacts {
  BattleModules Module = BattleModules::None;
  BattleStatus Status = BattleStatus::None;
  bool IsEscape = false;
  int MissionId = 0;
  // The star mask judged with the result (0 for a lost battle) and without it.
  int StarLevel = 0;
  int StarLevelIgnoringResult = 0;
  // BattleManager.BattleUsedTime, in seconds.
  float BattleTime = 0;
  int ReviveCount = 0;
  // Damage dealt by the player's heroes.
  int Damage = 0;
  int EnemyDeathCount = 0;
  // The player's heroes that died (hostages are no heroes of the team).
  int DeadHeroCount = 0;
  // 1 + the mission's place in the player's training instance (0 when absent).
  int TrainingDifficulty = 0;
  int BigSecretNodeId = 0;
  // Player data read as stored: "RaceChallengeData&&buff",
  // "extra_data&&clientData&&completedGuideIds", "world_boss_group",
  // "alliance_resources&&targetId", "alliance_resources&&bossId".
  zarn::io::Json RaceBuffIndex;
  zarn::io::Json CompletedGuideIds;
  zarn::io::Json WorldBossGroup;
  zarn::io::Json AllianceTargetId;
  zarn::io::Json AllianceBossId;
  // The scripts let the guide battle report its end.
  bool GuideEndAllowed = false;
  // The crusade's grid and the states of its enemies, heroes and artifacts.
  int CrusadeGridId = 0;
  zarn::io::Json CrusadeEnemyInfo = zarn::io::Json::array();
  zarn::io::Json CrusadeHerosInfo = zarn::io::Json::object();
  zarn::io::Json CrusadeArtifactInfo = zarn::io::Json::object();
};

// The reply handler a route's answer goes to.
enum class BattleEndReply {
  None,
  BattleEnd,
  BossChallenge,
  ResBattle,
  CrusadeBattleEnd,
  Training,
  ProfessionChallenge,
  RaceChallenge,
  HolyTemple,
  XpTemple,
  TalentTemple,
  AllianceBattle,
  Arena,
  FirstGuide,
  Endless,
  UltimateBattle,
  Spiling,
  WorldBoss,
  Duel,
  SecretMission,
};

// How the end goes on once the body is built.
enum class BattleEndSend {
  Request,       // sent; the result waits for the reply
  ResultAtOnce,  // nothing sent; the result sequence starts without reply data
  PanelAtOnce,   // nothing sent; the result panel opens at once
  Nothing,       // nothing sent and nothing opened (the scripts take over)
};

struct BattleEndRequest {
  BattleEndSend Send = BattleEndSend::Nothing;
  std::string Route;
  zarn::io::Json Body = zarn::io::Json::object();
  BattleEndReply Reply = BattleEndReply::None;

  [[nodiscard]] static BattleEndRequest Build(const BattleEndFacts& facts);
  // The crusade's body: its keys depend on the outcome.
  [[nodiscard]] static zarn::io::Json CrusadeBattleEnd(const BattleEndFacts& facts);
};

}  // namespace ZarnGamePlay

// The stars of a client battle, the survival score and the coordinator's small
// per-battle rules: revive permission and routing, the endless round, the
// loading tip, artifact skills and the visibility of floating numbers.
#include "battle/actors/Actor.h"
#include "battle/flow/BattleMainUI.h"
#include "battle/flow/BattleManager.h"
#include "battle/heroes/Hero.h"
#include "platform/engine/Log.h"
#include "records/vocabulary/MapLevelTypes.h"

#include <string>

namespace ZarnGamePlay {

namespace {

constexpr int kArtifactRaceBuffType = 4;

// The function id that switches revives off per map type; 0: no revives.
int ReviveFunctionId(MapLevelTypes type) {
  switch (type) {
    case MapLevelTypes::Map_General: return 69;
    case MapLevelTypes::Map_Elite: return 70;
    case MapLevelTypes::Map_BossChallenge: return 71;
    case MapLevelTypes::Map_Team_Instance: return 72;
    case MapLevelTypes::Map_Team3p_Instance: return 73;
    case MapLevelTypes::Map_World_Boss: return 74;
    // Map types without a case of their own get 0, and InitCanRevive then refuses revives without
    // asking for a switch.
    default: return 0;
  }
}

// Row or column of the floating-number table: the local player's actor, another
// actor of the player's side, anybody else.
int FloatingIndex(const Actor* actor) {
  // A missing actor counts as "anybody else", so a null attacker still gives a valid index.
  if (!actor) return 2;
  if (actor->IsMyActor) return 0;
  return actor->Side == BattleSide::Player ? 1 : 2;
}

}  // namespace

// Builds one state per rule in the order of the level's rules. That order matters, because
// GetBattleStarLevel uses a star's position as its bit. A rule id the environment doesn't know
// still takes a slot, filled from a default StarRule, so the later stars keep their bits. A level
// without rules returns early and leaves CurrentBattleStar as it was.
void BattleManager::InitBattleStarLevel() {
  const auto& rules = currentMapLevelItem_->StarRules;
  if (!rules || rules->empty()) return;
  auto stars = std::make_shared<std::vector<BattleStarLevelState>>();
  stars->reserve(rules->size());
  for (const int ruleId : *rules) {
    const StarRule rule = services_.Environment->GetStarRule(ruleId).value_or(StarRule{});
    BattleStarLevelState star{rule.Type, 0, rule.RuleValue, false};
    switch (rule.Type) {
      // Held from the start and lost at the first refresh: with a total of 1, one count gives 1 >=
      // 1. The rule's value is the time allowed, so it goes to starRuleLeftTime_ and not into the
      // total.
      case BattleStarRuleTypes::Time_Limited:
        star.TotalCount = 1;
        star.IsCompleted = true;
        starRuleLeftTime_ = rule.RuleValue;
        break;
      // These stars are also held from the start; the rule value is the count at which
      // RefreshBattleStarByRuleType takes them away.
      case BattleStarRuleTypes::Hero_Death_Count_Limited:
      case BattleStarRuleTypes::Revive_Count_Limited:
      case BattleStarRuleTypes::Hostage_Death_Count_Limited:
      case BattleStarRuleTypes::Thief_Escape_Count_Limited:
        star.IsCompleted = true;
        break;
      case BattleStarRuleTypes::Boss_HP_Limited:
        // A boss enters whole; SetCurrentBossActor takes its real HP.
        star.Progress = currentBossActor_ ? BossHpPercent() : 100.0f;
        break;
      default:
        break;
    }
    stars->push_back(star);
  }
  CurrentBattleStar = std::move(stars);
}

// Without a boss or its hero the answer is 100, a boss still untouched; a maximum of 0 gives 0 and
// avoids the division.
float BattleManager::BossHpPercent() const {
  const auto& hero = currentBossActor_ ? currentBossActor_->GetHero() : nullptr;
  if (!hero) return 100.0f;
  const float max = hero->MaxHP();
  return max > 0 ? hero->HP() / max * 100.0f : 0.0f;
}

void BattleManager::RefreshBattleStarByRuleType(BattleStarRuleTypes ruleType) {
  if (!CurrentBattleStar) return;
  // Without a boss BossHpPercent answers 100, which would look like a full heal and take back a
  // star already won.
  if (ruleType == BattleStarRuleTypes::Boss_HP_Limited && (!currentBossActor_ || !currentBossActor_->GetHero())) return;
  bool changed = false;
  for (BattleStarLevelState& star : *CurrentBattleStar) {
    if (star.RuleType != ruleType) continue;
    switch (ruleType) {
      case BattleStarRuleTypes::Boss_HP_Limited: {
        const float percent = BossHpPercent();
        // Only a crossing of the threshold changes the star. With a threshold of 30, going from 35
        // to 28 completes it and a heal from 28 to 32 takes it back, while 28 to 20 only updates
        // Progress and spares the panel a refresh.
        if (star.Progress > star.TotalCount && percent <= star.TotalCount) {
          star.IsCompleted = true;
          changed = true;
        } else if (star.Progress <= star.TotalCount && percent > star.TotalCount) {
          star.IsCompleted = false;
          changed = true;
        }
        star.Progress = percent;
        break;
      }
      case BattleStarRuleTypes::MissionComplete:
        star.IsCompleted = true;
        changed = true;
        break;
      // Each call counts one event against the limit. With a limit of 3 the first two calls leave
      // the star alone and the third, 3 >= 3, loses it.
      default:
        star.Progress += 1;
        if (star.Progress >= star.TotalCount) {
          star.IsCompleted = false;
          changed = true;
        }
        break;
    }
  }
  if (!changed) return;
  if (auto panel = BattleUI()) panel->RefreshBattleStar();
}

// Packs the completed stars into a bit mask, the first rule in bit 0: with the first and third of
// three completed the result is 1 + 4 = 5. It is a mask and not a number of stars. A lost battle
// gives 0 unless the caller ignores the result.
int BattleManager::GetBattleStarLevel(bool ignoreResult) const {
  if (!CurrentBattleStar) return 0;
  if (!ignoreResult && services_.Client->GetBattleStatus() == BattleStatus::Lose) return 0;
  int mask = 0;
  for (std::size_t i = 0; i < CurrentBattleStar->size(); ++i) {
    if ((*CurrentBattleStar)[i].IsCompleted) mask |= 1 << i;
  }
  return mask;
}

void BattleManager::SubtractBattleSurvivalScore(float score) {
  // Read before the subtraction to tell the fatal hit from later ones. From 5, a loss of 3 leaves
  // 2; a loss of 4 then leaves -2 and ends the battle; further losses find the score already
  // spent.
  const bool wasAlive = battleSurvivalScore_ > 0;
  battleSurvivalScore_ -= score;
  // The loss is reported once, when the score first reaches 0.
  if (!wasAlive || battleSurvivalScore_ > 0) return;
  services_.Client->SetCurrentBattleStatus(BattleStatus::Lose);
  services_.Client->MissionAccomplished(false);
}

void BattleManager::InitCanRevive() {
  const int functionId = ReviveFunctionId(currentMapLevelItem_->MapType);
  IsCanRevive = functionId != 0 && !services_.Environment->IsFunctionSwitchedOff(functionId);
}

void BattleManager::ReviveActor(Actor& actor) {
  // The client revives the actor object itself; the server is told only its id.
  if (IsClientBattle()) services_.Client->ReviveActor(actor);
  else services_.Server->ReviveActor(actor.ActorId);
}

int BattleManager::GetEndlessChallengeRound() const {
  const int round = services_.Environment->PlayerDataInt("endless_mission&&currEndlessMission");
  // A stored 0 means round 1, and the first mission's id already means round 2. With a first id of
  // 501, a stored 503 gives 503 - 501 + 2 = 4.
  if (round == 0) return 1;
  return round - services_.Environment->FirstEndlessMissionId() + 2;
}

std::string BattleManager::GetBattleLoadingTips() {
  const std::vector<int>& tips = currentMapLevelItem_->LoadingTips;
  if (CurrentBattleModule() == BattleModules::None || tips.empty()) return {};
  // Which tip is shown changes nothing in the battle: a cosmetic draw.
  const int index = random_.cosmetic.Range(0, static_cast<int>(tips.size()));
  return services_.Environment->LocalText("ui_battle_loadingTips_" + std::to_string(tips[index]));
}

bool BattleManager::CanUseArtifactSkill() const {
  const BattleModules module = CurrentBattleModule();
  // In this module the player's chosen race buff decides, whatever ModuleAllowsArtifactSkills
  // would say.
  if (module == BattleModules::PVE_UltimateChallenge) {
    const int buffId = services_.Environment->PlayerDataInt("RaceChallengeData&&buff");
    return services_.Environment->RaceBuffType(buffId) == kArtifactRaceBuffType;
  }
  return ModuleAllowsArtifactSkills(module);
}

bool BattleManager::CanShowFloating(const Actor* attacker, const Actor& target) const {
  // The table is three by three, stored row by row, with the target as row and the attacker as
  // column. An enemy hit by the player's own actor reads 2 * 3 + 0 = 6; the reverse reads 0 * 3 +
  // 2 = 2.
  return battleFloatingConfig_[FloatingIndex(&target) * 3 + FloatingIndex(attacker)];
}

}  // namespace ZarnGamePlay

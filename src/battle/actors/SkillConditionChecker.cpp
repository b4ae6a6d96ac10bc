/*
 * Decides whether the conditions of a skill or buff hold by counting how many looked-at actors
 * pass a test. The entry points read the condition records, get the actors from a target search
 * and hand them to CheckConditions, which runs DoCheckJob on one actor after another with a shared
 * tally. The tally becomes ready at the record's TargetCount and ends the walk early. Failures
 * such as an unreadable record, a missing search or an empty actor list all come out as a
 * condition that does not hold.
 */
#include "battle/actors/SkillConditionChecker.h"

#include "battle/actors/Actor.h"
#include "battle/actors/ActorBuffCarrier.h"
#include "battle/actors/FindAttackTargetsAI.h"
#include "battle/heroes/Hero.h"
#include "battle/heroes/buffs/BuffManager.h"
#include "battle/heroes/buffs/SingleBuff.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "records/StaticConfigManager.h"
#include "records/buffs/BuffItem.h"
#include "records/skills/SkillCondition.h"
#include "records/skills/SkillItem.h"
#include "shell/CtrlUtilities.h"

#include <cmath>
#include <optional>

namespace ZarnGamePlay {

namespace {

// The exception stops here, so one bad record cannot break off the battle step: under Or it is
// passed over, under And it fails the whole list.
std::optional<SkillCondition> ReadCondition(int id) {
  try {
    return StaticConfigManager::GetInstance().GetSkillConditionByItemID(id);
  } catch (const std::exception& error) {
    zarn::engine::Log::Error("skill condition {} cannot be read ({}); it does not hold", id, error.what());
    return std::nullopt;
  }
}

float DistanceForActors(const Actor& a, const Actor& b) {
  return ZarnAux::CtrlUtilities::DistanceForXZ(a.GetTransform().Position(), b.GetTransform().Position()) - a.ActorRadius() -
         b.ActorRadius();
}

// The list is static because callers bind a reference to it, which a local list would leave
// dangling.
const ActorList& NoActors() {
  static const ActorList none;
  return none;
}

}  // namespace

template <class LookedAt>
bool SkillConditionChecker::JoinConditions(LogicalOperators join, const std::vector<int>& ids, LookedAt&& lookedAt) {
  if (ids.empty()) return false;
  bool all = true;
  for (const int id : ids) {
    const std::optional<SkillCondition> condition = ReadCondition(id);
    const bool holds = condition && lookedAt(**condition);
    if (join == LogicalOperators::Or) {
      if (holds) return true;
    } else {
      // And does not stop at the first failure: the remaining conditions are still read and looked
      // at, and the result stays false.
      all = all && holds;
    }
  }
  return join == LogicalOperators::Or ? false : all;
}

bool SkillConditionChecker::IsSkillConditionReady(const SkillItemData& skill, Actor& attacker) {
  FindAttackTargetsAI* search = attacker.GetFindAttackTargetsAI();
  return JoinConditions(skill.ConditionType, skill.Conditions, [&](const SkillConditionData& condition) {
    const ActorList& lookedAt = search ? search->FindConditionTargets(condition, skill.AttackRange) : NoActors();
    return CheckConditions(condition, attacker, lookedAt, nullptr);
  });
}

bool SkillConditionChecker::IsBuffConditionReady(const BuffItemData& buff, Actor& attacker, Actor& carrier) {
  FindAttackTargetsAI* search = carrier.GetFindAttackTargetsAI();
  return JoinConditions(buff.ConditionType, buff.EffectConditions, [&](const SkillConditionData& condition) {
    const ActorList& lookedAt = search ? search->FindConditionTargets(condition, -1) : NoActors();
    return CheckConditions(condition, attacker, lookedAt, &carrier);
  });
}

bool SkillConditionChecker::IsBuffEffectReady(int conditionId, Actor& attacker, Actor* lockedActor) {
  const std::optional<SkillCondition> record = ReadCondition(conditionId);
  if (!record) return false;
  const SkillConditionData& condition = **record;
  // Both the outer list and its first rule are checked for emptiness before the code is read, as
  // either may be empty in a record.
  const bool lockedOnly = !condition.TargetType.empty() && !condition.TargetType.front().empty() &&
                          condition.TargetType.front().front() == static_cast<int>(FindAttackTargetTypes::Current_locked_Target);
  if (lockedOnly) {
    ActorList only;
    if (lockedActor) only.push_back(lockedActor);
    return CheckConditions(condition, attacker, only, nullptr);
  }
  FindAttackTargetsAI* search = attacker.GetFindAttackTargetsAI();
  return CheckConditions(condition, attacker, search ? search->FindConditionTargets(condition, -1) : NoActors(), nullptr);
}

bool SkillConditionChecker::CheckConditions(const SkillConditionData& condition, Actor& attacker, const ActorList& lookedAt,
                                            Actor* carrier) {
  // Readiness is computed inside DoCheckJob, so even a TargetCount of 0 needs at least one
  // non-null actor to be looked at.
  ConditionData tally;
  for (Actor* actor : lookedAt) {
    if (!actor) continue;
    DoCheckJob(tally, condition, attacker, *actor, carrier);
    if (tally.IsReady) return true;
  }
  return false;
}

void SkillConditionChecker::DoCheckJob(ConditionData& tally, const SkillConditionData& condition, Actor& attacker, Actor& actor,
                                       Actor* carrier) {
  const float v = static_cast<float>(condition.ConditionValue);
  const Actor& reference = carrier ? *carrier : attacker;
  Hero* hero = actor.GetHero().get();
  const ActorBuffCarrier* buffs = ActorBuffCarrier::Of(&actor);
  bool passes = false;
  switch (static_cast<SkillEffectiveCondition>(condition.ConditionType)) {
    case SkillEffectiveCondition::HP:
      // The value is a share of MaxHP and its sign gives the direction. With MaxHP 1000, 0.3
      // passes at 300 HP or more and -0.3 at 300 or less; 0 does not pass.
      if (hero && v != 0) {
        const float m = std::fabs(hero->MaxHP() * v);
        passes = v < 0 ? m >= hero->HP() : m <= hero->HP();
      }
      break;
    case SkillEffectiveCondition::Effective_By_AbnormalState:
      if (buffs) {
        const int* count = buffs->Manager()->AbnormalBuffs.Find(static_cast<BuffEffectType>(static_cast<int>(v)));
        passes = count && *count > 0;
      }
      break;
    case SkillEffectiveCondition::Effective_By_Actor_Arounding:
      passes = actor.IsTurnedOn(Actor::InCheckPointBattleState::MovingAroundTarget);
      break;
    case SkillEffectiveCondition::Effective_By_BuffLayers:
      if (buffs) {
        for (const auto& buff : buffs->Manager()->LiveBuffs()) {
          if (buff && buff->GetBuffItem()->ItemID == static_cast<int>(v)) {
            // The layers replace the count instead of adding one to it, so TargetCount is compared
            // with layers here: a single actor with 3 layers meets a TargetCount of 3.
            tally.ReachCount = buff->LayerCount();
            break;
          }
        }
      }
      break;
    // The two distance tests are exact opposites: at a gap equal to the value the inside test
    // passes and the outside test fails.
    case SkillEffectiveCondition::Distance_InSide: passes = v >= DistanceForActors(reference, actor); break;
    case SkillEffectiveCondition::Distance_OutSide: passes = v < DistanceForActors(reference, actor); break;
    case SkillEffectiveCondition::CKL_Value:
      // The sign works as for HP, but on the plain value: 40 asks for at least 40, -40 for at most
      // 40.
      if (hero) passes = v < 0 ? hero->CKLValue <= std::fabs(v) : hero->CKLValue >= v;
      break;
    default: break;
  }
  if (passes) ++tally.ReachCount;
  tally.IsReady = tally.ReachCount >= condition.TargetCount;
}

}  // namespace ZarnGamePlay

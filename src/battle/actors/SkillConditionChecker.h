#pragma once
// The conditions of skills and buffs (records of "skill_condition"): a target
// rule and side pick the actors to look at, a test with a value runs on each,
// and the condition holds once enough of them pass. Lists of conditions are
// joined by Or (the first that holds) or And (all of them; also None). An
// empty list does not hold. It reads the battle and changes nothing. Main
// thread only: the looked-at actors are the target search's working lists.
#include "battle/actors/ActorServices.h"

#include <vector>

namespace ZarnGamePlay {

struct BuffItemData;
struct SkillConditionData;
struct SkillItemData;

class SkillConditionChecker {
public:
  // The running tally of one condition.
  struct ConditionData {
    int ReachCount = 0;
    bool IsReady = false;
  };

  // The skill's Conditions, each looked at by the attacker's search within the skill's AttackRange.
  [[nodiscard]] static bool IsSkillConditionReady(const SkillItemData& skill, Actor& attacker);
  // The buff's EffectConditions, each looked at by the carrier's search at any range.
  [[nodiscard]] static bool IsBuffConditionReady(const BuffItemData& buff, Actor& attacker, Actor& carrier);
  // One condition per hit: the locked actor alone for the rule Current_locked_Target,
  // else the attacker's search at any range.
  [[nodiscard]] static bool IsBuffEffectReady(int conditionId, Actor& attacker, Actor* lockedActor);
  // True as soon as the tally is ready; false when the actors run out.
  [[nodiscard]] static bool CheckConditions(const SkillConditionData& condition, Actor& attacker, const ActorList& lookedAt,
                                            Actor* carrier);
  // Tests one looked-at actor; the reference of distances is the carrier when given, else the attacker.
  static void DoCheckJob(ConditionData& tally, const SkillConditionData& condition, Actor& attacker, Actor& actor,
                         Actor* carrier);

private:
  template <class LookedAt>
  [[nodiscard]] static bool JoinConditions(LogicalOperators join, const std::vector<int>& ids, LookedAt&& lookedAt);
};

}  // namespace ZarnGamePlay

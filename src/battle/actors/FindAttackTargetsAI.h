#pragma once
// The target search of one actor (the searcher): a target rule (an int row
// whose element 0 is a FindAttackTargetTypes code), a side relative to the
// searcher, a range and a count give an ordered list of actors. The lists are
// the component's own and reused: a returned list is valid until the next
// query on the same component. Ties keep camp order. Main thread only.
#include "battle/actors/Actor.h"
#include "platform/engine/Component.h"
#include "platform/engine/Vector3.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace ZarnGamePlay {

struct SkillConditionData;
class LocatingActor;
struct SkillItemData;
class Skill;

enum class FindAttackTargetTypes : std::int32_t {
  None = 0,
  Default_Target = 1,
  Myself = 2,
  Nearest_Distance = 3,
  Farthest_Distance = 4,
  Least_HP_Percent = 5,
  Highest_Hatred = 6,
  AnyOne = 7,
  Current_locked_Target = 8,
  All_Team_Formation_Center = 9,
  Team_Soul = 10,
  TargetCamp_Except_Target = 11,
  Highest_HP_Percent = 12,
  Highest_HP = 13,
  Least_HP = 14,
  Least_Hatred = 15,
  Precedence_Hatred = 16,
  Precedence_Farthest_Distance = 17,
  TargetCamp_Can_Control = 18,
  Target_By_MonsterId = 19,
  Target_By_Tank = 20,
  Target_By_Highest_Attack = 21,
  Target_By_Least_Attack = 22,
  Target_By_Highest_Ability = 23,
  Target_By_Least_Ability = 24,
  Target_By_Highest_Critical = 25,
  Target_By_Least_Critical = 26,
};

class FindAttackTargetsAI final : public zarn::engine::Component {
public:
  using Rule = std::span<const int>;
  static constexpr int MAX_COUNT = 99;

  FindAttackTargetsAI();

  // The searcher (cached from the same object when created).
  void SetAttacker(Actor* attacker) noexcept { _attacker = attacker; }
  [[nodiscard]] Actor* Attacker() const noexcept { return _attacker; }

  // Skill targets: the rows of TargetTypes in order until one finds any.
  const ActorList& FindAttackTargets(const SkillItemData& skill, int count);
  // Appends what the rule finds to the result list.
  void FindAttackTargetsByRuleId(Rule rule, BattleSide side, float range, int count, bool autoRelease);
  [[nodiscard]] Actor* FindDefaultTarget();
  const ActorList& FindConditionTargets(const SkillConditionData& condition, float range);
  // Narrows `candidates` in place to what the rule selects (count 0: all).
  void FindSkillEffectTargets(Rule rule, ActorList& candidates, int count);
  void FindTargetsByRangeType(Rule rule, ActorList& candidates, int count);
  const ActorList& ConfirmCandidates(BattleSide side, bool includeDead, float range, bool includeTrap, int skillEffectId,
                                     bool autoRelease);
  const ActorList& ConfirmPrecedenceCandidates(BattleSide side, bool includeDead, float range, bool autoRelease);
  [[nodiscard]] bool CanSelectActor(const Actor* target, bool autoRelease) const;
  // A pooled position marker at `position` (returned when the battle ends).
  [[nodiscard]] LocatingActor* GetLockTargetByPos(const zarn::engine::Vector3& position);
  const ActorList& FindPartnersBySide(bool includeDead);
  [[nodiscard]] Actor* FindRandomTargetByRange(const Actor* centre, BattleSide side, float range, const ActorList* excluded);
  [[nodiscard]] Actor* FindTargetBaseOnChainType(const Actor* centre, float range, const ActorList* excluded, BattleSide side);
  [[nodiscard]] Actor* FindTargetBaseOnHandInHand(const ActorList* excluded, const SkillItemData& skill, BattleSide side);
  [[nodiscard]] Actor* FindTargetBaseOnSourcesChainType(const Actor* centre, float range, const ActorList* excluded,
                                                        const SkillItemData& skill);
  [[nodiscard]] Actor* FindTargetsByRayBullet(const Actor* attacker, ActorList& output, const zarn::engine::Transform& locator,
                                              float width, float length, BattleSide side);
  [[nodiscard]] static int SortBySmallToLarge(const Actor* a, const Actor* b) noexcept;
  [[nodiscard]] static int SortByLargeToSmall(const Actor* a, const Actor* b) noexcept;

  // The searcher's point of view: its side, or the other one while charmed.
  [[nodiscard]] BattleSide PointOfView() const;
  [[nodiscard]] const ActorList& Targets() const noexcept { return _targetsList; }
  // Room in the search lists for every unit of the battle's teams, and for at
  // least `units`, taken before the fight rather than at its first searches.
  void ReserveForBattle(std::size_t units = 0);

protected:
  void OnCreated() override;

private:
  void FindTeamSoulActors(BattleSide side);
  void CollectCandidates(const ActorList& camp, bool includeDead, float range, bool checkTrap, bool includeTrap, int skillEffectId,
                         bool autoRelease);
  // Appends the first min(candidates, count) of `candidates`, sorted by
  // SortDataForFloat when there are more than count.
  void TakeSorted(ActorList& candidates, int count, bool descending);
  static void RemoveExcluded(ActorList& list, const ActorList* excluded);
  Actor* FirstOfRowsWithCountOne(const std::vector<std::vector<int>>& rows, ActorList& candidates);

  Actor* _attacker = nullptr;
  ActorList _candidates;
  ActorList _targetsList;
  ActorList _partners;
  ActorList _randomTargets;
  ActorList _narrowed;
};

}  // namespace ZarnGamePlay

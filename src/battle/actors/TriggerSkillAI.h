#pragma once
// Which skills an actor releases on its own: the next triggered castable skill
// (by priority, highest first, whose conditions hold) and the buff skills of a
// trigger condition. It only selects; the actor's skill manager releases. The
// two working lists are shared by every actor: a returned list is valid until
// the next query. Main thread only.
#include "battle/actors/ActorServices.h"

#include <memory>
#include <span>
#include <vector>

namespace ZarnGamePlay {

enum class ActorType : std::int32_t;

enum class OperationModes : std::int32_t { None = 0, Manually = 1, Automatic = 2 };

class TriggerSkillAI {
public:
  using SkillList = std::vector<std::shared_ptr<Skill>>;

  // The first ready castable skill that may fire now, or null; skills in
  // `released` are passed over (those already released by the same check).
  [[nodiscard]] static std::shared_ptr<Skill> GetTriggerSkill(Actor& actor, std::span<const Skill* const> released = {});
  // The ready buff skills whose trigger is `condition` and whose conditions hold, in table order.
  [[nodiscard]] static const SkillList& GetTriggerBuffSkills(Actor& actor, SkillTriggerCondition condition);
  // Enemies play automatically; the teaching module plays manually; else the player's choice.
  [[nodiscard]] static OperationModes GetOperationMode(BattleSide side, ActorType actorType);
  // Room in the shared lists for every skill of `actor`, taken before its
  // fight so that choosing a skill mid-fight takes nothing from the heap.
  static void ReserveFor(Actor& actor);
  // -1 when the first skill's priority is higher, 1 when lower, 0 when equal.
  [[nodiscard]] static int SortSkillBytPriority(const Skill& first, const Skill& second);

private:
  [[nodiscard]] static bool MayFire(Actor& actor, const Skill& skill);
  static SkillList _skills;
  static SkillList _buffSkills;
};

}  // namespace ZarnGamePlay

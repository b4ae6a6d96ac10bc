#pragma once
// The skills of one battle actor: a component next to the actor that, for one
// battle, sorts the hero's skills by kind, applies aura skills, loads one
// skill-action behaviour per action of every skill, starts the initial
// cool-downs, releases triggered and buff skills on its own and swaps one
// skill for another while a buff asks for it. The hero owns its skills; the
// manager owns only the skills it makes for swaps (kept by id for its life).
//
// Behaviour templates arrive asynchronously from the template source; the set-up
// counts the skills whose behaviours are complete and runs its callback once,
// when the last one is counted. An arrival of an earlier set-up, or for a
// manager that is gone, is handed back unused. The lists a set-up fills (the
// using skills, the loads under way, the behaviour table) keep their storage,
// so a unit used again sets up its skills without allocating. Main thread only.
#include "battle/actors/ActorServices.h"
#include "battle/actors/SkillBehaviourTable.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/OrderedDictionary.h"
#include "shell/ZarnEventArgs.h"

#include <any>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace zarn::engine {
class SceneObject;
}

namespace ZarnGamePlay {

class Skill;
class SkillCaster;
class SkillEffectManager;

class ActorSkillManager final : public zarn::engine::Component {
public:
  using SkillTable = zarn::engine::OrderedDictionary<int, std::shared_ptr<Skill>>;
  using Behaviours = SkillBehaviourTable::Behaviours;
  static constexpr float kCheckBuffSkillInterval = 0.1f;
  // The skills, and the behaviours of each, that a unit has room for from
  // the start; more grow its lists.
  static constexpr std::size_t kSkillRoom = 6;
  static constexpr std::size_t kBehaviourRoom = 2;

  // Makes the room of the set-up's lists with the unit (a reserved unit is
  // made while the battle loads), not at its set-up during a battle.
  ActorSkillManager();

  // The manager on the actor's object; null when it has none.
  [[nodiscard]] static ActorSkillManager* Of(const Actor& actor);

  // Sorts the hero's using skills into the tables and loads their behaviours;
  // `callBack` runs once every skill is counted as loaded.
  void InitActorSkills(std::function<void()> callBack);
  // The initial cool-downs of the castable and the buff skills.
  void StartUpSkills();
  // Releases triggered skills; true when the last one found has an action
  // duration and became the actor's current skill.
  bool CheckTriggerSkill();
  // Releases a skill without its casting phases; null targets: the skill's own search.
  void ReleaseBuffSkill(const std::shared_ptr<Skill>& skill, const ActorList* targets, float expediteSpeed);
  // The buff skills of a trigger; None: the timed check, at most every 0.1 s of `dt` steps.
  void ActivateBuffSkills(SkillTriggerCondition triggerCondition, float dt);
  void ActivateBuffSkills(SkillTriggerCondition triggerCondition);
  // Swaps skill `oldId` for `newId` (isBack: the swap back); `callBack` runs
  // once the new skill's behaviours are loaded.
  void ChangeActorSkill(int oldId, int newId, bool isRetainCd, int level, bool isBack, std::function<void()> callBack);
  // The swap table's skill of the id, or a new one stored there.
  std::shared_ptr<Skill> CreateSkill(int id, const std::shared_ptr<Hero>& hero, int level);
  static void ChangeSkillInDictionary(SkillTable& table, const std::shared_ptr<Skill>& oldSkill, const std::shared_ptr<Skill>& newSkill);
  // Posts Skill_TRIGGERED_BY_CONDITION for this actor.
  void ChecSkillByTriggerCondition(SkillTriggerCondition condition);
  void EnableAuraSkills() { DoAuraSkillsJob(1); }
  void DisableAuraSkills() { DoAuraSkillsJob(-1); }
  // Adds (sign 1) or takes (sign -1) the actor's aura arrays to or from both team totals.
  void DoAuraSkillsJob(int sign);
  void RefreshBossSkillTimer(const std::shared_ptr<Skill>& skill);
  // The behaviour index of the next normal attack (the job skill's action list in turn).
  int GetJobSkillBehaviourIndex();
  void StoreSkillBehavioursToPool();
  void ChangeActorAavatar();

  [[nodiscard]] const std::shared_ptr<Skill>& JobSkill() const noexcept { return _jobSkill; }
  [[nodiscard]] const SkillTable& Skills() const noexcept { return _skills; }
  [[nodiscard]] const SkillTable& BuffSkills() const noexcept { return _buffSkills; }
  [[nodiscard]] const SkillTable& AllSkills() const noexcept { return _allSkills; }
  [[nodiscard]] const SkillBehaviourTable& SkillBehaviours() const noexcept { return _skillBehaviours; }
  int SkillCastCount = 0;

protected:
  void OnCreated() override;
  void OnActivated() override;
  void OnDeactivated() override;

private:
  // One skill's behaviours on their way, in a slot that later loads reuse.
  struct BehaviourLoad {
    int SkillId = 0;
    Behaviours Copies;  // in action order; filled as they arrive
    std::size_t Arrived = 0;
    bool Busy = false;
    bool ForSetUp = false;             // completes a skill of the set-up count
    std::function<void()> SwapDone;  // otherwise: a swap's callback
  };
  // Requests the behaviours of one skill; once they are all in (at once when
  // there is nothing to load) the skill is counted for the set-up
  // (`forSetUp`) or `swapDone` runs.
  void LoadBehaviours(const Skill& skill, bool forSetUp, std::function<void()> swapDone);
  // Copy `index` of the load in `slot` has arrived for the current set-up.
  void BehaviourArrived(std::uint32_t slot, std::uint32_t index, zarn::engine::SceneObject* copy);
  // Loads under way belong to an earlier set-up now; their slots are free.
  void ForgetLoads() noexcept;
  // One more skill of the set-up is loaded; the last runs the set-up's callback.
  void CountSetUpSkill();
  void CompleteSetUp();
  [[nodiscard]] const ActorList& FindTargets(const Skill& skill);
  [[nodiscard]] bool HasActions(const Skill& skill) const;
  // The skill's start effects on each target (nothing when it has none).
  void SendStartEffects(Skill& skill, const ActorList& targets);
  void OnSkillTriggered(const std::any* sender, ZarnNotification::ZarnEventArgs* e);

  Actor* _actor = nullptr;
  SkillEffectManager* _skillEffectManager = nullptr;
  int _jobSkillActionOrder = 0;
  int _jobSkillActionCount = 0;
  std::vector<int> _jobSkillActions;
  float _checkBuffSkillTimer = 0;
  std::map<int, std::shared_ptr<Skill>> _poolSkill;
  ZarnNotification::ZarnEventArgs _eventArgs;
  std::shared_ptr<Skill> _jobSkill;
  SkillBehaviourTable _skillBehaviours;
  SkillTable _skills;
  SkillTable _buffSkills;
  SkillTable _allSkills;
  std::vector<std::shared_ptr<SkillCaster>> _startEffectTargets;
  // Raised by every set-up, so that behaviours of an earlier one are not taken.
  std::uint64_t _loadGeneration = 0;
  std::vector<BehaviourLoad> _loads;
  std::vector<int> _usingSkillIds;  // the set-up's copy of the hero's using skills
  std::size_t _setUpLeft = 0;       // skills of the set-up not counted yet
  bool _setUpPending = false;
  std::function<void()> _setUpDone;
  // Whether `_actor` still lives when a set-up completes later.
  zarn::engine::Handle<Actor> _actorAlive;
};

}  // namespace ZarnGamePlay

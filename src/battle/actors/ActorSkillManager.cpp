/*
 * Keeps an actor's skills for a battle: sorts them by release type, loads their behaviour copies,
 * releases them when they are due and swaps them while fighting. InitActorSkills fills the tables
 * and starts the loads, BehaviourArrived collects the copies, and the last skill counted reports
 * the set-up as done. CheckTriggerSkill and ActivateBuffSkills pick skills and hand the instant
 * ones to ReleaseBuffSkill, which performs a loaded behaviour or sends the skill's buff. The load
 * generation is shared by set-up, loading and clean-up: raising it makes copies requested earlier
 * unwanted. The ActorSkills functions are the actor's way in.
 */
#include "battle/actors/ActorSkillManager.h"

#include "battle/actors/Actor.h"
#include "battle/actors/ActorBuffCarrier.h"
#include "battle/actors/ActorSkillCaster.h"
#include "battle/actors/FindAttackTargetsAI.h"
#include "battle/actors/SkillEffectManager.h"
#include "battle/actors/TriggerSkillAI.h"
#include "battle/heroes/BattleAttributeManager.h"
#include "battle/heroes/Hero.h"
#include "battle/heroes/buffs/BuffManager.h"
#include "battle/skills/HeroSkills.h"
#include "battle/skills/Skill.h"
#include "net/data/InstanceDataObject.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"

#include <algorithm>
#include <memory>

namespace ZarnGamePlay {

ZARN_COMPONENT(ActorSkillManager);

using zarn::engine::Log;
using zarn::engine::SceneObject;
using ZarnNotification::ArgKeys;
using ZarnNotification::EventHandler;
using ZarnNotification::Events;
using ZarnNotification::NotificationCenter;

ActorSkillManager* ActorSkillManager::Of(const Actor& actor) {
  // The actor remembers the manager in a handle, so the component search stops after the first
  // success. A miss is not stored, which means a manager attached later is still found.
  if (ActorSkillManager* known = actor._skillManager.Get()) return known;
  ActorSkillManager* found = actor.GetComponent<ActorSkillManager>();
  if (found) actor._skillManager = found;
  return found;
}

// --- the actor core's view (ActorServices.h)

namespace {

// Copies the shared pointers out, so a caller can loop over the list while a swap changes the
// table underneath.
std::vector<std::shared_ptr<Skill>> Values(const ActorSkillManager::SkillTable& table) {
  std::vector<std::shared_ptr<Skill>> skills;
  for (const auto& [id, skill] : table) skills.push_back(skill);
  return skills;
}

}  // namespace

void ActorSkills::InitActorSkills(Actor& actor, std::function<void()> done) {
  // The callback runs even without a manager, since whoever waits for the skills would otherwise
  // wait forever.
  if (ActorSkillManager* manager = ActorSkillManager::Of(actor)) manager->InitActorSkills(std::move(done));
  else if (done) done();
}

void ActorSkills::StoreSkillBehavioursToPool(Actor& actor) {
  if (ActorSkillManager* manager = ActorSkillManager::Of(actor)) manager->StoreSkillBehavioursToPool();
}

void ActorSkills::DisableAuraSkills(Actor& actor) {
  if (ActorSkillManager* manager = ActorSkillManager::Of(actor)) manager->DisableAuraSkills();
}

void ActorSkills::ChangeActorAvatar(Actor& actor) {
  if (ActorSkillManager* manager = ActorSkillManager::Of(actor)) manager->ChangeActorAavatar();
}

void ActorSkills::CheckSkillByTriggerCondition(Actor& actor, SkillTriggerCondition condition) {
  if (ActorSkillManager* manager = ActorSkillManager::Of(actor)) manager->ChecSkillByTriggerCondition(condition);
}

std::vector<std::shared_ptr<Skill>> ActorSkills::Skills(const Actor& actor) const {
  const ActorSkillManager* manager = ActorSkillManager::Of(actor);
  return manager ? Values(manager->Skills()) : std::vector<std::shared_ptr<Skill>>{};
}

std::vector<std::shared_ptr<Skill>> ActorSkills::BuffSkills(const Actor& actor) const {
  const ActorSkillManager* manager = ActorSkillManager::Of(actor);
  return manager ? Values(manager->BuffSkills()) : std::vector<std::shared_ptr<Skill>>{};
}

std::shared_ptr<Skill> ActorSkills::JobSkill(const Actor& actor) const {
  const ActorSkillManager* manager = ActorSkillManager::Of(actor);
  return manager ? manager->JobSkill() : nullptr;
}

ActorSkillManager::ActorSkillManager() {
  _usingSkillIds.reserve(kSkillRoom);
  _jobSkillActions.reserve(kSkillRoom);
  _skills.Reserve(kSkillRoom);
  _buffSkills.Reserve(kSkillRoom);
  _allSkills.Reserve(kSkillRoom);
  _skillBehaviours.Reserve(kSkillRoom, kBehaviourRoom);
  _loads.reserve(kSkillRoom);
  // One slot with room for its copies exists from the start; LoadBehaviours adds more only when
  // every slot is busy.
  _loads.emplace_back().Copies.reserve(kBehaviourRoom);
}

void ActorSkillManager::OnCreated() {
  _actor = GetComponent<Actor>();
  // The plain _actor can stay set after the actor is gone. The handle tells whether it still
  // lives, which is why the code reached from load callbacks asks the handle.
  _actorAlive = _actor;
  _skillEffectManager = GetComponent<SkillEffectManager>();
  if (_actor) {
    // One slot per attribute. DoAuraSkillsJob stops at the shortest of its four lists, so leaving
    // these unsized would make the actor's auras count for nothing.
    _actor->PlayerAuraAttributes.assign(BattleAttributeManager::AttributesCount, 0.0f);
    _actor->EnemyAuraAttributes.assign(BattleAttributeManager::AttributesCount, 0.0f);
  }
}

void ActorSkillManager::OnActivated() {
  NotificationCenter::GetInstance().AddEventHandler(Events::Skill_TRIGGERED_BY_CONDITION,
                                                    EventHandler::Bind<&ActorSkillManager::OnSkillTriggered>(this));
}

void ActorSkillManager::OnDeactivated() {
  NotificationCenter::GetInstance().RemoveEventHandler(Events::Skill_TRIGGERED_BY_CONDITION,
                                                       EventHandler::Bind<&ActorSkillManager::OnSkillTriggered>(this));
}

// --- set-up

bool ActorSkillManager::HasActions(const Skill& skill) const {
  // The action list depends on the hero's skin, with 0 standing in when there is no hero. An empty
  // list counts as no actions, which sends a release down the buff path and lets a swap skip
  // loading.
  const std::shared_ptr<Hero>& hero = _actor ? _actor->GetHero() : nullptr;
  const auto actions = skill.Item.SkillActionBySkin(hero ? hero->SkinId() : 0);
  return actions && !actions->empty();
}

// Requests one behaviour copy per action and holds a slot in _loads until all have arrived. A
// finished load either counts towards the set-up or calls swapDone, depending on forSetUp; a load
// dropped by ForgetLoads does neither.
void ActorSkillManager::LoadBehaviours(const Skill& skill, bool forSetUp, std::function<void()> swapDone) {
  const std::shared_ptr<Hero>& hero = _actor ? _actor->GetHero() : nullptr;
  const auto actions = skill.Item.SkillActionBySkin(hero ? hero->SkinId() : 0);
  ActorAvatarSource* source = Actor::Services().Avatars.get();
  if (!actions || actions->empty() || !source) {
    if (actions && !actions->empty()) Log::Error("skill {}: no template source for its behaviours", skill.Item->ItemID);
    // With nothing to wait for, the skill is counted or the swap reported right away; otherwise
    // _setUpLeft could not reach 0 and the set-up would hang.
    if (forSetUp) CountSetUpSkill();
    else if (swapDone) swapDone();
    return;
  }
  const auto free = std::ranges::find(_loads, false, &BehaviourLoad::Busy);
  // Worked out before the vector grows, because growing can invalidate the iterator. With three
  // slots all busy, free is the end, slot becomes 3, and the entry added next is _loads[3].
  const auto slot = static_cast<std::uint32_t>(free - _loads.begin());
  if (free == _loads.end()) _loads.emplace_back();
  BehaviourLoad& load = _loads[slot];
  load.SkillId = skill.Item->ItemID;
  load.Copies.clear();
  load.Copies.resize(actions->size());
  load.Arrived = 0;
  // Has to be set, with Copies already sized, before the first request goes out: BehaviourArrived
  // sends back any copy whose slot is not busy or whose index is out of range.
  load.Busy = true;
  load.ForSetUp = forSetUp;
  load.SwapDone = std::move(swapDone);
  // A copy reaches this manager only while it lives and its set-up is the
  // current one; any other goes back to the pool.
  const ActorWarheads::StillWanted current = [](const zarn::engine::Component& owner, std::uint64_t generation) {
    return static_cast<const ActorSkillManager&>(owner)._loadGeneration == generation;
  };
  ActorWarheads& spawner = *Actor::Services().Warheads;
  // Every copy of this load carries the same number. If it is 4 and InitActorSkills or
  // StoreSkillBehavioursToPool raises the member to 5, the check above no longer wants those
  // copies.
  const std::uint64_t generation = _loadGeneration;
  for (std::size_t i = 0; i < actions->size(); ++i) {
    // The callback holds a pointer and two numbers: small enough for its own storage.
    spawner.SpawnFor(*this, current, generation, (*actions)[i], {}, zarn::engine::Quaternion::Identity(), nullptr, true,
                     [this, slot, index = static_cast<std::uint32_t>(i)](SceneObject* copy) { BehaviourArrived(slot, index, copy); });
  }
}

// Files a copy under the action it was made for and ends the load with the last one. Copies may
// come in any order; the index keeps them in action-list order, and the front one is what
// ReleaseBuffSkill performs.
void ActorSkillManager::BehaviourArrived(std::uint32_t slot, std::uint32_t index, SceneObject* copy) {
  if (slot >= _loads.size() || !_loads[slot].Busy || index >= _loads[slot].Copies.size()) {
    if (ActorAvatarSource* back = Actor::Services().Avatars.get(); back && copy) back->Store(copy, 0);
    return;
  }
  if (Actor* actor = _actorAlive.Get(); copy && actor) Actor::Services().Performances->Bind(*copy, *actor);
  BehaviourLoad& load = _loads[slot];
  load.Copies[index] = copy;
  // A null copy counts as arrived too, so a failed spawn leaves an empty place and does not stall
  // the load. With three actions, the first two arrivals return here and the third goes on.
  if (++load.Arrived < load.Copies.size()) return;
  _skillBehaviours.TryAdd(load.SkillId, load.Copies);
  load.Busy = false;
  // The slot is freed and the callback moved out before either ending runs. Both can start another
  // load, which may take this slot or grow _loads and leave the reference dangling, so load is not
  // touched after the ForSetUp test.
  std::function<void()> swapDone = std::move(load.SwapDone);
  load.SwapDone = nullptr;
  if (load.ForSetUp) CountSetUpSkill();
  else if (swapDone) swapDone();
}

// Frees the slots without calling anyone back, so a swap still waiting is not told. Raise
// _loadGeneration first, as both callers do; otherwise a late copy of a dropped load could land in
// a slot that has been taken again.
void ActorSkillManager::ForgetLoads() noexcept {
  for (BehaviourLoad& load : _loads) {
    load.Busy = false;
    load.SwapDone = nullptr;
  }
}

void ActorSkillManager::CountSetUpSkill() {
  // Counts that come in after the set-up has completed are ignored, so the callback cannot run
  // twice for one set-up.
  if (!_setUpPending) return;
  if (_setUpLeft > 0) --_setUpLeft;
  if (_setUpLeft == 0) CompleteSetUp();
}

void ActorSkillManager::CompleteSetUp() {
  // Cleared before the callback runs, so that a set-up begun inside it keeps its own pending flag.
  _setUpPending = false;
  // Moved out first: the callback may begin another set-up.
  std::function<void()> done = std::move(_setUpDone);
  _setUpDone = nullptr;
  // The callback is about this manager's actor (its avatar's set-up): it runs
  // only while that actor lives.
  if (done && (!_actor || _actorAlive)) done();
}

// Rebuilds the tables from the hero's UsingSkills and calls callBack once each entry has been
// counted, which can happen before this method returns. Calling it again during a set-up replaces
// the earlier one, whose callback is overwritten and does not run.
void ActorSkillManager::InitActorSkills(std::function<void()> callBack) {
  ++_loadGeneration;
  ForgetLoads();
  _jobSkillActionOrder = 0;
  _jobSkill.reset();
  _skills.Clear();
  _buffSkills.Clear();
  _allSkills.Clear();
  _skillBehaviours.clear();
  const std::shared_ptr<Hero> hero = _actor ? _actor->GetHero() : nullptr;
  // Taken out of the member while in use, so a set-up begun from the callback gets storage of its own.
  std::vector<int> using_ = std::move(_usingSkillIds);
  using_.clear();
  if (hero && hero->UsingSkills) using_.assign(hero->UsingSkills->begin(), hero->UsingSkills->end());
  // Each entry is counted once, whether it is unknown, has nothing to load or finishes loading.
  // With three entries, one of them unknown, the count drops to 2 in the loop and reaches 0 when
  // both loads have ended.
  _setUpLeft = using_.size();
  _setUpPending = true;
  _setUpDone = std::move(callBack);
  if (using_.empty()) {
    // Having no skills is a finished set-up as well, so the callback is due at once.
    CompleteSetUp();
    _usingSkillIds = std::move(using_);
    return;
  }
  HeroSkills* skillSet = hero ? HeroSkills::Of(*hero) : nullptr;
  for (const int id : using_) {
    const std::shared_ptr<Skill> skill = skillSet ? skillSet->GetSkillByItemId(id) : nullptr;
    if (!skill) {
      // Counted all the same, so that the actor still becomes ready.
      Log::Error("actor {}: using skill {} is not among its hero's skills; skipped", _actor ? _actor->ActorId : 0, id);
      CountSetUpSkill();
      continue;
    }
    // A skill found here implies a hero, and the hero came from _actor, so _actor needs no null
    // check from this point on.
    skill->InitSkillData(_actor->ActorId);
    switch (skill->Item->ReleaseType) {
      case SkillReleaseTypes::JobSkill:
        // The job skill stays out of _skills, so StartUpSkills does not touch its cool-down. Its
        // action list feeds GetJobSkillBehaviourIndex.
        _jobSkill = skill;
        _jobSkillActions = skill->Item->ActionList;
        _jobSkillActionCount = static_cast<int>(_jobSkillActions.size());
        _allSkills[id] = skill;
        break;
      case SkillReleaseTypes::BuffSkill:
        _buffSkills[id] = skill;
        _allSkills[id] = skill;
        break;
      case SkillReleaseTypes::AuraSkill:
        // An aura takes effect during set-up and enters none of the tables, so there is nothing to
        // release later.
        if (_skillEffectManager)
          _skillEffectManager->SendSkillBuff(skill, _actor, 0, nullptr, SkillEffectiveTimeTypes::Common, 0);
        break;
      case SkillReleaseTypes::SmallSkill:
      case SkillReleaseTypes::BigSkill:
      case SkillReleaseTypes::PassiveSkill:
      case SkillReleaseTypes::ArtifactSkill:
      case SkillReleaseTypes::ImmediatePassiveSkill:
      case SkillReleaseTypes::BattleSkill:
        _allSkills[id] = skill;
        _skills[id] = skill;
        break;
      default: break;
    }
    // A dead actor gets its tables but no behaviours. The skill is still counted, so that the
    // set-up can end.
    if (_actor->IsDead()) {
      CountSetUpSkill();
      continue;
    }
    LoadBehaviours(*skill, true, nullptr);
  }
  // Hands the storage back, so the next set-up reuses the room already reserved.
  _usingSkillIds = std::move(using_);
}

void ActorSkillManager::StartUpSkills() {
  for (const auto& [id, skill] : _skills) skill->SetToCDState(true);
  for (const auto& [id, skill] : _buffSkills) skill->SetToCDState(true);
}

// --- releases

const ActorList& ActorSkillManager::FindTargets(const Skill& skill) {
  static const ActorList none;
  FindAttackTargetsAI* search = _actor ? _actor->GetFindAttackTargetsAI() : nullptr;
  return search ? search->FindAttackTargets(*skill.Item, skill.TargetCount) : none;
}

// Releases ready instant skills one after another until it meets one with an ActionDuration, which
// becomes CurrentSkill and gives true. It gives false once casting is blocked or nothing is left
// to trigger. If two instant skills are picked before a timed one, both are released in this call
// and the timed one is left for the actor to perform.
bool ActorSkillManager::CheckTriggerSkill() {
  if (!_actor) return false;
  // Each skill is released at most once per check: one whose cool-down is
  // reduced to 0 or less is ready again at once and would repeat without end.
  std::vector<const Skill*> released;
  for (;;) {
    // Asked anew in each round, because the skill released in the round before may have led to a
    // buff that blocks casting.
    const ActorBuffCarrier* buffs = ActorBuffCarrier::Of(_actor);
    if (buffs && buffs->Manager()->CanNotCast()) return false;
    const std::shared_ptr<Skill> skill = TriggerSkillAI::GetTriggerSkill(*_actor, released);
    if (!skill) return false;
    if (skill->ActionDuration != 0) {
      _actor->CurrentSkill = skill;
      skill->ExpediteSpeed = _actor->GetAttackSpeed();
      if (_actor->State == Actor::States::InCheckPointBattle) {
        SkillCastCount = 1;
        _actor->TurnOnBattleState(Actor::InCheckPointBattleState::FindTarget);
      }
      return true;
    }
    released.push_back(skill.get());
    // Chosen once, so repeated releases of a skill share the same targets. Without actions the
    // list stays empty, as the release then sends a buff and needs none.
    ActorList targets;
    if (HasActions(*skill)) targets = FindTargets(*skill);
    const auto kind = skill->Item->ReleaseType;
    const bool activeCast = kind == SkillReleaseTypes::BigSkill || kind == SkillReleaseTypes::SmallSkill;
    // Fixed before the loop, so the bound holds even if a release changes ReleaseCount. A
    // CanReleaseAll skill with a count of 3 is released three times, and a big or small one then
    // triggers the cast-skill buffs three times too.
    const int releases = skill->Item->CanReleaseAll ? skill->ReleaseCount : 1;
    for (int i = 0; i < releases; ++i) {
      skill->SetToCDState(false);
      ReleaseBuffSkill(skill, &targets, _actor->GetAttackSpeed());
      if (activeCast && buffs) buffs->Manager()->CheckBuffByTriggerCondition(SkillTriggerCondition::Trigger_By_CastSkill);
    }
  }
}

// Serves any skill that acts at once, not just buff skills. A null targets pointer means the
// search is done here, while an empty list is taken as given. Skills without actions or without
// loaded behaviours send their common buff instead.
void ActorSkillManager::ReleaseBuffSkill(const std::shared_ptr<Skill>& skill, const ActorList* targets, float expediteSpeed) {
  if (!skill || !_actor) return;
  const auto found = _skillBehaviours.find(skill->Item->ItemID);
  if (HasActions(*skill) && found != _skillBehaviours.end() && !found->second.empty()) {
    // Held as a copy, because the performance may lead to another target search while the start
    // effects still read this list.
    const ActorList chosen = targets ? *targets : FindTargets(*skill);
    skill->ExpediteSpeed = expediteSpeed;
    // If the first copy no longer exists, nothing is performed; the buff path is only for skills
    // that have no loaded entry.
    if (SceneObject* behaviour = found->second.front().Get()) {
      // The start effects go out once the performance has its targets and
      // before its attack job runs. The callback holds one reference, so
      // making it takes nothing from the heap.
      const auto send = [this, &skill, &chosen] { SendStartEffects(*skill, chosen); };
      Actor::Services().Performances->PerformAtOnce(*behaviour, skill, chosen, [&send] { send(); });
    }
  } else if (_skillEffectManager) {
    _skillEffectManager->SendSkillBuff(skill, _actor, 0, nullptr, SkillEffectiveTimeTypes::Common, 0);
  }
  if (_actor->CanShowSkillName(*skill) && !skill->Item->Icon.empty()) Actor::Services().Hud->ShowPerformingSkillName(*_actor, *skill);
}

void ActorSkillManager::SendStartEffects(Skill& skill, const ActorList& targets) {
  if (skill.StartEffect.empty()) return;
  // Taken out of the member while in use, so a release started from inside gets storage of its own.
  std::vector<std::shared_ptr<SkillCaster>> casters = std::move(_startEffectTargets);
  casters.clear();
  for (Actor* target : targets) casters.push_back(ActorSkillCaster::Of(target));
  skill.SendStartSkillEffect(casters);
  // Emptied before it goes back, so the member keeps its room without keeping casters alive
  // between releases.
  casters.clear();
  _startEffectTargets = std::move(casters);
}

void ActorSkillManager::ActivateBuffSkills(SkillTriggerCondition triggerCondition) {
  ActivateBuffSkills(triggerCondition, zarn::engine::Time::DeltaTime());
}

// A check with None waits until the gathered time reaches kCheckBuffSkillInterval, while any other
// condition passes at once. Both restart the timer from 0, so an event also puts off the next
// timed check, and time beyond the interval is dropped. With an interval of 0.5 and frames of 0.2,
// the third frame passes.
void ActorSkillManager::ActivateBuffSkills(SkillTriggerCondition triggerCondition, float dt) {
  if (!_actor) return;
  _checkBuffSkillTimer += dt;
  if (triggerCondition == SkillTriggerCondition::None && _checkBuffSkillTimer < kCheckBuffSkillInterval) return;
  _checkBuffSkillTimer = 0;
  // The list is shared by every actor; a release may query it again.
  const TriggerSkillAI::SkillList fire = TriggerSkillAI::GetTriggerBuffSkills(*_actor, triggerCondition);
  for (const auto& skill : fire) {
    skill->SetToCDState(false);
    ReleaseBuffSkill(skill, nullptr, _actor->GetAttackSpeed());
  }
}

void ActorSkillManager::ChecSkillByTriggerCondition(SkillTriggerCondition condition) {
  if (!_actor) return;
  // The argument object is a reused member, so the entries of the previous post have to go first.
  // The condition travels as an event and comes back to this manager through OnSkillTriggered.
  _eventArgs.Data().Clear();
  _eventArgs.Data().Add(ArgKeys::actorId, _actor->ActorId);
  _eventArgs.Data().Add(ArgKeys::triggerCondition, std::any(condition));
  NotificationCenter::GetInstance().PostNotification(Events::Skill_TRIGGERED_BY_CONDITION, nullptr, &_eventArgs);
}

void ActorSkillManager::OnSkillTriggered(const std::any*, ZarnNotification::ZarnEventArgs* e) {
  if (!e || !_actor) return;
  const int* actorId = e->Data().Get(ArgKeys::actorId);
  const std::any* condition = e->Data().Get(ArgKeys::triggerCondition);
  // The pointer form of any_cast gives null for a missing or differently typed value where the
  // other form would throw.
  const auto* value = condition ? std::any_cast<SkillTriggerCondition>(condition) : nullptr;
  // Every subscribed manager hears the event, so the id picks out the one it is for.
  // Trigger_By_Before_MySelfDead is the only condition acted on here; others end at this line.
  if (!actorId || *actorId != _actor->ActorId || !value || *value != SkillTriggerCondition::Trigger_By_Before_MySelfDead) return;
  ActivateBuffSkills(*value, 0);
}

// --- auras

void ActorSkillManager::DoAuraSkillsJob(int sign) {
  // A sign of 1 adds the actor's auras to both team totals and -1 takes them off again. The two
  // must be paired, with the aura lists unchanged from adding to removing, or a remainder stays in
  // the totals.
  if (!_actor) return;
  BattleAttributeManager& totals = BattleAttributeManager::GetInstance();
  if (!totals.PlayerTeamAttributes || !totals.EnemyTeamAttributes) return;
  std::vector<float>& player = *totals.PlayerTeamAttributes;
  std::vector<float>& enemy = *totals.EnemyTeamAttributes;
  const std::size_t n = std::min({player.size(), enemy.size(), _actor->PlayerAuraAttributes.size(), _actor->EnemyAuraAttributes.size()});
  for (std::size_t i = 0; i < n; ++i) {
    player[i] += _actor->PlayerAuraAttributes[i] * static_cast<float>(sign);
    enemy[i] += _actor->EnemyAuraAttributes[i] * static_cast<float>(sign);
  }
}

// --- swaps

std::shared_ptr<Skill> ActorSkillManager::CreateSkill(int id, const std::shared_ptr<Hero>& hero, int level) {
  // The pool is keyed by id alone, so hero and level matter only when a skill is first created;
  // later requests for that id get the same object.
  if (const auto found = _poolSkill.find(id); found != _poolSkill.end()) return found->second;
  HeroSkills* set = hero ? HeroSkills::Of(*hero) : nullptr;
  std::shared_ptr<Skill> skill;
  if (set) {
    skill = set->InstantiateSkill(id, level);
    set->IntensiveEffectBySkill(*skill);
  } else {
    skill = InstanceDataObject::Create<Skill>(id);
    skill->SetLevel(level);
  }
  _poolSkill.emplace(id, skill);
  return skill;
}

// The new entry goes in before the old one is removed, and an entry already under the new id is
// kept. The two ids must differ, since the removal would otherwise take the very entry that should
// stay.
void ActorSkillManager::ChangeSkillInDictionary(SkillTable& table, const std::shared_ptr<Skill>& oldSkill,
                                                const std::shared_ptr<Skill>& newSkill) {
  const int newId = newSkill->Item->ItemID;
  if (!table.Contains(newId)) table.Add(newId, newSkill);
  table.Remove(oldSkill->Item->ItemID);
}

void ActorSkillManager::ChangeActorSkill(int oldId, int newId, bool isRetainCd, int level, bool isBack,
                                         std::function<void()> callBack) {
  // A forward swap takes the old skill from those in use and creates the new one, at the old one's
  // level if level is -1. A swap back does the reverse. When the hero or a needed skill is
  // missing, the method returns without calling callBack.
  if (!_actor || !_actor->GetHero()) return;
  const std::shared_ptr<Hero>& hero = _actor->GetHero();
  HeroSkills* set = HeroSkills::Of(*hero);
  std::shared_ptr<Skill> oldSkill;
  std::shared_ptr<Skill> newSkill;
  if (!isBack) {
    oldSkill = set ? set->GetUsingSkillByItemId(oldId) : nullptr;
    if (!oldSkill) return;
    newSkill = CreateSkill(newId, hero, level == -1 ? oldSkill->Level() : level);
    newSkill->InitSkillData(_actor->ActorId);
  } else {
    newSkill = set ? set->GetUsingSkillByItemId(newId) : nullptr;
    // A server-driven hero may swap back to a skill it does not use yet.
    if (!newSkill && set && hero->IsServerDriven() && hero->UsingSkills &&
        std::ranges::find(*hero->UsingSkills, oldId) != hero->UsingSkills->end()) {
      newSkill = set->ChangeUsingSkill(oldId, newId);
      newSkill->InitSkillData(_actor->ActorId);
    }
    if (!newSkill) return;
    // Usually found in the pool: swapping 10 for 11 stores 11 there, and the swap back asks for 11
    // as the old skill. The null hero and level 1 apply only if it was not pooled.
    oldSkill = CreateSkill(oldId, nullptr, 1);
  }
  oldSkill->DisableSkillTimer();
  const auto kind = newSkill->Item->ReleaseType;
  const bool bigOrSmall = kind == SkillReleaseTypes::BigSkill || kind == SkillReleaseTypes::SmallSkill;
  if (bigOrSmall && (Object().CompareTag("Player") || Object().CompareTag("Npc")))
    Actor::Services().Hud->ChangeSkillButton(oldId, newSkill);
  if (!_actor->IsDead()) {
    if (isRetainCd) {
      newSkill->SetToCDState(false);
      newSkill->ResetCDTimer();
      newSkill->SetReleaseCount(oldSkill->ReleaseCount);
      // The release count is copied over first because this test reads it. A skill that is ready
      // with all its releases has no cool-down to carry over. Otherwise, with a CurrentCD of 10
      // and 4 left on the old skill, 6 is passed on.
      if (!newSkill->IsReady || newSkill->ReleaseCount < newSkill->Item->ReleaseCount)
        newSkill->ChangeSkillLeftCD(newSkill->CurrentCD - oldSkill->LeftCD);
    } else {
      newSkill->ResetCDTimer();
      newSkill->SetToCDState(true);
    }
  }
  switch (kind) {
    case SkillReleaseTypes::JobSkill:
      _jobSkill = newSkill;
      _jobSkillActions = newSkill->Item->ActionList;
      _jobSkillActionCount = static_cast<int>(_jobSkillActions.size());
      break;
    case SkillReleaseTypes::SmallSkill:
    case SkillReleaseTypes::BigSkill:
    case SkillReleaseTypes::PassiveSkill:
    case SkillReleaseTypes::ImmediatePassiveSkill: ChangeSkillInDictionary(_skills, oldSkill, newSkill); break;
    case SkillReleaseTypes::BuffSkill: ChangeSkillInDictionary(_buffSkills, oldSkill, newSkill); break;
    case SkillReleaseTypes::AuraSkill:
      // The actor's share leaves the team totals before its auras are exchanged and returns
      // afterwards. With an old aura of 5 and a new one of 8, a total of 105 goes to 100 and then
      // 108; exchanging first would subtract 8 and add 8, leaving 105.
      DoAuraSkillsJob(-1);
      if (_skillEffectManager) {
        _skillEffectManager->InsertAuraSkill(*oldSkill, false);
        _skillEffectManager->InsertAuraSkill(*newSkill, true);
      }
      DoAuraSkillsJob(1);
      break;
    default: break;
  }
  ChangeSkillInDictionary(_allSkills, oldSkill, newSkill);
  // Behaviours stay stored under their skill's id after a swap, so swapping back finds them here
  // and finishes at once. Otherwise the callback waits for the last copy.
  if (_skillBehaviours.contains(newSkill->Item->ItemID) || !HasActions(*newSkill)) {
    if (callBack) callBack();
    return;
  }
  LoadBehaviours(*newSkill, false, std::move(callBack));
}

// --- timers, job actions and behaviours

void ActorSkillManager::RefreshBossSkillTimer(const std::shared_ptr<Skill>& skill) {
  if (!_actor || !Object().CompareTag("Boss")) return;
  ActorHud& hud = *Actor::Services().Hud;
  // Without a skill, every entry of _skills is shown with its initial cool-down; a given skill is
  // shown with its current one. Skills that have conditions are left out in both cases.
  if (!skill) {
    for (const auto& [id, s] : _skills)
      if (s->Item->Conditions.empty()) hud.ShowBossSkillsTime(s->Item->Icon, s->SkillInitCD);
    return;
  }
  if (skill->Item->Conditions.empty()) hud.ShowBossSkillsTime(skill->Item->Icon, skill->CurrentCD);
}

// Steps through the job skill's action list in a circle and turns its entries, which count from 1,
// into indices from 0. A list of 1, 3, 2 gives 0, 2, 1 and then 0 again. Testing the order before
// reading also covers a swap to a shorter list, as the swap does not reset it.
int ActorSkillManager::GetJobSkillBehaviourIndex() {
  if (_jobSkillActionCount <= 0) return 0;
  if (_jobSkillActionOrder >= _jobSkillActionCount) _jobSkillActionOrder = 0;
  return _jobSkillActions[static_cast<std::size_t>(_jobSkillActionOrder++)] - 1;
}

void ActorSkillManager::StoreSkillBehavioursToPool() {
  ++_loadGeneration;  // behaviours still loading go back to the pool on arrival
  // A set-up still loading is abandoned with its loads, so its callback stays unrun;
  // InitActorSkills has to start over.
  ForgetLoads();
  ActorAvatarSource* source = Actor::Services().Avatars.get();
  for (auto& [id, behaviours] : _skillBehaviours) {
    for (const auto& handle : behaviours) {
      SceneObject* behaviour = handle.Get();
      if (!behaviour) continue;
      // Reset comes before Store, because a stored copy may be handed out again and is no longer
      // this manager's to change.
      Actor::Services().Performances->Reset(*behaviour);
      if (source) source->Store(behaviour, 0);
    }
  }
  _skillBehaviours.clear();
}

void ActorSkillManager::ChangeActorAavatar() {
  if (!_actor) return;
  // Only copies already filed are bound again; those still loading are bound by BehaviourArrived
  // when they come in.
  for (auto& [id, behaviours] : _skillBehaviours)
    for (const auto& handle : behaviours)
      if (SceneObject* behaviour = handle.Get()) Actor::Services().Performances->Bind(*behaviour, *_actor);
}

}  // namespace ZarnGamePlay

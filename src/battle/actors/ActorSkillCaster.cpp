/*
 * Presents an actor to the skill code as a SkillCaster and passes what skills ask for back to the
 * actor, its buffs or the components beside it. An actor builds its view on first use and then
 * hands out that same one; the view looks the actor up through its handle on each call and gives a
 * neutral answer once it is gone. Requests for the cast count and for effects go through
 * Actor::Services().Skills to the ActorSkills functions, which find the component in charge or log
 * that it is missing.
 */
#include "battle/actors/ActorSkillCaster.h"

#include "battle/actors/Actor.h"
#include "battle/actors/ActorBuffCarrier.h"
#include "battle/actors/ActorSkillManager.h"
#include "battle/actors/SkillEffectManager.h"
#include "battle/heroes/buffs/BuffManager.h"
#include "battle/skills/Skill.h"
#include "platform/engine/Log.h"

namespace ZarnGamePlay {
namespace {

// Without the actor's skill manager (or effect manager) on its object.
void LogNoSkillManager(const char* what) {
  // One flag serves all three callers, so only the first missing component is logged in a run;
  // later misses stay silent, whatever they concern.
  static bool logged = false;
  if (logged) return;
  logged = true;
  zarn::engine::Log::Warning("actor skills: no skill manager is connected; {} does nothing", what);
}

}  // namespace

void ActorSkills::SetSkillCastCount(Actor& actor, int count) {
  if (ActorSkillManager* manager = ActorSkillManager::Of(actor)) manager->SkillCastCount = count;
  else LogNoSkillManager("the cast count");
}

void ActorSkills::SendStartSkillBuff(Actor& actor, Skill& skill, Actor& target) {
  // The skill must already be owned by a shared_ptr, because shared_from_this throws otherwise.
  if (auto* effects = actor.GetComponent<SkillEffectManager>())
    effects->SendSkillBuff(skill.shared_from_this(), &target, 0, nullptr, SkillEffectiveTimeTypes::StartPerformingSkill, 0);
  else LogNoSkillManager("a skill's start effects");
}

void ActorSkills::HandleEffectItems(Actor& actor, const std::vector<int>& effectIds, Skill& skill) {
  if (auto* effects = actor.GetComponent<SkillEffectManager>())
    effects->HandleEffectItems(effectIds, &actor, skill.shared_from_this(), nullptr, {}, 0);
  else LogNoSkillManager("a skill's effect list");
}

ActorSkillCaster::ActorSkillCaster(Actor& actor) : _actor(&actor) {}

const std::shared_ptr<SkillCaster>& Actor::CasterView() {
  if (!_casterView) _casterView = std::make_shared<ActorSkillCaster>(*this);
  return _casterView;
}

std::shared_ptr<SkillCaster> ActorSkillCaster::Of(Actor* actor) {
  return actor ? actor->CasterView() : nullptr;
}

Actor* ActorSkillCaster::ActorOf(SkillCaster& caster) {
  // Casters of another kind fail the cast and give null, just as a view whose actor is gone does,
  // so callers need a single check.
  auto* own = dynamic_cast<ActorSkillCaster*>(&caster);
  return own ? own->_actor.Get() : nullptr;
}

int ActorSkillCaster::ActorId() const {
  const Actor* actor = _actor.Get();
  return actor ? actor->ActorId : 0;
}

bool ActorSkillCaster::CanNotCast() const {
  const ActorBuffCarrier* buffs = ActorBuffCarrier::Of(_actor.Get());
  // An actor without a buff carrier has nothing that blocks casting, so the answer is false.
  return buffs && buffs->Manager()->CanNotCast();
}

void ActorSkillCaster::StopSkillAttack() {
  if (Actor* actor = _actor.Get()) actor->StopSkillAttack();
}

void ActorSkillCaster::SetCurrentSkill(const std::shared_ptr<Skill>& skill) {
  if (Actor* actor = _actor.Get()) actor->CurrentSkill = skill;
}

float ActorSkillCaster::GetAttackSpeed() const {
  const Actor* actor = _actor.Get();
  return actor ? actor->GetAttackSpeed() : Actor::kMinAttackSpeed;
}

bool ActorSkillCaster::IsInCheckPointBattle() const {
  const Actor* actor = _actor.Get();
  return actor && actor->State == Actor::States::InCheckPointBattle;
}

void ActorSkillCaster::SetSkillCastCount(int count) {
  if (Actor* actor = _actor.Get()) Actor::Services().Skills->SetSkillCastCount(*actor, count);
}

void ActorSkillCaster::TurnOnFindTarget() {
  if (Actor* actor = _actor.Get()) actor->TurnOnBattleState(Actor::InCheckPointBattleState::FindTarget);
}

void ActorSkillCaster::SendStartSkillBuff(Skill& skill, SkillCaster& target) {
  Actor* actor = _actor.Get();
  Actor* targetActor = ActorOf(target);
  // Both ends must be living actors; if either is missing the request is dropped without a log
  // entry.
  if (actor && targetActor) Actor::Services().Skills->SendStartSkillBuff(*actor, skill, *targetActor);
}

void ActorSkillCaster::HandleEffectItems(const std::vector<int>& effectIds, Skill& skill) {
  if (Actor* actor = _actor.Get()) Actor::Services().Skills->HandleEffectItems(*actor, effectIds, skill);
}

}  // namespace ZarnGamePlay

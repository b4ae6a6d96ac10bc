/*
 * Joins one actor to the buff engine. Questions about what the buffs do to the actor go to the
 * BuffManager, while commands and questions from the engine go to the actor, its services or its
 * heads-up display. The actor is a plain pointer that is not owned and becomes null in the
 * destructor, so methods that reach it test it first and otherwise do nothing or give a neutral
 * value. Of finds the carrier of an actor, and ActorOf goes the other way.
 */
#include "battle/actors/ActorBuffCarrier.h"
#include "battle/actors/ClientActor.h"

#include "battle/actors/Actor.h"
#include "battle/actors/ActorServices.h"
#include "battle/actors/FindAttackTargetsAI.h"
#include "battle/skills/BuffGivingSkill.h"
#include "battle/heroes/buffs/BuffManager.h"
#include "battle/heroes/buffs/SingleBuff.h"
#include "battle/skills/Skill.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"

namespace ZarnGamePlay {

ActorBuffCarrier::ActorBuffCarrier(Actor& actor) : _actor(&actor), _manager(std::make_shared<BuffManager>(this)) {}

// The maker may be empty or return null; a plain BuffManager then takes its place. The forwards
// below use _manager without a test, so construction must not leave it null.
ActorBuffCarrier::ActorBuffCarrier(Actor& actor, const ManagerMaker& makeManager)
    : _actor(&actor), _manager(makeManager ? makeManager(*this) : nullptr) {
  if (!_manager) _manager = std::make_shared<BuffManager>(this);
}

ActorBuffCarrier::~ActorBuffCarrier() {
  // The actor's members are going: its buffs end without touching it (an
  // inactive carrier undoes nothing).
  _actor = nullptr;
  // With _actor already null, IsActive() is false, IsDead() is true and commands to the actor do
  // nothing, so a buff that calls back while ending cannot reach the dying actor. Clearing the
  // pointer any later would open that path.
  _manager->OnDeactivated();
  _manager->ClearAllBuffs();
}

// Null for a null actor, for one without buff state and for one whose buff state is of another
// type, so callers need a single test.
ActorBuffCarrier* ActorBuffCarrier::Of(const Actor* actor) {
  return actor ? dynamic_cast<ActorBuffCarrier*>(actor->BuffState()) : nullptr;
}

// This group reads the manager alone and does not look at the actor.
bool ActorBuffCarrier::IsCharmed() const { return _manager->IsCharmed(); }
bool ActorBuffCarrier::IsCanNotBeSelected() const { return _manager->IsCanNotBeSelected(); }
bool ActorBuffCarrier::IsCanNotBeSelectedByAllies() const { return _manager->IsCanNotBeSelectedByAllies(); }
bool ActorBuffCarrier::IsCanNotBeSelectedByEnemy() const { return _manager->IsCanNotBeSelectedByEnemy(); }
bool ActorBuffCarrier::IsCanNotBeSelectedExceptSelf() const { return _manager->IsCanNotBeSelectedExceptSelf(); }
bool ActorBuffCarrier::IsCanNotSelectedByAutoRelease() const { return _manager->IsCanNotSelectedByAutoRelease(); }
bool ActorBuffCarrier::IsCanNotBeSelectedByRandomSelection() const {
  return _manager->IsCanNotBeSelectedByRandomSelection();
}
void ActorBuffCarrier::ClearAllBuffs() { _manager->ClearAllBuffs(); }
bool ActorBuffCarrier::IsCanNotMove() const { return _manager->CanNotMove(); }
bool ActorBuffCarrier::IsCanNotAttack() const { return _manager->CanNotAttack(); }
bool ActorBuffCarrier::IsFreeze() const { return _manager->IsFreeze(); }
float ActorBuffCarrier::BulletRotationSpeed() const { return _manager->BulletRotationSpeed; }
void ActorBuffCarrier::CheckBuffByTriggerCondition(SkillTriggerCondition condition) { _manager->CheckBuffByTriggerCondition(condition); }
void ActorBuffCarrier::OnActivated() { _manager->OnActivated(); }
void ActorBuffCarrier::OnDeactivated() { _manager->OnDeactivated(); }

// The change is passed to the live buffs one by one; the actor itself is not touched here.
void ActorBuffCarrier::ChangeHeroCharacter() {
  for (const auto& buff : _manager->LiveBuffs()) buff->ChangeHeroCharacter();
}

// Zero means that there is no actor.
int ActorBuffCarrier::ActorId() const { return _actor ? _actor->ActorId : 0; }

std::shared_ptr<Hero> ActorBuffCarrier::GetHero() const { return _actor ? _actor->GetHero() : nullptr; }

// True only while the actor's object and all its parents are active, so switching off a parent
// makes the carrier inactive too.
bool ActorBuffCarrier::IsActive() const { return _actor && _actor->Object().ActiveInHierarchy(); }

// A carrier without an actor counts as dead, whereas the other yes-or-no questions about the actor
// answer false in that case.
bool ActorBuffCarrier::IsDead() const { return !_actor || _actor->IsDead(); }

bool ActorBuffCarrier::IsInCheckPointBattle() const {
  return _actor && _actor->State == Actor::States::InCheckPointBattle;
}

bool ActorBuffCarrier::CompareTag(std::string_view tag) const { return _actor && _actor->Object().CompareTag(tag); }

int ActorBuffCarrier::ActorTypeCode() const { return _actor ? static_cast<int>(_actor->Type) : 0; }

// Zero stands for no actor as well as for an actor without an owner.
int ActorBuffCarrier::OwnerActorId() const { return _actor && _actor->Owner ? _actor->Owner->ActorId : 0; }

// False does not prove that the other is an enemy: a carrier of another type, or one that has lost
// its actor, also gives false.
bool ActorBuffCarrier::IsSameSide(const BuffCarrier& other) const {
  const auto* carrier = dynamic_cast<const ActorBuffCarrier*>(&other);
  return _actor && carrier && carrier->_actor && carrier->_actor->Side == _actor->Side;
}

// Without an actor this is the zero vector, which looks like a real place; test IsActive() first
// where that matters.
zarn::engine::Vector3 ActorBuffCarrier::Position() const {
  return _actor ? _actor->GetTransform().Position() : zarn::engine::Vector3{};
}

void ActorBuffCarrier::ShowImmuneBuffFloating(int effectCode) {
  if (_actor) _actor->ShowImmuneBuffFloating(effectCode);
}

// Chat bubbles and the alpha values go to the Hud service with the actor as argument, while
// floating texts go through the actor itself.
void ActorBuffCarrier::ShowChatBubble(const std::string& text, bool keep) {
  if (_actor) Actor::Services().Hud->ShowChatBubble(*_actor, text, keep);
}

void ActorBuffCarrier::DisableChatBubble() {
  if (_actor) Actor::Services().Hud->DisableChatBubble(*_actor);
}

// False also covers the case of no actor, so it does not always come from the Hud.
bool ActorBuffCarrier::SetStatusBarAlpha(float alpha) {
  return _actor && Actor::Services().Hud->SetStatusBarAlpha(*_actor, alpha);
}

bool ActorBuffCarrier::SetNumberFloatingAlpha(float alpha) {
  return _actor && Actor::Services().Hud->SetNumberFloatingAlpha(*_actor, alpha);
}

void ActorBuffCarrier::ShowBuffEffectFloating(const std::string& text) {
  if (_actor) _actor->ShowBuffEffectFloating(text);
}

void ActorBuffCarrier::ShowBlockDamageFloatingNumber(float damage) {
  if (_actor) _actor->ShowBlockDamageFloatingNumber(damage);
}

void ActorBuffCarrier::ShowClickSkillButton(BuffCarrier* attacker) {
  if (_actor) _actor->ShowClickSkillButton(ActorOf(attacker));
}

void ActorBuffCarrier::DestroyClickSkillButton() {
  if (_actor) _actor->DestroyClickSkillButton();
}

// With no actor the caller's damage stays as it was. The two codes arrive as integers and are cast
// without a range check.
void ActorBuffCarrier::GetDamage(float& damage, BuffCarrier* attacker, int resultType, int effectCode) {
  if (_actor) {
    _actor->GetDamage(damage, ActorOf(attacker), static_cast<DamageResultTypes>(resultType),
                      static_cast<BuffEffectType>(effectCode));
  }
}

// The reverse of Of. Null comes back for a null carrier, one of another type or one whose actor
// has gone, and the callers here hand that null on to the actor.
Actor* ActorBuffCarrier::ActorOf(BuffCarrier* carrier) {
  auto* own = dynamic_cast<ActorBuffCarrier*>(carrier);
  return own ? own->_actor : nullptr;
}

zarn::engine::Transform* ActorBuffCarrier::GetActorPartByIndex(int index) const {
  return _actor ? _actor->GetActorPartByIndex(index) : nullptr;
}

float ActorBuffCarrier::ActorRadius() const { return _actor ? _actor->ActorRadius() : 0.0f; }

bool ActorBuffCarrier::CanBeRenderer() const { return _actor && _actor->CanBeRenderer(); }

// Starts from the actor's own target search, so the list is empty without an actor or without that
// component. Enemies that have no buff carrier are skipped, and the rest keep the order of the
// search.
std::vector<BuffCarrier*> ActorBuffCarrier::LivingEnemies() {
  std::vector<BuffCarrier*> out;
  FindAttackTargetsAI* search = _actor ? _actor->GetFindAttackTargetsAI() : nullptr;
  if (!search) return out;
  for (Actor* enemy : search->ConfirmCandidates(BattleSide::Enemy, false, -1, false, 0, false)) {
    if (ActorBuffCarrier* carrier = Of(enemy)) out.push_back(carrier);
  }
  return out;
}

// The two inequality tests decide which sources are read. HeroSkills gives the actor's skills
// only, HeroExtraSkills its buff skills only, and SkillTable both, with the job skill last. With 3
// skills, 2 buff skills and a job skill that all have a view, the sizes are 3, 2 and 6. Nothing
// removes duplicates, so a job skill that is also among the skills appears twice.
std::vector<std::shared_ptr<BuffSkill>> ActorBuffCarrier::SkillsOf(SkillList list) {
  std::vector<std::shared_ptr<BuffSkill>> out;
  if (!_actor) return out;
  const ActorSkills& skills = *Actor::Services().Skills;
  const auto add = [&out](const std::shared_ptr<Skill>& skill) {
    // A skill for which BuffGivingSkill::Of gives no view is left out, so the result holds no null
    // entries.
    if (auto view = BuffGivingSkill::Of(skill)) out.push_back(std::move(view));
  };
  if (list != SkillList::HeroExtraSkills) {
    for (const auto& skill : skills.Skills(*_actor)) add(skill);
  }
  if (list != SkillList::HeroSkills) {
    for (const auto& skill : skills.BuffSkills(*_actor)) add(skill);
  }
  if (list == SkillList::SkillTable) add(skills.JobSkill(*_actor));
  return out;
}

// The buff engine passes the battle states as plain integers; they are cast as they are, so the
// numbers must be those of InCheckPointBattleState.
bool ActorBuffCarrier::IsTurnedOn(int stateBits) const {
  return _actor && _actor->IsTurnedOn(static_cast<Actor::InCheckPointBattleState>(stateBits));
}
void ActorBuffCarrier::TurnOnBattleState(int stateBit) {
  if (_actor) _actor->TurnOnBattleState(static_cast<Actor::InCheckPointBattleState>(stateBit));
}
void ActorBuffCarrier::TurnOffBattleState(int stateBit) {
  if (_actor) _actor->TurnOffBattleState(static_cast<Actor::InCheckPointBattleState>(stateBit));
}
void ActorBuffCarrier::ForcetRefreshDefaultAttackTarget() {
  if (_actor) _actor->ForcetRefreshDefaultAttackTarget();
}
void ActorBuffCarrier::SetInTeamFormation(bool inFormation) {
  if (_actor) _actor->InTeamFormation = inFormation;
}
zarn::engine::Transform* ActorBuffCarrier::Node() const { return _actor ? &_actor->GetTransform() : nullptr; }
bool ActorBuffCarrier::HasAvatar() const { return _actor && _actor->Avatar(); }
zarn::engine::Vector3 ActorBuffCarrier::AvatarLocalScale() const {
  // HasAvatar() tests the actor too, so one test covers both pointers. The fallback is 1, 1, 1 and
  // not zero, so that multiplying by it changes nothing.
  return HasAvatar() ? _actor->Avatar()->GetTransform().LocalScale() : zarn::engine::Vector3{1, 1, 1};
}
zarn::engine::Vector3 ActorBuffCarrier::OldLocalScale() const {
  return _actor ? _actor->OldLocalScale : zarn::engine::Vector3{1, 1, 1};
}
void ActorBuffCarrier::ChangeActorColor(int preset) {
  if (_actor) _actor->ChangeActorColor(preset);
}
void ActorBuffCarrier::ResetActorColor() {
  if (_actor) _actor->ResetActorColor();
}
void ActorBuffCarrier::ChangeActorSpecialEffect(int effect) {
  if (_actor) _actor->ChangeActorSpecialEffect(effect);
}
void ActorBuffCarrier::ResetSpecialEffect() {
  if (_actor) _actor->ResetSpecialEffect();
}
void ActorBuffCarrier::SetIsDisplayDeadFx(bool on) {
  if (_actor) _actor->IsDisplayDeadFx = on;
}
void ActorBuffCarrier::SetActorDrop() {
  if (_actor) _actor->SetActorDrop();
}
void ActorBuffCarrier::SetActorToDead() {
  if (_actor) _actor->SetActorToDead();
}

// --- the state, control and shield rows

bool ActorBuffCarrier::IsPlayerSide() const { return _actor && _actor->Side == BattleSide::Player; }

bool ActorBuffCarrier::CanNotCastSkill() const { return _actor && _actor->CanNotCastSkill; }

// This is a plain assignment and not a count, so the last call wins when several buffs use the
// flag.
void ActorBuffCarrier::SetCanNotCastSkill(bool state) {
  if (_actor) _actor->CanNotCastSkill = state;
}

void ActorBuffCarrier::Wind(int addCount) {
  if (_actor) _actor->Wind(addCount);
}

void ActorBuffCarrier::SoarInAir(float seconds) {
  if (_actor) _actor->SoarInAir(seconds);
}

void ActorBuffCarrier::ConfirmDefaultAttackTarget() {
  if (_actor) _actor->ConfirmDefaultAttackTarget();
}

// A null target, or a carrier without an actor, reaches the actor as a null target.
void ActorBuffCarrier::SetActorDefaultTarget(BuffCarrier* target) {
  if (_actor) _actor->SetActorDefaultTarget(ActorOf(target));
}

// Zero means no actor or no current skill.
int ActorBuffCarrier::CurrentSkillItemId() const {
  return _actor && _actor->CurrentSkill ? _actor->CurrentSkill->ItemID() : 0;
}

// Does nothing without a current skill, even when forced. The skill's interrupt count is lowered
// before the actor is told, and force replaces the ordinary interrupt instead of adding to it.
void ActorBuffCarrier::InterruptCurrentSkill(bool force) {
  if (!_actor || !_actor->CurrentSkill) return;
  _actor->CurrentSkill->AddInterruptCount(-1);
  if (force) _actor->GetSkillInterruptedForce();
  else _actor->GetSkillInterrupted();
}

void ActorBuffCarrier::StartAroundTargetBySpeed(float speed) {
  // The cast of a null actor gives null, so this one test covers both a lost actor and an actor
  // that is not a client actor.
  auto* client = dynamic_cast<ClientActor*>(_actor);
  if (!client) return;
  // The value is stored before the movement starts; scripts read the same member as
  // MoveAroundBuffDirection.
  client->MoveAroundBuffDirection = speed;
  client->StartAroundTargetBySpeed(speed);
}

void ActorBuffCarrier::StopAroundTarget() {
  if (_actor) _actor->StopAroundTarget();
}

void ActorBuffCarrier::AdjustActorBehaviour() {
  using S = Actor::InCheckPointBattleState;
  // An actor in the middle of a normal or a skill attack is left alone, so that a buff's change
  // does not disturb the running attack; no later retry is set up here.
  if (_actor && !_actor->IsTurnedOn(S::NormalAttacking) && !_actor->IsTurnedOn(S::SkillAttacking)) _actor->AdjustActorBehaviour();
}

void ActorBuffCarrier::SetMoveToTargetPos(const zarn::engine::Vector3& position) {
  if (auto* client = dynamic_cast<ClientActor*>(_actor)) client->SetMoveToTargetPos(position);
}

// Tells the caller whether a charge was begun. Only the first locked target counts: if it is dead
// and the second is alive, the answer is still false.
bool ActorBuffCarrier::SetActorToCharge(int buffKey) {
  if (!_actor) return false;
  const ActorList& targets = _actor->GetLockedTargets();
  // The list must be tested for being empty first, since front() on an empty list is undefined.
  if (targets.empty() || !targets.front() || targets.front()->IsDead()) return false;
  _actor->SetActorToCharge(buffKey);
  return true;
}

void ActorBuffCarrier::SetActorToTeleSport(float value, BuffCarrier* attacker) {
  if (_actor) _actor->SetActorToTeleSport(value, ActorOf(attacker));
}

void ActorBuffCarrier::SetActorBeatBackState(float distance) {
  if (_actor) _actor->SetActorBeatBackState(distance);
}

void ActorBuffCarrier::AddAbnormalState(const std::string& action) {
  if (_actor) _actor->AddAbnormalState(action);
}

// No action name is taken here, unlike AddAbnormalState, so the caller cannot choose which state
// to remove.
void ActorBuffCarrier::RemoveAbnormalState() {
  if (_actor) _actor->RemoveAbnormalState();
}

void ActorBuffCarrier::SetActorResetNormalAttack() {
  if (_actor) _actor->SetActorResetNormalAttack();
}

void ActorBuffCarrier::SetProgressValue() {
  if (_actor) _actor->SetProgressValue();
}

void ActorBuffCarrier::SetHpProgressValue() {
  if (_actor) _actor->SetHpProgressValue();
}

}  // namespace ZarnGamePlay

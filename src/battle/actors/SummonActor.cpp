/*
 * Carries a summoned unit from birth to death. Birth takes the side from the owner, builds the
 * hero and loads the avatar; the avatar callback and the birth signal may then come in either
 * order, and the later one calls ReadyToBattle. That joins the current battle state, starts the
 * skills and either starts the lifetime wait or enters the unit in the battle camp. While
 * patrolling, CheckActorState starts walks towards the owner, with _isMoving keeping a second from
 * starting during the first. Time running out, the owner's death and a won battle all end in
 * CheckActorDeadState.
 */
#include "battle/actors/SummonActor.h"

#include "battle/actors/ActorSkillManager.h"
#include "battle/actors/locomotion/Movable.h"
#include "battle/heroes/EnemyHero.h"
#include "battle/heroes/buffs/BuffManager.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "shell/EventHandler.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/ZarnEventArgs.h"

namespace ZarnGamePlay {

ZARN_COMPONENT(SummonActor);

using zarn::engine::SceneObject;
using zarn::engine::Vector3;
using ZarnNotification::ArgKeys;
using ZarnNotification::EventHandler;
using ZarnNotification::Events;
using ZarnNotification::NotificationCenter;

namespace {
constexpr int kModeB = 2;
}

void SummonActor::Birth(Actor* owner, int heroItemId, int actorId, ActorType actorType, AvatarCallback, bool isHideHp,
                        int skillLevel, float duration, bool isOppositeSide, bool isAffectBattleEnd) {
  Owner = owner;
  ActorId = actorId;
  _survivalTime = _leftSurvivalTime = duration;
  Type = actorType;
  IsMyActor = owner && owner->IsMyActor;
  IsAffectBattleEnd = isAffectBattleEnd;
  // Without an owner the summon is an enemy, whatever isOppositeSide says.
  Side = owner ? (isOppositeSide ? owner->GetOppositeSide() : owner->Side) : BattleSide::Enemy;
  _isMoving = false;
  _isHideHp = isHideHp;
  // A summon that lives for a limited time gets no status bar and cannot be attacked.
  if (actorType == ActorType::Summon && duration > 0) _canBeAttack = false;
  auto hero = InstanceDataObject::Create<SummonHero>(heroItemId);
  hero->ActorId = actorId;
  hero->SkillLevel = skillLevel;
  hero->OwnerActorID = owner ? owner->ActorId : 0;
  SetHero(hero);
  hero->InitHeroInfo(Side, false);
  // GoToBattlePosition moves this marker to the spot beside the owner and then walks to it.
  PositionLocator = &SceneObject::Create(Object().Name() + "_PositionLocator").GetTransform();
  SetActorState(States::Born);
  InstantiateAvatar(hero->ItemID(), true, [](Actor* actor) { static_cast<SummonActor*>(actor)->InstantiateAvatarCallBack(); }, false);
}

void SummonActor::OnActivated() {
  ClientActor::OnActivated();
  NotificationCenter::GetInstance().AddEventHandler(Events::ACTOR_IS_DEAD, EventHandler::Bind<&SummonActor::OnOwnerIsDead>(this));
}

void SummonActor::OnDeactivated() {
  NotificationCenter::GetInstance().RemoveEventHandler(Events::ACTOR_IS_DEAD, EventHandler::Bind<&SummonActor::OnOwnerIsDead>(this));
  ClientActor::OnDeactivated();
}

// --- readiness: the avatar and the birth signal, in either order

void SummonActor::InstantiateAvatarCallBack() {
  const float alpha = _isHideHp ? 0.0f : 1.0f;
  (void)Services().Hud->SetNumberFloatingAlpha(*this, alpha);
  (void)Services().Hud->SetStatusBarAlpha(*this, alpha);
  // Each of the two signals checks the other's flag, so the battle start waits for both: the
  // skills must not start for a unit that has no avatar or is not born yet.
  if (_isBirth) ReadyToBattle();
}

void SummonActor::OnActorBirth() {
  Actor::OnActorBirth();
  if (_isInstantiated) ReadyToBattle();
}

// The numbers may load after the avatar, so the alpha chosen in InstantiateAvatarCallBack is
// applied again here.
void SummonActor::LoadFloatingNumberSuccess() {
  Actor::LoadFloatingNumberSuccess();
  (void)Services().Hud->SetNumberFloatingAlpha(*this, _isHideHp ? 0.0f : 1.0f);
}

void SummonActor::ReadyToBattle() {
  ActorBattleServices& battle = *Services().Battle;
  const int state = battle.ClientBattleState();
  if (state == kPatrolling) {
    // The path arguments are ignored by the override. This walk leaves _isMoving false, so the
    // next CheckActorState may replace it with a tracked one.
    StartPatrolling(0, 0, nullptr, 0);
  } else if (state == kCheckPointBattle) {
    SetActorState(States::InCheckPointBattle);
    ConfirmDefaultAttackTarget();
    AdjustActorBehaviour();
  }
  if (ActorSkillManager* skills = ActorSkillManager::Of(*this)) {
    skills->StartUpSkills();
    skills->EnableAuraSkills();
  }
  // Only a summon without a time limit (duration 0 or less) enters the battle camp; a timed one
  // gets the wait instead, and only while it is active.
  if (_survivalTime > 0) {
    if (IsActiveAndEnabled()) StartRoutine(SummonWaitForDead());
  } else {
    battle.InsertTargetToBattleCamp(*this);
  }
  ZarnNotification::ZarnEventArgs args;
  args.Data().Add(ArgKeys::actorId, ActorId);
  NotificationCenter::GetInstance().PostNotification(Events::ACTOR_IS_BIRTH, nullptr, &args);
}

zarn::engine::Routine SummonActor::SummonWaitForDead() {
  co_await zarn::engine::WaitSeconds(_survivalTime);
  _leftSurvivalTime = 0;
  CheckActorDeadState(nullptr);
}

// --- death with the owner and at the battle's end

bool SummonActor::OwnerLives() const { return Owner && !Owner->IsDead(); }

// The dead unit is matched with the owner by object name. An event without arguments or name, or a
// summon without an owner, changes nothing.
void SummonActor::OnOwnerIsDead(const std::any*, ZarnNotification::ZarnEventArgs* e) {
  const std::string* name = e ? e->Data().Get(ArgKeys::gameObjectName) : nullptr;
  if (name && Owner && *name == Owner->Object().Name()) CheckActorDeadState(nullptr);
}

void SummonActor::OnBattleWin(const std::any* sender, ZarnNotification::ZarnEventArgs* e) {
  ClientActor::OnBattleWin(sender, e);
  if (!_hero) return;
  // Set before the death check, so that the check already sees the battle as over.
  _isCurrentBattleEnd = true;
  CheckActorDeadState(nullptr);
}

void SummonActor::OnBattleEnd(const std::any* sender, ZarnNotification::ZarnEventArgs* e) {
  ClientActor::OnBattleEnd(sender, e);
  // Also ends a running SummonWaitForDead, so the time limit no longer kills the summon after the
  // battle.
  StopAllRoutines();
}

// --- following the owner

void SummonActor::CheckActorState() {
  ClientActor::CheckActorState();
  if (State != States::Patrolling || _isMoving) return;
  // Set before the walk starts: if the callback ran at once, setting it afterwards would leave it
  // true with no walk going on.
  _isMoving = true;
  StartPatrolling(0, 0, [self = zarn::engine::Handle<SummonActor>(this)] {
    if (SummonActor* summon = self.Get()) summon->_isMoving = false;
  }, 0);
}

void SummonActor::StartPatrolling(int, int, std::function<void()> callBackFunc, int) {
  if (_isDead || !CharacterCanMove() || !OwnerLives()) return;
  InitActorData();
  StopSkillAttack();
  SetActorState(States::Patrolling);
  const zarn::engine::Transform& owner = Owner->GetTransform();
  // The offsets turn with the owner's rotation, and the spot is computed once per walk: 1.5 to the
  // left and 1 ahead puts it about 1.8 units from where the owner stood at the start.
  const Vector3 spot = owner.Position() + owner.Rotation() * Vector3::Left() * kFollowLeft + owner.Rotation() * Vector3::Forward() * kFollowAhead;
  Services().Movement->Move(*this, spot, ActorSpeed(), std::move(callBackFunc));
}

void SummonActor::StartAroundTarget(float direction) {
  const BuffManager* buffs = Buffs();
  if (Services().Battle->CurrentBattleMode() != kModeB || (buffs && buffs->IsMovingAroundTarget())) ClientActor::StartAroundTarget(direction);
}

void SummonActor::GoToBattlePosition() {
  if (_isGoingToBattlePosition) {
    _isGoingToBattlePosition = false;
    AdjustActorBehaviour();
    return;
  }
  _isGoingToBattlePosition = true;
  if (!PositionLocator) return;
  // With a dead or missing owner the marker keeps its last place, and the summon walks there.
  if (OwnerLives()) PositionLocator->SetPosition(Services().Battle->GetSummonActorPosition(*Owner));
  Services().Movement->Move(*this, PositionLocator->Position(), ActorSpeed(), nullptr);
}

void SummonActor::StartArrivalMovable() {
  if (_isMovingToTarget) return;
  _isMovingToTarget = true;
  auto* movable = GetComponent<AILocomotion::Movable>();
  if (!movable) return;
  movable->Move(AILocomotion::MovableBehaviourID::Arrival, _defaultAttackTarget ? &_defaultAttackTarget->Object() : nullptr,
                ActorSpeed(), nullptr);
}

}  // namespace ZarnGamePlay

/*
 * Runs an escorted unit that walks the battle's stratagem path and fights on the way. Birth sets
 * up the hero, loads the avatar and copies the path; once the avatar is bound, the skills are
 * initialised, and their callback finishes the birth. The walk is a chain in which each arrival
 * calls StartMove for the next way point. _currentIndex and _isMoveEnd carry the progress that the
 * distance methods turn into a length.
 */
#include "battle/actors/StratagemActor.h"

#include "battle/actors/ActorBuffCarrier.h"
#include "battle/actors/ActorSkillManager.h"
#include "battle/actors/locomotion/ActorMovement.h"
#include "battle/heroes/Hero.h"
#include "battle/heroes/buffs/BuffManager.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "shell/CtrlUtilities.h"
#include "shell/EventHandler.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"

#include <algorithm>

namespace ZarnGamePlay {

ZARN_COMPONENT(StratagemActor);

using AILocomotion::ActorMovement;
using zarn::engine::Handle;
using zarn::engine::SceneObject;
using zarn::engine::Vector3;
using ZarnAux::CtrlUtilities;
using ZarnNotification::EventHandler;
using ZarnNotification::Events;
using ZarnNotification::NotificationCenter;

// The hero must be set before InitBirthData, because the avatar step reads its template path and
// scale from _hero. For id 7 the locator object is named 7_PositionLocator.
void StratagemActor::BirthStratagemPlayer(BattleSide side, int actorId, std::shared_ptr<Hero> hero, AvatarCallback callBack) {
  SetHero(std::move(hero));
  Type = ActorType::Actor;
  PositionLocator = &SceneObject::Create(std::to_string(actorId) + "_PositionLocator").GetTransform();
  InitBirthData(side, actorId, std::move(callBack));
}

void StratagemActor::InitBirthData(BattleSide side, int actorId, AvatarCallback callBack) {
  Side = side;
  ActorId = actorId;
  SetActorState(States::Born);
  InstantiateStratagemAvatar(std::move(callBack));
  _pathList = Services().Battle->BattleStratagemPath();
  _wayPointCount = static_cast<int>(_pathList.size());
  // The index names the way point being walked to; -1 means none yet, so the first StartMove heads
  // for way point 0.
  _currentIndex = -1;
  _isMoveEnd = false;
  CalculateTotalDistance();
}

void StratagemActor::InstantiateStratagemAvatar(AvatarCallback callBack) {
  InitAvatarData();
  ActorAvatarSource* source = Services().Avatars.get();
  // Without a hero, template path or avatar source the birth stops here with a log entry, and
  // callBack is not called.
  if (!_hero || !_hero->CharacterItem.IsBuilt() || _hero->CharacterItem->TemplateURL.empty() || !source) {
    zarn::engine::Log::Error("escorted unit {}: its character has no avatar template", ActorId);
    return;
  }
  float scale = _hero->Item.IsBuilt() ? _hero->Item->ScalingSize : 1.0f;
  if (scale == 0) scale = 1;  // a stored 0 reads as 1
  const zarn::engine::Transform& t = GetTransform();
  source->Instantiate(_hero->CharacterItem->TemplateURL, t.Position(), t.Rotation(), &Object(), CanBeRenderer(),
                      WhileAlive([this, scale, callBack](SceneObject* avatar) {
    BindAvatar(avatar);
    _currentScalingSize = scale;
    avatar->GetTransform().SetLocalScale(Vector3(scale, scale, scale));
    if (auto* movement = GetComponent<ActorMovement>()) movement->InitData();
    // The skills may become ready after this unit is gone, so the callback holds a Handle and
    // looks the unit up again instead of using this.
    Services().Skills->InitActorSkills(*this, [self = Handle<StratagemActor>(this), callBack] {
      if (StratagemActor* unit = self.Get()) unit->FinishInstantiate(callBack);
    });
  }));
}

void StratagemActor::OnActivated() {
  Actor::OnActivated();
  NotificationCenter& center = NotificationCenter::GetInstance();
  center.AddEventHandler(Events::ACTOR_IS_DEAD, EventHandler::Bind<&StratagemActor::AnyOneIsDead>(this));
  center.AddEventHandler(Events::BATTLE_MODE_QUIT, EventHandler::Bind<&StratagemActor::OnBattleModeQuit>(this));
}

void StratagemActor::OnDeactivated() {
  NotificationCenter& center = NotificationCenter::GetInstance();
  // Each removal binds the same method and object as its registration in OnActivated, so the two
  // lists must change together.
  center.RemoveEventHandler(Events::ACTOR_IS_DEAD, EventHandler::Bind<&StratagemActor::AnyOneIsDead>(this));
  center.RemoveEventHandler(Events::BATTLE_MODE_QUIT, EventHandler::Bind<&StratagemActor::OnBattleModeQuit>(this));
  Actor::OnDeactivated();  // stops every routine
}

void StratagemActor::OnFrame() {
  if (State != States::InCheckPointBattle) return;
  if (ActorSkillManager* skills = ActorSkillManager::Of(*this)) skills->ActivateBuffSkills(SkillTriggerCondition::None);
}

// --- the walk

void StratagemActor::WaitForMove() {
  if (IsActiveAndEnabled()) StartRoutine(WaitForMoveRoutine());
}

zarn::engine::Routine StratagemActor::WaitForMoveRoutine() {
  co_await zarn::engine::WaitSeconds(kWaitBeforeMove);
  StartMove();
}

// Each call starts one leg. With three way points, successive calls target 0, 1 and 2, and the
// fourth finds next = 3 and marks the walk as ended. An empty path ends on the first call.
void StratagemActor::StartMove() {
  const int next = _currentIndex + 1;
  if (next >= _wayPointCount) {
    _isMoveEnd = true;
    return;
  }
  zarn::engine::Transform* wayPoint = _pathList[static_cast<std::size_t>(next)];
  auto* movement = GetComponent<ActorMovement>();
  // _currentIndex is still unchanged on this exit, so a later call tries the same way point again.
  if (!wayPoint || !movement) {
    zarn::engine::Log::Error("escorted unit {}: cannot walk to way point {} (no way point or no mover)", ActorId, next);
    return;
  }
  // Set before Move, so that an arrival callback already sees the new index and goes on to the
  // following way point.
  _currentIndex = next;
  // The hero's speed is read once per leg, so a changed speed reaches the mover here with the next
  // way point.
  movement->Move(&wayPoint->Object(), _hero ? _hero->MoveSpeed() : 0.0f, [self = Handle<StratagemActor>(this)] {
    if (StratagemActor* unit = self.Get()) unit->StartMove();
  }, nullptr);
}

void StratagemActor::PauseMove() {
  // Only the mover is switched off; _currentIndex stays, so ResumeMove continues the same leg.
  if (auto* movement = GetComponent<ActorMovement>()) movement->SetEnabled(false);
}

void StratagemActor::ResumeMove() {
  if (auto* movement = GetComponent<ActorMovement>()) movement->SetEnabled(true);
}

void StratagemActor::StartCheckPointBattle() {
  SetActorState(States::InCheckPointBattle);
  ConfirmDefaultAttackTarget();
  // The start-up skills run in the first fight only; later fights on the path just choose a target
  // and switch the mover back on.
  if (!_isCheckedBattle) {
    _isCheckedBattle = true;
    if (ActorSkillManager* skills = ActorSkillManager::Of(*this)) skills->StartUpSkills();
  }
  ResumeMove();
}

// --- distances

void StratagemActor::CalculateTotalDistance() {
  // Starts from zero so that a repeated birth does not add to the old length. Fewer than two way
  // points give 0, and a leg with a missing end is left out, as in GetThroughtDistance.
  _totalDistance = 0;
  for (int k = 1; k < _wayPointCount; ++k) {
    const zarn::engine::Transform* from = _pathList[static_cast<std::size_t>(k - 1)];
    const zarn::engine::Transform* to = _pathList[static_cast<std::size_t>(k)];
    if (from && to) _totalDistance += CtrlUtilities::DistanceForXZ(from->Position(), to->Position());
  }
}

// Adds the finished legs and the stretch from the last way point reached. With way points at x =
// 0, 10 and 25, _currentIndex 2 and the unit at x = 14, the loop adds 10 and the last step 4,
// giving 14 of 25.
float StratagemActor::GetThroughtDistance() const {
  if (_isMoveEnd) return _totalDistance;
  // The approach to way point 0 counts as no progress; this check also keeps _currentIndex - 1 a
  // valid index below.
  if (_currentIndex < 1) return 0;
  float walked = 0;
  for (int k = 1; k < _currentIndex; ++k) {
    const zarn::engine::Transform* from = _pathList[static_cast<std::size_t>(k - 1)];
    const zarn::engine::Transform* to = _pathList[static_cast<std::size_t>(k)];
    if (from && to) walked += CtrlUtilities::DistanceForXZ(from->Position(), to->Position());
  }
  if (const zarn::engine::Transform* last = _pathList[static_cast<std::size_t>(_currentIndex - 1)])
    walked += CtrlUtilities::DistanceForXZ(last->Position(), GetTransform().Position());
  // A unit pushed off the straight leg may stand farther from the last way
  // point than the leg is long; the progress still ends at the total.
  return std::min(walked, _totalDistance);
}

// --- battle events

void StratagemActor::AnyOneIsDead(const std::any*, ZarnNotification::ZarnEventArgs*) {
  // Other deaths leave the current target alone; a new one is chosen only when there is none or it
  // is the one that died.
  if (!_defaultAttackTarget || _defaultAttackTarget->IsDead()) ConfirmDefaultAttackTarget();
}

void StratagemActor::OnBattleModeQuit(const std::any*, ZarnNotification::ZarnEventArgs*) {
  SetActorState(States::StandBy);
  if (!_hero) return;
  // The buff manager is told before ClearBattleData, while the hero still has its battle data.
  if (const ActorBuffCarrier* carrier = ActorBuffCarrier::Of(this); carrier && carrier->Manager()) carrier->Manager()->OnBattleModeQuit();
  _hero->ClearBattleData();
}

}  // namespace ZarnGamePlay

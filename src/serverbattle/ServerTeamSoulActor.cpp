/*
 * Keeps a player's team soul at its team's place and turns the local player's drags into a turn
 * speed for the team. Birth gives the soul its hero and skills, and AwakenSoul then records the
 * team and opens the physics step. Gesture handlers only change the drag state and Speed; the
 * physics step hands a changed speed to the battle and then moves the soul. The handlers are added
 * only when the recorded team is the local player's, so awakening has to come before the drag
 * handlers are requested. Deactivation removes them all and leaves the soul ready to add them
 * again.
 */
#include "serverbattle/ServerTeamSoulActor.h"

#include "battle/actors/ActorFramesEvents.h"
#include "battle/flow/BattleManager.h"
#include "battle/skills/Skill.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Input.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "serverbattle/ServerBattleManager.h"
#include "serverbattle/ServerBattleServices.h"
#include "serverbattle/ServerHero.h"
#include "shell/EventHandler.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"

#include <cmath>

namespace ZarnServerBattle {

ZARN_COMPONENT(ServerTeamSoulActor);

using zarn::engine::Handle;
using zarn::engine::SceneObject;
using zarn::engine::Vector2;
using zarn::engine::Vector3;
using ZarnGamePlay::BattleManager;
using ZarnGamePlay::BattleModes;
using ZarnGamePlay::BattleModules;
using ZarnGamePlay::BattleTypes;
using ZarnNotification::EventHandler;
using ZarnNotification::Events;
using ZarnNotification::NotificationCenter;

namespace {

// Speeds are sums of floats, so two that should cancel can leave a tiny remainder; a tolerance
// treats that as zero.
bool IsStill(float speed) { return std::fabs(speed) <= ServerTeamSoulActor::kStillSpeed; }

}  // namespace

// --- creation and awakening

void ServerTeamSoulActor::Birth(const Data::ActorBirthData& data) {
  // The id is set first because the hero is created from it and finds its record under it. The
  // hero in turn must be in place before the avatar call, whose callback uses it.
  ActorId = data.ActorId;
  _ownerUID = data.OwnerUid;
  SetHero(ZarnGamePlay::InstanceDataObject::Create<ServerHero>(ActorId));
  // Item id -1: no avatar; the skills are initialised, then the callback.
  InstantiateAvatar(data.ItemId, true, [](Actor* actor) {
    if (auto* soul = dynamic_cast<ServerTeamSoulActor*>(actor)) soul->InstantiateTeamSoulCallBack();
  }, false);
}

void ServerTeamSoulActor::InstantiateTeamSoulCallBack() {
  // Cool-downs can only be put on skills that already exist, which is why this waits for the
  // callback instead of running in Birth.
  if (ServerHero* hero = GetServerHero()) hero->ConfigSkillData();
  if (BattleManager* coordinator = Coordinator()) coordinator->RefreshAvatarLoadedState();
}

void ServerTeamSoulActor::AwakenSoul(int teamUID) {
  // Set before the handler is added, since the local-player test compares this id.
  _teamUID = teamUID;
  _isAwakened = true;
  AddFingerDownDelegate();
}

bool ServerTeamSoulActor::IsLocalPlayers() const {
  const ServerBattleManager* manager = Manager();
  return manager && _teamUID == manager->Services().PlayerUid();
}

zarn::device::GestureRecognizer& ServerTeamSoulActor::Gestures() {
  if (!_gestures) _gestures = std::make_unique<zarn::device::GestureRecognizer>();
  return *_gestures;
}

void ServerTeamSoulActor::AddFingerDownDelegate() {
  // The subscription itself serves as the flag, so awakening twice does not add a second handler.
  if (!IsLocalPlayers() || _fingerDown) return;
  _fingerDown = Gestures().AddFingerDownHandler([self = Handle<ServerTeamSoulActor>(this)](int f, Vector2 p) {
    if (ServerTeamSoulActor* soul = self.Get()) soul->HandleOnFingerDown(f, p);
  });
}

void ServerTeamSoulActor::AddFingerDragDelegate() {
  const BattleManager* coordinator = Coordinator();
  // Leaving early does not set the flag, so a call made in another mode does not prevent a later
  // one in mode B.
  if (_isFingerDelegateAdded || !IsLocalPlayers() || !coordinator || coordinator->CurrentBattleMode != BattleModes::BattleMode_B)
    return;
  zarn::device::GestureRecognizer& gestures = Gestures();
  _dragBegin = gestures.AddDragBeginHandler([self = Handle<ServerTeamSoulActor>(this)](int f, Vector2 p, Vector2 s) {
    if (ServerTeamSoulActor* soul = self.Get()) soul->HandleOnDragBegin(f, p, s);
  });
  _dragMove = gestures.AddDragMoveHandler([self = Handle<ServerTeamSoulActor>(this)](int f, Vector2 p, Vector2 d) {
    if (ServerTeamSoulActor* soul = self.Get()) soul->HandleOnDragMove(f, p, d);
  });
  _dragEnd = gestures.AddDragEndHandler([self = Handle<ServerTeamSoulActor>(this)](int f, Vector2 p) {
    if (ServerTeamSoulActor* soul = self.Get()) soul->HandleOnDragEnd(f, p);
  });
  NotificationCenter::GetInstance().AddEventHandler(Events::REFRESH_TEAM_MOVE_SPEED,
                                                    EventHandler::Bind<&ServerTeamSoulActor::OnRefreshTeamMoveSpeed>(this));
  _isFingerDelegateAdded = true;
}

void ServerTeamSoulActor::OnDeactivated() {
  ServerActor::OnDeactivated();
  // The member is tested directly, because Gestures() would create a recogniser just to remove
  // nothing from it.
  if (_gestures) {
    for (auto* subscription : {&_dragBegin, &_dragMove, &_dragEnd, &_fingerDown}) {
      // Each subscription is emptied after removal; otherwise _fingerDown would still look active
      // and the handler could not be added again.
      _gestures->RemoveHandler(*subscription);
      *subscription = {};
    }
  }
  NotificationCenter::GetInstance().RemoveEventHandler(Events::REFRESH_TEAM_MOVE_SPEED,
                                                       EventHandler::Bind<&ServerTeamSoulActor::OnRefreshTeamMoveSpeed>(this));
  _isFingerDelegateAdded = false;
}

void ServerTeamSoulActor::StartUpSkills() {
  for (const std::shared_ptr<ZarnGamePlay::Skill>& skill : Actor::Services().Skills->Skills(*this)) {
    if (skill) skill->SetToCDState(true);
  }
}

// --- steps

void ServerTeamSoulActor::OnPhysicsStep() {
  // A sleeping soul neither sends speeds nor follows its team.
  if (!_isAwakened) return;
  HandleDragBehaviour();
  RefreshSoulPosition();
}

zarn::engine::Transform* ServerTeamSoulActor::GetActorPartByIndex(int) const { return &GetTransform(); }

// --- dragging the team (battle mode B)

bool ServerTeamSoulActor::CanMoveTeamInBattle() const {
  const BattleManager* coordinator = Coordinator();
  const ServerBattleManager* manager = Manager();
  if (!coordinator || !manager || coordinator->CurrentBattleType() != BattleTypes::MPVE || !manager->IsBattleStart) return false;
  // Reviving blocks the drag only in the alliance boss module; in other MPVE modules it does not.
  return !(coordinator->CurrentBattleModule() == BattleModules::MPVE_ALLIANCEBOSS && manager->IsInRevivingState);
}

void ServerTeamSoulActor::HandleOnDragBegin(int, Vector2 fingerPos, Vector2) {
  // A second finger landing during a drag must not move the point from which the drag is measured.
  if (!_isBeganDrag) _dragBeginPosition = fingerPos;
}

void ServerTeamSoulActor::HandleOnDragMove(int fingerIndex, Vector2 fingerPos, Vector2) {
  if (!CanMoveTeamInBattle()) return;
  if (_isBeganDrag && fingerIndex != _dragFingerIndex) return;
  // The distance is measured from the start of the drag, not from the last move. With a start at x
  // 200, a finger at 185 gives 15 and turns clockwise, while one at 208 gives -8 and changes
  // nothing. Direction therefore flips only once the finger is more than 10 pixels past the start
  // on the other side.
  const float dx = _dragBeginPosition.x - fingerPos.x;
  if (std::fabs(dx) <= kDragThreshold) return;
  if (!_isBeganDrag) {
    _isBeganDrag = true;
    _dragFingerIndex = fingerIndex;
  }
  const ZarnGamePlay::ActorBattleServices& battle = *Actor::Services().Battle;
  // A finger moving left turns the team clockwise.
  _directionFlag = dx > 0 ? 1 : -1;
  const float base = dx > 0 ? battle.ClockwiseTeamMoveSpeed() : battle.AnticlockwiseTeamMoveSpeed();
  // The initial speed is added with its own sign in both directions, so it can help one and slow
  // the other.
  Speed = base + battle.InitialMovepeed();
}

void ServerTeamSoulActor::HandleOnDragEnd(int fingerIndex, Vector2) {
  // Lifting any finger but the owner leaves the drag running.
  if (fingerIndex != _dragFingerIndex) return;
  DoHandleOnDragEndJob();
}

void ServerTeamSoulActor::DoHandleOnDragEndJob() {
  ZarnGamePlay::ActorBattleServices& battle = *Actor::Services().Battle;
  if (_isBeganDrag) {
    battle.StopMoveTeamInModeB();
    Speed = battle.InitialMovepeed();
    // Resetting the last sent speed makes the next drag send its speed even when it equals the one
    // sent before.
    _oldSpeed = 0;
    if (IsStill(Speed)) Speed = 0;
  } else {
    Speed = _oldSpeed = 0;
  }
  // Cleared last, because the branch above depends on it.
  _isBeganDrag = false;
}

void ServerTeamSoulActor::HandleDragBehaviour() {
  // The battle is called only when the speed differs from the last one sent, so holding the finger
  // still does not repeat the call on every step. An exact comparison is enough, since _oldSpeed
  // is a plain copy.
  if (!_isBeganDrag || Speed == _oldSpeed) return;
  _oldSpeed = Speed;
  Actor::Services().Battle->MoveTeamInBattleModeB(Speed);
}

void ServerTeamSoulActor::OnRefreshTeamMoveSpeed(const std::any*, ZarnNotification::ZarnEventArgs*) {
  const ZarnGamePlay::ActorBattleServices& battle = *Actor::Services().Battle;
  if (_isBeganDrag) {
    // The finger may not move again, so the new speed is rebuilt from the stored direction; the
    // next physics step sees the difference and sends it.
    if (_directionFlag == 1) Speed = battle.ClockwiseTeamMoveSpeed() + battle.InitialMovepeed();
    else if (_directionFlag == -1) Speed = battle.AnticlockwiseTeamMoveSpeed() + battle.InitialMovepeed();
    return;
  }
  Speed = battle.InitialMovepeed();
  if (!IsStill(Speed)) _isSliding = true;
}

void ServerTeamSoulActor::StopMoveAround() {
  DoHandleOnDragEndJob();
  _isSliding = false;
  // Needed when no drag was running, because the end job then only zeroes the speeds and does not
  // stop the battle's turn.
  Actor::Services().Battle->StopMoveTeamInModeB();
}

// --- position

void ServerTeamSoulActor::RefreshSoulPosition() {
  const BattleManager* coordinator = Coordinator();
  if (!coordinator) return;
  if (coordinator->CurrentBattleMode == BattleModes::BattleMode_A) {
    Vector3 sum;
    int count = 0;
    for (const Actor* hero : coordinator->PlayerTeam) {
      if (!hero || hero->IsDead() || !hero->InTeamFormation) continue;
      sum = sum + hero->GetTransform().Position();
      ++count;
    }
    // Two heroes at x 2 and 6 give 8 * 0.5 = 4. With none counted the divisor is 1, which avoids a
    // division by zero and places the soul at the untouched sum.
    GetTransform().SetPosition(sum * (1.0f / static_cast<float>(count < 2 ? 1 : count)));
  } else if (coordinator->CurrentBattleMode == BattleModes::BattleMode_B) {
    const ServerBattleManager* manager = Manager();
    if (!manager || !manager->AllianceMovingState) return;
    const auto team = manager->AllianceMovingState->find(_teamUID);
    // A team without an entry leaves the soul where it stands.
    if (team != manager->AllianceMovingState->end()) GetTransform().SetPosition(team->second.Pos);
  }
}

// --- the second-finger choice of a skill target

bool ServerTeamSoulActor::NeedCheckFingerDown() const {
  const ZarnGamePlay::ActorBattleServices& battle = *Actor::Services().Battle;
  return !zarn::engine::Input::GetMouseButtonDown(0) && battle.InBattle() && !battle.IsInChooseTargetGuide() &&
         battle.IsChoosingTarget();
}

void ServerTeamSoulActor::HandleOnFingerDown(int, Vector2) {
  if (!NeedCheckFingerDown()) return;
  const int touches = zarn::engine::Input::TouchCount();
  if (touches < 2) return;
  // The newest touch is taken to be the last in the list: index 1 when two fingers are down. The
  // position passed to the handler is not used.
  SceneObject* hit = Actor::Services().Battle->CastSceneRay(zarn::engine::Input::GetTouch(touches - 1).position);
  if (!hit) return;
  // Objects under the finger that take no mouse events are ignored, and the choice stays open.
  if (auto* receiver = hit->GetComponent<ZarnGamePlay::ActorMouseEvents>()) receiver->DoChooseSkillTargetJob();
}

}  // namespace ZarnServerBattle

/*
 * Turns horizontal drags into a turning speed for the team and extra finger presses into a choice
 * of skill target. The gesture handlers and the refresh event only set TeamMoveSpeed and the drag
 * and slide flags; OnFrame then passes the speed to the coordinator's TeamCircling through
 * HandOver. The coordinator is looked up anew on each use, so input that arrives while none lives
 * moves nothing.
 */
#include "battle/flow/InputManager.h"

#include "battle/actors/ActorFramesEvents.h"
#include "battle/flow/BattleManager.h"
#include "battle/flow/SkillTargetRays.h"
#include "battle/flow/TeamCircling.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Input.h"
#include "platform/engine/SceneObject.h"
#include "shell/EventHandler.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"

#include <cmath>

namespace ZarnDaemon {

using namespace ZarnNotification;
using ZarnGamePlay::BattleManager;
using ZarnGamePlay::BattleModes;
using ZarnGamePlay::BattleStates;
using ZarnGamePlay::BattleTypes;
using zarn::engine::Vector2;

ZARN_COMPONENT(InputManager);

void InputManager::OnCreated() {
  Instance = this;
  // Has to exist before OnActivated, which registers its handlers on it without a check.
  _gestures = std::make_unique<zarn::device::GestureRecognizer>();
  zarn::engine::SceneObject::DontDestroyOnLoad(Object());
}

void InputManager::OnActivated() {
  // The flag keeps a repeated activation from registering the handlers twice, which would handle
  // each drag twice.
  if (_listening) return;
  // The callbacks hold a handle instead of the raw pointer, so one that fires after the component
  // is gone does nothing.
  _dragBegin = _gestures->AddDragBeginHandler([self = zarn::engine::Handle<InputManager>(this)](int f, Vector2 p, Vector2 s) {
    if (InputManager* input = self.Get()) input->HandleOnDragBegin(f, p, s);
  });
  _dragMove = _gestures->AddDragMoveHandler([self = zarn::engine::Handle<InputManager>(this)](int f, Vector2 p, Vector2 d) {
    if (InputManager* input = self.Get()) input->HandleOnDragMove(f, p, d);
  });
  _dragEnd = _gestures->AddDragEndHandler([self = zarn::engine::Handle<InputManager>(this)](int f, Vector2 p) {
    if (InputManager* input = self.Get()) input->HandleOnDragEnd(f, p);
  });
  NotificationCenter::GetInstance().AddEventHandler(Events::REFRESH_TEAM_MOVE_SPEED,
                                                    EventHandler::Bind<&InputManager::OnRefreshTeamMoveSpeed>(this));
  _listening = true;
}

void InputManager::OnDeactivated() {
  if (!_listening) return;
  for (auto* subscription : {&_dragBegin, &_dragMove, &_dragEnd}) {
    _gestures->RemoveHandler(*subscription);
    *subscription = {};
  }
  // Built from the same method and object as in OnActivated, so that it names the handler added
  // there.
  NotificationCenter::GetInstance().RemoveEventHandler(Events::REFRESH_TEAM_MOVE_SPEED,
                                                       EventHandler::Bind<&InputManager::OnRefreshTeamMoveSpeed>(this));
  _listening = false;
}

void InputManager::AddFingerDownDelegate() {
  // A live subscription is kept, so repeated calls still leave one handler.
  if (_fingerDown || !_gestures) return;
  _fingerDown = _gestures->AddFingerDownHandler([self = zarn::engine::Handle<InputManager>(this)](int f, Vector2 p) {
    if (InputManager* input = self.Get()) input->HandleOnFingerDown(f, p);
  });
}

void InputManager::RemoveFingerDownDelegate() {
  if (!_fingerDown || !_gestures) return;
  _gestures->RemoveHandler(_fingerDown);
  _fingerDown = {};
}

BattleManager* InputManager::Coordinator() const { return BattleManager::Instance.Get(); }

// True in two cases: the client runner is in CheckPointBattle and the mode is B, or the battle
// type is MPVE and the server runner's battle has started.
bool InputManager::CanMoveTeamInBattle() const {
  const BattleManager* manager = Coordinator();
  if (!manager) return false;
  // The client battle's state comes through the coordinator's client runner.
  if (manager->Services().Client->CurrentState() == BattleStates::CheckPointBattle && manager->CurrentBattleMode == BattleModes::BattleMode_B) {
    return true;
  }
  return manager->CurrentBattleType() == BattleTypes::MPVE && manager->Services().Server->IsBattleStart();
}

void InputManager::HandleOnDragBegin(int, Vector2 fingerPos, Vector2) {
  if (CanMoveTeamInBattle()) _dragBeginPosition = fingerPos;
}

void InputManager::HandleOnDragMove(int, Vector2 fingerPos, Vector2) {
  if (!CanMoveTeamInBattle()) return;
  // Measured from where the drag began, not from the last move. Starting at x 300, a finger at 200
  // gives 100 and turns clockwise, while one at 400 gives -100 and turns anticlockwise, if 100
  // exceeds kDragThreshold. Within the threshold the previous speed stays.
  const float d = _dragBeginPosition.x - fingerPos.x;
  if (std::fabs(d) <= kDragThreshold) return;
  _dragIsBegan = true;
  // Coordinator() can't be null here, since CanMoveTeamInBattle returns false without one.
  const ZarnGamePlay::TeamCircling& circling = Coordinator()->Circling();
  _directionFlag = d > 0 ? 1 : -1;
  const float base = d > 0 ? circling.GetClockwiseTeamMoveSpeed() : circling.GetAnticlockwiseTeamMoveSpeed();
  TeamMoveSpeed = base + circling.InitialMovepeed();
}

void InputManager::HandleOnDragEnd(int, Vector2) {
  BattleManager* manager = Coordinator();
  if (_dragIsBegan && manager) {
    manager->Circling().StopMoveTeamInModeB();
    // Read after the stop, so a change the stop makes to this speed is seen. If it is still above
    // kStillSpeed it is kept for a slide, and the resets below are skipped.
    TeamMoveSpeed = manager->Circling().InitialMovepeed();
    if (std::fabs(TeamMoveSpeed) > kStillSpeed) {
      _dragIsBegan = false;
      return;
    }
  }
  TeamMoveSpeed = 0;
  // Cleared together with the speed, so that the next drag is handed over even at the same speed
  // as the last one.
  _oldMoveSpeed = 0;
  _dragIsBegan = false;
}

void InputManager::HandOver() {
  // Exact comparison is enough, because _oldMoveSpeed is a plain copy of the last speed handed
  // over; unchanged frames make no call.
  if (TeamMoveSpeed == _oldMoveSpeed) return;
  _oldMoveSpeed = TeamMoveSpeed;
  if (BattleManager* manager = Coordinator()) manager->Circling().MoveTeamInBattleModeB(TeamMoveSpeed);
}

void InputManager::OnFrame() {
  // A drag takes precedence over a slide, which goes on only after the drag has ended.
  if (_dragIsBegan) {
    HandOver();
    return;
  }
  if (!_isSlideMove) return;
  // The slide ends once the speed is down to kStillSpeed in either direction; clearing
  // _isSlideMove makes the stop happen once.
  if (std::fabs(TeamMoveSpeed) <= kStillSpeed) {
    if (BattleManager* manager = Coordinator()) manager->Circling().StopMoveTeamInModeB();
    _oldMoveSpeed = 0;
    _isSlideMove = false;
    return;
  }
  HandOver();
}

void InputManager::OnRefreshTeamMoveSpeed(const std::any*, ZarnEventArgs*) {
  BattleManager* manager = Coordinator();
  if (!manager) return;
  const ZarnGamePlay::TeamCircling& circling = manager->Circling();
  // During a drag the speed is rebuilt from the current circling values, in the direction that the
  // last drag move stored.
  if (_dragIsBegan) {
    if (_directionFlag == -1) TeamMoveSpeed = circling.GetAnticlockwiseTeamMoveSpeed() + circling.InitialMovepeed();
    else if (_directionFlag == 1) TeamMoveSpeed = circling.GetClockwiseTeamMoveSpeed() + circling.InitialMovepeed();
    return;
  }
  TeamMoveSpeed = circling.InitialMovepeed();
  // Starts the slide that OnFrame carries on; later events lower or raise its speed through the
  // line above.
  if (TeamMoveSpeed != 0) _isSlideMove = true;
}

bool InputManager::NeedCheckFingerDown() const {
  const BattleManager* manager = Coordinator();
  return manager && !zarn::engine::Input::GetMouseButtonDown(0) && manager->CurrentBattleType() != BattleTypes::None &&
         !manager->IsInChooseTargetGuide && manager->IsChoosingTarget;
}

void InputManager::HandleOnFingerDown(int, Vector2) {
  if (!NeedCheckFingerDown()) return;
  const int touches = zarn::engine::Input::TouchCount();
  // A single finger is ignored. With two touches the ray is cast from index 1, the last in the
  // list.
  if (touches < 2) return;
  const auto hit = Coordinator()->TargetRays().CastSceneRay(zarn::engine::Input::GetTouch(touches - 1).position);
  // Both the result and the object in it may be empty, and either one means nothing was hit.
  if (!hit || !*hit) return;
  if (auto* receiver = (*hit)->GetComponent<ZarnGamePlay::ActorMouseEvents>()) receiver->DoChooseSkillTargetJob();
}

}  // namespace ZarnDaemon

/*
 * Draws a line between two actors for a limited time and keeps a circle under the second one. Init
 * stores the pair as handles, starts a new generation, requests the circle and starts the timer;
 * while _isLaunching is set, each frame moves the line's ends. The timer and the stop event both
 * end in DoDestroyJob, which clears the flag before anything goes back to the pool.
 */
#include "battle/actors/LineRenderController.h"

#include "battle/actors/Actor.h"
#include "battle/actors/ActorServices.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/LineDrawer.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "shell/EventHandler.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/ZarnEventArgs.h"

#include <algorithm>

namespace ZarnGamePlay {

using namespace ZarnNotification;
using zarn::engine::SceneObject;
using zarn::engine::Vector3;

ZARN_COMPONENT(LineRenderController);

void LineRenderController::OnFirstFrame() { FindLineRenders(); }

void LineRenderController::FindLineRenders() {
  // OnFirstFrame and Init both come here, so Init finds the list filled even when it runs before
  // the first frame.
  if (_found) return;
  _lineRenders = Object().GetComponentsInChildren<zarn::engine::LineDrawer>(true);
  _found = true;
}

void LineRenderController::OnActivated() {
  // _listening pairs each registration with one removal, so a repeated activation doesn't register
  // the handler twice.
  if (_listening) return;
  NotificationCenter::GetInstance().AddEventHandler(Events::STOP_SKILL_ATTACK,
                                                    EventHandler::Bind<&LineRenderController::OnStopSkillAttack>(this));
  _listening = true;
}

void LineRenderController::OnDeactivated() {
  if (!_listening) return;
  NotificationCenter::GetInstance().RemoveEventHandler(Events::STOP_SKILL_ATTACK,
                                                       EventHandler::Bind<&LineRenderController::OnStopSkillAttack>(this));
  _listening = false;
}

void LineRenderController::Init(Actor& attacker, Actor& targetActor, float duration, int targetSide) {
  _attacker = &attacker;
  _targetActor = &targetActor;
  _targetSide = targetSide;
  _isLaunching = true;
  // A duration of 0.3 becomes 1 second, while 2.5 stays as it is.
  _duration = std::max(duration, MIN_DURATION);
  _antCircle = nullptr;
  // Raised before GenerateAntCircle, whose callback captures the new value.
  ++_generation;
  FindLineRenders();
  GenerateAntCircle();
  StartRoutine(DestroyLineRender());
}

void LineRenderController::GenerateAntCircle() {
  ActorAvatarSource* source = Actor::Services().Avatars.get();
  Actor* target = _targetActor.Get();
  if (!source || !target) return;
  const zarn::engine::Transform& t = target->GetTransform();
  // The callback holds a handle, not this, so it can tell when the component is gone.
  zarn::engine::Handle<LineRenderController> self(this);
  const unsigned generation = _generation;
  source->Instantiate(_targetSide == 2 ? kGreenCircle : kRedCircle, t.Position(), t.Rotation(), &target->Object(), true,
                      [self, generation](SceneObject* circle) {
                        if (!circle) return;
                        LineRenderController* line = self.Get();
                        // If Init made the generation 1 and a stop raised it to 2, a circle
                        // arriving afterwards still carries 1 and is stored.
                        if (!line || line->_generation != generation || !line->_isLaunching) {
                          Actor::Services().Avatars->Store(circle, 0);
                          return;
                        }
                        line->_antCircle = circle;
                      });
}

void LineRenderController::OnFrame() {
  if (_isLaunching) RefreshLineRenderState();
}

void LineRenderController::RefreshLineRenderState() {
  const Actor* attacker = _attacker.Get();
  const Actor* target = _targetActor.Get();
  // When either actor is gone, the line keeps its last ends until the timer or a stop clears it.
  if (!attacker || !target) return;
  const Vector3 from = attacker->GetTransform().Position();
  const Vector3 offset = target->GetTransform().Position() - from;
  const Vector3 ahead = zarn::engine::Quaternion::LookRotation(offset) * Vector3(0, 0, 1);
  // From (0,0,0) to a target at (0,0,5), the line ends at (0,0,4).
  const Vector3 end = from + ahead * (offset.Magnitude() - END_OFFSET);
  for (zarn::engine::LineDrawer* line : _lineRenders) line->SetPositions({from, end});
}

void LineRenderController::ResetLineRenderState() {
  if (!_found) return;
  for (zarn::engine::LineDrawer* line : _lineRenders) line->SetPositionCount(0);
}

zarn::engine::Routine LineRenderController::DestroyLineRender() {
  co_await zarn::engine::WaitSeconds(_duration);
  DoDestroyJob();
}

void LineRenderController::DoDestroyJob() {
  _isLaunching = false;
  ++_generation;
  ResetLineRenderState();
  ActorAvatarSource* source = Actor::Services().Avatars.get();
  if (!source) return;
  if (SceneObject* circle = _antCircle.Get()) source->Store(circle, 0);
  _antCircle = nullptr;
  // The component's own object goes back last, after its fields have been used.
  source->Store(&Object(), 0);
}

void LineRenderController::OnStopSkillAttack(const std::any*, ZarnEventArgs* e) {
  const Actor* attacker = _attacker.Get();
  const int* id = e ? e->Data().Get(ArgKeys::actorId) : nullptr;
  if (!_isLaunching || !attacker || !id || *id != attacker->ActorId) return;
  DoDestroyJob();
  // Ends the waiting timer, which would otherwise run DoDestroyJob a second time on a line already
  // in the pool.
  StopAllRoutines();
}

}  // namespace ZarnGamePlay

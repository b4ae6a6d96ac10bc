/*
 * Sends a warhead's common effect right at the launch, and freezes or resumes its visual by
 * setting the animator's playback speed to 0 or 1.
 */
#include "battle/actors/warheads/WarHeadBaseOnSpread.h"

#include "battle/actors/warheads/AttackBehaviour.h"
#include "platform/engine/Animator.h"

namespace ZarnGamePlay {

void WarHeadBaseOnSpread::Launch() {
  WarHead::Launch();
  if (IsEnded()) return;
  _animator.Reset();
  // Climbs from the visual through its parents to the nearest animator; with none found, both
  // speed calls do nothing.
  for (zarn::engine::SceneObject* o = _attackBehaviour ? _attackBehaviour->WarHeadSceneObject() : nullptr; o && !_animator; o = o->Parent())
    _animator = o->GetComponent<zarn::engine::Animator>();
  StopSpread();
  SendCommonEffect(Target.Get());
}

void WarHeadBaseOnSpread::StopSpread() {
  if (zarn::engine::Animator* animator = _animator.Get()) animator->SetSpeed(0);
}

void WarHeadBaseOnSpread::StartSpread() {
  if (zarn::engine::Animator* animator = _animator.Get()) animator->SetSpeed(1);
}

}  // namespace ZarnGamePlay

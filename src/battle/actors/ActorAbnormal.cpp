// What buffs change in how an actor looks and acts: the animations of
// abnormal states (a frozen animator at speed 0), the interruption of the
// current skill, the sheep and other avatar swaps, and the avatar's size.
#include "battle/actors/Actor.h"
#include "battle/actors/AvatarLookFromRecords.h"
#include "battle/heroes/Hero.h"
#include "battle/skills/Skill.h"
#include "platform/engine/Animator.h"
#include "platform/engine/CharacterController.h"
#include "platform/engine/ContactVolume.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "shell/CtrlUtilities.h"

namespace ZarnGamePlay {

using zarn::engine::Quaternion;
using zarn::engine::Vector3;

// --- abnormal states

void Actor::StartAbnormalAction() {
  if (!_animator) return;
  // Freeze takes precedence over a named abnormal animation: speed 0 holds the current pose and
  // the triggers stay untouched. A dead unit skips this branch, so its animator isn't stopped
  // here.
  if (_buffState && _buffState->IsFreeze() && !_isDead) {
    _animator->SetSpeed(0);
    return;
  }
  _animator->ResetTrigger("AbnormalEnd");
  if (_abnormalActionName.empty()) return;
  _animator->ResetTrigger("Idle");
  _animator->SetTrigger(_abnormalActionName);
}

// Reads the buff counters as they stand now, so the ending buff must already be counted out. Speed
// and end trigger are decided separately: a unit that cannot move but can attack still gets
// AbnormalEnd, while one barred from both keeps its abnormal pose. Without a buff state both
// restorations apply.
void Actor::RemoveAbnormalState() {
  const bool frozen = _buffState && _buffState->IsFreeze();
  if (_animator && _animator->Speed() == 0 && !frozen) _animator->SetSpeed(1);
  const bool bound = _buffState && _buffState->IsCanNotAttack() && _buffState->IsCanNotMove();
  if (!bound) EndAbnormalAction();
}

void Actor::EndAbnormalAction() {
  if (_animator) _animator->SetTrigger("AbnormalEnd");
}

// --- interruption

void Actor::GetSkillInterrupted() {
  if (!CurrentSkill) return;
  if (CurrentSkill->Item->CanBeInterrupt) {
    // A refusal by the interrupt count is silent: the skill runs on, with no hint and no immune
    // text.
    if (!CurrentSkill->CanbeInterruptByInterruptCount()) return;
    Services().Battle->AddInterruptCount(*CurrentSkill);
    ShowInterruptHint();
    StopSkillAttack();
    if (_animator) _animator->SetTrigger("BeHit");
    return;
  }
  ActorHud& hud = *Services().Hud;
  // The skill can't be interrupted and continues; the immune text appears only if it has a sing or
  // guide phase, so with both durations 0 nothing shows.
  if ((CurrentSkill->Item->SingDuration > 0 || CurrentSkill->GuideDuration > 0) && hud.HasNumberFloating(*this))
    hud.ShowImmuneHint(*this, ImmuneTextType::Interrupt);
}

// Skips the interruptible flag, the count check and the hint, yet still counts the interruption.
void Actor::GetSkillInterruptedForce() {
  if (!CurrentSkill) return;
  Services().Battle->AddInterruptCount(*CurrentSkill);
  StopSkillAttack();
  if (_animator) _animator->SetTrigger("BeHit");
}

void Actor::ShowInterruptHint() {
  if (!IsValideInterruptCurrentSkill) return;
  ActorHud& hud = *Services().Hud;
  if (Object().CompareTag("Boss")) hud.ShowPerfectHint();
  else if (hud.HasNumberFloating(*this)) hud.ShowInterruptHint(*this);
}

// --- avatar swaps

void Actor::ChangeActorToSheep(int id) {
  const AvatarLook sheep = Services().LookOf ? Services().LookOf(*this, id) : AvatarLookFromRecords(*this, id);
  ChangeActorAvatar(sheep.TemplateURL);
  // The avatar held now (the sheep when it came at once) faces the camera.
  if (_avatar) {
    const Vector3 euler = GetTransform().EulerAngles();
    // Camera yaw 30 gives -150, half a turn from the camera's heading; pitch and roll come from
    // the actor.
    _avatar->GetTransform().SetRotation(Quaternion::Euler(euler.x, Services().Battle->MainCameraYaw() - 180.0f, euler.z));
  }
}

void Actor::OnChangeSheepEnd() {
  if (!_hero) {
    zarn::engine::Log::Error("actor {}: no character record to change back from the sheep", ActorId);
    return;
  }
  ChangeActorAvatar(_hero->CharacterItem.TemplateURLBySkin(_hero->SkinId()));
}

void Actor::ChangeActorAvatar(const std::string& url) {
  ChangeAvatar(url, true, [](Actor* actor) {
    if (actor) actor->ChangeHeroAvatarCallBack(actor);
  });
}

void Actor::ChangeHeroAvatarCallBack(Actor* actor) {
  if (!actor) return;
  if (actor->_buffState) actor->_buffState->ChangeHeroCharacter();
  // The swap bound another animator, so a unit caught in Dying needs its death flag set again.
  if (actor->_isDead && actor->State == States::Dying && actor->_animator) actor->_animator->SetBool("Isdead", true);
}

void Actor::TakeBodyCapsule(zarn::engine::SceneObject& avatar) {
  // An avatar without a capsule leaves this null, and ChangeAvatarScale then leaves the controller
  // alone.
  _capsuleCollider = avatar.GetComponent<zarn::engine::CapsuleVolume>();
  if (!_capsuleCollider) return;
  _capsuleCollider->SetContactLayer(kBodyContactLayer);
  // Layer 2 gives bit 4; every other layer stays in the mask.
  _capsuleCollider->SetContactMask(zarn::engine::ContactVolume::kAllContactLayers & ~(1u << kBodyContactLayer));
}

void Actor::ChangeAvatarScale(float scale) {
  if (!_avatar) return;
  // Factors accumulate: 2 then 0.5 returns to the starting size, but after 0 no later factor can
  // restore it. ActorRadius follows this value too.
  _currentScalingSize *= scale;
  ZarnAux::CtrlUtilities::ChangeSceneObjectScale(*_avatar, _currentScalingSize);
  TakeBodyCapsule(*_avatar);
  // The controller follows the whole size, as at the avatar's set-up, so
  // that it keeps matching the scaled avatar after several changes.
  if (_capsuleCollider && _controller) {
    _controller->SetHeight(_capsuleCollider->height * _currentScalingSize);
    _controller->SetCenter(_capsuleCollider->Center() * _currentScalingSize);
    _controller->SetStepOffset(_capsuleCollider->height * _currentScalingSize);
  }
  OldLocalScale = _avatar->GetTransform().LocalScale();
}

}  // namespace ZarnGamePlay

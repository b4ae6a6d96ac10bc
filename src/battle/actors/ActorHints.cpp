// The hints an actor shows around a cast (the boss's lock circles, a player
// hero's cast hint and ant lines), the click-shield button and the flash of a
// big skill. Every one is a pooled template; a copy that arrives after its
// actor is gone, or after the actor gave it up, goes straight back.
#include "battle/actors/Actor.h"
#include "battle/actors/ClickButtonSkillBehaviour.h"
#include "battle/actors/LineRenderController.h"
#include "battle/actors/LocatingActor.h"
#include "battle/skills/Skill.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "shell/PoolManager.h"

#include <string>

namespace ZarnGamePlay {

using zarn::engine::SceneObject;
using zarn::engine::Vector3;

namespace {

// The templates' paths as the avatar source takes them, made once: a hint
// shown in a battle builds no path.
const std::string kGreenCastHint = "ZarnTemplates/Auxiliary/cast_skill_hint_green";
const std::string kRedCastHint = "ZarnTemplates/Auxiliary/cast_skill_hint_red";
const std::string kGreenAntLine = "ZarnTemplates/Auxiliary/ant_line_green";
const std::string kRedAntLine = "ZarnTemplates/Auxiliary/ant_line_red";
const std::string kLockCircle = Actor::kLockTargetCircle;
const std::string kClickButton = Actor::kClickButtonTemplate;
const std::string kSkillLight = Actor::kSkillLightTemplate;
// The TargetSide value that picks the green templates; any other value gets the red ones.
constexpr int kAlliesSide = 2;

// Takes a null object or a missing avatar source and then does nothing, so callers pass on what a
// handle or a pool callback gives them without testing it first.
void Store(SceneObject* object, float delay) {
  if (ActorAvatarSource* source = Actor::Services().Avatars.get(); source && object) source->Store(object, delay);
}

}  // namespace

// The scene tag of the actor's object decides which hints run; an actor with neither tag shows
// none.
void Actor::NoticeLockedTargets() {
  if (Object().CompareTag("Boss")) NoticeTargetsByBoss();
  else if (Object().CompareTag("Player")) NoticeTargetsByPlayer();
}

// Puts a lock circle on each living opponent among the locked targets. Null entries, position
// markers, units of the boss's own side and team soul units are passed over.
void Actor::NoticeTargetsByBoss() {
  if (!CurrentSkill) return;
  // The circles last as long as the skill's release, so one value computed here serves all
  // targets.
  const float duration = GetSkillReleaseRate(*CurrentSkill);
  for (Actor* target : _lockedTargets) {
    if (!target || dynamic_cast<LocatingActor*>(target) || target->IsDead() || target->Side == Side || target->IsTeamSoulUnit()) continue;
    target->ShowBeLockedHint(kLockCircle, duration);
  }
}

// Shows one cast hint at the caster's foot, then an ant line to each locked target other than the
// caster.
void Actor::NoticeTargetsByPlayer() {
  if (!CurrentSkill || !CurrentSkill->Item.IsBuilt()) return;
  const SkillReleaseTypes type = CurrentSkill->Item->ReleaseType;
  // Only small and big skills are announced; other release types end here, before any template is
  // asked for.
  if (type != SkillReleaseTypes::SmallSkill && type != SkillReleaseTypes::BigSkill) return;
  const bool allies = CurrentSkill->Item->TargetSide == kAlliesSide;
  if (_transformLocator) {
    if (zarn::engine::Transform* foot = (*_transformLocator)[static_cast<int>(Locators::Foot)]) {
      if (ActorAvatarSource* source = Services().Avatars.get()) {
        // The hint stays for the fixed kCastHintSeconds, whatever the skill's length; the ant
        // lines below last until its first hit instead.
        source->Instantiate(allies ? kGreenCastHint : kRedCastHint, foot->Position(), GetTransform().Rotation(), &foot->Object(), true,
                            [](SceneObject* hint) { Store(hint, kCastHintSeconds); });
      }
    }
  }
  const float duration = GetSkillFirstHitPointsTime(*CurrentSkill);
  // A hint may change the locked targets: walk a copy, in storage taken out
  // of the member while in use.
  ActorList targets = std::move(_hintTargets);
  // Assigning into the taken storage reuses its capacity, so a list that has grown once need not
  // allocate again for a cast with as many targets.
  targets.assign(_lockedTargets.begin(), _lockedTargets.end());
  for (Actor* target : targets) {
    if (target && target->ActorId != ActorId) ShowAntLine(*target, duration);
  }
  // Clearing drops the pointers but keeps the capacity, which then moves back into the member for
  // the next cast.
  targets.clear();
  _hintTargets = std::move(targets);
}

// Runs on the unit that is aimed at, not on the caster: the copy is parented to this actor. The
// callback holds only the duration, so it needs no actor to be alive when the copy arrives.
void Actor::ShowBeLockedHint(const std::string& url, float duration) {
  ActorAvatarSource* source = Services().Avatars.get();
  if (!source) return;
  const zarn::engine::Transform& t = GetTransform();
  source->Instantiate(url, t.Position(), t.Rotation(), &Object(), true, [duration](SceneObject* hint) { Store(hint, duration); });
}

// Draws a line from this actor's foot to the target. Without an avatar source or a foot locator
// there is no line.
void Actor::ShowAntLine(Actor& target, float duration) {
  ActorAvatarSource* source = Services().Avatars.get();
  zarn::engine::Transform* foot = _transformLocator ? (*_transformLocator)[static_cast<int>(Locators::Foot)] : nullptr;
  if (!source || !foot) return;
  const bool allies = CurrentSkill && CurrentSkill->Item.IsBuilt() && CurrentSkill->Item->TargetSide == kAlliesSide;
  // Read now, since the current skill may have changed by the time the copy arrives. With no built
  // skill the side is 0 and the line is red.
  const int targetSide = CurrentSkill && CurrentSkill->Item.IsBuilt() ? CurrentSkill->Item->TargetSide : 0;
  // Handles, not pointers: the copy may come after a load, when either actor may already be
  // destroyed.
  zarn::engine::Handle<Actor> self(this);
  zarn::engine::Handle<Actor> aimed(&target);
  source->Instantiate(allies ? kGreenAntLine : kRedAntLine, foot->Position(), GetTransform().Rotation(), &foot->Object(), true,
                      [self, aimed, duration, targetSide](SceneObject* line) {
                        if (!line) return;
                        Actor* caster = self.Get();
                        Actor* target = aimed.Get();
                        auto* controller = line->GetComponent<LineRenderController>();
                        if (!caster || !target || !controller) {
                          Store(line, 0);
                          return;
                        }
                        // No timed Store follows here, unlike with the other hints: the controller
                        // receives the duration together with both ends of the line.
                        controller->Init(*caster, *target, duration, targetSide);
                      });
}

// Keeps at most one button per actor: a held one is bound again, a requested one is waited for,
// and only otherwise is a copy asked for.
void Actor::ShowClickSkillButton(Actor* attacker) {
  if (SceneObject* held = _clickSkillButton.Get()) {
    // A second shield rebinds the button it already has.
    if (auto* button = held->GetComponent<ClickButtonSkillBehaviour>()) button->Init(*this, attacker);
    return;
  }
  ActorAvatarSource* source = Services().Avatars.get();
  if (!source || _clickSkillButtonRequested) return;
  // Must be set before Instantiate, which may run the callback within the call. Set afterwards, it
  // would stay true once the button had arrived and block requests after that button is destroyed.
  _clickSkillButtonRequested = true;
  zarn::engine::Handle<Actor> self(this);
  zarn::engine::Handle<Actor> credited(attacker);
  source->Instantiate(kClickButton, Vector3(), zarn::engine::Quaternion::Identity(), nullptr, true,
                      [self, credited](SceneObject* copy) {
                        if (!copy) return;
                        Actor* actor = self.Get();
                        // Destroyed meanwhile: the shield is gone, so is its button.
                        if (!actor || !actor->_clickSkillButtonRequested) {
                          Store(copy, 0);
                          return;
                        }
                        // Lowering the flag lets only the first arrival stay. After show, destroy
                        // and show again with both copies still loading, the first to arrive is
                        // kept and the second finds the flag false and goes back.
                        actor->_clickSkillButtonRequested = false;
                        actor->_clickSkillButton = copy;
                        copy->GetTransform().SetLocalScale(Vector3(1, 1, 1));
                        if (auto* button = copy->GetComponent<ClickButtonSkillBehaviour>()) button->Init(*actor, credited.Get());
                      });
}

// Covers both stages of a button: the lowered flag turns away a copy still on its way, and a held
// one is stored at once.
void Actor::DestroyClickSkillButton() {
  _clickSkillButtonRequested = false;
  Store(_clickSkillButton.Get(), 0);
  _clickSkillButton = nullptr;
}

// The sound plays even when the flash cannot be shown for want of an avatar source or a head
// locator.
void Actor::ShowSkillLight() {
  Services().Battle->PlayAudioById(kSkillLightAudio);
  ActorAvatarSource* source = Services().Avatars.get();
  zarn::engine::Transform* head = _transformLocator ? (*_transformLocator)[static_cast<int>(Locators::Head)] : nullptr;
  if (!source || !head) return;
  zarn::engine::Handle<Actor> self(this);
  source->Instantiate(kSkillLight, head->Position(), GetTransform().Rotation(), &head->Object(), true, [self](SceneObject* flash) {
    if (!flash) return;
    // The flash is remembered so that ChangeParticlesLayer can reach it. Its timed return below is
    // set even when the actor is gone.
    if (Actor* actor = self.Get()) actor->_skillLightParticleFx = flash;
    Store(flash, kSkillLightSeconds);
  });
}

void Actor::ChangeParticlesLayer(int layer) {
  // A flash back in the pool (no longer under the head) is not ours any more.
  SceneObject* flash = _skillLightParticleFx.Get();
  zarn::engine::Transform* head = _transformLocator ? (*_transformLocator)[static_cast<int>(Locators::Head)] : nullptr;
  if (flash && head && flash->GetTransform().Parent() == head) PoolManager::ChangeLayers(flash, layer);
}

void Actor::ShowSkillProgress() {
  if (!CurrentSkill || !CurrentSkill->Item.IsBuilt()) return;
  // Either duration above 0 is enough for the cast bar; a skill with neither shows none.
  if (CurrentSkill->Item->SingDuration > 0 || CurrentSkill->GuideDuration > 0) Services().Hud->ShowPlayerSkillBar(*this);
}

}  // namespace ZarnGamePlay

// The manual choice of a skill target: the candidates in range are marked and
// kept up to date every 0.1 s of frame time until the player taps one, taps
// beside them, or the HUD ends the choice.
#include "battle/actors/Actor.h"
#include "battle/actors/FindAttackTargetsAI.h"
#include "battle/flow/BattleMainUI.h"
#include "battle/flow/BattleManager.h"
#include "battle/flow/SkillTargetRays.h"
#include "battle/skills/Skill.h"
#include "platform/engine/Input.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"

#include <algorithm>

namespace ZarnGamePlay {

namespace {

constexpr float kCandidateRefreshSeconds = 0.1f;

}  // namespace

void BattleManager::SetSkillTargetRays(std::shared_ptr<SkillTargetRays> rays) {
  skillTargetRays_ = rays ? std::move(rays) : std::make_shared<SkillTargetRays>();
}

void BattleManager::ReadyToChooseSkillTarget(Actor& attacker, std::shared_ptr<Skill> skill) {
  skillCaster_ = &attacker;
  castingSkill_ = std::move(skill);
  IsChoosingTarget = true;
  RefreshSkillCandidates();
  if (auto panel = BattleUI()) {
    panel->ShowReleaseSkillHint();
    panel->DisableSkillButtons(castingSkill_ ? castingSkill_->InstanceID() : 0);
  }
}

void BattleManager::RefreshSkillCandidates() {
  FindAttackTargetsAI* search = skillCaster_ ? skillCaster_->GetFindAttackTargetsAI() : nullptr;
  static const std::vector<Actor*> none;
  const std::vector<Actor*>& candidates =
      search && castingSkill_ ? search->ConfirmCandidates(static_cast<BattleSide>(castingSkill_->Item->TargetSide), false,
                                                          castingSkill_->Item->AttackRange, false, 0, false)
                              : none;
  for (Actor* actor : canBeChoosedActors_) {
    if (std::find(candidates.begin(), candidates.end(), actor) == candidates.end()) actor->SetCanBeChoosedState(false);
  }
  // Assigning into the kept list reuses its storage once it has grown.
  canBeChoosedActors_.assign(candidates.begin(), candidates.end());
  ActorHud& hud = *Actor::Services().Hud;
  for (Actor* actor : canBeChoosedActors_) {
    if (actor->IsDead()) continue;
    actor->SetCanBeChoosedState(true);
    if (hud.HasStatusInfoBar(*actor)) hud.SetHPDisplay(*actor);
  }
  if (auto panel = BattleUI()) panel->RefreshMemberButtons();
}

void BattleManager::CheckClickArea() {
  using zarn::engine::Input;
  if (!Input::GetMouseButtonDown(0) || IsInChooseTargetGuide) return;
  const zarn::engine::Vector2 pointer = Input::MousePosition();
  const auto sceneHit = skillTargetRays_->CastSceneRay(pointer);
  // A tap into the sky ends nothing; a tap on an actor is the actor's own.
  if (!sceneHit || (*sceneHit && IsAvatar(**sceneHit))) return;
  // HUD elements under the pointer end the choice themselves.
  if (!skillTargetRays_->CastUIRay(pointer)) EndChooseSkillTarget(nullptr);
}

void BattleManager::EndChooseSkillTarget(Actor* target) {
  IsChoosingTarget = false;
  if (target && skillCaster_ && !skillCaster_->CanNotCastSkill) {
    skillCaster_->ReleaseSkillToChoosedTarget(*target);
    target->HighLightActorByColor(skillCaster_->Side);
  }
  for (Actor* actor : canBeChoosedActors_) actor->SetCanBeChoosedState(false);
  if (auto panel = BattleUI()) {
    panel->SetSkillHintAlpha(0);
    panel->EnableSkillButtons();
    panel->RefreshMemberButtons();
  }
}

bool BattleManager::IsAvatar(const zarn::engine::SceneObject& object) {
  const std::string& tag = object.Tag();
  return tag == "Player" || tag == "Enemy" || tag == "Boss" || tag == "Alliance";
}

void BattleManager::StepSkillTargetChoice() {
  if (!IsChoosingTarget) return;
  if (choosingSkillTimer_ >= kCandidateRefreshSeconds) {
    choosingSkillTimer_ = 0;
    RefreshSkillCandidates();
  }
  choosingSkillTimer_ += zarn::engine::Time::DeltaTime();
  CheckClickArea();
}

}  // namespace ZarnGamePlay

#pragma once
// The button of one skill of the team soul (the avatar-less actor that
// carries a team's artifact and battle skills): cool-down sweep and count-
// down, long-press tips, a release with an optional manual target choice, a
// second tap that detonates a two-stage skill, and a disabled look for an
// artifact skill that has been used up. Its cool-down sweep and press timing
// run in the physics step. Events as the skill button's, plus
// SKILL_IS_DISABLE; the operate hint as the skill button's (SkillButtonBase).
//
// Template "ZarnTemplates/UI/BattleUI/ArtifactSkillButton"; fields (paths
// below the object): "SkillIcon", "SkillCDCircle", "SkillCDCover",
// "DisableCover", "SlienceCover", "TriggerParticleFx", "CountDownWidget",
// "JobIcon", "TweenFillPress".
#include "battle/hud/SkillButtonBase.h"

#include <any>
#include <memory>

namespace ZarnGameUI {

class ArtifactSkillButton : public SkillButtonBase {
public:
  enum class SkillStatus : int { None = 0, Ready = 1, InInitCD = 2, InCD = 3, InTrigger = 4, Disable = 5 };
  static constexpr const char* kTemplatePath = "ZarnTemplates/UI/BattleUI/ArtifactSkillButton";

  void InitSkillData(std::shared_ptr<ZarnGamePlay::Skill> skill);
  // The owner is the skill's actor when that is a team soul, else none.
  void RefreshActor();
  void SetStatus(SkillStatus status);
  [[nodiscard]] SkillStatus Status() const noexcept { return _status; }
  void DisableSkillButton();
  void SetSkillButtonToReady();

  void OnClick() override;

  void OnSkillReady(const std::any* sender, ZarnNotification::ZarnEventArgs* e);
  void OnSkillInCD(const std::any* sender, ZarnNotification::ZarnEventArgs* e);
  void OnSkillDisable(const std::any* sender, ZarnNotification::ZarnEventArgs* e);
  void OnSkillButtonHide(const std::any* sender, ZarnNotification::ZarnEventArgs* e);
  void OnWarheadDetonated(const std::any* sender, ZarnNotification::ZarnEventArgs* e);

protected:
  void OnActivated() override;
  void OnPhysicsStep() override;
  [[nodiscard]] bool CanShowOperateHint() const override { return _status == SkillStatus::Ready; }

private:
  void Release();
  void TriggerEnd();

  SkillStatus _status = SkillStatus::None;
};

}  // namespace ZarnGameUI

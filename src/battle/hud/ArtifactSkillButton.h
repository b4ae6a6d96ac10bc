#pragma once
// The button of one skill of the team soul (the avatar-less actor that
// carries a team's artifact and battle skills): cool-down sweep and count-
// down, long-press tips, a release with an optional manual target choice, a
// second tap that detonates a two-stage skill, and a disabled look for an
// artifact skill that has been used up. Its cool-down sweep and press timing
// run in the physics step. Events as the skill button's, plus
// SKILL_IS_DISABLE.
//
// Template "ZarnTemplates/UI/BattleUI/ArtifactSkillButton"; fields (paths
// below the object): "SkillIcon", "SkillCDCircle", "SkillCDCover",
// "DisableCover", "SlienceCover", "TriggerParticleFx", "CountDownWidget",
// "JobIcon", "TweenFillPress".
#include "platform/engine/Component.h"
#include "platform/io/JsonFwd.h"
#include "platform/ui/UIEvents.h"
#include "battle/hud/BusSubscriptions.h"
#include "shell/EventHandler.h"

#include <any>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ZarnNotification {
class ZarnEventArgs;
}
namespace zarn::ui {
class TweenFill;
class UISprite;
class UITexture;
class UIWidget;
}  // namespace zarn::ui
namespace ZarnGamePlay {
class Actor;
class Skill;
}  // namespace ZarnGamePlay

namespace ZarnGameUI {

class CountDownLabel;

class ArtifactSkillButton : public zarn::engine::Component, public zarn::ui::UIEventHandler {
public:
  enum class SkillStatus : int { None = 0, Ready = 1, InInitCD = 2, InCD = 3, InTrigger = 4, Disable = 5 };
  static constexpr const char* kTemplatePath = "ZarnTemplates/UI/BattleUI/ArtifactSkillButton";

  zarn::ui::UITexture* SkillIcon = nullptr;
  zarn::ui::UISprite* SkillCDCircle = nullptr;
  zarn::ui::UISprite* SkillCDCover = nullptr;
  zarn::ui::UISprite* DisableCover = nullptr;
  zarn::ui::UISprite* SlienceCover = nullptr;
  zarn::engine::SceneObject* TriggerParticleFx = nullptr;
  zarn::ui::UIWidget* CountDownWidget = nullptr;
  zarn::ui::UISprite* JobIcon = nullptr;
  zarn::ui::TweenFill* TweenFillPress = nullptr;
  int SkillId = 0;
  bool CanClick = true;
  zarn::engine::Handle<ZarnGamePlay::Actor> Owner;

  void InitSkillData(std::shared_ptr<ZarnGamePlay::Skill> skill);
  void RefreshActor();
  void SetStatus(SkillStatus status);
  [[nodiscard]] SkillStatus Status() const noexcept { return _status; }
  void DisableSkillButton();
  void SetSkillButtonToReady();
  void TweenFillPressFinished();

  void OnPress(bool pressed) override;
  void OnClick() override;
  void OnMessage(std::string_view message) override;
  void Deserialize(const zarn::io::Json& fields) override;

  void OnSkillReady(const std::any* sender, ZarnNotification::ZarnEventArgs* e);
  void OnSkillInCD(const std::any* sender, ZarnNotification::ZarnEventArgs* e);
  void OnSkillDisable(const std::any* sender, ZarnNotification::ZarnEventArgs* e);
  void OnSkillButtonHide(const std::any* sender, ZarnNotification::ZarnEventArgs* e);
  void OnWarheadDetonated(const std::any* sender, ZarnNotification::ZarnEventArgs* e);

protected:
  void OnCreated() override;
  void OnActivated() override;
  void OnDeactivated() override;
  void OnPhysicsStep() override;

private:
  void Bind();
  [[nodiscard]] bool Matches(const ZarnNotification::ZarnEventArgs* e) const;
  void Release();
  void TriggerEnd();
  void Post(std::string_view event) const;

  float _pressTime = 0;
  bool _isPress = false;
  int _actorId = 0;
  std::shared_ptr<ZarnGamePlay::Skill> _skill;
  CountDownLabel* _countDownLable = nullptr;
  SkillStatus _status = SkillStatus::None;
  std::map<std::string, std::string, std::less<>> paths_;
  BusSubscriptions subscriptions_;
};

}  // namespace ZarnGameUI

#pragma once
// What the button of a hero's skill (SkillButton) and the button of a team
// soul's skill (ArtifactSkillButton) share: the template's common references,
// the bound skill and the id of its actor, the long press that opens the
// skill's tips, the cool-down count-down, the two events a button posts, and
// the operate hint a cast bar asks for. Each button adds its own states,
// taps and bus handlers; both add their handlers while active and hold them in
// `subscriptions_`, which the base releases when the button is deactivated.
//
// Operate hint: a cast bar posts SKILLBUTTON_OPERATE_HINT with the
// strategies that counter its skill, true at its start and false at its end.
// A button whose skill lists one of them, while it may draw attention
// (CanShowOperateHint) and its owner lives, counts the open request; at the
// first one it takes the hint effect from the object pool and hangs it under
// itself. Every other case, and a new cool-down, puts one request back; the
// effect goes back to the pool when none is left open.
//
// Fields (paths below the object): every string field of the template names a
// reference; the shared ones are listed below, a button binds its own with
// BindRef.
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/io/JsonFwd.h"
#include "platform/ui/UIEvents.h"
#include "battle/hud/BusSubscriptions.h"
#include "battle/hud/ReferencePaths.h"

#include <any>
#include <memory>
#include <string>
#include <string_view>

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

class SkillButtonBase : public zarn::engine::Component, public zarn::ui::UIEventHandler {
public:
  // Seconds of holding at which the fill starts, and after which a lift is no tap.
  static constexpr float kFillFrom = 0.3f;
  static constexpr float kLongPress = 0.5f;
  static constexpr const char* kSkillTips = "SkillTipsPanel";
  static constexpr const char* kOperateHintPath = "ZarnTemplates/UI/BattleUI/SkillButton_operate_hint";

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

  // The fill has run out: the tips open and the lift that follows is no tap.
  void TweenFillPressFinished();
  void OnPress(bool pressed) override;
  void OnMessage(std::string_view message) override;
  void Deserialize(const zarn::io::Json& fields) override;

  void OnSkillButtonOperateHint(const std::any* sender, ZarnNotification::ZarnEventArgs* e);
  [[nodiscard]] int OperateHintCounter() const noexcept { return _operateHintCounter; }
  [[nodiscard]] zarn::engine::SceneObject* OperateHint() const noexcept { return _operateHintSceneObject.Get(); }

protected:
  void OnCreated() override;
  void OnDeactivated() override;

  // The component of the reference field `name` (a scene object for
  // SceneObject); a member already set is kept.
  template <class T>
  void BindRef(std::string_view name, T*& member) {
    paths_.Bind(Object(), name, member);
  }

  // Binds the skill: its id, its actor's id and a clean hint count.
  void BindSkill(std::shared_ptr<ZarnGamePlay::Skill> skill);
  // The actor of the bound skill's actor id in the running battle, or null.
  [[nodiscard]] ZarnGamePlay::Actor* ActorOfSkill() const;
  // The event names this button's skill and its actor.
  [[nodiscard]] bool MatchesSkill(const ZarnNotification::ZarnEventArgs* e) const;
  // Posts the event with this button's skill and actor ids.
  void Post(std::string_view event) const;
  // The count-down of a cool-down, as text only in its last second.
  void StartCoolDownText(float seconds);
  void StopCountDown();
  // The press fill, from its start.
  void PlayPressFill();
  void PutBackOperateHint();
  static void SetFill(zarn::ui::UISprite* sprite, float fill);
  // The client battle leads the team along its path (taps do nothing then).
  [[nodiscard]] static bool Patrolling();
  // The button's state lets it draw attention to its skill.
  [[nodiscard]] virtual bool CanShowOperateHint() const = 0;

  float _pressTime = 0;
  bool _isPress = false;
  int _actorId = 0;
  std::shared_ptr<ZarnGamePlay::Skill> _skill;
  CountDownLabel* _countDownLable = nullptr;
  zarn::engine::Handle<zarn::engine::SceneObject> _operateHintSceneObject;
  bool _needOperateHint = false;
  int _operateHintCounter = 0;
  BusSubscriptions subscriptions_{10};

private:
  ReferencePaths paths_;
};

}  // namespace ZarnGameUI

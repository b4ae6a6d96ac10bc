#pragma once
// The button of one hero skill of the player's team: it shows the skill's
// state (ready, cooling down, charges, silenced, the owner dead and
// revivable), turns a tap into a release, a manual target choice, a
// detonation of a two-stage skill or a cancel, shows the skill's tips on a
// long press, and offers the revive of a dead hero on its big-skill button.
// It follows the skill through the bus while active (ready, cool-down,
// silence, death and birth, detonation, stop), matching the skill's id and
// its actor's id.
//
// Effects come from the object pool and go back to it: the ready effect on a
// cool-down's start and end, and the operate hint that a boss cast bar asks
// for (kept while any such request is open). Not built here: the race
// challenge's automatic revive and the scripts' guide hooks.
//
// Fields (paths below the object): the widget references of the template, as
// named below. Template "ZarnTemplates/UI/BattleUI/SkillButton".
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
class UILabel;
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

class SkillButton : public zarn::engine::Component, public zarn::ui::UIEventHandler {
public:
  enum class SkillStatus : int {
    None = 0,
    Ready = 1,
    InInitCD = 2,
    WaitingToCD = 3,
    InCD = 4,
    InChargeCD = 5,
    InTrigger = 6,
    Disable = 7,
    WaitingToRevive = 8,
    InCancel = 9,
  };
  static constexpr const char* kTemplatePath = "ZarnTemplates/UI/BattleUI/SkillButton";
  static constexpr int kReleaseSound = 2080;
  static constexpr int kConfirmChosenSound = 2081;

  zarn::ui::UITexture* SkillIcon = nullptr;
  zarn::ui::UISprite* SkillCDCircle = nullptr;
  zarn::ui::UISprite* SkillCDCover = nullptr;
  zarn::ui::UISprite* DisableCover = nullptr;
  zarn::ui::UISprite* SlienceCover = nullptr;
  zarn::engine::SceneObject* TriggerParticleFx = nullptr;
  zarn::ui::UIWidget* CountDownWidget = nullptr;
  zarn::ui::UISprite* JobIcon = nullptr;
  zarn::ui::UISprite* ReviveBtn = nullptr;
  zarn::ui::UITexture* ReviveCostCoin = nullptr;
  zarn::ui::UITexture* ReviveCostDiamond = nullptr;
  zarn::ui::UILabel* ReviveCostLabel = nullptr;
  zarn::engine::SceneObject* ChargeUI = nullptr;
  zarn::ui::UILabel* ReleaseCount = nullptr;
  zarn::ui::UISprite* ChargeCDCircle = nullptr;
  zarn::ui::UISprite* ChargeCDCover = nullptr;
  zarn::engine::SceneObject* SelectEffect = nullptr;
  zarn::ui::TweenFill* TweenFillPress = nullptr;
  zarn::engine::SceneObject* BanSceneObject = nullptr;
  zarn::ui::UISprite* CancelCDCircle = nullptr;
  int SkillId = 0;
  bool CanClick = true;
  zarn::engine::Handle<ZarnGamePlay::Actor> Owner;

  void InitSkillData(std::shared_ptr<ZarnGamePlay::Skill> skill);
  void SetStatus(SkillStatus status);
  [[nodiscard]] SkillStatus Status() const noexcept { return _status; }
  void RefreshActor();
  void DisableSkillButton();
  void SetSkillButtonToReady();
  void Revive();
  // min(cap, start + step x revive count) of the map level's coin (false:
  // diamond) prices.
  [[nodiscard]] int GetRevivePrice(bool isReviveCoin) const;
  void OnClickReviveBtn();
  void TweenFillPressFinished();

  void OnPress(bool pressed) override;
  void OnClick() override;
  void OnMessage(std::string_view message) override;
  void Deserialize(const zarn::io::Json& fields) override;

  // Bus handlers.
  void OnSkillReady(const std::any* sender, ZarnNotification::ZarnEventArgs* e);
  void OnSkillInCD(const std::any* sender, ZarnNotification::ZarnEventArgs* e);
  void OnSkillIsSilence(const std::any* sender, ZarnNotification::ZarnEventArgs* e);
  void OnSkillSilenceEnd(const std::any* sender, ZarnNotification::ZarnEventArgs* e);
  void OnActorIsDead(const std::any* sender, ZarnNotification::ZarnEventArgs* e);
  void OnActorIsBirth(const std::any* sender, ZarnNotification::ZarnEventArgs* e);
  void OnSkillButtonHide(const std::any* sender, ZarnNotification::ZarnEventArgs* e);
  void OnWarheadDetonated(const std::any* sender, ZarnNotification::ZarnEventArgs* e);
  void OnStopSkillAttack(const std::any* sender, ZarnNotification::ZarnEventArgs* e);
  void OnSkillButtonOperateHint(const std::any* sender, ZarnNotification::ZarnEventArgs* e);
  [[nodiscard]] int OperateHintCounter() const noexcept { return _operateHintCounter; }
  [[nodiscard]] zarn::engine::SceneObject* OperateHint() const noexcept { return _operateHintSceneObject.Get(); }

protected:
  void OnCreated() override;
  void OnActivated() override;
  void OnDeactivated() override;
  void OnFrame() override;

private:
  void Bind();
  [[nodiscard]] bool MatchesSkill(const ZarnNotification::ZarnEventArgs* e) const;
  [[nodiscard]] bool MatchesOwner(const ZarnNotification::ZarnEventArgs* e) const;
  [[nodiscard]] bool IsBigSkill() const;
  void Release();
  void ReleaseJob();
  void Cancel();
  void TriggerEnd();
  void ReadyOrInCD();
  void RefreshChargeLabel();
  void ConfigReviveDisplay();
  void ShowIcon(bool hero);
  void Post(std::string_view event) const;
  void PlayReadyEffect();
  void PutBackOperateHint();

  float _pressTime = 0;
  bool _isPress = false;
  float _cancelTime = 0;
  float _totalCancelTime = 0;
  float _banTime = 0;
  int _actorId = 0;
  std::shared_ptr<ZarnGamePlay::Skill> _skill;
  CountDownLabel* _countDownLable = nullptr;
  std::string _skillTexture;
  std::string _heroTexture;
  bool _isHeroIcon = false;
  float _waitingCDTimer = 0;
  bool _isCostReviveCoin = false;
  int _reviveCost = 0;
  bool _isCanCharge = false;
  float _chargeIntervalCDTimer = 0;
  bool _isChaosBattleForceAuto = false;
  SkillStatus _status = SkillStatus::None;
  zarn::engine::Handle<zarn::engine::SceneObject> _operateHintSceneObject;
  bool _needOperateHint = false;
  int _operateHintCounter = 0;
  std::map<std::string, std::string, std::less<>> paths_;
  BusSubscriptions subscriptions_;
};

}  // namespace ZarnGameUI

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
// for (SkillButtonBase). In the race challenge a dead hero with automatic
// revives left comes back by itself after a 3 s count-down on the button.
// Each tap first runs the scripts' guide hooks (a pending point-avatar guide,
// the teaching battle's guide, the first battle's guide).
//
// Fields (paths below the object): the widget references of the template, as
// named below. Template "ZarnTemplates/UI/BattleUI/SkillButton".
#include "battle/hud/SkillButtonBase.h"
#include "platform/engine/Routine.h"

#include <any>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::ui {
class TweenRotation;
class UILabel;
class UITable;
}  // namespace zarn::ui

namespace ZarnGameUI {

class SkillButton : public SkillButtonBase {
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
  // Seconds the race challenge's automatic revive counts down.
  static constexpr float kAutoReviveSeconds = 3;

  zarn::ui::UISprite* ReviveBtn = nullptr;
  zarn::ui::UITable* ReviveTable = nullptr;
  zarn::ui::UITexture* ReviveCostCoin = nullptr;
  zarn::ui::UITexture* ReviveCostDiamond = nullptr;
  zarn::ui::UILabel* ReviveCostLabel = nullptr;
  zarn::engine::SceneObject* AutoReviveSceneObj = nullptr;
  zarn::ui::TweenRotation* AutoReviveTweenRotation = nullptr;
  zarn::ui::UILabel* AutoReviveLeftTime = nullptr;
  zarn::engine::SceneObject* ChargeUI = nullptr;
  zarn::ui::UILabel* ReleaseCount = nullptr;
  zarn::ui::UISprite* ChargeCDCircle = nullptr;
  zarn::ui::UISprite* ChargeCDCover = nullptr;
  zarn::engine::SceneObject* SelectEffect = nullptr;
  zarn::engine::SceneObject* BanSceneObject = nullptr;
  zarn::ui::UISprite* CancelCDCircle = nullptr;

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
  // The next tap first hands guideData to the scripts' "TriggerPointAvatarGuide";
  // with guideData[1] = 2 the offer lapses after guideData[3] seconds.
  void SetPointAvatarGuide(std::vector<float> guideData);
  [[nodiscard]] bool IsWaitingAutoRevive() const noexcept { return _isWaitingAutoRevive; }

  void OnClick() override;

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

protected:
  void OnCreated() override;
  void OnActivated() override;
  void OnFrame() override;
  [[nodiscard]] bool CanShowOperateHint() const override { return _status == SkillStatus::Ready; }

private:
  [[nodiscard]] bool MatchesOwner(const ZarnNotification::ZarnEventArgs* e) const;
  [[nodiscard]] bool IsBigSkill() const;
  void RunGuideHooks();
  void Release();
  void ReleaseJob();
  void Cancel();
  void TriggerEnd();
  void ReadyOrInCD();
  void RefreshChargeLabel();
  void ConfigReviveDisplay();
  void StartAutoRevive();
  void StepAutoRevive(float dt);
  void ShowIcon(bool hero);
  void PlayReadyEffect();
  zarn::engine::Routine PointAvatarGuideLapses(float seconds);

  float _cancelTime = 0;
  float _totalCancelTime = 0;
  float _banTime = 0;
  std::string _skillTexture;
  std::string _heroTexture;
  bool _isHeroIcon = false;
  bool _isInGuide = false;
  float _waitingCDTimer = 0;
  bool _isCostReviveCoin = false;
  int _reviveCost = 0;
  bool _isWaitingAutoRevive = false;
  float _autoReviveCD = 0;
  bool _isCanCharge = false;
  float _chargeIntervalCDTimer = 0;
  bool _isChaosBattleForceAuto = false;
  SkillStatus _status = SkillStatus::None;
  bool _needPointAvatarGuide = false;
  zarn::engine::RoutineHandle _pointAvatarRoutine;
  std::vector<float> _guideData;
};

}  // namespace ZarnGameUI

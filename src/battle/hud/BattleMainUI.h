#pragma once
// The heads-up display of every battle: a scene component on the panel's
// template object ("ZarnTemplates/UI/BattleUI/BattleMainUI"), whose fields
// name the authored references (BattleMainUIReferences.def) by path below the
// panel. The battle flow drives it through BattlePanelLink; the scripts
// through its bindings.
//
// Life of a battle as the panel sees it: OnShowCompleted sets it up for the
// battle type, game mode and map level (containers hidden or configured);
// RefreshContainerState lays the containers out (after the scene is loaded,
// a start effect, the count-down panel or a reset); RefreshBattleMainUI
// reveals the skill, boss and member containers when the fighting starts;
// DeactiveBattleUI hides it at the end. Containers are shown and hidden by
// activating their objects or by a widget's alpha; reveals fade in over 0.5 s.
//
// Each frame, in this order: the boss bars, the time left, the strategy
// cool-down, the escort progress (every 0.1 s), the world boss damage and, in
// multiplayer battles, the ping (every 5 s). Texts are formatted only when
// the value behind them changes.
//
// The panel owns what it creates under its own objects (energy balls, boss
// skill timers, the member lists and buttons of its BattleMemberGroup); the
// buff icon slots are the template's. It lends the HUD's smaller widgets its
// parts (BattlePanelParts). While active it listens to SHOW_BATTLE_UI,
// HIDE_BATTLE_UI and GAME_ENTER_FOREGROUND.
// Main thread only.
#include "battle/flow/BattleEnums.h"
#include "battle/hud/BattlePanelParts.h"
#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Template.h"
#include "platform/engine/Vector3.h"
#include "platform/io/JsonFwd.h"
#include "platform/ui/UIEvents.h"
#include "battle/hud/BusSubscriptions.h"
#include "shell/EventHandler.h"

#include <any>
#include <array>
#include <functional>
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
class UIGrid;
class UILabel;
class UIProgressBar;
class UISprite;
class UITexture;
class UIToggle;
class UIWidget;
class TweenScale;
}  // namespace zarn::ui

namespace ZarnGamePlay {
class Actor;
class Hero;
class Skill;
}  // namespace ZarnGamePlay

namespace ZarnGameUI {

class ArtifactSkillButton;
class BattleMemberGroup;
class SkillButton;
class SkillProgresBar;

class BattleMainUI : public zarn::engine::Component, public zarn::ui::UIEventHandler, public BattlePanelParts {
public:
  using SceneObject = zarn::engine::SceneObject;

  static constexpr int PVP_COUNTDOWN_TIME = 6;
  static constexpr const char* kTemplatePath = "ZarnTemplates/UI/BattleUI/BattleMainUI";
  // Sounds: battle start, enemy incoming, each of the last ten seconds.
  static constexpr int kBattleStartSound = 2020;
  static constexpr int kNemesisIncomingSound = 2019;
  static constexpr int kTenSecondsSound = 2054;
  static constexpr float kEffectSeconds = 1.5f;
  static constexpr float kRevealSeconds = 0.5f;

  // One boss buff icon slot.
  struct BuffIconData {
    zarn::ui::UITexture* Texture = nullptr;
    zarn::ui::UILabel* LayerCount = nullptr;
    float InvalidationTime = 0;
    int BuffKey = 0;
    int BuffIconIndex = 0;
    float SortOrder = 0;
  };
  // One energy ball.
  struct EneryBall {
    SceneObject* sceneObject = nullptr;
    zarn::engine::Transform* transform = nullptr;
    SceneObject* lightSceneObj = nullptr;
    SceneObject* bombEffect = nullptr;
  };

  // --- authored references (the template's fields; the scripts may replace them)
  using ObjectRef = SceneObject*;
  using WidgetRef = zarn::ui::UIWidget*;
  using LabelRef = zarn::ui::UILabel*;
  using SpriteRef = zarn::ui::UISprite*;
  using GridRef = zarn::ui::UIGrid*;
#define ZARN_HUD_REF(name, kind) kind##Ref name = nullptr;
#include "battle/hud/BattleMainUIReferences.def"
#undef ZARN_HUD_REF
  // The boss HP label in use (chosen on the first frame).
  zarn::ui::UILabel* _hPValue = nullptr;

  // --- set-up and layout (BattleMainUI.cpp)
  // Sets the panel up for the current battle; the parameters are not used.
  void OnShowCompleted();
  void RefreshContainerState();
  void RefreshBattleMainUI(ZarnGamePlay::BattleTypes battleType, ZarnGamePlay::BattleStates state, bool isBossBattle);
  void DeactiveBattleUI();
  void SetMaskState(bool state);
  // The effect plays and callBack runs after 1.5 s; at once when the panel's
  // object is inactive, so that no caller waits for a panel that is not there.
  void PlayBattleStartEffect(std::function<void()> callBack);
  void PlayNemesisIncomingEffect(std::function<void()> callBack);
  void ShowPerfectHint();
  void SetMarkdeEffect(bool state, int localeKey);
  void OnClosePanelByDevice();
  // The skill and member containers' reveals and the release-skill hint's alpha.
  void ShowSkillInfoContainer();
  void HideSkillInfoContainer();
  void SetSkillHintAlpha(float alpha);
  // --- member lists (BattleMainUIMembers.cpp)
  void ShowMembersContainer(float time);
  void HideMembersContainer();
  void InsertMemberButtons(const std::vector<ZarnGamePlay::Actor*>& actors);
  void RefreshMemberButtons();
  [[nodiscard]] bool CanShowTeamFrame() const;
  void ClearMemberButtons();
  [[nodiscard]] const BattleMemberGroup& Members() const noexcept { return *members_; }
  [[nodiscard]] zarn::ui::UIWidget* MembersContainerWidget() const override { return MembersContainer; }
  [[nodiscard]] SceneObject* MemberGridObject(MemberGrid grid) const override;
  // --- skill bar (BattleMainUISkills.cpp)
  void InsertSkillButtons(const std::vector<ZarnGamePlay::Actor*>& actors);
  void InsertSkillButtons(ZarnGamePlay::Actor& actor);
  void ChangeSkillButton(int oldSkillId, std::shared_ptr<ZarnGamePlay::Skill> newSkill);
  [[nodiscard]] SkillButton* GetSkillButtonById(int id) const;
  [[nodiscard]] ArtifactSkillButton* GetArtifactSkillButton(int skillId) const;
  void SetSkillButtonsStatus(int status);
  void EnableSkillButtons();
  void DisableSkillButtons(int exceptId);
  void HideSkillButtons();
  void ShowReleaseSkillHint();
  [[nodiscard]] const std::vector<std::shared_ptr<ZarnGamePlay::Skill>>& AllSkills() const noexcept { return _allSkills; }
  // The cast bar of an actor that sings or channels a skill: one of the two
  // boss bars for the boss.
  void ShowPlayerSkillBar(ZarnGamePlay::Actor& actor);
  [[nodiscard]] zarn::ui::UIGrid* GetSkillBarGrid() const noexcept { return _skillBarGrid; }
  // A skill's icon flies from its button to the icon slot of a boss cast bar.
  void ShowBeCastingSkillIcon(int skillId, SkillProgresBar& progressBar);
  // Two skills in the order of their kind (the record's release type),
  // smaller first: -1, 0 or 1.
  [[nodiscard]] static int SortBySmallToLarge(const ZarnGamePlay::Skill& a, const ZarnGamePlay::Skill& b);

  // --- progress (BattleMainUIProgress.cpp)
  void RefreshBattleStar();
  void ShowStarRuleContainer();
  void HideStarRuleContainer();
  // The whole panel's alpha (a story hides the panel with 0).
  void SetRootAlpha(float alpha);
  void RefreshBountySectionLabel();
  void ConfigTaskInfoContainer();
  void ShowTaskInfoContainer(const std::string& desc, bool isPassMission);
  void ShowPVPContaier();
  void OnClickSkipPVPBattle();
  // The ping texts: entries 0 to 300 "<n>ms", entry 301 "500ms".
  [[nodiscard]] const std::vector<std::string>& PingNumberString() const noexcept { return _pingNumberString; }

  // --- controls (BattleMainUIControls.cpp)
  void SetAutoBattleState(bool state);
  void SetAutoBattleToggleValue(bool toggleValue);
  void OnAutoBattleToggleClick(SceneObject* sender);
  void OnTimeScaleBtnClicked();
  void OnMusicButtonClicked();
  void ConfigStrategyBtnContainer();
  [[nodiscard]] float CurrentTimeScale() const noexcept { return _currentTimeScale; }
  [[nodiscard]] bool IsStrategyReady() const noexcept { return _strategyIsReady; }
  [[nodiscard]] zarn::ui::UIToggle* AutoBattleToggle() const noexcept { return _autoBattleToggle; }

  // --- boss (BattleMainUIBoss.cpp)
  void ShowBossInfoContainer();
  void HideBossInfoContainer();
  void ConfigBossInfoBtn();
  [[nodiscard]] bool CanShowBossIntroduce() const;
  void ShowBossSkillsTime(const std::string& icon, float time);
  [[nodiscard]] bool IsShowingBossInfo() const noexcept { return _isShowingBossInfo; }
  [[nodiscard]] const std::map<std::string, SceneObject*, std::less<>>& BossSkillsTimers() const noexcept {
    return _bossSkillsTimeDic;
  }

  // --- buff icons and energy balls (BattleMainUIBuffs.cpp)
  void InitBossBuffIcon();
  void ShowBuffIcon(int buffKey, const std::string& path, float time, int attackerId, int layerCount, int iconIndex);
  void RefreshBuffIcon();
  void RemoveBuffIcon(int buffKey);
  void RemoveUsedIconTexture();
  void ConfigEnergyBallContainer(int count);
  [[nodiscard]] bool CanFlyToCollectEnergy() const noexcept override { return _currentEnergyCount < _maxEnergyCount - 1; }
  [[nodiscard]] zarn::engine::Vector3 GetCurrentEnergyBallPosition() const override;
  int AddEnergy() override;
  void AddEnergyShownCount(int index) override;
  [[nodiscard]] zarn::engine::Vector3 CKLProgressBarPosition() const override;
  bool ShowBossBuffIcon(int buffKey, const std::string& path, float time, int attackerId, int layerCount,
                        int iconIndex) override;
  bool RemoveBossBuffIcon(int buffKey) override;
  void ClearEnergyBall();
  [[nodiscard]] const std::vector<BuffIconData>& UsedBuffIcons() const noexcept { return _buffIconTextureList; }
  [[nodiscard]] const std::vector<BuffIconData>& FreeBuffIcons() const noexcept { return _buffUnUsedTextureList; }
  [[nodiscard]] const std::vector<EneryBall>& EnergyBalls() const noexcept { return _energyBallPosTransform; }
  [[nodiscard]] int CurrentEnergyCount() const noexcept { return _currentEnergyCount; }

  void Deserialize(const zarn::io::Json& fields) override;
  void OnMessage(std::string_view message) override;

  // Bus handlers.
  void OnShowBattleUI(const std::any* sender, ZarnNotification::ZarnEventArgs* e);
  void OnHideBattleUI(const std::any* sender, ZarnNotification::ZarnEventArgs* e);
  void OnGameEnterForeground(const std::any* sender, ZarnNotification::ZarnEventArgs* e);

protected:
  void OnCreated() override;
  void OnActivated() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnDeactivated() override;

private:
  // BattleMainUI.cpp
  void BindReferences();
  void BindTemplate();
  void PlayEffect(SceneObject* effect, int sound, std::function<void()> callBack);
  zarn::engine::Routine EffectEnds();
  void RunEffectCallbacks();
  void OpenChatPanel();
  void OpenSidePanel();
  void CloseSidePanel();
  void LayOutClientBattle();
  void Reveal(zarn::ui::UIWidget* widget, float seconds);
  void OpenBattleSettingPanel();
  // BattleMainUISkills.cpp
  void CollectSkills();
  void ConfigSkillButtons();
  void ConfigArtifactButtons();
  void ConfigSkillHint();
  void PlaceSkillHint();
  SkillButton* MakeSkillButton(const std::shared_ptr<ZarnGamePlay::Skill>& skill);
  [[nodiscard]] bool SkillHintShown() const noexcept { return SKILLHINT_LEVEL_LIMIT >= _userLevel; }
  // BattleMainUIProgress.cpp
  void SetSectionLabel(int section);
  void ConfigBountyInfo();
  void ConfigStarRules();
  void ConfigPVPSkip();
  void ConfigPVPTime();
  void ConfigStratagemProgress();
  void ShowStratagemProgress();
  void RefreshStratagemProgress();
  void StepStratagemProgress(float dt);
  void RefreshLeftTime();
  void RefreshPVPSkipCountDown();
  zarn::engine::Routine PVPSkipCountDown();
  void InitPingTexts();
  void RefreshPing();
  // BattleMainUIControls.cpp
  void ConfigAutoBattleContainer();
  void ApplyTimeScale();
  void OnAutoBattleToggleChanged();
  void ResetStrategy();
  void OnTogetherClick();
  void OnSeparateClick();
  void StepStrategy(float dt);
  // BattleMainUIBoss.cpp
  void ConfigBossInfo();
  void TakeBoss();
  void ChooseBossBars();
  void RefreshBossBars();
  void ConfigWorldBossDamage();
  void RefreshWorldBossDamage();
  void OnBossInfoBtnClick();

  zarn::ui::UIWidget* _battleUIWidget = nullptr;
  std::map<std::string, std::string, std::less<>> paths_;
  BusSubscriptions subscriptions_{3};
  bool bound_ = false;
  std::vector<std::shared_ptr<ZarnGamePlay::Skill>> _allSkills;
  std::map<int, SkillButton*> _skillButtons;
  std::vector<SkillButton*> _skillButtonArray;
  zarn::ui::UIGrid* _skillGrid = nullptr;
  std::map<int, ArtifactSkillButton*> _artifactSkillButtons;
  zarn::ui::UIGrid* _artifactSkillGrid = nullptr;
  zarn::engine::Template _artifactButtonAsset;
  zarn::engine::Template _skillButtonAsset;
  SkillProgresBar* _bossSkillBar = nullptr;
  SkillProgresBar* _bossSickSkillBar = nullptr;
  zarn::ui::UIGrid* _skillBarGrid = nullptr;
  // Callers of the start effects waiting for the effect's end.
  std::vector<std::function<void()>> pendingEffectCallbacks_;
  zarn::engine::RoutineHandle pvpSkipRoutine_;
  bool _isSkillContainerShowing = false;
  std::shared_ptr<BattleMemberGroup> members_;

  // progress
  zarn::ui::UILabel* _battleLeftTimeLabel = nullptr;
  zarn::ui::UILabel* _battleSectionLabel = nullptr;
  zarn::ui::UILabel* _bountyLeftTimeLabel = nullptr;
  zarn::ui::UILabel* _bountySectionLabel = nullptr;
  zarn::ui::UILabel* _timeCountDownDes = nullptr;
  zarn::ui::UILabel* _bossBattleLeftTimeLabel = nullptr;
  zarn::ui::UILabel* _pvpTimeCountDownDes = nullptr;
  zarn::ui::UILabel* _pvpBattleLeftTimeLabel = nullptr;
  int _tenSecondCountDownTime = 0;
  long long shownLeftSeconds_ = -1;
  zarn::ui::UILabel* shownLeftTimeLabel_ = nullptr;
  zarn::ui::TweenScale* _tweenScale = nullptr;
  bool _needRefreshStratagemProgress = false;
  zarn::ui::UIProgressBar* _stratagemPathSlider = nullptr;
  zarn::ui::UIProgressBar* _playerPathSlider = nullptr;
  float _deltaTime = 0;
  zarn::ui::UILabel* _pvpHintLabel = nullptr;
  zarn::ui::UILabel* _pvpCountDownLabel = nullptr;
  SceneObject* _skipButton = nullptr;
  int _pvpCountDownTimes = 0;
  bool _hasStarRules = false;
  std::vector<zarn::ui::UISprite*> _ruleStars;
  zarn::ui::UILabel* _taskDesc = nullptr;
  zarn::ui::UILabel* _taskRewardNum = nullptr;
  zarn::ui::UILabel* _taskRewardText = nullptr;
  float _wifiTimer = 0;
  float _wifiRefreshTime = 5.0f;
  std::vector<std::string> _pingNumberString;

  // controls
  zarn::ui::UIToggle* _autoBattleToggle = nullptr;
  SceneObject* _autoBattleLock = nullptr;
  SceneObject* _timeScaleLock = nullptr;
  SceneObject* _timeScaleSceneObj = nullptr;
  bool _isAutoBattleLock = false;
  bool _isTimeScaleLock = false;
  bool _isTimeScale3Lock = false;
  float _currentTimeScale = 1.0f;
  std::string _unlockAutoLevelName;
  std::string _unlockTimeScaleName;
  SceneObject* _togetherButton = nullptr;
  SceneObject* _separationButton = nullptr;
  zarn::ui::UISprite* _strategyBtnCover = nullptr;
  float _strategyInterval = 2.0f;
  float _strategyTimer = 0;
  bool _strategyIsReady = false;
  bool _strategyActive = false;
  bool _isMusicPlaying = true;
  SceneObject* _chatButton = nullptr;
  SceneObject* _voiceButton = nullptr;
  SceneObject* _microphoneButton = nullptr;
  int _userLevel = 0;
  bool _isInGuide = false;
  int SKILLHINT_LEVEL_LIMIT = 10;

  // boss
  std::shared_ptr<ZarnGamePlay::Hero> _currentBoss;
  int _currentBossActorId = 0;
  bool _isShowingBossInfo = false;
  zarn::ui::UIProgressBar* _bossHPBarSlider = nullptr;
  zarn::ui::UIProgressBar* _bossCKLSlider = nullptr;
  zarn::ui::UIProgressBar* _sheildSlider = nullptr;
  zarn::ui::UIProgressBar* _suckCureSheildSlider = nullptr;
  // The widgets on the two shield bars' objects, whose alpha shows or hides
  // them each frame (found again when a bar changes or its widget is gone).
  zarn::engine::Handle<zarn::ui::UIWidget> sheildWidget_;
  zarn::engine::Handle<zarn::ui::UIWidget> suckCureSheildWidget_;
  float _maxCKLValue = 0;
  zarn::ui::UISprite* _bossSkillsTimeBar = nullptr;
  zarn::ui::UISprite* _bossSkill = nullptr;
  std::map<std::string, SceneObject*, std::less<>> _bossSkillsTimeDic;
  zarn::ui::UILabel* _worldBossDamage = nullptr;
  bool _isNeedRefreshWorldBossDamage = false;
  // The last values the bars and texts show, so a frame without change writes nothing.
  std::array<float, 3> shownBossHP_{-1, -1, -1};
  float shownCKL_ = -1;
  long long shownDamage_ = -1;

  // buffs and energy
  std::vector<BuffIconData> _buffUnUsedTextureList;
  std::vector<BuffIconData> _buffIconTextureList;
  int _currentEnergyCount = 0;
  int _maxEnergyCount = 0;
  std::vector<EneryBall> _energyBallPosTransform;

  // section label: the arguments of its text, kept from section to section
  // so that writing the label allocates nothing once the first section set it.
  std::vector<std::string> _sectionTextArgs;
};

}  // namespace ZarnGameUI

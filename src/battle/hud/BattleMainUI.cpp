/*
 * Runs the battle panel: it finds the widgets, lays them out for the battle's type and mode,
 * reveals the skill, boss and member areas, plays the opening effects and refreshes live values
 * each frame. OnCreated resolves the authored references, and OnShowCompleted then binds the child
 * widgets and prepares the containers. RefreshContainerState and RefreshBattleMainUI later decide
 * what a given battle shows. Activation subscribes to events; deactivation unsubscribes and runs
 * the callbacks still waiting for an effect. The battle is reached through Manager(), which may be
 * null, and tip panels, settings and sounds through Services().
 */
#include "battle/hud/BattleMainUI.h"

#include "battle/flow/ClientBattleManager.h"
#include "battle/actors/Actor.h"
#include "battle/hud/BattleMainUIHelpers.h"
#include "battle/hud/BattleMemberGroup.h"
#include "battle/hud/EnemySkillProgressBar.h"
#include "battle/hud/SkillProgresBar.h"
#include "battle/skills/Skill.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/io/Json.h"
#include "platform/ui/UIFields.h"
#include "platform/ui/UIGrid.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UISprite.h"
#include "platform/ui/UIToggle.h"
#include "platform/ui/UITweener.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"

namespace ZarnGameUI {

using namespace hud;
using zarn::engine::Handle;
using zarn::engine::Log;
using zarn::engine::SceneObject;
using zarn::engine::WaitSeconds;
using ZarnGamePlay::BattleStates;
using ZarnNotification::EventHandler;
using ZarnNotification::Events;
using ZarnNotification::NotificationCenter;

ZARN_COMPONENT(BattleMainUI);

namespace {

// The panels' names as the services take them, made once: closing them as a
// battle ends builds no name.
const std::string kSettingPanel = "BattleSettingPanel";
const std::string kSkillTipsPanel = "SkillTipsPanel";

// The tip panel a game mode opens beside the battle panel, and its parameters.
struct SidePanel {
  // Null means the mode has no side panel; both the opening and the closing code test this first.
  const char* name = nullptr;
  // Opens the panel with the single argument true instead of an empty argument list.
  bool withTrue = false;
  // Opens the panel only if the current level has battle tips.
  bool needsBattleTips = false;
};

// Opening and closing both ask this function, so they agree on the panel for a mode. The braces
// fill the fields in order and the rest stay false: {"RaceChallengeBattleUI", true} sets withTrue
// and leaves needsBattleTips off.
SidePanel SidePanelOf(BattleModules mode) {
  using M = BattleModules;
  switch (mode) {
    case M::MPVE_Team_Instance:
    case M::MPVE_Dark_Area:
    case M::MPVE_Alliance_Team:
    case M::MPVE_Holy_Temple:
    case M::MPVE_Festival_Instance:
    case M::PVE_Spiling:
    case M::MPVE_Talent_Temple:
    case M::MPVE_XP_Temple:
    case M::MPVE_Bounty:
    case M::MPVE_Team5p:
    case M::MPVE_Team5p_Challenge:
      return {"BattleStatisticDataTipPanel"};
    case M::PVE_RaceChallenge:
      return {"RaceChallengeBattleUI", true};
    case M::PVE_ENDLESS_CHALLENGE:
    case M::PVE_Endless_Tower:
      return {"EndlessChallengeBattleUI", true, true};
    case M::MPVE_ALLIANCEBOSS:
      return {"AllianceBossBattleUI"};
    default:
      return {};
  }
}

// The reference list mixes component pointers and plain objects, and the member's type picks the
// overload. A component pointer gets the component of that type from the found object; for a
// SceneObject* the non-template overload below is the better match and stores the object itself.
template <class T>
void Assign(T*& member, SceneObject* object) {
  member = object ? object->GetComponent<T>() : nullptr;
}
void Assign(SceneObject*& member, SceneObject* object) { member = object; }

}  // namespace

// --- references

void BattleMainUI::Deserialize(const zarn::io::Json& fields) {
  // Only the paths are read here, stored under the reference's name; BindReferences turns them
  // into objects later. Both expand the same list, so a new entry in it is read and bound without
  // further code.
  const zarn::ui::Fields f(fields, "BattleMainUI");
#define ZARN_HUD_REF(name, kind) f.Read(#name, paths_[#name]);
#include "battle/hud/BattleMainUIReferences.def"
#undef ZARN_HUD_REF
}

void BattleMainUI::BindReferences() {
  auto resolve = [&](std::string_view name) -> SceneObject* {
    auto it = paths_.find(name);
    // An absent or empty path counts as a reference that was not authored and gives null quietly.
    // A path that is given but leads nowhere is worth the warning below.
    if (it == paths_.end() || it->second.empty()) return nullptr;
    SceneObject* found = zarn::ui::ResolvePath(Object(), it->second);
    if (!found) Log::Warning("battle panel: no {} at \"{}\"", name, it->second);
    return found;
  };
// Only references that are still null are filled. This keeps a widget that a script has put in
// place, and it lets BindTemplate call this again on each show to retry just the empty ones.
#define ZARN_HUD_REF(name, kind) \
  if (!name) Assign(name, resolve(#name));
#include "battle/hud/BattleMainUIReferences.def"
#undef ZARN_HUD_REF
}

void BattleMainUI::OnCreated() {
  BindReferences();
  // Has to exist before the panel is shown, because OnShowCompleted calls SetUp on it without a
  // check.
  members_ = std::make_shared<BattleMemberGroup>(*this);
}

// --- set-up

void BattleMainUI::OnShowCompleted() {
  Object().SetActive(true);
  // Comes before the rest because the containers hidden and configured below are resolved here.
  // The panel then starts with its main containers hidden, and RefreshContainerState turns on
  // those that the battle type needs.
  BindTemplate();
  SetActive(BattleInfoContainer, false);
  SetActive(MPVEButtonsContainer, false);
  SetActive(AutoBattleContainer, false);
  SetActive(SettingButton, false);
  SetActive(MarkedTip, false);
  SetSectionLabel(1);
  CollectSkills();
  ConfigBountyInfo();
  ConfigSkillButtons();
  ConfigArtifactButtons();
  ConfigSkillHint();
  ConfigBossInfo();
  members_->SetUp();
  ConfigTaskInfoContainer();
  ConfigPVPSkip();
  ConfigPVPTime();
  ConfigStarRules();
  RefreshLeftTime();
  ConfigStratagemProgress();
  SetActive(EnergyBallContainer, false);
  // Tied to the same battle type for which OnFrame refreshes the ping.
  if (Type() == BattleTypes::MPVE) InitPingTexts();
  ConfigWorldBossDamage();
  // The fades of the containers' reveals are made with the panel, not when
  // the battle reveals them.
  for (zarn::ui::UIWidget* revealed : {SkillContainer, PlayerSkillBarContainer, ArtifactSkillContainer}) {
    if (revealed) zarn::ui::UITweener::Prepare<zarn::ui::TweenAlpha>(revealed->Object());
  }
}

// Runs on each show. The look-ups are simply repeated, while the handlers are attached once under
// the bound_ flag.
void BattleMainUI::BindTemplate() {
  BindReferences();
  _userLevel = Services().PlayerLevel();
  _battleUIWidget = Object().GetComponent<zarn::ui::UIWidget>();
  _battleLeftTimeLabel = Find<zarn::ui::UILabel>(BattleInfoContainer, "leftTimeLabel");
  _battleSectionLabel = Find<zarn::ui::UILabel>(BattleInfoContainer, "sectionLabel");
  _autoBattleToggle = Find<zarn::ui::UIToggle>(AutoBattleContainer, "Checkbox");
  _autoBattleLock = Child(AutoBattleContainer, "Checkbox/Lock");
  _timeScaleSceneObj = Child(AutoBattleContainer, "TimeScale");
  _timeScaleLock = Child(AutoBattleContainer, "TimeScale/Lock");
  _chatButton = Child(MPVEButtonsContainer, "chat_button");
  _voiceButton = Child(MPVEButtonsContainer, "voice_button");
  _microphoneButton = Child(MPVEButtonsContainer, "microphone_button");
  _bossSkillsTimeBar = Find<zarn::ui::UISprite>(BossInfoContainer, "BossSkillsTimeBar");
  _bossSkill = Find<zarn::ui::UISprite>(BossInfoContainer, "BossSkillsTimeBar/Skill");
  // This container is held as a widget and not as an object, so it is tested before its object is
  // taken; Child then receives null when the container is absent.
  _togetherButton = Child(StrategyBtnContainer ? &StrategyBtnContainer->Object() : nullptr, "togetherBtn");
  _separationButton = Child(StrategyBtnContainer ? &StrategyBtnContainer->Object() : nullptr, "separateBtn");
  _strategyBtnCover = Find<zarn::ui::UISprite>(StrategyBtnContainer, "cover");
  _bossSkillBar = BossSkillBarWidget ? BossSkillBarWidget->Object().GetComponent<SkillProgresBar>() : nullptr;
  _bossSickSkillBar = BossSickSkillBarWidget ? BossSickSkillBarWidget->Object().GetComponent<SkillProgresBar>() : nullptr;
  _skillBarGrid = Find<zarn::ui::UIGrid>(PlayerSkillBarContainer, "Skill_Bar_Grid");
  _skillGrid = Find<zarn::ui::UIGrid>(SkillContainer, "Skill_Grid");
  _artifactSkillGrid = Find<zarn::ui::UIGrid>(ArtifactSkillContainer, "Skill_Grid");
  _tweenScale = TenSecondsCountDown ? TenSecondsCountDown->Object().GetComponent<zarn::ui::TweenScale>() : nullptr;
  SetActive(SceneRenderTiersContainer, false);

  if (!bound_) {
    // Handlers are added once per panel object; the template keeps them.
    bound_ = true;
    // The handlers capture a handle and not the raw pointer, so a click that arrives after the
    // panel is gone finds null and does nothing.
    const Handle<BattleMainUI> self(this);
    auto onClick = [self](SceneObject* object, void (BattleMainUI::*method)()) {
      if (!object) return;
      zarn::ui::UIEventListener::Get(*object).onClick = [self, method](SceneObject&) {
        if (BattleMainUI* panel = self.Get()) (panel->*method)();
      };
    };
    onClick(SettingButton, &BattleMainUI::OpenBattleSettingPanel);
    onClick(_chatButton, &BattleMainUI::OpenChatPanel);
    onClick(_togetherButton, &BattleMainUI::OnTogetherClick);
    onClick(_separationButton, &BattleMainUI::OnSeparateClick);
    onClick(BossInfoBtn, &BattleMainUI::OnBossInfoBtnClick);
    if (AutoBattleContainer) {
      zarn::ui::UIEventListener::Get(*AutoBattleContainer).onClick = [self](SceneObject& sender) {
        if (BattleMainUI* panel = self.Get()) panel->OnAutoBattleToggleClick(&sender);
      };
    }
    if (_autoBattleToggle) {
      // The toggle is reset before the handler is added, so this first reset does not reach
      // OnAutoBattleToggleChanged. onChange is a list, and without the bound_ flag each show would
      // append one more handler and a change would be handled several times.
      _autoBattleToggle->SetValue(false);
      _autoBattleToggle->onChange.emplace_back([self] {
        if (BattleMainUI* panel = self.Get()) panel->OnAutoBattleToggleChanged();
      });
    }
  } else if (_autoBattleToggle) {
    _autoBattleToggle->SetValue(false);
  }
  SetText(Find<zarn::ui::UILabel>(_autoBattleToggle, "Label"), Text("ui_battleMainUI_autoBattle"));
  // Sampled once per show. ShowSkillInfoContainer relies on this copy, so a guide that begins
  // later is not noticed until the panel is shown again.
  _isInGuide = Services().IsInGuide();
  // Settings come as floats; the cast cuts off the fraction, so 20.9 would become 20.
  SKILLHINT_LEVEL_LIMIT = static_cast<int>(Services().GlobalSetting("skillHintLevelLimit"));
}

void BattleMainUI::OnFirstFrame() { ChooseBossBars(); }

// --- layout

void BattleMainUI::RefreshContainerState() {
  const BattleTypes type = Type();
  const BattleModules mode = Mode();
  // The first three cases set the same five containers explicitly, on or off, so nothing of an
  // earlier layout remains in them. This matters because the function runs again after each
  // opening effect.
  switch (type) {
    case BattleTypes::RPVP:
      SetActive(MPVEButtonsContainer, false);
      SetActive(BattleInfoContainer, false);
      SetActive(PVPTimeContainer, true);
      SetActive(AutoBattleContainer, false);
      SetActive(SettingButton, true);
      if (mode == BattleModules::PVP_Chaos) {
        // With any setting other than 1 the auto-battle container comes back without its
        // time-scale button. With 1 it stays hidden as set above. The lock is lifted and the
        // toggle reset in both cases.
        if (static_cast<int>(Services().GlobalSetting("chaosMatchAuto")) != 1) {
          SetActive(_timeScaleSceneObj, false);
          _isTimeScaleLock = true;
          SetActive(AutoBattleContainer, true);
        }
        _isAutoBattleLock = false;
        if (_autoBattleToggle) _autoBattleToggle->SetValue(false);
        SetActive(_autoBattleLock, false);
      }
      break;
    case BattleTypes::PVP:
      SetActive(MPVEButtonsContainer, false);
      SetActive(BattleInfoContainer, false);
      SetActive(PVPTimeContainer, true);
      SetActive(AutoBattleContainer, false);
      SetActive(SettingButton, false);
      break;
    case BattleTypes::MPVE:
      SetActive(MPVEButtonsContainer, true);
      SetActive(BattleInfoContainer, false);
      SetActive(PVPTimeContainer, false);
      SetActive(AutoBattleContainer, false);
      SetActive(SettingButton, true);
      if (mode == BattleModules::MPVE_Bounty) SetActive(BountyInfoContainer, true);
      break;
    default:
      SetActive(MPVEButtonsContainer, false);
      SetActive(PVPTimeContainer, false);
      LayOutClientBattle();
      break;
  }
  if (_hasStarRules) SetActive(StarRuleContainer, true);
  OpenSidePanel();
}

void BattleMainUI::LayOutClientBattle() {
  const BattleManager* manager = Manager();
  const BattleModules mode = Mode();
  // Without a boss the battle info is shown. With one it gives way, except in the endless
  // challenge, which still needs the wave number.
  if (!manager || !manager->CurrentBoss()) {
    SetActive(BattleInfoContainer, true);
  } else if (mode == BattleModules::PVE_ENDLESS_CHALLENGE) {
    // The wave only: the time is transparent and the wave takes its height.
    SetActive(BattleInfoContainer, true);
    SetAlpha(_battleLeftTimeLabel, 0);
    if (_battleSectionLabel) {
      zarn::engine::Transform& t = _battleSectionLabel->GetTransform();
      const zarn::engine::Vector3 p = t.LocalPosition();
      t.SetLocalPosition({p.x, 0, p.z});
    }
  } else {
    SetActive(BattleInfoContainer, false);
  }
  if (mode == BattleModules::PVE_World_Boss) {
    SetActive(WorldBossContainer, true);
    // From now on OnFrame refreshes the damage on each frame.
    _isNeedRefreshWorldBossDamage = true;
  }
  const ZarnGamePlay::ClientBattleManager* client = ZarnGamePlay::ClientBattleManager::Instance.Get();
  // During the first battle's guide or a teaching battle the player gets neither the settings nor
  // the auto-battle controls. The client battle may be absent, so it is tested before its flag is
  // read.
  if (Services().IsInFirstBattleGuide() || (client && client->IsInTeachGuide)) {
    SetActive(SettingButton, false);
    SetActive(AutoBattleContainer, false);
  } else {
    SetActive(SettingButton, true);
    ConfigAutoBattleContainer();
  }
  if (Services().StratagemHeroesCount() >= 1) ShowStratagemProgress();
}

void BattleMainUI::OpenSidePanel() {
  const SidePanel side = SidePanelOf(Mode());
  if (!side.name) return;
  if (side.needsBattleTips) {
    const BattleManager* manager = Manager();
    // Without a manager this yields an empty value of the same type as BattleTips. decltype does
    // not evaluate its operand, so the null manager is not touched, and the const reference keeps
    // the temporary alive to the end of the block.
    const auto& tips = manager ? manager->CurrentMapLevelItem()->BattleTips : decltype(manager->CurrentMapLevelItem()->BattleTips){};
    if (!tips || tips->empty()) return;
  }
  std::vector<BattleHudServices::PanelArg> args;
  if (side.withTrue) args.emplace_back(true);
  Services().ShowTipPanel(side.name, args);
}

void BattleMainUI::CloseSidePanel() {
  // The mode is asked again instead of remembering what was opened, so the close request also goes
  // out when missing battle tips kept the panel from opening.
  if (const SidePanel side = SidePanelOf(Mode()); side.name) Services().CloseTipPanel(side.name);
}

void BattleMainUI::DeactiveBattleUI() {
  Object().SetActive(false);
  SetActive(PerfectHint, false);
  // The tip panels belong to the panel manager and not to this object, so hiding the object does
  // not close them.
  CloseSidePanel();
  Services().CloseTipPanel(kSkillTipsPanel);
  Services().CloseTipPanel(kSettingPanel);
}

void BattleMainUI::RefreshBattleMainUI(BattleTypes battleType, BattleStates state, bool isBossBattle) {
  switch (battleType) {
    case BattleTypes::RPVP:
      ShowSkillInfoContainer();
      break;
    case BattleTypes::MPVE:
      ShowSkillInfoContainer();
      ShowBossInfoContainer();
      ShowMembersContainer(kRevealSeconds);
      break;
    case BattleTypes::PVE: {
      // A PVE battle reveals its controls only in this state; a call for another state changes
      // nothing. PVP is not listed at all and falls through to the default.
      if (state != BattleStates::CheckPointBattle) break;
      ShowSkillInfoContainer();
      SetSectionLabel(Services().CurrentBattleSection());
      if (isBossBattle) ShowBossInfoContainer();
      const BattleModules mode = Mode();
      if (mode == BattleModules::PVE_ProfessionChallenge || mode == BattleModules::PVE_ENDLESS_CHALLENGE ||
          mode == BattleModules::PVE_Endless_Tower) {
        ShowMembersContainer(kRevealSeconds);
      }
      break;
    }
    default:
      break;
  }
}

// The alpha fade from 0 to 1 of a container's reveal.
void BattleMainUI::Reveal(zarn::ui::UIWidget* widget, float seconds) {
  if (!widget) return;
  widget->Object().SetActive(true);
  // The alpha drops to 0 at once, so the container does not flash at full strength before the
  // tween's first step. The tween's start is then set to 0 explicitly, whatever Begin took as its
  // starting value.
  widget->SetAlpha(0);
  zarn::ui::TweenAlpha* tween = zarn::ui::TweenAlpha::Begin(widget->Object(), seconds, 1);
  if (tween) tween->from = 0;
}

void BattleMainUI::ShowSkillInfoContainer() {
  // RefreshBattleMainUI can ask for this repeatedly during a battle. Without the flag each call
  // would restart the fade from transparent.
  if (_isSkillContainerShowing) return;
  _isSkillContainerShowing = true;
  Reveal(SkillContainer, kRevealSeconds);
  Reveal(PlayerSkillBarContainer, kRevealSeconds);
  const BattleManager* manager = Manager();
  // The artifact area appears if the team may use its artifact skill or if the level brings battle
  // skills of its own; either is enough.
  if (manager && (manager->CanUseArtifactSkill() || !manager->CurrentMapLevelItem()->BattleSkills.empty())) {
    Reveal(ArtifactSkillContainer, kRevealSeconds);
  }
  if (_isInGuide && Services().IsInFirstBattleGuide()) Services().IntoFirstBattleGuideMode(*this);
}

void BattleMainUI::HideSkillInfoContainer() {
  if (!_isSkillContainerShowing) return;
  _isSkillContainerShowing = false;
  // The buttons are told first, then the three containers turn transparent. They are not
  // deactivated here, and the next Reveal fades them in again.
  NotificationCenter::GetInstance().PostNotification(Events::HIDE_SKILL_BUTTON);
  SetAlpha(SkillContainer, 0);
  SetAlpha(PlayerSkillBarContainer, 0);
  SetAlpha(ArtifactSkillContainer, 0);
}

void BattleMainUI::SetSkillHintAlpha(float alpha) { SetAlpha(SkillHintContainer, alpha); }

void BattleMainUI::ShowPlayerSkillBar(ZarnGamePlay::Actor& actor) {
  const SceneObject& object = actor.Object();
  // A boss uses one of the panel's own bars further down. Actors with one of the six tags in the
  // loop get a bar over themselves, and an actor with another tag gets none.
  if (!object.CompareTag("Boss")) {
    for (const char* tag : {"Alliance", "Player", "Enemy", "Summon", "Hostage", "Npc"}) {
      if (object.CompareTag(tag)) return EnemySkillProgressBar::ShowOver(actor);
    }
    return;
  }
  // The next line reads the skill's item, so a boss that is not casting has to leave here.
  if (!actor.CurrentSkill) return;
  // A skill with an operation hint goes to the second bar and one without to the normal bar. If
  // the chosen bar was not found, nothing is shown.
  const bool hint = actor.CurrentSkill->Item->BossSkillBarOperationHint != ZarnGamePlay::SkillOperationHint::None;
  if (SkillProgresBar* bar = hint ? _bossSickSkillBar : _bossSkillBar) bar->InitProgressBar(actor);
}

// --- effects and small handlers

void BattleMainUI::PlayBattleStartEffect(std::function<void()> callBack) {
  PlayEffect(BattleStartEffect, kBattleStartSound, std::move(callBack));
}

void BattleMainUI::PlayNemesisIncomingEffect(std::function<void()> callBack) {
  PlayEffect(NemesisIncomingEffect, kNemesisIncomingSound, std::move(callBack));
}

void BattleMainUI::PlayEffect(SceneObject* effect, int sound, std::function<void()> callBack) {
  Replay(effect);
  Services().PlayOneShotAudio(sound);
  if (!IsActiveAndEnabled()) {
    // Nothing would wait the 1.5 s: the caller goes on at once.
    if (callBack) callBack();
    return;
  }
  // The callback is kept in the panel and not in the routine, so OnDeactivated can still run it
  // after stopping the routine.
  if (callBack) pendingEffectCallbacks_.push_back(std::move(callBack));
  StartRoutine(EffectEnds());
}

// Waits, hides both effects and lays out the containers before the callbacks run, so a caller
// continues with the panel already in its battle layout.
zarn::engine::Routine BattleMainUI::EffectEnds() {
  co_await WaitSeconds(kEffectSeconds);
  SetActive(BattleStartEffect, false);
  SetActive(NemesisIncomingEffect, false);
  RefreshContainerState();
  RunEffectCallbacks();
}

void BattleMainUI::RunEffectCallbacks() {
  // The list is emptied by the swap before the first call. A callback that plays another effect
  // adds to the fresh list without disturbing this loop, and none is run twice.
  std::vector<std::function<void()>> callbacks;
  callbacks.swap(pendingEffectCallbacks_);
  for (auto& callback : callbacks) callback();
}

void BattleMainUI::SetMaskState(bool state) {
  if (MaskContainer && MaskContainer->ActiveSelf() != state) MaskContainer->SetActive(state);
}

void BattleMainUI::ShowPerfectHint() { Replay(PerfectHint); }

void BattleMainUI::SetMarkdeEffect(bool state, int localeKey) {
  SetActive(MarkedTip, state);
  // The number becomes part of the text key: 3 gives "skill_marked_3". When hiding, the label
  // keeps its old text.
  if (state) SetText(MarkedTipLabel, Text("skill_marked_" + std::to_string(localeKey)));
}

void BattleMainUI::OpenBattleSettingPanel() { Services().ShowTipPanel(kSettingPanel, {}); }

void BattleMainUI::OpenChatPanel() { Services().ShowScriptPanel("ChatPanel"); }

void BattleMainUI::OnClosePanelByDevice() {
  // The device's close key works as a switch: with the settings closed it opens them, and with
  // them open it resumes the battle and closes them.
  if (!Services().IsTipPanelOpen(kSettingPanel)) {
    OpenBattleSettingPanel();
    return;
  }
  if (BattleManager* manager = Manager()) manager->ResumeBattle();
  Services().CloseTipPanel(kSettingPanel);
}

void BattleMainUI::OnShowBattleUI(const std::any*, ZarnNotification::ZarnEventArgs*) { SetRootAlpha(1); }
void BattleMainUI::OnHideBattleUI(const std::any*, ZarnNotification::ZarnEventArgs*) { SetRootAlpha(0); }

void BattleMainUI::SetRootAlpha(float alpha) {
  // Fades the whole panel through its root widget, or through a UIPanel on the same object if
  // there is no widget. Without either the call has no effect.
  if (_battleUIWidget) _battleUIWidget->SetAlpha(alpha);
  else if (auto* panel = Object().GetComponent<zarn::ui::UIPanel>()) panel->SetAlpha(alpha);
}

void BattleMainUI::OnGameEnterForeground(const std::any*, ZarnNotification::ZarnEventArgs*) {
  // Returning to the game opens the settings for PVE alone, and not while a loading panel is up.
  if (Type() == BattleTypes::PVE && !Services().IsInLoadingPanel()) OpenBattleSettingPanel();
}

void BattleMainUI::OnMessage(std::string_view message) {
  // Messages arrive as method names, so these strings must match what the senders use. A message
  // that is not listed is ignored.
  if (message == "OnTimeScaleBtnClicked") OnTimeScaleBtnClicked();
  else if (message == "OnMusicButtonClicked") OnMusicButtonClicked();
  else if (message == "OnClickSkipPVPBattle") OnClickSkipPVPBattle();
  else if (message == "OnAutoBattleToggleClick") OnAutoBattleToggleClick(AutoBattleContainer);
}

// --- life

void BattleMainUI::OnActivated() {
  // The handlers are bound to the raw this pointer, so the subscriptions must not outlive the
  // panel; OnDeactivated releases them.
  subscriptions_.Subscribe({
      {Events::GAME_ENTER_FOREGROUND, EventHandler::Bind<&BattleMainUI::OnGameEnterForeground>(this)},
      {Events::SHOW_BATTLE_UI, EventHandler::Bind<&BattleMainUI::OnShowBattleUI>(this)},
      {Events::HIDE_BATTLE_UI, EventHandler::Bind<&BattleMainUI::OnHideBattleUI>(this)},
  });
}

void BattleMainUI::OnDeactivated() {
  subscriptions_.Release();
  // The routines (the skip count-down, the effects' waits) end with the
  // activation; a caller waiting for an effect still gets its call.
  StopAllRoutines();
  RunEffectCallbacks();
}

void BattleMainUI::OnFrame() {
  const float dt = zarn::engine::Time::DeltaTime();
  RefreshBossBars();
  RefreshLeftTime();
  // Strategy and world boss work is skipped unless its flag is set; the boss bars, the time and
  // the escort progress are stepped on each frame.
  if (_strategyActive) StepStrategy(dt);
  StepStratagemProgress(dt);
  if (_isNeedRefreshWorldBossDamage) RefreshWorldBossDamage();
  if (Type() == BattleTypes::MPVE) {
    // The timer is tested before this frame's time is added, and the time is added after a reset
    // as well, so no frame is lost. With an interval of 1 and frames of 0.5 the ping is first
    // refreshed on the third frame and then on every second one.
    if (_wifiTimer >= _wifiRefreshTime) {
      RefreshPing();
      _wifiTimer = 0;
    }
    _wifiTimer += dt;
  }
}

}  // namespace ZarnGameUI

/*
 * Registers the battle screen with the Lua state, so that scripts can drive the panel, its skill
 * buttons and its count-down widgets by name. A member is bound by pointer where scripts can call
 * it as it stands, and through a small lambda where something must be adapted, such as an int for
 * an enum or a plain object for a shared pointer. Both button classes get their common members
 * from one template, and macros turn widget references into read-write properties. The
 * registration keeps no state of its own: it all happens in one call of RegisterBattleHudBindings.
 */
#include "battle/hud/BattleHudBindings.h"

#include "battle/actors/Actor.h"
#include "battle/flow/BattleManager.h"
#include "battle/hud/ArtifactSkillButton.h"
#include "battle/hud/BattleMainUI.h"
#include "battle/hud/BattlePanelLink.h"
#include "battle/hud/CountDownClock.h"
#include "battle/hud/CountDownLabel.h"
#include "battle/hud/SkillButton.h"
#include "battle/hud/SkillProgresBar.h"
#include "battle/skills/Skill.h"
#include "platform/script/Class.h"
#include "platform/script/EngineHandlePolicy.h"
#include "platform/ui/UIGrid.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISprite.h"
#include "platform/ui/UITweener.h"

#include <functional>

namespace ZarnGameUI {

namespace {

// A template reference the scripts read and replace.
#define ZARN_BUTTON_REF(cls, T, name) \
  cls.Property(#name, [](T& b) { return b.name; }, [](T& b, decltype(T::name) value) { b.name = value; });

// What both skill buttons offer the scripts.
template <class B>
void BindSharedButtonMembers(zarn::script::Class<B>& cls) {
  // The lambdas take B&, so they also fit members that B inherits: a pointer to an inherited
  // member has the base class in its type. InitSkillData gets a plain reference from the script
  // and turns it into a shared pointer, which needs a skill that is already held by one. The
  // status crosses as a number in both directions, so scripts must pass a value of the button's
  // own SkillStatus; for the artifact button 3 is InCD.
  cls.Method("OnClick", [](B& b) { b.OnClick(); })
      .Method("OnPress", [](B& b, bool pressed) { b.OnPress(pressed); })
      .Method("TweenFillPressFinished", [](B& b) { b.TweenFillPressFinished(); })
      .Method("InitSkillData", [](B& b, ZarnGamePlay::Skill& skill) { b.InitSkillData(skill.shared_from_this()); })
      .Method("RefreshActor", &B::RefreshActor)
      .Method("SetStatus", [](B& b, int status) { b.SetStatus(static_cast<typename B::SkillStatus>(status)); })
      .Method("DisableSkillButton", &B::DisableSkillButton)
      .Method("SetSkillButtonToReady", &B::SetSkillButtonToReady)
      .Property("Status", [](B& b) { return static_cast<int>(b.Status()); })
      .Property("SkillId", [](B& b) { return b.SkillId; }, [](B& b, int id) { b.SkillId = id; })
      .Property("CanClick", [](B& b) { return b.CanClick; }, [](B& b, bool can) { b.CanClick = can; })
      .Property("Owner", [](B& b) { return b.Owner.Get(); },
                [](B& b, ZarnGamePlay::Actor* owner) { b.Owner = zarn::engine::Handle<ZarnGamePlay::Actor>(owner); });
  // The property gets the member's own name through #name, so renaming a reference in C++ also
  // renames it for the scripts. The setter takes exactly the member's declared type through
  // decltype. The macro brings its own semicolon, which is why these lines have none.
  ZARN_BUTTON_REF(cls, B, SkillIcon)
  ZARN_BUTTON_REF(cls, B, SkillCDCircle)
  ZARN_BUTTON_REF(cls, B, SkillCDCover)
  ZARN_BUTTON_REF(cls, B, DisableCover)
  ZARN_BUTTON_REF(cls, B, SlienceCover)
  ZARN_BUTTON_REF(cls, B, TriggerParticleFx)
  ZARN_BUTTON_REF(cls, B, CountDownWidget)
  ZARN_BUTTON_REF(cls, B, JobIcon)
  ZARN_BUTTON_REF(cls, B, TweenFillPress)
}

}  // namespace

// The class and method names given as strings are what scripts look up, so they must stay as they
// are even when the C++ side is renamed.
void RegisterBattleHudBindings(lua_State* L) {
  using M = BattleMainUI;
  using Action = std::function<void()>;
  auto panel = zarn::script::Class<M>(L, "ZarnGameUI", "BattleMainUI");
  // Two functions in one Method call register two forms under the same name. PlayBattleStartEffect
  // without an argument plays with no callback, and with one it passes the script's function on;
  // InsertSkillButtons takes either a list of actors or a single actor.
  panel.Method("DeactiveBattleUI", &M::DeactiveBattleUI)
      .Method("RefreshBattleStar", &M::RefreshBattleStar)
      .Method("RefreshBountySectionLabel", &M::RefreshBountySectionLabel)
      .Method("SetAutoBattleState", &M::SetAutoBattleState)
      .Method("OnAutoBattleToggleClick", &M::OnAutoBattleToggleClick)
      .Method("SetAutoBattleToggleValue", &M::SetAutoBattleToggleValue)
      .Method("RefreshContainerState", &M::RefreshContainerState)
      .Method("OnTimeScaleBtnClicked", &M::OnTimeScaleBtnClicked)
      .Method("OnMusicButtonClicked", &M::OnMusicButtonClicked)
      .Method("ConfigBossInfoBtn", &M::ConfigBossInfoBtn)
      .Method("ConfigTaskInfoContainer", &M::ConfigTaskInfoContainer)
      .Method("ShowTaskInfoContainer", &M::ShowTaskInfoContainer)
      .Method("RefreshBattleMainUI",
              [](M& m, int type, int state, bool isBossBattle) {
                // Scripts send the battle type and state as plain numbers. The order of both enums
                // is therefore part of the script interface, and inserting a value in the middle
                // would change what existing scripts ask for.
                m.RefreshBattleMainUI(static_cast<ZarnGamePlay::BattleTypes>(type),
                                      static_cast<ZarnGamePlay::BattleStates>(state), isBossBattle);
              })
      .Method("HideBossInfoContainer", &M::HideBossInfoContainer)
      .Method("ShowBossInfoContainer", &M::ShowBossInfoContainer)
      .Method("HideSkillInfoContainer", &M::HideSkillInfoContainer)
      .Method("ShowSkillInfoContainer", &M::ShowSkillInfoContainer)
      .Method("ShowStarRuleContainer", &M::ShowStarRuleContainer)
      .Method("HideStarRuleContainer", &M::HideStarRuleContainer)
      .Method("ShowBossSkillsTime", &M::ShowBossSkillsTime)
      .Method("ShowMembersContainer", &M::ShowMembersContainer)
      .Method("HideMembersContainer", &M::HideMembersContainer)
      .Method("InsertMemberButtons", [](M& m, std::vector<ZarnGamePlay::Actor*> actors) { m.InsertMemberButtons(actors); })
      .Method("RefreshMemberButtons", &M::RefreshMemberButtons)
      .Method("CanShowTeamFrame", &M::CanShowTeamFrame)
      .Method("SetMaskState", &M::SetMaskState)
      .Method("PlayBattleStartEffect", [](M& m) { m.PlayBattleStartEffect(nullptr); },
              [](M& m, Action callBack) { m.PlayBattleStartEffect(std::move(callBack)); })
      .Method("PlayNemesisIncomingEffect", [](M& m) { m.PlayNemesisIncomingEffect(nullptr); },
              [](M& m, Action callBack) { m.PlayNemesisIncomingEffect(std::move(callBack)); })
      .Method("ShowPVPContaier", &M::ShowPVPContaier)
      .Method("OnClickSkipPVPBattle", &M::OnClickSkipPVPBattle)
      .Method("ConfigEnergyBallContainer", &M::ConfigEnergyBallContainer)
      .Method("CanFlyToCollectEnergy", &M::CanFlyToCollectEnergy)
      .Method("GetCurrentEnergyBallPosition", &M::GetCurrentEnergyBallPosition)
      .Method("AddEnergy", &M::AddEnergy)
      .Method("AddEnergyShownCount", &M::AddEnergyShownCount)
      .Method("ClearEnergyBall", &M::ClearEnergyBall)
      .Method("SetMarkdeEffect", &M::SetMarkdeEffect)
      .Method("InitBossBuffIcon", &M::InitBossBuffIcon)
      .Method("RemoveUsedIconTexture", &M::RemoveUsedIconTexture)
      .Method("ShowBuffIcon", &M::ShowBuffIcon)
      .Method("RefreshBuffIcon", &M::RefreshBuffIcon)
      .Method("RemoveBuffIcon", &M::RemoveBuffIcon)
      .Method("CanShowBossIntroduce", &M::CanShowBossIntroduce)
      .Method("OnClosePanelByDevice", &M::OnClosePanelByDevice)
      .Method("ShowPerfectHint", &M::ShowPerfectHint)
      .Method("InsertSkillButtons", [](M& m, std::vector<ZarnGamePlay::Actor*> actors) { m.InsertSkillButtons(actors); },
              [](M& m, ZarnGamePlay::Actor& actor) { m.InsertSkillButtons(actor); })
      .Method("ChangeSkillButton",
              [](M& m, int oldSkillId, ZarnGamePlay::Skill& skill) { m.ChangeSkillButton(oldSkillId, skill.shared_from_this()); })
      .Method("GetSkillButtonById", &M::GetSkillButtonById)
      .Method("GetArtifactSkillButton", &M::GetArtifactSkillButton)
      .Method("SetSkillButtonsStatus", &M::SetSkillButtonsStatus)
      .Method("EnableSkillButtons", &M::EnableSkillButtons)
      .Method("DisableSkillButtons", &M::DisableSkillButtons)
      .Method("HideSkillButtons", &M::HideSkillButtons)
      .Method("ShowReleaseSkillHint", &M::ShowReleaseSkillHint)
      .Method("ShowPlayerSkillBar", &M::ShowPlayerSkillBar)
      .Method("ShowBeCastingSkillIcon", &M::ShowBeCastingSkillIcon)
      .Method("GetSkillBarGrid", &M::GetSkillBarGrid);
  // The authored references, read and replaced by the scripts.
#define ZARN_HUD_REF(name, kind) \
  panel.Property(#name, [](M& m) { return m.name; }, [](M& m, M::kind##Ref value) { m.name = value; });
#include "battle/hud/BattleMainUIReferences.def"
#undef ZARN_HUD_REF
  // Written out with its full type, UILabel*, where the reference list above derives the type of a
  // property from its kind.
  panel.Property("_hPValue", [](M& m) { return m._hPValue; }, [](M& m, zarn::ui::UILabel* value) { m._hPValue = value; });

  // The coordinator hands the scripts its panel.
  zarn::script::Class<ZarnGamePlay::BattleManager>(L, "ZarnGamePlay", "BattleManager")
      .Property(
          "BattleUI", [](ZarnGamePlay::BattleManager& manager) -> M* { return BattlePanelLink::PanelOf(manager); },
          [](ZarnGamePlay::BattleManager& manager, M* panel) {
            // Scripts deal with the panel itself while the manager holds a link to it. An
            // assignment wraps the panel in a new link, and a null panel clears the manager's
            // link; reading goes the other way through PanelOf.
            manager.SetBattleUI(panel ? std::make_shared<BattlePanelLink>(panel) : nullptr);
          });

  using B = SkillButton;
  auto skillButton = zarn::script::Class<B>(L, "ZarnGameUI", "SkillButton");
  // The common members come from the template, so a member added there appears on both buttons.
  // What follows below exists on SkillButton alone.
  BindSharedButtonMembers(skillButton);
  // The scripts pass the clicked object here, but the C++ method takes no argument, so the lambda
  // drops it. The guide data further down arrives as a vector by value and is moved on, which
  // spares a second copy.
  skillButton.Method("OnClickReviveBtn", [](B& b, zarn::engine::SceneObject*) { b.OnClickReviveBtn(); })
      .Method("Revive", &B::Revive)
      .Method("GetRevivePrice", &B::GetRevivePrice)
      .Method("SetPointAvatarGuide", [](B& b, std::vector<float> guideData) { b.SetPointAvatarGuide(std::move(guideData)); });
  // References that the artifact button does not offer to scripts. The macro reads b.name
  // directly, so a misspelt name fails to compile instead of giving scripts a dead property.
  ZARN_BUTTON_REF(skillButton, B, ReviveBtn)
  ZARN_BUTTON_REF(skillButton, B, ReviveTable)
  ZARN_BUTTON_REF(skillButton, B, ReviveCostCoin)
  ZARN_BUTTON_REF(skillButton, B, ReviveCostDiamond)
  ZARN_BUTTON_REF(skillButton, B, ReviveCostLabel)
  ZARN_BUTTON_REF(skillButton, B, AutoReviveSceneObj)
  ZARN_BUTTON_REF(skillButton, B, AutoReviveTweenRotation)
  ZARN_BUTTON_REF(skillButton, B, AutoReviveLeftTime)
  ZARN_BUTTON_REF(skillButton, B, ChargeUI)
  ZARN_BUTTON_REF(skillButton, B, ReleaseCount)
  ZARN_BUTTON_REF(skillButton, B, ChargeCDCircle)
  ZARN_BUTTON_REF(skillButton, B, ChargeCDCover)
  ZARN_BUTTON_REF(skillButton, B, SelectEffect)
  ZARN_BUTTON_REF(skillButton, B, BanSceneObject)
  ZARN_BUTTON_REF(skillButton, B, CancelCDCircle)

  auto artifactButton = zarn::script::Class<ArtifactSkillButton>(L, "ZarnGameUI", "ArtifactSkillButton");
  // The artifact button offers scripts the common set and nothing more; its event handlers stay on
  // the C++ side. The macro is dropped after this point, so further button references have to be
  // added above it.
  BindSharedButtonMembers(artifactButton);
#undef ZARN_BUTTON_REF

  using CL = CountDownLabel;
  zarn::script::Class<CL>(L, "ZarnGameUI", "CountDownLabel")
      .Method("StartCountDown",
              [](CL& l, float duration, int showType, bool showingInLast) {
                // The show type arrives as a number and is cast without conversion, so scripts
                // must use the values of CountDownType.
                l.StartCountDown(duration, static_cast<CL::CountDownType>(showType), showingInLast);
              })
      .Method("StopCountDown", &CL::StopCountDown)
      .Method("HideTimeLabel", &CL::HideTimeLabel)
      .Method("ConfigLabelByShowType", &CL::ConfigLabelByShowType);
  // Scripts can start this clock but get no stop for it here, unlike the label above.
  zarn::script::Class<CountDownClock>(L, "ZarnGameUI", "CountDownClock").Method("StartCountDown", &CountDownClock::StartCountDown);
}

}  // namespace ZarnGameUI

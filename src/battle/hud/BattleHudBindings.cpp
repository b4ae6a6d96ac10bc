#include "battle/hud/BattleHudBindings.h"

#include "battle/actors/Actor.h"
#include "battle/flow/BattleManager.h"
#include "battle/hud/ArtifactSkillButton.h"
#include "battle/hud/BattleMainUI.h"
#include "battle/hud/BattlePanelLink.h"
#include "battle/hud/CountDownClock.h"
#include "battle/hud/CountDownLabel.h"
#include "battle/hud/SkillButton.h"
#include "battle/skills/Skill.h"
#include "platform/script/Class.h"
#include "platform/script/EngineHandlePolicy.h"
#include "platform/ui/UIGrid.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISprite.h"

#include <functional>

namespace ZarnGameUI {

void RegisterBattleHudBindings(lua_State* L) {
  using M = BattleMainUI;
  using Action = std::function<void()>;
  auto panel = zarn::script::Class<M>(L, "ZarnGameUI", "BattleMainUI");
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
      .Method("GetSkillBarGrid", &M::GetSkillBarGrid);
  // The authored references, read and replaced by the scripts.
#define ZARN_HUD_REF(name, kind) \
  panel.Property(#name, [](M& m) { return m.name; }, [](M& m, M::kind##Ref value) { m.name = value; });
#include "battle/hud/BattleMainUIReferences.def"
#undef ZARN_HUD_REF
  panel.Property("_hPValue", [](M& m) { return m._hPValue; }, [](M& m, zarn::ui::UILabel* value) { m._hPValue = value; });

  // The coordinator hands the scripts its panel.
  zarn::script::Class<ZarnGamePlay::BattleManager>(L, "ZarnGamePlay", "BattleManager")
      .Property("BattleUI", [](ZarnGamePlay::BattleManager& manager) -> M* { return BattlePanelLink::PanelOf(manager); });

  using B = SkillButton;
  zarn::script::Class<B>(L, "ZarnGameUI", "SkillButton")
      .Method("OnClick", &B::OnClick)
      .Method("OnPress", &B::OnPress)
      .Method("TweenFillPressFinished", &B::TweenFillPressFinished)
      .Method("InitSkillData", [](B& b, ZarnGamePlay::Skill& skill) { b.InitSkillData(skill.shared_from_this()); })
      .Method("RefreshActor", &B::RefreshActor)
      .Method("SetStatus", [](B& b, int status) { b.SetStatus(static_cast<B::SkillStatus>(status)); })
      .Method("DisableSkillButton", &B::DisableSkillButton)
      .Method("OnClickReviveBtn", [](B& b, zarn::engine::SceneObject*) { b.OnClickReviveBtn(); })
      .Method("Revive", &B::Revive)
      .Method("GetRevivePrice", &B::GetRevivePrice)
      .Method("SetSkillButtonToReady", &B::SetSkillButtonToReady)
      .Property("Status", [](B& b) { return static_cast<int>(b.Status()); })
      .Property("SkillId", &B::SkillId)
      .Property("CanClick", &B::CanClick);

  using A = ArtifactSkillButton;
  zarn::script::Class<A>(L, "ZarnGameUI", "ArtifactSkillButton")
      .Method("OnClick", &A::OnClick)
      .Method("InitSkillData", [](A& a, ZarnGamePlay::Skill& skill) { a.InitSkillData(skill.shared_from_this()); })
      .Method("RefreshActor", &A::RefreshActor)
      .Method("SetStatus", [](A& a, int status) { a.SetStatus(static_cast<A::SkillStatus>(status)); })
      .Method("OnPress", &A::OnPress)
      .Method("TweenFillPressFinished", &A::TweenFillPressFinished)
      .Method("DisableSkillButton", &A::DisableSkillButton)
      .Method("SetSkillButtonToReady", &A::SetSkillButtonToReady)
      .Property("Status", [](A& a) { return static_cast<int>(a.Status()); })
      .Property("SkillId", &A::SkillId)
      .Property("CanClick", &A::CanClick);

  using CL = CountDownLabel;
  zarn::script::Class<CL>(L, "ZarnGameUI", "CountDownLabel")
      .Method("StartCountDown",
              [](CL& l, float duration, int showType, bool showingInLast) {
                l.StartCountDown(duration, static_cast<CL::CountDownType>(showType), showingInLast);
              })
      .Method("StopCountDown", &CL::StopCountDown)
      .Method("HideTimeLabel", &CL::HideTimeLabel)
      .Method("ConfigLabelByShowType", &CL::ConfigLabelByShowType);
  zarn::script::Class<CountDownClock>(L, "ZarnGameUI", "CountDownClock").Method("StartCountDown", &CountDownClock::StartCountDown);
}

}  // namespace ZarnGameUI

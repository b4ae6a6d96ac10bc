// The battle panel from the scripts: reached through the coordinator, its
// operations called, its references read and replaced.
#include "HudFixture.h"

#include "battle/hud/ArtifactSkillButton.h"
#include "battle/hud/BattleHudBindings.h"
#include "battle/hud/SkillButton.h"
#include "battle/hud/BattlePanelLink.h"
#include "battle/flow/BattleFlowBindings.h"
#include "platform/script/EngineHandlePolicy.h"
#include "platform/script/Stack.h"
#include "platform/script/State.h"
#include "shell/bindings/HelperBindings.h"
#include "shell/bindings/ShellBindings.h"

namespace hud_test {
namespace {

// Runs Lua scripts against an open battle panel and checks the effects from the C++ side. SetUp
// registers the bindings, opens the panel and hands the battle manager a link to it, so a script
// reaches the panel as BattleManager.Instance.BattleUI. Scripts leave their results in Lua
// globals, which Global reads back with a type. The buttons take another way: they are pushed into
// the Lua state directly as typed pointers.
class HudBindingsTest : public HudTest {
protected:
  void SetUp() override {
    HudTest::SetUp();
    RegisterShellBindings(state.L());
    RegisterHelperBindings(state.L());
    ZarnGamePlay::RegisterBattleFlowBindings(state.L());
    ZarnGameUI::RegisterBattleHudBindings(state.L());
    Open(BattleTypes::PVE, BattleModules::PVE_Normal);
    link = std::make_shared<ZarnGameUI::BattlePanelLink>(panel);
    manager->SetBattleUI(link);
  }
  // Leaves the Lua stack as it found it: one push, one read at the top, one pop. The value is
  // taken before the pop, so T must not point into memory owned by Lua; the tests use bool and
  // int.
  template <class T> T Global(const char* name) {
    lua_getglobal(state.L(), name);
    T value = zarn::script::Stack<zarn::script::Key<T>>::Get(state.L(), -1);
    lua_pop(state.L(), 1);
    return value;
  }
  zarn::script::State state;
  // Kept by the fixture as well as given to the manager, so a test can still call through it after
  // the panel is destroyed.
  std::shared_ptr<ZarnGameUI::BattlePanelLink> link;
};

TEST_F(HudBindingsTest, ScriptsDriveThePanelThroughTheCoordinator) {
  // With three balls the first AddEnergy reserves ball 1, and canFly is still true because ball 2
  // can be flown to as well; only the third energy would burst the set. TaskContainer is replaced
  // after the task text is written, so the text lands in the original container.
  ASSERT_TRUE(state.Run(R"(
    local ui = ZarnGamePlay.BattleManager.Instance.BattleUI
    ui:SetMaskState(true)
    ui:ConfigEnergyBallContainer(3)
    first = ui:AddEnergy()
    canFly = ui:CanFlyToCollectEnergy()
    ui:InitBossBuffIcon()
    ui:ShowBuffIcon(7, "Icons/a", 10, 99, 2, 0)
    ui:ShowTaskInfoContainer("beat them", false)
    ui.TaskContainer = ui.MaskContainer
    same = ui.TaskContainer == ui.MaskContainer
    noButton = ui:GetSkillButtonById(5) == nil
  )", "test"));
  EXPECT_TRUE(Global<bool>("noButton"));
  EXPECT_TRUE(Active("MaskContainer"));
  EXPECT_EQ(Global<int>("first"), 1);
  EXPECT_TRUE(Global<bool>("canFly"));
  EXPECT_EQ(panel->UsedBuffIcons().size(), 1u);
  EXPECT_EQ(LabelText("TaskContainer/Bg/Label"), "beat them");
  EXPECT_TRUE(Global<bool>("same"));
  // Compares addresses, so the assignment in Lua must have changed the panel's own field and not a
  // copy held by the script.
  EXPECT_EQ(panel->TaskContainer, &At("MaskContainer"));
}

TEST_F(HudBindingsTest, ScriptsReadAndReplaceTheButtonsReferencesAndOfferAGuide) {
  auto* button = zarn::engine::SceneManager::Instantiate(PanelTemplate("SkillButton"), nullptr)->GetComponent<ZarnGameUI::SkillButton>();
  auto* artifact =
      zarn::engine::SceneManager::Instantiate(PanelTemplate("ArtifactSkillButton"), nullptr)->GetComponent<ZarnGameUI::ArtifactSkillButton>();
  // Each push leaves one value on the stack and lua_setglobal takes it off again, so the stack is
  // balanced before the script runs.
  zarn::script::Stack<ZarnGameUI::SkillButton*>::Push(state.L(), button);
  lua_setglobal(state.L(), "button");
  zarn::script::Stack<ZarnGameUI::ArtifactSkillButton*>::Push(state.L(), artifact);
  lua_setglobal(state.L(), "artifact");
  ASSERT_TRUE(state.Run(R"(
    button.SelectEffect = button.TriggerParticleFx
    artifact.TriggerParticleFx = button.BanSceneObject
    spinner = button.AutoReviveSceneObj ~= nil
    button.CanClick = false
    button:SetPointAvatarGuide({5, 1, 0, 0})
    button:OnClick()
    status = artifact.Status
  )", "test"));
  EXPECT_EQ(button->SelectEffect, button->TriggerParticleFx);
  EXPECT_EQ(artifact->TriggerParticleFx, button->BanSceneObject);
  EXPECT_TRUE(Global<bool>("spinner"));
  EXPECT_FALSE(button->CanClick);
  // The four numbers of the Lua table arrive in order, and exactly one guide call is recorded
  // although the button is tapped with CanClick false.
  EXPECT_EQ(CallsOf("hud.Guide"), Calls{"hud.Guide TriggerPointAvatarGuide 5 1 0 0"});
  // The enumeration reaches Lua as a plain number. This button was never bound to a skill, so it
  // still has its starting status.
  EXPECT_EQ(Global<int>("status"), 0);
}

TEST_F(HudBindingsTest, APanelThatIsGoneReadsAsNil) {
  zarn::engine::SceneObject::Destroy(&panel->Object());
  // Destruction is carried out at the end of a frame, so without this step the panel would still
  // be there for the script.
  engine->Frame(kDt);
  // The manager still holds the link at this point. The script must see nil because the panel
  // behind the link is gone, not because the link was removed.
  ASSERT_TRUE(state.Run("gone = ZarnGamePlay.BattleManager.Instance.BattleUI == nil", "test"));
  EXPECT_TRUE(Global<bool>("gone"));
  // The flow's calls through the link change nothing and do not crash.
  link->RefreshContainerState();
  link->SetSkillHintAlpha(1);
}

}  // namespace
}  // namespace hud_test

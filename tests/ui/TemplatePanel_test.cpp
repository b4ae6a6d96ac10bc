// The template panel base (placement, activation, the close before a show),
// the panel manager's clearing and look-up, and the scripts' surface of any
// template panel with its parameter array.
#include "UiTestSupport.h"

#include "platform/engine/Vector3.h"
#include "platform/script/EngineHandlePolicy.h"
#include "platform/script/State.h"
#include "ui/TemplatePanel.h"
#include "ui/UiBindings.h"

#include <vector>

namespace {

using namespace ui_test;
using AssetBundleManagement::AssetUnloadMode;
using zarn::engine::Vector3;
using ZarnGameUI::PanelParam;
using ZarnGameUI::PanelParams;
using ZarnGameUI::TemplatePanel;
using ZarnGameUI::UIManager;

// Keeps what it was shown with; may skip the base behaviour.
class RecordingPanel : public TemplatePanel {
public:
  // When false, the base step that activates the object is left out, so a show leaves the panel as
  // inactive as it was.
  bool runBase = true;
  std::vector<PanelParams> shown;
  // The parameters are stored before the base is called, so a show is counted even when the base
  // step is skipped.
  void OnShowCompleted(const PanelParams& param) override {
    shown.push_back(param);
    if (runBase) TemplatePanel::OnShowCompleted(param);
  }
};

class TemplatePanelTest : public UiFixture {
protected:
  // The panel starts without a parent and with an unusual position and scale, so a test can see
  // that Show resets them to 0 and 1.
  RecordingPanel& MakePanel(const std::string& name) {
    SceneObject& o = SceneObject::Create(name);
    o.GetTransform().SetLocalPosition(Vector3(5, 6, 7));
    o.GetTransform().SetLocalScale(Vector3(2, 2, 2));
    return *o.AddComponent<RecordingPanel>();
  }
};

TEST_F(TemplatePanelTest, ShowPlacesThePanelUnderTheContainerOfItsUnloadMode) {
  struct Case {
    AssetUnloadMode mode;
    bool resident;
  };
  // Resident and NeverUnload share the resident container; only Normal goes to the destroyable
  // one.
  for (const Case c : {Case{AssetUnloadMode::Normal, false}, Case{AssetUnloadMode::Resident, true},
                       Case{AssetUnloadMode::NeverUnload, true}}) {
    RecordingPanel& panel = MakePanel("Panel");
    // Switched off first, so that being active afterwards can only come from the show.
    panel.Object().SetActive(false);
    panel.Show(c.mode, {std::int64_t{1}});
    EXPECT_EQ(panel.Object().Parent(), c.resident ? resident : destroyable) << static_cast<int>(c.mode);
    EXPECT_EQ(panel.Object().GetTransform().LocalPosition(), Vector3(0, 0, 0));
    EXPECT_EQ(panel.Object().GetTransform().LocalScale(), Vector3(1, 1, 1));
    EXPECT_TRUE(panel.Object().ActiveSelf());
    EXPECT_EQ(panel.CurrentPanel(), &panel.Object());
    ASSERT_EQ(panel.shown.size(), 1u);
    EXPECT_EQ(panel.shown[0], PanelParams{std::int64_t{1}});
    panel.Close(true);
    EXPECT_FALSE(panel.Object().ActiveSelf());
    // All cases use the same object name, so the old panel is destroyed, and a frame run, before
    // the next is made.
    SceneObject::Destroy(&panel.Object());
    Frames(1);
  }
}

TEST_F(TemplatePanelTest, CloseBeforeShowDoesNothingAndASubclassMaySkipTheActivation) {
  RecordingPanel& panel = MakePanel("Panel");
  // Nothing has been shown yet, so the close has no current panel to hide and the object stays
  // active.
  panel.Close(false);
  EXPECT_TRUE(panel.Object().ActiveSelf());
  panel.Object().SetActive(false);
  panel.runBase = false;
  panel.Show(AssetUnloadMode::Normal, {});
  EXPECT_FALSE(panel.Object().ActiveSelf());
  EXPECT_EQ(panel.shown.size(), 1u);
}

TEST_F(TemplatePanelTest, ClearingDestroysOrdinaryPanelsAndHidesOrDestroysResidentOnes) {
  struct Case {
    bool force;
    bool inBattle;
    bool residentKept;       // "Resident" still exists
    bool battleLoadingShown; // "MultiPlayersLoadingPanel" still active
  };
  // Unforced, "Resident" is only hidden, and the battle loading panel stays active only during a
  // battle. In the third case force wins over the battle: both are gone, and LoadingScenePanel
  // alone survives.
  for (const Case c : {Case{false, false, true, false}, Case{false, true, true, true}, Case{true, true, false, false}}) {
    SceneObject& ordinary = SceneObject::Create("ConfirmCancelPanel", destroyable);
    SceneObject& loading = SceneObject::Create("LoadingScenePanel", resident);
    SceneObject& kept = SceneObject::Create("Resident", resident);
    SceneObject& battleLoading = SceneObject::Create("MultiPlayersLoadingPanel", resident);
    // Only two of the four panels are registered. The two loading panels exist just as children of
    // the resident container, so their checks do not rest on the table.
    UIManager::InstantiatedPanelDic["ConfirmCancelPanel"] = zarn::engine::Handle<SceneObject>(&ordinary);
    UIManager::InstantiatedPanelDic["Resident"] = zarn::engine::Handle<SceneObject>(&kept);
    ZarnDaemon::SceneFlowSeams::Battle().CurrentBattleType =
        c.inBattle ? ZarnDaemon::BattleTypes::PVE : ZarnDaemon::BattleTypes::None;

    UIManager::ClearCameraUI(c.force);
    // Destroyed objects leave their containers only with the frame, so it has to run before the
    // look-ups by name.
    Frames(1);
    const auto alive = [this](const std::string& name) {
      return destroyable->FindChild(name) != nullptr || resident->FindChild(name) != nullptr;
    };
    EXPECT_FALSE(alive("ConfirmCancelPanel")) << c.force << c.inBattle;
    EXPECT_FALSE(UIManager::InstantiatedPanelDic.contains("ConfirmCancelPanel"));
    ASSERT_TRUE(alive("LoadingScenePanel"));
    EXPECT_TRUE(loading.ActiveSelf());
    EXPECT_EQ(alive("Resident"), c.residentKept);
    EXPECT_EQ(UIManager::InstantiatedPanelDic.contains("Resident"), c.residentKept);
    // A forced clear has destroyed this object, so the reference may be used only when the panel
    // is expected to be kept.
    if (c.residentKept) {
      EXPECT_FALSE(kept.ActiveSelf());
    }
    // The name look-up comes first and short-circuits, so the reference is not touched once the
    // object is destroyed.
    EXPECT_EQ(alive("MultiPlayersLoadingPanel") && battleLoading.ActiveSelf(), c.battleLoadingShown);

    // Loops over a copy of the child list, because destroying a child can change the original
    // during the loop.
    for (SceneObject* child : std::vector<SceneObject*>(resident->Children())) SceneObject::Destroy(child);
    Frames(1);
    UIManager::InstantiatedPanelDic.clear();
  }
}

TEST_F(TemplatePanelTest, ScriptsShowCloseAndNameAnyTemplatePanel) {
  RecordingPanel& panel = MakePanel("ConfirmCancelPanel");
  // Registered by hand under the enumerator's name, which is how GetUI finds it. UpdatePanel has
  // no entry, so its look-up gives null.
  UIManager::InstantiatedPanelDic["ConfirmCancelPanel"] = zarn::engine::Handle<SceneObject>(&panel.Object());
  EXPECT_EQ(UIManager::GetUI(ZarnGameUI::PanelName::ConfirmCancelPanel), &panel);
  EXPECT_EQ(UIManager::GetUI(ZarnGameUI::PanelName::UpdatePanel), nullptr);

  zarn::script::State state;
  ZarnGameUI::RegisterUiBindings(state.L());
  // The array becomes typed parameters: 3 arrives as a 64-bit integer and 2.5 as a double. The
  // last Show passes no array at all, which must arrive as an empty list and not as an error.
  ASSERT_TRUE(state.Run(R"(
    local UI = ZarnGameUI
    local panel = UI.UIManager.GetUI(UI.PanelName.ConfirmCancelPanel)
    assert(panel ~= nil)
    assert(UI.UIManager.GetUI(UI.PanelName.UpdatePanel) == nil)
    panel.PanelName = UI.PanelName.ConfirmCancelPanel
    assert(panel.PanelName == 12)
    panel:Show(1, {"message", true, 3, 2.5})
    panel:Close(false)
    panel:OnClosePanelByDevice()
    panel:Show(0)
  )", "test"));
  EXPECT_EQ(panel.GetPanelName(), ZarnGameUI::PanelName::ConfirmCancelPanel);
  ASSERT_EQ(panel.shown.size(), 2u);
  const PanelParams expected{std::string("message"), true, std::int64_t{3}, 2.5};
  EXPECT_EQ(panel.shown[0], expected);
  EXPECT_TRUE(panel.shown[1].empty());
  EXPECT_EQ(panel.Object().Parent(), destroyable);  // the last show was Normal
  EXPECT_TRUE(panel.Object().ActiveSelf());

  // A parameter the panels cannot take is a script error that names it.
  EXPECT_FALSE(state.Run("ZarnGameUI.UIManager.GetUI(12):Show(0, {coroutine.create(print)})", "test"));
  // Still two: the rejected parameter stopped the call before the panel was shown.
  EXPECT_EQ(panel.shown.size(), 2u);
}

}  // namespace

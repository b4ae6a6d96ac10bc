/*
 * Checks that scripts and C++ see the same scene objects: Lua finds, changes and taps them, and
 * the tests compare the result through the C++ references. The fixture builds an engine and a
 * two-level tree, camera_ui with FixClientPanel below it. Handles kept by a script past an
 * object's destruction are covered as well.
 */
#include "BindingTest.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/UIEvents.h"

#include <memory>

using zarn::engine::Engine;
using zarn::engine::SceneObject;

namespace {

struct EngineBindingsTest : zarn::test::BindingTest {
  // Members are built in this order: the engine exists before the objects are created, and root
  // exists before panel takes it as parent.
  std::unique_ptr<Engine> engine = std::make_unique<Engine>();
  SceneObject& root = SceneObject::Create("camera_ui");
  SceneObject& panel = SceneObject::Create("FixClientPanel", &root);
};

}  // namespace

TEST_F(EngineBindingsTest, ScriptsReadAndChangeSceneObjects) {
  Run(R"(
    local ui = ZarnEngine.SceneObject.Find("camera_ui")
    local panel = ZarnEngine.SceneObject.FindByPath("camera_ui/FixClientPanel")
    found = panel.parent == ui and ui:FindChild("FixClientPanel") == panel
    panel.name = "Renamed"
    panel.tag = "Player"
    panel.layer = ZarnAux.LayersID.WidgetUI
    panel:SetActive(false)
    inactive = panel.activeSelf == false and panel.activeInHierarchy == false
    panel.parent = nil
    missing = ZarnEngine.SceneObject.Find("no_such_object") == nil
  )");
  EXPECT_TRUE(Global<bool>("found"));
  EXPECT_TRUE(Global<bool>("inactive"));
  EXPECT_TRUE(Global<bool>("missing"));
  EXPECT_EQ(panel.Name(), "Renamed");
  EXPECT_TRUE(panel.CompareTag("Player"));
  // The script wrote the layer by its name, LayersID.WidgetUI, which stands for 8.
  EXPECT_EQ(panel.Layer(), 8);
  EXPECT_FALSE(panel.ActiveSelf());
  EXPECT_EQ(panel.Parent(), nullptr);
}

TEST_F(EngineBindingsTest, ADestroyedObjectIsNeverReachedAgain) {
  Run(R"(kept = ZarnEngine.SceneObject.Find("camera_ui"))");
  SceneObject::Destroy(&root);
  engine->Frame(0);  // released at the end of the frame
  Run(R"(gone = ZarnEngine.SceneObject.Find("camera_ui") == nil)");
  EXPECT_TRUE(Global<bool>("gone"));
  // The global `kept` still holds its handle after the object is gone; using it raises a script
  // error that names the type.
  EXPECT_NE(ErrorOf("return kept.name").find("destroyed ZarnEngine.SceneObject"), std::string::npos);
}

namespace {

// Counts the clicks it hears.
struct ClickCounter : zarn::engine::Component, zarn::ui::UIEventHandler {
  int clicks = 0;
  void OnClick() override { ++clicks; }
};

}  // namespace

// A script's tap reaches the object's active and enabled event handlers, as
// the UI camera's tap does: a disabled handler and an inactive object hear none.
TEST_F(EngineBindingsTest, AScriptsTapReachesTheActiveHandlersOfTheObject) {
  auto* first = panel.AddComponent<ClickCounter>();
  // Two handlers on one object show that the check is made per component: the same tap must raise
  // the first count and leave the second at 0.
  auto* disabled = panel.AddComponent<ClickCounter>();
  disabled->SetEnabled(false);
  Run(R"(ZarnEngine.SceneObject.FindByPath("camera_ui/FixClientPanel"):Click())");
  EXPECT_EQ(first->clicks, 1);
  EXPECT_EQ(disabled->clicks, 0);
  Run(R"(
    local panel = ZarnEngine.SceneObject.FindByPath("camera_ui/FixClientPanel")
    panel:SetActive(false)
    panel:Click()
  )");
  // The first handler is still enabled; its count stays at 1 because the object itself is now
  // inactive.
  EXPECT_EQ(first->clicks, 1);
}

// The widget registry of a Lua panel: ids of both pools, their errors, the
// widget operations (the two kept as the panel scripts know them beside their
// correct forms), and the same from a panel script through the bindings.
#include "UiTestSupport.h"

#include "platform/engine/Log.h"
#include "platform/engine/Vector3.h"
#include "platform/io/Json.h"
#include "platform/script/EngineHandlePolicy.h"
#include "platform/script/State.h"
#include "platform/ui/UIEvents.h"
#include "platform/ui/UIInput.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UISprite.h"
#include "platform/ui/UIToggle.h"
#include "shell/bindings/ShellBindings.h"
#include "ui/UILua2HostUtil.h"
#include "ui/UiBindings.h"

#include <stdexcept>

namespace {

using namespace ui_test;
using zarn::engine::Vector3;
using UILuaToHostUtility::ControlState;
using UILuaToHostUtility::UILua2HostUtil;

// Operations name a component by its position in this list, so the order is part of the tests: in
// "Name" the widget is 0 and the input 1, in "List" the panel is 0 and the scroll view 1. The
// registry sits on the root, so paths such as "Deep/Inner" start below BagPanel. Changing a size
// or text here changes the numbers expected further down.
constexpr const char* kPanel = R"({"name": "BagPanel", "components": [{"type": "UILua2HostUtil"}], "children": [
  {"name": "Title", "components": [{"type": "UILabel", "fields": {"text": "Bag", "fontSize": 22, "spacingY": 3,
                                                                 "width": 200, "height": 40, "overflow": "ClampContent"}}]},
  {"name": "Icon", "components": [{"type": "UISprite", "fields": {"spriteName": "bag", "width": 64, "height": 48}}]},
  {"name": "Name", "components": [{"type": "UIWidget", "fields": {"width": 10, "height": 10}},
                                  {"type": "UIInput", "fields": {"value": "hero"}}]},
  {"name": "Sound", "components": [{"type": "UIToggle"}]},
  {"name": "List", "components": [{"type": "UIPanel", "fields": {"clipping": "SoftClip", "baseClipRegion": [0, 0, 300, 420]}},
                                  {"type": "UIScrollView", "fields": {"movement": "Vertical"}}],
   "children": [{"name": "Item", "components": [{"type": "UIWidget", "fields": {"width": 100, "height": 900}}]}]},
  {"name": "Deep", "children": [{"name": "Inner"}]}]})";

// Each test gets a new panel with an empty registry, which is why ids can be written as fixed
// numbers counted from 0.
class RegistryTest : public UiFixture {
protected:
  void SetUp() override {
    UiFixture::SetUp();
    panel = zarn::engine::SceneManager::Instantiate(zarn::engine::Template::Parse(kPanel, "bag"), nullptr);
    util = panel->GetComponent<UILua2HostUtil>();
    // A fatal failure here makes gtest skip the test body, so the tests use util without checking
    // it.
    ASSERT_NE(util, nullptr);
  }
  // The message of what the call threw, or "".
  template <class F> static std::string ErrorOf(F&& f) {
    try {
      // An exception that is not a std::exception passes through and fails the test. A call that
      // does not throw gives "", so comparing with a message also proves that something was
      // thrown.
      f();
    } catch (const std::exception& e) {
      return e.what();
    }
    return {};
  }
  SceneObject* panel = nullptr;
  UILua2HostUtil* util = nullptr;
};

// The three paths take 0, 1 and 2, the single find takes 3 and the pushed object 4: finding and
// pushing share one count.
TEST_F(RegistryTest, StaticIdsArePositionsAndStartAgainAfterAClear) {
  EXPECT_EQ(util->FindControls({"Title", "Icon", "Deep/Inner"}), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(util->FindControl("Sound", ControlState::Static), 3);
  EXPECT_EQ(util->PushControl(*panel->FindChild("List")), 4);
  EXPECT_EQ(util->GetItem(2, ControlState::Static).Object(), panel->FindChild("Deep/Inner"));
  util->Clear(ControlState::Static);
  const std::string message = "Static control : can not do this operation. (Is the control static?)";
  // 0 and 4 are the first and last ids given out before the clear. They have to be tried before
  // the next find, because that gives 0 to Icon and makes the id valid again.
  for (int old : {0, 4}) EXPECT_EQ(ErrorOf([&] { util->SetActive(old, false); }), message) << old;
  // Only SetParent gives -1 a meaning; here it is an unknown id like the others.
  EXPECT_EQ(ErrorOf([&] { util->SetActive(-1, false); }), message);
  EXPECT_EQ(util->FindControl("Icon", ControlState::Static), 0);
  // In this overload the path starts at the object passed in, so "Inner" is found without its
  // "Deep/" prefix. The id still comes from the registry's own count.
  EXPECT_EQ(util->FindControls(*panel->FindChild("Deep"), {"Inner"}), std::vector<int>{1});
}

// An id stays with its object until it is removed or the pool is cleared. Removing one neither
// shifts the others nor frees its number.
TEST_F(RegistryTest, DynamicIdsCountUpAndAreNeverHandedOutTwice) {
  SceneObject& a = SceneObject::Create("A");
  SceneObject& b = SceneObject::Create("B");
  SceneObject& c = SceneObject::Create("C");
  EXPECT_EQ(util->PushControlByControlState(a, ControlState::Dynamic), 0);
  EXPECT_EQ(util->PushControlByControlState(b, ControlState::Dynamic), 1);
  EXPECT_EQ(util->FindControlsByControlState({"Title", "Icon"}, ControlState::Dynamic), (std::vector<int>{2, 3}));
  util->RemoveDynamicControl(0);  // not the newest
  // Four objects were registered and one removed, so an id taken from the pool's size would be 3,
  // which already belongs to Icon. The expected 4 shows that the next id does not depend on the
  // size.
  EXPECT_EQ(util->PushControlByControlState(c, ControlState::Dynamic), 4);
  EXPECT_EQ(util->GetItem(1, ControlState::Dynamic).Object(), &b);
  EXPECT_EQ(util->GetItem(4, ControlState::Dynamic).Object(), &c);
  const std::string message = "Dynamic control : can not do this operation. (Is the control dynamic?)";
  // Removing an id a second time gives the same error as asking for 7, an id that was never handed
  // out.
  EXPECT_EQ(ErrorOf([&] { util->RemoveDynamicControl(0); }), message);
  EXPECT_EQ(ErrorOf([&] { (void)util->GetItem(7, ControlState::Dynamic); }), message);
  // Widget operations take static ids only.
  EXPECT_EQ(ErrorOf([&] { util->SetActive(1, false); }), "Static control : can not do this operation. (Is the control static?)");
  // Both ways of clearing also start the count again at 0, so an id kept from before a clear can
  // later mean another object.
  util->ClearDynamicPool();
  EXPECT_EQ(util->DynamicCount(), 0);
  EXPECT_EQ(util->PushControlByControlState(a, ControlState::Dynamic), 0);
  util->Clear(ControlState::Dynamic);
  EXPECT_EQ(util->PushControlByControlState(a, ControlState::Dynamic), 0);
}

TEST_F(RegistryTest, RemovingADynamicIdDestroysItsObject) {
  SceneObject& made = SceneObject::Create("Made");
  // The handle turns false once its object is destroyed, whereas a plain pointer could not be
  // tested after that.
  zarn::engine::Handle<SceneObject> handle(made);
  const int id = util->PushControlByControlState(made, ControlState::Dynamic);
  util->RemoveDynamicControl(id);
  // A frame runs before the check, so the test does not depend on the object going at the very
  // moment of the call.
  Frames(1);
  EXPECT_FALSE(handle);
  EXPECT_FALSE(util->IsContainDynamicControl(id));
  // Clearing a pool destroys nothing.
  SceneObject& kept = SceneObject::Create("Kept");
  zarn::engine::Handle<SceneObject> keptHandle(kept);
  util->PushControlByControlState(kept, ControlState::Dynamic);
  // The same object is now in both pools, so one handle covers the clearing of each.
  util->PushControl(kept);
  util->ClearDynamicPool();
  util->Clear(ControlState::Static);
  Frames(1);
  EXPECT_TRUE(keptHandle);
}

TEST_F(RegistryTest, AMissingPathIsAnErrorAndRegistersNothing) {
  // The message names the object where the search began, not the path that was missing.
  const std::string message = "The object (BagPanel) of this path does not exist.";
  EXPECT_EQ(ErrorOf([&] { util->FindControl("Nowhere", ControlState::Static); }), message);
  // Title exists and comes first in the list, yet the static count below is still 0: either the
  // whole list is registered or none of it.
  EXPECT_EQ(ErrorOf([&] { util->FindControls({"Title", "Nowhere"}); }), message);
  EXPECT_EQ(util->StaticCount(), 0);
  EXPECT_EQ(ErrorOf([&] { util->FindControlsByControlState({"Nowhere"}, ControlState::Dynamic); }), message);
  EXPECT_EQ(util->DynamicCount(), 0);
}

TEST_F(RegistryTest, ObjectOperations) {
  const auto ids = util->FindControls({"Title", "Icon", "Deep/Inner"});
  util->SetName(ids[0], "Heading");
  // The id follows the object and not the path it was found by, so it still works after the
  // rename, while the lookup by path needs the new name.
  EXPECT_EQ(panel->FindChild("Heading"), util->GetItem(ids[0], ControlState::Static).Object());
  util->SetActive(ids[1], false);
  // FindChild has to find the child although it is now inactive.
  EXPECT_FALSE(panel->FindChild("Icon")->ActiveSelf());
  util->SetLocalPosition(ids[1], 1, 2, 3);
  util->SetScale(ids[1], 2, 2, 1);
  EXPECT_EQ(panel->FindChild("Icon")->GetTransform().LocalPosition(), Vector3(1, 2, 3));
  EXPECT_EQ(panel->FindChild("Icon")->GetTransform().LocalScale(), Vector3(2, 2, 1));
  // -1 parents under the registry's own object; another id under that control.
  util->SetParent(ids[2], -1);
  EXPECT_EQ(panel->FindChild("Inner")->Parent(), panel);
  util->SetParent(ids[2], ids[1]);
  // Inner has moved from Deep to the panel and then below Icon, and its id stayed valid through
  // both moves.
  EXPECT_EQ(panel->FindChild("Icon/Inner")->Parent(), panel->FindChild("Icon"));
  // Only ids 0 to 2 exist, so 9 is an unknown parent and the call must throw. Any message will do.
  EXPECT_NE(ErrorOf([&] { util->SetParent(ids[2], 9); }), "");
}

TEST_F(RegistryTest, ASecondClickHandlerReplacesTheFirst) {
  const int id = util->FindControl("Icon", ControlState::Static);
  int first = 0, second = 0;
  util->SetOnClickEvent(id, [&] { ++first; });
  util->SetOnClickEvent(id, [&] { ++second; });
  // The listener is called directly, so no camera, touch or hit test takes part.
  zarn::ui::UIEventListener::Get(*panel->FindChild("Icon")).OnClick();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

// The 2 seconds passed to the first call have no effect on it, and scripts may count on that
// timing. PlayTweenPositionOver is the one to use when the duration matters.
TEST_F(RegistryTest, PlayTweenPositionTakesFourTenthsOfASecondWhateverItIsGiven) {
  const int id = util->FindControl("Icon", ControlState::Static);
  SceneObject& icon = *panel->FindChild("Icon");
  util->PlayTweenPosition(id, 2.0f, 100, 0, 0);
  // Three frames of 0.1 seconds each. Had the 2 seconds been used, x would be 15 here and not 75.
  Frames(3, 0.1);
  EXPECT_NEAR(icon.GetTransform().LocalPosition().x, 75.0f, 1e-3);  // linear: 0.3 of 0.4 s
  Frames(1, 0.1);
  // The end position is compared exactly: the last step must land on the target and not just near
  // it.
  EXPECT_EQ(icon.GetTransform().LocalPosition(), Vector3(100, 0, 0));
  // The correct form takes the duration given.
  util->PlayTweenPositionOver(id, 2.0f, 0, 0, 0);
  Frames(4, 0.1);
  // From 100 to 0 over 2 seconds, 0.4 seconds is a fifth of the way, so x is 80. With the fixed
  // time of the other form it would already be 0.
  EXPECT_NEAR(icon.GetTransform().LocalPosition().x, 80.0f, 1e-3);
}

// Each operation takes a static id and then a component index. Most results are read from the
// component itself as well, so a setter and getter that share a mistake cannot hide it.
TEST_F(RegistryTest, WidgetOperationsReachTheComponentAtTheirIndex) {
  const auto ids = util->FindControls({"Title", "Icon", "Name", "Sound", "List"});
  const int title = ids[0], icon = ids[1], name = ids[2], sound = ids[3], list = ids[4];
  util->SetLabelText(title, 0, "Bag (3)");
  EXPECT_EQ(panel->FindChild("Title")->GetComponent<zarn::ui::UILabel>()->Text(), "Bag (3)");
  EXPECT_EQ(util->GetLabelFontSize(title, 0), 22);
  EXPECT_EQ(util->GetLabelSpacingY(title, 0), 3);
  util->SetLabelWidth(title, 0, 180);
  EXPECT_EQ(util->GetLabelWidth(title, 0), 180);
  EXPECT_EQ(util->GetLabelHeidth(title, 0), 40);
  util->SetLabelOverflow(title, 0, 2);
  // Scripts pass the overflow mode as a number, and 2 has to arrive as ResizeFreely.
  EXPECT_EQ(panel->FindChild("Title")->GetComponent<zarn::ui::UILabel>()->GetOverflow(), zarn::ui::UILabel::Overflow::ResizeFreely);

  util->SetSpriteName(icon, 0, "bag_open");
  EXPECT_EQ(panel->FindChild("Icon")->GetComponent<zarn::ui::UISprite>()->spriteName, "bag_open");
  EXPECT_EQ(util->GetSpriteWidth(icon, 0), 64);
  EXPECT_EQ(util->GetSpriteHeight(icon, 0), 48);
  util->SetSpriteWidth(icon, 0, 70);
  util->SetSpriteHeight(icon, 0, 50);
  EXPECT_EQ(util->GetSpriteWidth(icon, 0), 70);
  EXPECT_EQ(util->GetSpriteHeight(icon, 0), 50);

  // The index is 1 because component 0 of Name is its plain widget.
  EXPECT_EQ(util->GetTextInputValue(name, 1), "hero");
  util->SetTextInputValue(name, 1, "mage");
  EXPECT_EQ(util->GetTextInputValue(name, 1), "mage");
  EXPECT_FALSE(util->GetTextInputSelectState(name, 1));
  // The selection is changed on the component, so the getter must read its present state.
  panel->FindChild("Name")->GetComponent<zarn::ui::UIInput>()->SetSelected(true);
  EXPECT_TRUE(util->GetTextInputSelectState(name, 1));

  util->SetToggleState(sound, 0, true);
  EXPECT_TRUE(panel->FindChild("Sound")->GetComponent<zarn::ui::UIToggle>()->Value());

  // 420 is the last number of the list's baseClipRegion.
  EXPECT_FLOAT_EQ(util->GetPanelHeight(list, 0), 420.0f);
  auto* scroll = panel->FindChild("List")->GetComponent<zarn::ui::UIScrollView>();
  // The list is first dragged to y = 1, so the 0 checked below can only come from the reset.
  scroll->SetDragAmount(0, 1);
  util->SetScrollViewResetPosition(list, 1);
  EXPECT_EQ(scroll->DragAmount().y, 0.0f);
}

TEST_F(RegistryTest, SetWidgetHeightSetsTheWidthAndItsCorrectFormTheHeight) {
  const int name = util->FindControl("Name", ControlState::Static);
  auto* widget = panel->FindChild("Name")->GetComponent<zarn::ui::UIWidget>();
  // 80 goes to the width, which was 10, and the height stays 10. GetWidgetHeight does read the
  // height, so a script that sets and then gets sees 10 and not 80.
  util->SetWidgetHeight(name, 0, 80);
  EXPECT_EQ(widget->Width(), 80);
  EXPECT_EQ(widget->Height(), 10);
  EXPECT_FLOAT_EQ(util->GetWidgetHeight(name, 0), 10.0f);
  // Only the height changes this time; the width keeps the 80 from the call before.
  util->SetWidgetActualHeight(name, 0, 30);
  EXPECT_EQ(widget->Width(), 80);
  EXPECT_FLOAT_EQ(util->GetWidgetHeight(name, 0), 30.0f);
}

TEST_F(RegistryTest, AComponentIndexOutOfRangeOrOfAnotherKindIsAnErrorAndChangesNothing) {
  const int title = util->FindControl("Title", ControlState::Static);
  const int name = util->FindControl("Name", ControlState::Static);
  // Title has id 0 and Name id 1, the numbers the messages quote. The rows cover an index past the
  // end, a negative one, a component of another kind and an overflow mode outside the known ones.
  const struct {
    std::function<void()> call;
    const char* error;
  } cases[] = {
      {[&] { util->SetLabelText(title, 1, "x"); }, "control 0 has no component 1 (it has 1)"},
      {[&] { util->SetLabelText(title, -1, "x"); }, "control 0 has no component -1"},
      {[&] { util->SetSpriteName(title, 0, "x"); }, "component 0 of control 0 is not a sprite"},
      {[&] { util->SetTextInputValue(name, 0, "x"); }, "component 0 of control 1 is not a text input"},
      {[&] { util->SetLabelOverflow(title, 0, 9); }, "9 is not a label overflow mode"},
  };
  // A call that does not throw gives "", in which no message is found, so it fails here too. The
  // text after << is evaluated only on a failure, so the call normally runs once.
  for (const auto& c : cases) EXPECT_NE(ErrorOf(c.call).find(c.error), std::string::npos) << c.error << ": " << ErrorOf(c.call);
  // Both still hold the values from kPanel, so the checks come before any write.
  EXPECT_EQ(panel->FindChild("Title")->GetComponent<zarn::ui::UILabel>()->Text(), "Bag");
  EXPECT_EQ(panel->FindChild("Name")->GetComponent<zarn::ui::UIInput>()->Value(), "hero");
}

TEST_F(RegistryTest, JsonContainsKeyLooksAtTheObjectsKeysOnly) {
  const auto data = zarn::io::Json::parse(R"({"gold": 0, "gems": null})");
  EXPECT_TRUE(UILua2HostUtil::JsonContainsKey(data, "gold"));
  // A key whose value is null is still there.
  EXPECT_TRUE(UILua2HostUtil::JsonContainsKey(data, "gems"));
  // 0 is a value in this object and not a key. The array below holds "gold" as an element, which
  // does not count either, and asking it gives false, not an error.
  EXPECT_FALSE(UILua2HostUtil::JsonContainsKey(data, "0"));
  EXPECT_FALSE(UILua2HostUtil::JsonContainsKey(zarn::io::Json::parse(R"(["gold"])"), "gold"));
}

TEST_F(RegistryTest, APanelScriptWorksItsWidgetsThroughTheBindings) {
  // The captured lines are printed if the script fails to run, as they can hold its error.
  zarn::engine::LogCapture log;
  zarn::script::State state;
  RegisterShellBindings(state.L());
  ZarnGameUI::RegisterUiBindings(state.L());
  // The script reaches the registry through the global "util".
  zarn::script::Push(state.L(), util);
  lua_setglobal(state.L(), "util");
  // The ids come back as a Lua array, which counts from 1: ids[1] is Title with id 0 and ids[3] is
  // Name with id 2. Component indexes still count from 0. Results that the test reads later are
  // globals, and the failing calls run in pcall so that the script goes on after them.
  ASSERT_TRUE(state.Run(R"(
    local S = UILuaToHostUtility.ControlState
    ids = util:FindControls({"Title", "Icon", "Name"})
    util:SetLabelText(ids[1], 0, "From Lua")
    util:SetWidgetHeight(ids[3], 0, 80)
    height = util:GetWidgetHeight(ids[3], 0)
    dynamic = util:FindControl("Deep", S.Dynamic)
    clicks = 0
    util:SetOnClickEvent(ids[2], function() clicks = clicks + 1 end)
    local ok, err = pcall(function() util:SetLabelText(9, 0, "x") end)
    static_error = tostring(err)
    ok, err = pcall(function() util:FindControl("Nowhere", S.Static) end)
    path_error = tostring(err)
    ok, err = pcall(function() util:SetSpriteName(ids[1], 0, "x") end)
    kind_error = tostring(err)
    pushed = util:PushControl(ZarnEngine.SceneObject.Find("Deep"), function(item) return item.componentCount + 100 end)
    has_key = tostring(UILuaToHostUtility.UILua2HostUtil.JsonContainsKey({a = 1}, "a"))
  )", "BagPanel.lua")) << [&] { std::string t; for (auto& l : log.Lines()) t += l.text + "\n"; return t; }();
  // The click comes after the script has finished, so the Lua function must have been kept by the
  // binding.
  zarn::ui::UIEventListener::Get(*panel->FindChild("Icon")).OnClick();
  // lua_tostring gives null for anything but a string or number, booleans included, which is why
  // the script wraps has_key in tostring. The text is copied before the pop, since Lua may free it
  // afterwards.
  auto global = [&](const char* name) {
    lua_getglobal(state.L(), name);
    std::string value = lua_tostring(state.L(), -1) ? lua_tostring(state.L(), -1) : "nil";
    lua_pop(state.L(), 1);
    return value;
  };
  EXPECT_EQ(panel->FindChild("Title")->GetComponent<zarn::ui::UILabel>()->Text(), "From Lua");
  EXPECT_EQ(panel->FindChild("Name")->GetComponent<zarn::ui::UIWidget>()->Width(), 80);
  EXPECT_EQ(global("height"), "10");
  // The dynamic pool counts for itself: this is its first id although three static ones exist.
  EXPECT_EQ(global("dynamic"), "0");
  EXPECT_EQ(global("clicks"), "1");
  // The text is searched for and not compared whole, so the error may carry more around it.
  EXPECT_NE(global("static_error").find("Static control : can not do this operation. (Is the control static?)"), std::string::npos);
  EXPECT_NE(global("path_error").find("The object (BagPanel) of this path does not exist."), std::string::npos);
  EXPECT_NE(global("kind_error").find("is not a sprite"), std::string::npos);
  // With a callback, PushControl returns what the callback returns. Deep has no components, so
  // that is 0 + 100; the new id itself would have been 3.
  EXPECT_EQ(global("pushed"), "100");
  EXPECT_EQ(global("has_key"), "true");
}

}  // namespace

/*
 * Exercises toggles set by code and by taps, alone and in a group, and checks the order in which
 * their change handlers run. The fixture builds A (on) and B (off) in group 3 and a separate Free,
 * then gives them handlers that append to one shared list, which the tests compare. The handlers
 * are attached only after the UI is built, so the list starts empty although A is already on.
 */
#include "UiFixture.h"

#include "platform/ui/UICamera.h"
#include "platform/ui/UIEvents.h"
#include "platform/ui/UIToggle.h"
#include "platform/ui/UIWidget.h"

#include <gmock/gmock.h>

using namespace zarn::engine;
using namespace zarn::ui;
using namespace zarn::ui::testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class Toggles : public UiTest {
protected:
  Toggles() {
    MakeUi(R"([
      {"name": "A", "position": [-200, 0, 0], "components": [{"type": "UIWidget", "fields": {"collider": true}},
        {"type": "UIToggle", "fields": {"group": 3, "value": true, "activeSprite": "Check", "toggledObjects": ["/camera_ui/Page"]}}],
       "children": [{"name": "Check", "components": [{"type": "UISprite"}]}]},
      {"name": "B", "components": [{"type": "UIWidget", "fields": {"collider": true}}, {"type": "UIToggle", "fields": {"group": 3}}]},
      {"name": "Free", "position": [200, 0, 0], "components": [{"type": "UIWidget", "fields": {"collider": true}}, {"type": "UIToggle"}]},
      {"name": "Page"}])");
    for (const char* name : {"A", "B", "Free"}) {
      UIToggle* t = Toggle(name);
      t->onChange.push_back({[this, t] {
        // The name comes from the captured toggle but the state from Current(), so an entry is
        // right only if Current() is set, and to a toggle in that state, while the handler runs.
        changes.push_back(t->Object().Name() + (UIToggle::Current()->Value() ? "=on" : "=off"));
      }});
    }
  }
  static UIToggle* Toggle(const std::string& name) { return At(name).GetComponent<UIToggle>(); }
  std::vector<std::string> changes;
};

TEST_F(Toggles, TheChangeHandlerRunsOnEveryChangeAlsoByCode) {
  EXPECT_FLOAT_EQ(At("A/Check").GetComponent<UIWidget>()->Alpha(), 1.0f);  // shown from the start
  EXPECT_TRUE(At("Page").ActiveSelf());
  Toggle("Free")->SetValue(true);
  Toggle("Free")->SetValue(true);  // no change, no call
  Toggle("Free")->SetValue(false);
  EXPECT_THAT(changes, ElementsAre("Free=on", "Free=off"));
  EXPECT_EQ(UIToggle::Current(), nullptr);
}

TEST_F(Toggles, OneOnInAGroupSwitchesTheOthersOffFirst) {
  Toggle("B")->SetValue(true);
  EXPECT_THAT(changes, ElementsAre("A=off", "B=on"));
  EXPECT_FALSE(Toggle("A")->Value());
  EXPECT_EQ(UIToggle::GetActiveToggle(3), Toggle("B"));
  // The check mark and the toggled page follow A's value at once; no frame has run since B was
  // set.
  EXPECT_FLOAT_EQ(At("A/Check").GetComponent<UIWidget>()->Alpha(), 0.0f);
  EXPECT_FALSE(At("Page").ActiveSelf());
  // Both off by code is allowed; each change counts.
  Toggle("B")->SetValue(false);
  EXPECT_EQ(UIToggle::GetActiveToggle(3), nullptr);
  EXPECT_THAT(changes, ElementsAre("A=off", "B=on", "B=off"));
}

TEST_F(Toggles, ATapFlipsButKeepsOneOnInAGroup) {
  UICamera::Click(Screen(0, 0));       // B on, A off
  UICamera::Click(Screen(0, 0));       // B is the one on: stays
  UICamera::Click(Screen(200, 0));     // Free on
  UICamera::Click(Screen(200, 0));     // Free off
  // The second tap on B adds no entry: a refused flip is not reported as a change.
  EXPECT_THAT(changes, ElementsAre("A=off", "B=on", "Free=on", "Free=off"));
  Toggle("B")->optionCanBeNone = true;
  UICamera::Click(Screen(0, 0));
  EXPECT_FALSE(Toggle("B")->Value());
}

TEST_F(Toggles, AnInactiveToggleIsNotPartOfItsGroup) {
  At("A").SetActive(false);
  Toggle("B")->SetValue(true);
  // A keeps its value while inactive, so both toggles of group 3 are on here, and A's handler
  // stays silent.
  EXPECT_TRUE(Toggle("A")->Value());
  EXPECT_THAT(changes, ElementsAre("B=on"));
}

}  // namespace

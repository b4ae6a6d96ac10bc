/*
 * Pins down the text form of a widget tree, one line per object with UI components, so that dumps
 * can be compared as plain strings. One test holds the exact output for a panel that mixes many
 * component kinds; the other changes the tree and looks for the changed lines, then rebuilds it in
 * a new engine and expects the first text again.
 */
#include "UiFixture.h"

#include "platform/ui/UIDump.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIToggle.h"

#include <gtest/gtest.h>

using namespace zarn::engine;
using namespace zarn::ui;
using namespace zarn::ui::testing;

namespace {

class Dump : public UiTest {
protected:
  // Plain and Group carry no components, so they get no line, though Group still appears in its
  // children's paths. Hidden is inactive and is listed with active=0, but the walk stops there and
  // Inner is left out. The title's escapes are JSON's own: the label holds real quotes and a real
  // line break, which the dump escapes again.
  void MakePanel() {
    MakeUi(R"([{"name": "Panel", "components": [{"type": "UIPanel", "fields": {"depth": 2, "alpha": 0.5}}], "children": [
      {"name": "Title", "components": [{"type": "UILabel", "fields": {"text": "[27ed42]5[-]/9 \"ok\"\nnext", "depth": 3}}]},
      {"name": "Plain"},
      {"name": "Group", "children": [
        {"name": "Icon", "components": [{"type": "UISprite", "fields": {"atlas": "Common", "spriteName": "star", "type": "Filled", "fillAmount": 0.25, "gray": true}}]},
        {"name": "Ok", "components": [{"type": "UISprite", "fields": {"spriteName": "btn", "collider": true}}, {"type": "UIButton"}]}]},
      {"name": "Bar", "components": [{"type": "UIWidget"}, {"type": "UISlider", "fields": {"value": 0.125}}]},
      {"name": "Sound", "components": [{"type": "UIToggle", "fields": {"value": true}}]},
      {"name": "Name", "components": [{"type": "UIInput", "fields": {"value": "Ann"}}]},
      {"name": "List", "components": [{"type": "UIPanel", "fields": {"clipping": "SoftClip", "baseClipRegion": [0, 0, 300, 200]}}, {"type": "UIScrollView"}]},
      {"name": "Hidden", "active": false, "components": [{"type": "UITexture", "fields": {"texture": "Png/bg"}}],
       "children": [{"name": "Inner", "components": [{"type": "UILabel"}]}]}]}])");
  }
};

TEST_F(Dump, ASmallPanel) {
  MakePanel();
  // Alpha is the object's own value, not the product with its parents: Title shows 1.00 under a
  // panel at 0.50.
  EXPECT_EQ(DumpWidgetTree(),
            "camera_ui root active=1 height=720\n"
            "camera_ui/Panel panel active=1 alpha=0.50 depth=2\n"
            "camera_ui/Panel/Title label active=1 alpha=1.00 depth=3 text=\"[27ed42]5[-]/9 \\\"ok\\\"\\nnext\"\n"
            "camera_ui/Panel/Group/Icon sprite active=1 alpha=1.00 depth=0 sprite=\"Common/star\" fill=0.25 gray\n"
            "camera_ui/Panel/Group/Ok sprite+button active=1 alpha=1.00 depth=0 sprite=\"btn\"\n"
            "camera_ui/Panel/Bar widget+slider active=1 alpha=1.00 depth=0 value=0.12\n"  // a half goes to the even digit
            "camera_ui/Panel/Sound toggle active=1 value=on\n"
            "camera_ui/Panel/Name input active=1 value=\"Ann\"\n"
            "camera_ui/Panel/List panel+scrollview active=1 alpha=1.00 depth=0 clip=300.00x200.00 drag=0.00,0.00\n"
            "camera_ui/Panel/Hidden texture active=0 alpha=1.00 depth=0 texture=\"Png/bg\"\n");
}

TEST_F(Dump, ChangesShowAndTheTextIsTheSameEachRun) {
  MakePanel();
  const std::string first = DumpWidgetTree();
  EXPECT_EQ(DumpWidgetTree(), first);
  At("Panel/Title").GetComponent<UILabel>()->SetText("Go");
  At("Panel/Sound").GetComponent<UIToggle>()->SetValue(false);
  // Group has no line of its own, so switching it off shows by its children's lines going away.
  At("Panel/Group").SetActive(false);
  const std::string changed = DumpWidgetTree();
  EXPECT_NE(changed.find("Title label active=1 alpha=1.00 depth=3 text=\"Go\"\n"), std::string::npos) << changed;
  EXPECT_NE(changed.find("Sound toggle active=1 value=off\n"), std::string::npos) << changed;
  EXPECT_EQ(changed.find("Icon"), std::string::npos) << changed;
  // A second engine with the same description dumps the same text.
  Restart();
  MakePanel();
  EXPECT_EQ(DumpWidgetTree(), first);
  // Rounding to two places would give -0.00; the sign is dropped, so tiny values on either side of
  // zero print alike.
  EXPECT_EQ(FormatForDump(-0.001f), "0.00");
}

}  // namespace

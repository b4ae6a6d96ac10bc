/*
 * Tests a panel that tunes named values from a JSON table with a slider. Static checks decide
 * which JSON nodes are tunable leaves, an item searches a tree by key and records parents in the
 * panel, and the board turns slider positions into values. The fixture builds one panel and one
 * board per test, and each item is bound to both. The last test joins the pieces: a table written
 * to disk is read by the panel, and a queued key press opens the board on an item's entry.
 */
#include "DevToolsFixture.h"

#include "devtools/GodModeUI.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/io/Files.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIProgressBar.h"

#include <string>

namespace devtools_test {
namespace {

using zarn::engine::LogCapture;
using zarn::io::Json;
using ZarnAux::GodModeUI;
using ZarnAux::GodModeUIBoard;
using ZarnAux::GodModeUIItem;

class GodModeTest : public DevToolsFixture {
protected:
  void SetUp() override {
    DevToolsFixture::SetUp();
    // The panel sits on an inactive object: only its search map is used here.
    auto& panelObject = SceneObject::Create("GodModeUI");
    panelObject.SetActive(false);
    panel = panelObject.AddComponent<GodModeUI>();
    // The board is never handed its slider or label. They are created by name as its children
    // before the component is added, and the tests reach them through Slider() and SliderLabel().
    auto& boardObject = SceneObject::Create("Board");
    SceneObject::Create("Slider", &boardObject).AddComponent<zarn::ui::UISlider>();
    SceneObject::Create("SliderLabel", &boardObject).AddComponent<zarn::ui::UILabel>();
    board = boardObject.AddComponent<GodModeUIBoard>();
  }
  // Each item gets a scene object of its own. The index is what the keypad test relies on: the
  // item given 2 answers Keypad2.
  GodModeUIItem* Item(const std::string& name, int index) {
    auto* item = SceneObject::Create("item").AddComponent<GodModeUIItem>();
    item->Init(name, board, panel);
    item->SetIndex(index);
    return item;
  }
  GodModeUI* panel = nullptr;
  GodModeUIBoard* board = nullptr;
};

TEST(GodModeLeaf, ANodeIsALeafWhenItsFirstKeyIsATuningField) {
  struct Case {
    const char* json;
    bool leaf;
  };
  // These cases need the parser to keep the document's key order. With sorted keys, "handle" would
  // come before "name" and the fifth case would become a leaf.
  const Case cases[] = {
      {R"({"handle": "F0Handle", "type": "float"})", true},
      {R"({"type": "float", "handle": "F0Handle"})", true},
      {R"({"min": "0"})", true},
      {R"({"max": "1"})", true},
      {R"({"name": "x", "handle": "F0Handle"})", false},  // only the first key counts
      {R"({})", false},
      {R"("handle")", false},
  };
  for (const auto& c : cases) EXPECT_EQ(GodModeUIItem::IsJsonLeafNode(*zarn::io::ParseJson(c.json)), c.leaf) << c.json;
}

TEST_F(GodModeTest, SearchFindsTheFirstMatchDepthFirstAndRecordsTheParents) {
  const auto tree = *zarn::io::ParseJson(R"({
    "Battle": {"Camera": {"Speed": {"handle": "F1Handle", "type": "float", "min": "0", "max": "2"}}},
    "Speed": {"handle": "F0Handle", "type": "float", "min": "0", "max": "10"},
    "Leafy": {"handle": "F2Handle", "Hidden": {"handle": "F3Handle"}}
  })");
  auto* item = Item("Speed", 1);
  const Json* found = item->SearchJson(tree, "Speed", 0);
  ASSERT_NE(found, nullptr);
  // The deeper "Speed" comes first in depth-first order.
  EXPECT_EQ(found, &tree["Battle"]["Camera"]["Speed"]);
  // JsonDic maps a node's address to its parent's, so the tree must stay alive and unmoved while
  // the entries are used.
  EXPECT_EQ(panel->JsonDic.at(found), &tree["Battle"]["Camera"]);
  EXPECT_EQ(panel->JsonDic.at(&tree["Battle"]), &tree);

  // A leaf's keys are not searched: "Hidden" lies below a leaf's "handle".
  EXPECT_EQ(item->SearchJson(tree, "Hidden", 0), nullptr);
  EXPECT_EQ(item->SearchJson(tree, "Nothing", 0), nullptr);
}

TEST_F(GodModeTest, TheSearchStopsAtTheNodesOfLevelFive) {
  const auto tree = *zarn::io::ParseJson(R"({"a": {"b": {"c": {"d": {"e": {"f": {"g": {}}}}}}}})");
  // The key to find is the argument, not the item's own name: an item called "x" still finds "d".
  // The root passed in is level 0, so the object under "a" is level 1 and the one under "e" is
  // level 5.
  auto* item = Item("x", 1);
  EXPECT_NE(item->SearchJson(tree, "d", 0), nullptr);  // a key of the level-3 node
  EXPECT_NE(item->SearchJson(tree, "e", 0), nullptr);  // a key of the level-4 node
  EXPECT_EQ(item->SearchJson(tree, "f", 0), nullptr);  // the level-5 node is not searched
  EXPECT_EQ(item->SearchJson(tree, "g", 0), nullptr);
}

TEST_F(GodModeTest, TheBoardShowsStoresAndCallsOnlyFloatHooks) {
  const auto table = *zarn::io::ParseJson(R"({
    "F0Handle": {"handle": "F0Handle", "type": "float", "min": "0", "max": "10"},
    "S0Handle": {"handle": "S0Handle", "type": "int", "min": "1", "max": "3"}
  })");
  LogCapture capture;
  board->ShowBoard("F0Handle", table["F0Handle"]);
  EXPECT_TRUE(board->Object().ActiveSelf());
  // With nothing stored the slider starts at 0.01, and the label shows min + position * (max -
  // min): 0 + 0.01 * 10 = 0.10.
  EXPECT_FLOAT_EQ(board->Slider()->Value(), 0.01f);
  EXPECT_EQ(board->SliderLabel()->Text(), "0.10");
  board->Slider()->SetValue(0.5f);
  board->OnChangeHandle();
  EXPECT_EQ(board->SliderLabel()->Text(), "5.00");
  // Moving the slider only updated the label; the release is what is checked for storing the value
  // and logging the hook's call with 5.
  board->OnDragFinishedHandle();
  EXPECT_TRUE(capture.Contains("F0Handle(5)"));
  // Asserted rather than expected, because the next line dereferences begin().
  ASSERT_EQ(board->StoredValues().size(), 1u);
  EXPECT_FLOAT_EQ(board->StoredValues().begin()->second, 5);

  board->ShowBoard("S0Handle", table["S0Handle"]);
  board->Slider()->SetValue(1);
  board->OnChangeHandle();
  EXPECT_EQ(board->SliderLabel()->Text(), "3.00");
  // The log is emptied so that the absence checked below concerns this release alone. An int entry
  // is stored, making two values, but its hook is not called.
  capture.Clear();
  board->OnDragFinishedHandle();
  EXPECT_EQ(board->StoredValues().size(), 2u);
  EXPECT_FALSE(capture.Contains("S0Handle("));

  // The stored value puts the slider back where it was released.
  board->ShowBoard("F0Handle", table["F0Handle"]);
  // The position is worked back from the stored value: (5 - 0) / (10 - 0) = 0.5.
  EXPECT_FLOAT_EQ(board->Slider()->Value(), 0.5f);
  board->HideBoard();
  EXPECT_FALSE(board->Object().ActiveSelf());
}

TEST_F(GodModeTest, TheTableIsKeyedByTheFirstCellAndKeypadTwoClicksTheSecondItem) {
  const auto folder = persistent / "Configures";
  ASSERT_TRUE(zarn::io::Files::CreateFolders(folder).ok());
  const std::string text = R"({"content": [["handle", "type", "min", "max"],
                                           ["F0Handle", "float", "0", "10"],
                                           ["S0Handle", "int", "1", "3"]]})";
  ASSERT_TRUE(zarn::io::Files::ReplaceAtomically(folder / "god_mode.json", zarn::io::AsBytes(text)).ok());
  const Json* config = GodModeUI::Config();
  ASSERT_NE(config, nullptr);
  std::vector<std::string> keys;
  for (const auto& [key, value] : config->items()) {
    keys.push_back(key);
    EXPECT_TRUE(GodModeUIItem::IsJsonLeafNode(value)) << key;
  }
  // The header row gives the field names and yields no entry of its own; the other rows keep their
  // order.
  EXPECT_EQ(keys, (std::vector<std::string>{"F0Handle", "S0Handle"}));

  Item("F0Handle", 1);
  Item("S0Handle", 2);
  Frames(1);
  // Hiding the board first makes the later active check prove that the key press opened it.
  board->HideBoard();
  zarn::engine::Input::QueueKey(zarn::engine::KeyCode::Keypad2, true);
  Frames(1);
  EXPECT_TRUE(board->Object().ActiveSelf());
  // The board holds S0Handle: its range is 1 to 3.
  EXPECT_EQ(board->SliderLabel()->Text(), "1.02");
}

}  // namespace
}  // namespace devtools_test

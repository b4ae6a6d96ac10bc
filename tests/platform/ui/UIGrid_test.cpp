#include "UiFixture.h"

#include "platform/ui/UIGrid.h"

#include <gmock/gmock.h>

using namespace zarn::engine;
using namespace zarn::ui;
using namespace zarn::ui::testing;
using ::testing::ElementsAre;

namespace {

class Layouts : public UiTest {
protected:
  // A container with children named as given and a layout component.
  SceneObject& Container(const std::string& type, const std::string& fields, const std::vector<std::string>& names,
                         const std::string& childComponents = "") {
    std::string children;
    for (const auto& n : names) {
      children += std::string(children.empty() ? "" : ",") + R"({"name": ")" + n + R"(", "position": [0, 0, 5])" +
                  (childComponents.empty() ? "" : R"(, "components": )" + childComponents) + "}";
    }
    return Make(R"({"name": "C", "components": [{"type": ")" + type + R"(", "fields": )" + fields + R"(}], "children": [)" +
                children + "]}");
  }
  static std::vector<std::string> Placed(const SceneObject& c) {
    std::vector<std::string> out;
    for (const SceneObject* child : c.Children()) {
      const Vector3 p = child->GetTransform().LocalPosition();
      out.push_back(child->Name() + "@" + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)));
    }
    return out;
  }
};

TEST_F(Layouts, AGridOrdersItsChildrenByName) {
  auto& c = Container("UIGrid", R"({"sorting": "Alphabetic", "cellWidth": 100, "cellHeight": 50})", {"b", "10", "a", "2"});
  auto* grid = c.GetComponent<UIGrid>();
  std::vector<std::string> order;
  for (auto* o : grid->GetChildList()) order.push_back(o->Name());
  EXPECT_THAT(order, ElementsAre("10", "2", "a", "b"));  // byte order, as names compare
  grid->Reposition();
  EXPECT_THAT(Placed(c), ElementsAre("b@300,0", "10@0,0", "a@200,0", "2@100,0"));
  EXPECT_FLOAT_EQ(c.Children()[0]->GetTransform().LocalPosition().z, 5.0f);  // depth kept
}

// Equal keys keep the child order, and a later layout follows the children's
// new names.
TEST_F(Layouts, SortingKeepsChildOrderForEqualKeysAndFollowsRenames) {
  auto& c = Container("UIGrid", R"({"sorting": "Alphabetic", "cellWidth": 10})", {"b", "a2", "a", "b", "a"});
  auto* grid = c.GetComponent<UIGrid>();
  const auto order = [&] {
    std::vector<std::string> out;
    for (SceneObject* o : grid->GetChildList()) out.push_back(o->Name() + "#" + std::to_string(o->SiblingIndex()));
    return out;
  };
  EXPECT_THAT(order(), ElementsAre("a#2", "a#4", "a2#1", "b#0", "b#3"));
  grid->Reposition();
  EXPECT_THAT(Placed(c), ElementsAre("b@30,0", "a2@20,0", "a@0,0", "b@40,0", "a@10,0"));
  c.Children()[4]->SetName("c");
  grid->Reposition();
  EXPECT_THAT(Placed(c), ElementsAre("b@20,0", "a2@10,0", "a@0,0", "b@30,0", "c@40,0"));
}

// A layout of many children (more than it lists on the stack) orders and
// places them as a short one does, again after a child is hidden.
TEST_F(Layouts, ManyChildrenAreSortedStablyAndPlaced) {
  std::vector<std::string> names;
  for (int i = 0; i < 40; ++i) names.push_back(std::string(1, char('d' - i % 4)));
  auto& c = Container("UIGrid", R"({"sorting": "Alphabetic", "cellWidth": 1})", names);
  auto* grid = c.GetComponent<UIGrid>();
  const auto expectCells = [&](int hidden) {
    // Names a, b, c, d take cells in that order, each in child order.
    int cell = 0;
    for (char name : {'a', 'b', 'c', 'd'}) {
      for (int i = 0; i < 40; ++i) {
        if (names[i][0] != name || i == hidden) continue;
        EXPECT_FLOAT_EQ(c.Children()[i]->GetTransform().LocalPosition().x, float(cell++)) << i;
      }
    }
  };
  grid->Reposition();
  expectCells(-1);
  c.Children()[3]->SetActive(false);
  grid->Reposition();
  expectCells(3);
}

TEST_F(Layouts, GridArrangementsAndPivot) {
  struct Case {
    std::string fields;
    std::vector<std::string> placed;
  };
  const Case cases[] = {
      {R"({"cellWidth": 10, "cellHeight": 20, "maxPerLine": 2})", {"p@0,0", "q@10,0", "r@0,-20"}},
      {R"({"arrangement": "Vertical", "cellWidth": 10, "cellHeight": 20, "maxPerLine": 2})", {"p@0,0", "q@0,-20", "r@10,0"}},
      {R"({"cellWidth": 10, "cellHeight": 20, "pivot": "Center"})", {"p@-10,0", "q@0,0", "r@10,0"}},
      {R"({"cellWidth": 10, "cellHeight": 20, "maxPerLine": 2, "pivot": "BottomRight"})", {"p@-10,20", "q@0,20", "r@-10,0"}},
  };
  for (const auto& c : cases) {
    Restart();
    auto& container = Container("UIGrid", c.fields, {"p", "q", "r"});
    container.GetComponent<UIGrid>()->Reposition();
    EXPECT_EQ(Placed(container), c.placed) << c.fields;
  }
}

TEST_F(Layouts, RepositionOnTheFirstFrameAndWhenAskedOnTheNext) {
  auto& c = Container("UIGrid", R"({"cellWidth": 10, "cellHeight": 10})", {"p", "q"});
  auto* grid = c.GetComponent<UIGrid>();
  int layouts = 0;
  grid->onReposition = [&] { ++layouts; };
  EXPECT_THAT(Placed(c), ElementsAre("p@0,0", "q@0,0"));
  Frames(1);
  EXPECT_THAT(Placed(c), ElementsAre("p@0,0", "q@10,0"));
  c.Children()[0]->SetActive(false);  // hidden children leave their cell
  grid->repositionNow = true;
  EXPECT_THAT(Placed(c), ElementsAre("p@0,0", "q@10,0"));
  Frames(1);
  EXPECT_THAT(Placed(c), ElementsAre("p@0,0", "q@0,0"));
  EXPECT_FALSE(grid->repositionNow);
  EXPECT_EQ(layouts, 2);
  grid->hideInactive = false;
  grid->Reposition();
  EXPECT_THAT(Placed(c), ElementsAre("p@0,0", "q@10,0"));
}

TEST_F(Layouts, ATableSizesCellsByItsChildren) {
  auto& c = Make(R"({"name": "T", "components": [{"type": "UITable", "fields": {"columns": 2, "padding": [1, 2]}}], "children": [
    {"name": "a", "components": [{"type": "UIWidget", "fields": {"width": 10, "height": 10}}]},
    {"name": "b", "components": [{"type": "UIWidget", "fields": {"width": 30, "height": 6, "pivot": "TopLeft"}}]},
    {"name": "c", "components": [{"type": "UIWidget", "fields": {"width": 20, "height": 20}}]}]})");
  c.GetComponent<UITable>()->Reposition();
  // Column widths 20 and 30, row heights 10 and 20, 1 and 2 of padding on each side.
  EXPECT_THAT(Placed(c), ElementsAre("a@6,-7", "b@23,-2", "c@11,-26"));
}

// A cell is measured by the widgets its child holds, wherever they sit: a
// widget 100 to the right of its item's origin makes a cell 10 wide, not 105.
TEST_F(Layouts, ATableMeasuresWidgetsAwayFromTheirItemsOrigin) {
  auto& c = Make(R"({"name": "T", "components": [{"type": "UITable", "fields": {}}], "children": [
    {"name": "a", "children": [{"name": "w", "position": [100, 0, 0],
      "components": [{"type": "UIWidget", "fields": {"width": 10, "height": 10}}]}]},
    {"name": "b", "components": [{"type": "UIWidget", "fields": {"width": 10, "height": 10}}]}]})");
  c.GetComponent<UITable>()->Reposition();
  EXPECT_THAT(Placed(c), ElementsAre("a@-95,-5", "b@15,-5"));
}

}  // namespace

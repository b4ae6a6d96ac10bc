// The talent tree: the five node states and their display, levelling,
// opening the neighbours of a full node, closing the other open choices, the
// state rebuilt from the levels, and the lines' looks.
#include "MapsFixture.h"

#include "world/maps/TalentTree.h"

#include "platform/ui/UILabel.h"
#include "platform/ui/UISprite.h"

namespace maps_test {
namespace {

using namespace ZarnAux;
using S = TalentNodeState;

// Each test gets a fresh "tree" object that carries the manager. Node() and Line() build their
// objects beneath it, and the static helpers read what a node shows from its child objects.
class TalentTreeTest : public MapsTest {
protected:
  void SetUp() override {
    MapsTest::SetUp();
    tree = &SceneObject::Create("tree");
    manager = tree->AddComponent<TalentNodeManagerBehaviour>();
  }
  // The child objects are made before the behaviour is added, because the test of the hidden name
  // expects Name to be off with no call beyond this one. MaxLevel, NodeType and NodeState are then
  // written straight into the fields, so a node starts in the given state without SetState having
  // touched its mask, label or marker.
  TalentNodeBehaviour& Node(const char* name, int maxLevel, S state, TalentNodeType type = TalentNodeType::Normal) {
    SceneObject& o = SceneObject::Create(name, tree);
    o.AddComponent<zarn::ui::UISprite>();
    SceneObject::Create("Mask", &o).AddComponent<zarn::ui::UISprite>();
    SceneObject::Create("Level", &SceneObject::Create("LevelPanel", &o)).AddComponent<zarn::ui::UILabel>();
    SceneObject::Create("Active", &o);
    SceneObject::Create("Name", &o);
    auto* node = o.AddComponent<TalentNodeBehaviour>();
    node->MaxLevel = maxLevel;
    node->NodeType = type;
    node->NodeState = state;
    manager->NodeList.emplace_back(&o);
    return *node;
  }
  // A line starts with the LINE_1 sprite, and both ends are set before Link(), which must accept
  // them. Linking two nodes makes them neighbours for UpLevel() and CheckState().
  TalentLineBehaviour& Line(TalentNodeBehaviour& a, TalentNodeBehaviour& b) {
    SceneObject& o = SceneObject::Create("line", tree);
    o.AddComponent<zarn::ui::UISprite>()->spriteName = TalentLineBehaviour::LINE_1;
    auto* line = o.AddComponent<TalentLineBehaviour>();
    line->Point1 = &a.Object();
    line->Point2 = &b.Object();
    EXPECT_TRUE(line->Link());
    return *line;
  }
  // The path must name a child that Node() made, because the result is dereferenced at once.
  static SceneObject& Child(TalentNodeBehaviour& n, const char* path) { return *n.Object().FindChild(path); }
  static std::string LevelText(TalentNodeBehaviour& n) { return Child(n, "LevelPanel/Level").GetComponent<zarn::ui::UILabel>()->Text(); }
  // Mask, level label and active marker shown.
  static std::tuple<bool, bool, bool> Display(TalentNodeBehaviour& n) {
    return {Child(n, "Mask").ActiveSelf(), Child(n, "LevelPanel/Level").ActiveSelf(), Child(n, "Active").ActiveSelf()};
  }

  SceneObject* tree = nullptr;
  TalentNodeManagerBehaviour* manager = nullptr;
};

// One node at level 1 of 3 goes through the states in table order, so each row starts from the
// display that the row before it left.
TEST_F(TalentTreeTest, EachStateShowsItsMaskLabelAndMarker) {
  auto& n = Node("n", 3, S::Lock);
  n.CurrLevel = 1;
  struct Case {
    S state;
    // In these rows the result equals the requested state. The two differ only in the check after
    // the loop, where Unlock at level 3 of 3 ends as Full.
    S result;
    std::tuple<bool, bool, bool> display;
    const char* label;
  };
  const Case cases[] = {
      {S::Lock, S::Lock, {true, false, false}, nullptr},
      {S::Unlock, S::Unlock, {false, true, false}, "[ffffff]1/3"},
      {S::Active, S::Active, {false, false, true}, nullptr},
      {S::Disable, S::Disable, {true, false, false}, nullptr},
      {S::Full, S::Full, {false, true, false}, "[17ff00]1/3"},
  };
  for (const Case& c : cases) {
    // A row without a label expects the text to stay as it was: Active and Disable still read
    // "[ffffff]1/3" from the Unlock row.
    const std::string before = LevelText(n);
    n.SetState(c.state);
    EXPECT_EQ(n.NodeState, c.result) << static_cast<int>(c.state);
    EXPECT_EQ(Display(n), c.display) << static_cast<int>(c.state);
    EXPECT_EQ(LevelText(n), c.label ? std::string(c.label) : before) << static_cast<int>(c.state);
  }
  n.SetState(static_cast<S>(9));  // no such state: nothing changes
  EXPECT_EQ(n.NodeState, S::Full);
  // Unlock at the maximum is Full.
  n.CurrLevel = 3;
  n.SetState(S::Unlock);
  EXPECT_EQ(n.NodeState, S::Full);
  EXPECT_EQ(LevelText(n), "[17ff00]3/3");
}

// With a maximum of 1 the single step goes from 0/1 to 1/1, so the node is never partly levelled.
// That is why the other Active node stays open, while the linked neighbour goes from Lock to
// Active and the line changes its sprite.
TEST_F(TalentTreeTest, AnActiveNodeOfMaximum1TurnsFullOpensItsLockedNeighboursAndDisablesNothing) {
  auto& chosen = Node("chosen", 1, S::Active);
  auto& next = Node("next", 2, S::Lock);
  auto& other = Node("other", 2, S::Active);
  auto& line = Line(chosen, next);
  chosen.UpLevel();
  EXPECT_EQ(chosen.NodeState, S::Full);
  EXPECT_EQ(LevelText(chosen), "[17ff00]1/1");
  EXPECT_EQ(next.NodeState, S::Active);
  EXPECT_EQ(other.NodeState, S::Active);
  EXPECT_EQ(line.SpriteName(), TalentLineBehaviour::LINE_2);
}

// The first step leaves the node at 1/3, which is Unlock, and turns the other Active node to
// Disable. A node still in Lock was no open choice and keeps its state.
TEST_F(TalentTreeTest, StartingANodeOfMaximum3DisablesTheOtherOpenChoicesUntilItIsFull) {
  auto& chosen = Node("chosen", 3, S::Active);
  auto& other = Node("other", 2, S::Active);
  auto& locked = Node("locked", 2, S::Lock);
  chosen.UpLevel();
  EXPECT_EQ(chosen.NodeState, S::Unlock);
  EXPECT_EQ(LevelText(chosen), "[ffffff]1/3");
  EXPECT_EQ(other.NodeState, S::Disable);
  EXPECT_EQ(locked.NodeState, S::Lock);
  chosen.UpLevel();
  chosen.UpLevel();
  EXPECT_EQ(chosen.CurrLevel, 3);
  EXPECT_EQ(chosen.NodeState, S::Full);
  chosen.UpLevel();  // full: nothing more
  EXPECT_EQ(chosen.CurrLevel, 3);
}

// Level 1 of 3 leaves room for another level, so it is the state alone that must stop UpLevel().
TEST_F(TalentTreeTest, UpLevelDoesNothingOnAFullLockedOrDisabledNode) {
  for (S state : {S::Full, S::Lock, S::Disable}) {
    auto& n = Node("n", 3, state);
    n.CurrLevel = 1;
    n.UpLevel();
    EXPECT_EQ(n.CurrLevel, 1) << static_cast<int>(state);
    EXPECT_EQ(n.NodeState, state) << static_cast<int>(state);
  }
}

// Here the state would allow a level, but 0 of 0 is already the maximum, so neither the level nor
// the state may move.
TEST_F(TalentTreeTest, AnActiveNodeWithoutRoomForALevelIsNotLevelled) {
  auto& n = Node("n", 0, S::Active);
  n.UpLevel();
  EXPECT_EQ(n.CurrLevel, 0);
  EXPECT_EQ(n.NodeState, S::Active);
}

// The stored states are wrong on purpose, so that the results must come from elsewhere: 2/2 gives
// Full, 2/3 gives Unlock, and level 0 gives Active for a Start node or a reached one and Lock for
// a node without lines.
TEST_F(TalentTreeTest, CheckStateRebuildsTheStateFromTheLevelsAndTheLines) {
  auto& full = Node("full", 2, S::Lock);
  full.CurrLevel = 2;
  full.CheckState();
  EXPECT_EQ(full.NodeState, S::Full);

  auto& part = Node("part", 3, S::Lock);
  part.CurrLevel = 2;
  part.CheckState();
  EXPECT_EQ(part.NodeState, S::Unlock);
  EXPECT_EQ(LevelText(part), "[ffffff]2/3");

  auto& start = Node("start", 3, S::Lock, TalentNodeType::Start);
  start.CheckState();
  EXPECT_EQ(start.NodeState, S::Active);
  // MaxLevel is set after the behaviour is added, so the 3 in this text has to come from
  // CheckState().
  EXPECT_EQ(LevelText(start), "[ffffff]0/3");

  auto& lonely = Node("lonely", 3, S::Active);
  lonely.CheckState();
  EXPECT_EQ(lonely.NodeState, S::Lock);

  auto& reached = Node("reached", 3, S::Lock);
  auto& line = Line(reached, part);
  // Line() leaves the sprite at LINE_1, so the opened look is set by hand before the level 0 node
  // is checked.
  line.GetComponent<zarn::ui::UISprite>()->spriteName = TalentLineBehaviour::LINE_2;
  reached.CheckState();
  EXPECT_EQ(reached.NodeState, S::Active);
}

// One end stays Full while the other changes. Only Lock keeps line1, so even a Disable end counts
// as open. The state is written to the field directly, which leaves the sprite to the
// ShowLineAndReferenceNode() call.
TEST_F(TalentTreeTest, ALineShowsLine2OnlyWhenBothEndsAreOpen) {
  auto& a = Node("a", 1, S::Lock);
  auto& b = Node("b", 1, S::Full);
  auto& line = Line(a, b);
  const std::pair<S, const char*> cases[] = {{S::Lock, "line1"}, {S::Disable, "line2"}, {S::Unlock, "line2"}, {S::Active, "line2"}};
  for (const auto& [state, sprite] : cases) {
    a.NodeState = state;
    line.ShowLineAndReferenceNode();
    EXPECT_EQ(line.SpriteName(), sprite) << static_cast<int>(state);
  }
  // The argument is the scene object of one end, and the result is the node behaviour of the
  // other.
  EXPECT_EQ(line.GetAnotherPoint(&a.Object()), &b);
  EXPECT_EQ(line.GetAnotherPoint(&b.Object()), &a);
}

TEST_F(TalentTreeTest, ResetStateStartsTheTreeAgain) {
  auto& start = Node("start", 1, S::Full, TalentNodeType::Start);
  auto& next = Node("next", 2, S::Unlock);
  start.CurrLevel = 1;
  next.CurrLevel = 1;
  auto& line = Line(start, next);
  // The line is brought to line2 first; otherwise the line1 expected after the reset would prove
  // nothing.
  line.ShowLineAndReferenceNode();
  ASSERT_EQ(line.SpriteName(), "line2");
  manager->ResetState();
  EXPECT_EQ(start.NodeState, S::Active);
  EXPECT_EQ(next.NodeState, S::Lock);
  EXPECT_EQ(start.CurrLevel, 0);
  EXPECT_EQ(next.CurrLevel, 0);
  EXPECT_EQ(line.SpriteName(), "line1");
  // After the reset the nodes are Active and Lock, so none is left in Unlock.
  EXPECT_FALSE(manager->CheckUnlockNode());
}

TEST_F(TalentTreeTest, TheNodesNameIsHiddenWhenCreated) {
  auto& n = Node("n", 1, S::Lock);
  EXPECT_FALSE(Child(n, "Name").ActiveSelf());
}

}  // namespace
}  // namespace maps_test

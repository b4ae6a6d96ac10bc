// The secret-area map: lines laid between nodes, the fought nodes revealing
// their neighbours, the patrol ring and its cache, the mission-map points and
// the marker's move along them.
#include "MapsFixture.h"

#include "world/maps/MapLine.h"
#include "world/maps/SecretMissionMap.h"
#include "world/maps/SecretNodeMap.h"
#include "world/maps/SecretPatrol.h"

#include "platform/engine/Mesh.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/engine/SceneManager.h"
#include "platform/ui/UIEvents.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISprite.h"

#include <cmath>

namespace maps_test {
namespace {

using namespace ZarnAux;
using zarn::ui::UILabel;
using zarn::ui::UISprite;

// A 3-4-5 triangle: the square root of 900 + 1600 is 50, and the angle whose tangent is 40/30 is
// about 53.13 degrees.
TEST(MapLineTest, LineFromOriginTo30By40Is50WideAtTheMidpointTurned53Degrees) {
  const MapLineLayout layout = LayMapLine(Vector3(0, 0, 0), Vector3(30, 40, 0));
  EXPECT_EQ(layout.width, 50);
  EXPECT_FLOAT_EQ(layout.midpoint.x, 15.0f);
  EXPECT_FLOAT_EQ(layout.midpoint.y, 20.0f);
  EXPECT_NEAR(layout.angleDegrees, 53.13f, 0.01f);
  // The width is the distance rounded down, over all three axes.
  EXPECT_EQ(LayMapLine(Vector3(0, 0, 0), Vector3(1, 1, 1)).width, 1);
  // Depth counts as well: a line running only along z is 9.99 long and gets width 9. In the case
  // above, the square root of 3 is about 1.73, which gives 1.
  EXPECT_EQ(LayMapLine(Vector3(0, 0, 0), Vector3(0, 0, 9.99f)).width, 9);
}

// Builds secret-area nodes and lines with the child objects and sprites that the behaviours look
// for.
class SecretMapTest : public MapsTest {
protected:
  // The children have to be called "Label" and "Name", since they are found by name; they hold the
  // fight time and the node's name.
  SecretNodeBehaviour& Node(const char* name, Vector3 p, SecretNodeTypes type = SecretNodeTypes::NormalMonster) {
    SceneObject& o = At(name, p);
    o.AddComponent<UISprite>()->spriteName = SecretNodeBehaviour::NORMAL;
    At("Label", {}, &o).AddComponent<UILabel>();
    At("Name", {}, &o);
    auto* node = o.AddComponent<SecretNodeBehaviour>();
    node->NodeType = type;
    // Fighting a node overwrites NodeType, so the type alone cannot tell afterwards which node was
    // the start. This separate flag stays.
    node->IsStartPoint = type == SecretNodeTypes::StartPoint;
    return *node;
  }
  // The line is linked here, so every line a test gets from this helper is already laid out and
  // registered with both nodes.
  SecretLineBehaviour& Line(const char* name, SecretNodeBehaviour& a, SecretNodeBehaviour& b) {
    SceneObject& o = SceneObject::Create(name);
    o.AddComponent<UISprite>();
    auto* line = o.AddComponent<SecretLineBehaviour>();
    line->Point1 = &a.Object();
    line->Point2 = &b.Object();
    EXPECT_TRUE(line->Link());
    return *line;
  }
  static std::string SpriteOf(const zarn::engine::Component& c) { return c.GetComponent<UISprite>()->spriteName; }
  // Works for hidden labels too, but the node must have been made with a "Label" child, as the
  // result is dereferenced unchecked.
  static UILabel& TimeLabel(SecretNodeBehaviour& n) { return *n.Object().FindChild("Label")->GetComponent<UILabel>(); }
};

// Linking again succeeds and lays the line anew, but each node must still hold it only once.
// Delete has to remove it from both ends, or a node would keep a reference to a deleted line.
TEST_F(SecretMapTest, LinkLaysTheLineAndRegistersItOnceWithBothEnds) {
  auto& a = Node("a", Vector3(0, 0, 0));
  auto& b = Node("b", Vector3(30, 40, 0));
  auto& line = Line("line", a, b);
  EXPECT_EQ(line.GetComponent<UISprite>()->Width(), 50);
  // The line is placed at the midpoint, (15, 20), and turned to run between the two nodes, with
  // the distance as the sprite's width.
  EXPECT_FLOAT_EQ(line.GetTransform().LocalPosition().x, 15.0f);
  EXPECT_NEAR(line.GetTransform().EulerAngles().z, 53.13f, 0.01f);
  EXPECT_TRUE(line.Link());
  ASSERT_EQ(a.ReferenceLines.size(), 1u);
  ASSERT_EQ(b.ReferenceLines.size(), 1u);
  EXPECT_TRUE(line.CheckPointReference(&a.Object()));
  line.Delete();
  EXPECT_TRUE(a.ReferenceLines.empty());
  EXPECT_TRUE(b.ReferenceLines.empty());
}

// Tries a null second end, then the same node at both ends. A refused Link must not register the
// line with the one good node.
TEST_F(SecretMapTest, ALineWithAMissingOrIdenticalEndIsRefusedAndChangesNothing) {
  auto& a = Node("a", Vector3(5, 5, 0));
  SceneObject& o = SceneObject::Create("line");
  o.AddComponent<UISprite>()->spriteName = "before";
  auto* line = o.AddComponent<SecretLineBehaviour>();
  line->Point1 = &a.Object();
  EXPECT_FALSE(line->Link());
  line->Point2 = &a.Object();
  EXPECT_FALSE(line->Link());
  // Showing an unlinkable line must do nothing either; the sprite name "before" would reveal a
  // change of look.
  line->ShowLineAndReferenceNode();
  EXPECT_TRUE(a.ReferenceLines.empty());
  EXPECT_EQ(SpriteOf(*line), "before");
  // The node stands at x = 5, so a line that had been laid despite the refusal would no longer be
  // at 0.
  EXPECT_EQ(o.GetTransform().LocalPosition().x, 0.0f);
}

// The map is a chain, start - mid - boss, joined by l1 and l2. Each fight may reveal only what
// touches the fought node, so boss and l2 have to stay hidden until mid is fought.
TEST_F(SecretMapTest, FightingANodeRevealsItsLinesAndNeighboursAndBothFoughtEndsShowLine2) {
  auto& manager = *SceneObject::Create("nodes").AddComponent<SecretNodeManagerBehaviour>();
  auto& start = Node("start", Vector3(0, 0, 0), SecretNodeTypes::StartPoint);
  auto& mid = Node("mid", Vector3(10, 0, 0));
  auto& boss = Node("boss", Vector3(20, 0, 0), SecretNodeTypes::FinalBoss);
  auto& l1 = Line("l1", start, mid);
  auto& l2 = Line("l2", mid, boss);
  // The manager acts on the nodes in this list; the lines are reached through the nodes that hold
  // them.
  manager.NodeList = {&start.Object(), &mid.Object(), &boss.Object()};

  // Starting the battle hides everything but the start node, lines included, whatever was visible
  // before.
  manager.StartBattle();
  EXPECT_TRUE(start.Object().ActiveSelf());
  EXPECT_FALSE(mid.Object().ActiveSelf());
  EXPECT_FALSE(boss.Object().ActiveSelf());
  EXPECT_FALSE(l1.Object().ActiveSelf());

  // SetState_P1 marks the node as fought by the player's own side: type, sprite, dead flag and
  // time label change together, and the linked neighbours appear.
  start.SetState_P1();
  EXPECT_EQ(start.NodeType, SecretNodeTypes::MyBattle);
  EXPECT_EQ(SpriteOf(start), SecretNodeBehaviour::MYPOINT);
  EXPECT_TRUE(start.IsDead);
  // The test sets no time, yet a fought node shows one second and not 0:00.
  EXPECT_EQ(TimeLabel(start).Text(), "0:01");
  EXPECT_TRUE(l1.Object().ActiveSelf());
  EXPECT_TRUE(mid.Object().ActiveSelf());
  EXPECT_EQ(SpriteOf(l1), SecretLineBehaviour::LINE_1);  // mid not yet fought
  EXPECT_FALSE(l2.Object().ActiveSelf());

  // The same step for the mate's side, with its own type and sprite. Now both ends of l1 are
  // fought, so its sprite changes from LINE_1 to LINE_2.
  mid.SetState_P2();
  EXPECT_EQ(mid.NodeType, SecretNodeTypes::MateBattle);
  EXPECT_EQ(SpriteOf(mid), SecretNodeBehaviour::MATEPOINT);
  EXPECT_EQ(SpriteOf(l1), SecretLineBehaviour::LINE_2);
  EXPECT_TRUE(boss.Object().ActiveSelf());

  // A boss is marked fought but keeps its type and look.
  boss.SetState_P1();
  EXPECT_TRUE(boss.IsDead);
  EXPECT_EQ(boss.NodeType, SecretNodeTypes::FinalBoss);
  // NORMAL is the sprite that the Node helper gave it, which shows that the fight did not touch
  // the boss's look.
  EXPECT_EQ(SpriteOf(boss), SecretNodeBehaviour::NORMAL);

  // Returns to the state before the battle, not to its start: all nodes are visible again, not
  // just the first. The types that fighting changed come back, MyBattle to StartPoint and
  // MateBattle to NormalMonster.
  manager.ResetState();
  EXPECT_EQ(start.NodeType, SecretNodeTypes::StartPoint);
  EXPECT_EQ(mid.NodeType, SecretNodeTypes::NormalMonster);
  EXPECT_EQ(SpriteOf(mid), SecretNodeBehaviour::NORMAL);
  EXPECT_EQ(boss.NodeType, SecretNodeTypes::FinalBoss);
  for (auto* n : {&start, &mid, &boss}) {
    EXPECT_FALSE(n->IsDead);
    EXPECT_TRUE(n->Object().ActiveSelf());
    // Time labels are hidden again, so an old time does not show on a node that has not been
    // fought.
    EXPECT_FALSE(n->Object().FindChild("Label")->ActiveSelf());
  }
  EXPECT_TRUE(l2.Object().ActiveSelf());
}

// A map's buttons name their operation as a string, so the compiler does not notice when a method
// is renamed. An unknown name is ignored at run time, and such a button would simply stop working.
TEST_F(SecretMapTest, AMapsControlsCallItsOperationsByName) {
  SceneObject& managerObject = SceneObject::Create("nodes");
  auto& manager = *managerObject.AddComponent<SecretNodeManagerBehaviour>();
  auto& start = Node("start", Vector3(0, 0, 0), SecretNodeTypes::StartPoint);
  auto& other = Node("other", Vector3(10, 0, 0));
  auto& line = Line("line", start, other);
  manager.NodeList = {&start.Object(), &other.Object()};
  auto* button = SceneObject::Create("button").AddComponent<zarn::ui::UIButton>();
  // Assigning a list with one delegate replaces the earlier one, so each call of this helper runs
  // a single operation on a single object.
  auto send = [button](SceneObject& target, const char* method) {
    zarn::ui::UIEventDelegate d;
    d.target = &target;
    d.method = method;
    button->onClick = {d};
    button->OnClick();
  };
  send(managerObject, "StartBattle");
  EXPECT_FALSE(other.Object().ActiveSelf());
  send(start.Object(), "SetState_P1");
  EXPECT_TRUE(start.IsDead);
  EXPECT_TRUE(other.Object().ActiveSelf());
  // Delete takes the line out of its nodes' lists when called by name, just as it does when called
  // directly.
  send(line.Object(), "Delete");
  EXPECT_TRUE(start.ReferenceLines.empty());
  send(line.Object(), "NoSuchOperation");  // ignored
  send(managerObject, "ResetState");
  EXPECT_FALSE(start.IsDead);
}

// 75 seconds are 1 * 60 + 15, shown as "1:15". Seconds always take two digits, and a negative time
// is shown as zero.
TEST_F(SecretMapTest, TheTimeReadsAsMinutesAndSeconds) {
  auto& n = Node("n", Vector3());
  EXPECT_EQ(n.UsedTime(), 0);
  n.SetTime(75);
  EXPECT_EQ(n.UsedTime(), 75);
  EXPECT_EQ(TimeLabel(n).Text(), "1:15");
  EXPECT_EQ(FormatNodeTime(1), "0:01");
  EXPECT_EQ(FormatNodeTime(-3), "0:00");
}

// The line's second end is moved from b to c without linking again, which leaves b with an
// outdated entry. RefreshLines drops it at b, while a is still the first end and keeps the line.
TEST_F(SecretMapTest, RefreshLinesDropsLinesThatNoLongerEndAtTheNode) {
  auto& a = Node("a", Vector3(0, 0, 0));
  auto& b = Node("b", Vector3(1, 0, 0));
  auto& c = Node("c", Vector3(2, 0, 0));
  auto& line = Line("ab", a, b);
  line.Point2 = &c.Object();
  b.RefreshLines();
  a.RefreshLines();
  EXPECT_TRUE(b.ReferenceLines.empty());
  EXPECT_EQ(a.ReferenceLines.size(), 1u);
}

// Hiding the name of a boss has no effect: the call is accepted, but the name stays visible.
TEST_F(SecretMapTest, NameDisplayIsForTheNonBossTypesOnly) {
  auto& normal = Node("normal", Vector3());
  auto& boss = Node("boss", Vector3(), SecretNodeTypes::HiddenBoss);
  normal.SetNameDisplay(false);
  boss.SetNameDisplay(false);
  EXPECT_FALSE(normal.Object().FindChild("Name")->ActiveSelf());
  EXPECT_TRUE(boss.Object().FindChild("Name")->ActiveSelf());
}

// ---------------------------------------------------------------- the ring

TEST(CircleMeshCreatorTest, ARingOf100SegmentsHas202VerticesAnd600Indexes) {
  // 100 segments need 101 pairs of points, one more than there are segments, which makes 202
  // vertices. Each segment is a quad of two triangles, so there are 100 * 6 = 600 indexes.
  CircleMeshCreator creator;
  // The arguments are the half-axis along x, the half-axis along y, the number of segments, the
  // arc in degrees and the width of the band.
  const auto mesh = creator.CreateMesh(100, 200, 100, 360, 5);
  ASSERT_TRUE(mesh);
  EXPECT_EQ(mesh->Vertices().size(), 202u);
  EXPECT_EQ(mesh->Triangles().size(), 600u);
  EXPECT_EQ(mesh->UVs().size(), 202u);
  // The first pair sits at half the arc (180 degrees): outer, then inner.
  EXPECT_NEAR(mesh->Vertices()[0].x, -100.0f, 1e-3f);
  // The band grows inwards: the width of 5 is taken off both half-axes, giving 95 here and 195 at
  // the top.
  EXPECT_NEAR(mesh->Vertices()[1].x, -95.0f, 1e-3f);
  // A quarter turn further on (the arc runs clockwise) the y half-axis shows.
  EXPECT_NEAR(mesh->Vertices()[50].y, 200.0f, 1e-2f);
  EXPECT_NEAR(mesh->Vertices()[51].y, 195.0f, 1e-2f);
  // The picture lies flat over the ring, one radius (RadiusY) to half of it.
  EXPECT_NEAR(mesh->UVs()[0].x, 0.25f, 1e-4f);
  // Both coordinates are 0.5 plus the position divided by twice RadiusY: -100 / 400 + 0.5 = 0.25
  // for x and 200 / 400 + 0.5 = 1 for y. Using one radius for both keeps the picture from being
  // stretched.
  EXPECT_NEAR(mesh->UVs()[0].y, 0.5f, 1e-4f);
  EXPECT_NEAR(mesh->UVs()[50].x, 0.5f, 1e-4f);
  EXPECT_NEAR(mesh->UVs()[50].y, 1.0f, 1e-4f);
  const auto t = mesh->Triangles();
  // Segment i uses the pairs starting at 2i and 2i + 2. The last one, i = 99, therefore starts at
  // 198 and ends with the final pair, 200 and 201.
  EXPECT_EQ(std::vector<int>(t.begin(), t.begin() + 6), (std::vector<int>{0, 1, 3, 3, 2, 0}));
  EXPECT_EQ(std::vector<int>(t.end() - 6, t.end()), (std::vector<int>{198, 199, 201, 201, 200, 198}));
  // Fewer than one segment builds one.
  EXPECT_EQ(creator.CreateMesh(100, 200, 0, 360, 5)->Vertices().size(), 4u);
}

// The two radii and the arc may drift by less than 0.001 and still reuse the mesh. The segment
// count and the width have to match exactly: even 0.0001 more width builds a new one.
TEST(CircleMeshCreatorTest, TheCacheIgnoresChangesBelowAThousandth) {
  CircleMeshCreator creator;
  const auto first = creator.CreateMesh(100, 200, 100, 360, 5);
  struct Case {
    const char* what;
    float rx, ry;
    int segments;
    float angle, width;
    bool reused;
  };
  const Case cases[] = {
      {"same", 100, 200, 100, 360, 5, true},
      {"radius +0.0005", 100, 200.0005f, 100, 360, 5, true},
      {"inner radius +0.0005", 100.0005f, 200, 100, 360, 5, true},
      {"arc +0.0005", 100, 200, 100, 360.0005f, 5, true},
      {"radius +0.002", 100, 200.002f, 100, 360, 5, false},
      {"inner radius +0.002", 100.002f, 200, 100, 360, 5, false},
      {"arc -0.002", 100, 200, 100, 359.998f, 5, false},
      {"segments", 100, 200, 99, 360, 5, false},
      {"width +0.0001", 100, 200, 100, 360, 5.0001f, false},
  };
  for (const Case& c : cases) {
    // Each case has its own creator, because a rebuilt mesh takes the place of the cached one and
    // would change what the next case is compared with.
    CircleMeshCreator fresh;
    const auto base = fresh.CreateMesh(100, 200, 100, 360, 5);
    // Compares the mesh pointers and not their contents: the same pointer means the cached mesh
    // was handed out.
    EXPECT_EQ(fresh.CreateMesh(c.rx, c.ry, c.segments, c.angle, c.width) == base, c.reused) << c.what;
  }
  // The outer creator took no part in the cases, so its first mesh is still cached.
  EXPECT_EQ(creator.CreateMesh(100, 200, 100, 360, 5), first);
}

TEST_F(MapsTest, APatrolAtSpeed6TurnsOnceIn60SecondsAlongTheRingsMiddleLine) {
  SceneObject& root = SceneObject::Create("patrols");
  auto* patrol = root.AddComponent<SecretPatrolBehaviour>();
  patrol->Route = &At("route", Vector3(10, 20, 0), &root);
  patrol->Patrol = &SceneObject::Create("marker", &root);
  // The ring is built from the component's default values, which give the same 100 segments and
  // 202 vertices as above.
  patrol->CreateRoute();
  ASSERT_TRUE(patrol->Route->GetComponent<zarn::engine::MeshRenderer>());
  EXPECT_EQ(patrol->Route->GetComponent<zarn::engine::MeshRenderer>()->sharedMesh->Vertices().size(), 202u);

  Frames(1, 0.0);
  Frames(600, 0.1);
  EXPECT_NEAR(patrol->CurrentAngle(), -360.0f, 0.05f);
  Frames(1, 0.0);  // places the marker at the angle reached
  const Vector3 p = patrol->Patrol->GetTransform().LocalPosition();
  // The marker's position includes the route's own offset, (10, 20), so the ring may lie anywhere
  // on the map.
  EXPECT_NEAR(p.x, 10.0f + 97.5f, 0.05f);
  EXPECT_NEAR(p.y, 20.0f, 0.5f);

  // This point is the top of the ellipse, where x is just the route's offset and only the y
  // half-axis counts.
  patrol->Progress = 0.75f;  // a quarter of the arc
  patrol->SetPatrolPos();
  const Vector3 q = patrol->Patrol->GetTransform().LocalPosition();
  EXPECT_NEAR(q.x, 10.0f, 1e-3f);
  EXPECT_NEAR(q.y, 20.0f + 197.5f, 1e-3f);
}

// ---------------------------------------------------------------- mission map

TEST(SecretMissionMapPointTest, TypeNames) {
  // The type names need no engine and no scene object, so the point is made on its own.
  SecretMissionMapPointBehaviour point;
  const std::pair<int, const char*> names[] = {{1, "BigPoint"}, {2, "WayPoint"}, {3, "MonsterPoint"}, {4, "ItemPoint"},
                                               {5, "BronPoint"}, {6, "BossPoint"}, {0, ""}, {7, ""}};
  for (const auto& [type, name] : names) {
    // The same point is used throughout. Setting 0 after 6 must give an empty name, so a value
    // outside 1 to 6 is not ignored in favour of the old type.
    point.SetType(type);
    EXPECT_EQ(point.GetTypeString(), name) << type;
  }
}

// Three points on the corners of a square with sides of 100, and a marker that starts at the
// origin. The first leg and each leg between neighbours are 100 long.
class MissionMapTest : public MapsTest {
protected:
  void SetUp() override {
    MapsTest::SetUp();
    SceneObject& root = SceneObject::Create("map");
    manager = root.AddComponent<SecretMapPointManager>();
    const Vector3 where[] = {Vector3(100, 0, 0), Vector3(100, 100, 0), Vector3(0, 100, 0)};
    for (const Vector3& p : where) {
      manager->PointList.emplace_back(At("point", p, &root).AddComponent<SecretMissionMapPointBehaviour>());
    }
    marker = At("marker", Vector3(), &root).AddComponent<SecretPointMove>();
    // The marker's way is a list of indexes into this manager's PointList, so without the manager
    // it has no places to go to.
    marker->PointManager = manager;
    // Lets the components start before a test asks for a move, without any time passing.
    Frames(1, 0.0);
  }
  Vector3 MarkerAt() const { return marker->GetTransform().LocalPosition(); }

  SecretMapPointManager* manager = nullptr;
  SecretPointMove* marker = nullptr;
};

TEST_F(MissionMapTest, RefreshIdAfterRemovingTheFirstOfThreeGivesIds1And2) {
  // Copied out before the removal, because the elements behind the removed one move up and a
  // reference into the list would then mean another point.
  const auto second = manager->PointList[1];
  manager->RemoveAtIndex(0);
  ASSERT_EQ(manager->PointList.size(), 2u);
  // The ids follow the list from 1 upwards, so the former second point becomes 1 and the third
  // becomes 2.
  EXPECT_EQ(second->Id, 1);
  EXPECT_EQ(manager->PointList[1]->Id, 2);
  manager->RemoveAtIndex(5);  // outside: ignored
  EXPECT_EQ(manager->PointList.size(), 2u);
}

// StartMove is a request that the marker takes and clears; isMove stays true while the move runs.
// The frame that takes the request does not move the marker yet, so half the first leg is reached
// one frame later.
TEST_F(MissionMapTest, TheMarkerVisitsEachPointAtItsSpeed) {
  marker->Speed = 1000.0f;
  marker->wayIndex = {0, 1};
  marker->StartMove = true;
  Frames(1, 0.05);
  EXPECT_TRUE(marker->isMove);
  EXPECT_FALSE(marker->StartMove);
  Frames(1, 0.05);  // half way to the first point (100 units at 1000 a second)
  EXPECT_NEAR(MarkerAt().x, 50.0f, 1.0f);
  // Six frames are 0.3 s. The rest of the first leg takes one frame and the second leg two, which
  // leaves a margin for the routine to end.
  Frames(6, 0.05);  // both legs of 0.1 s, and the routine's last wait
  EXPECT_NEAR(MarkerAt().x, 100.0f, 1e-3f);
  EXPECT_NEAR(MarkerAt().y, 100.0f, 1e-3f);
  EXPECT_FALSE(marker->isMove);
}

// In each case the request has to be taken and the move ended, or isMove would stay true and block
// later moves.
TEST_F(MissionMapTest, AWayThatCannotBeWalkedEndsTheMoveWhereItIs) {
  struct Case {
    const char* what;
    std::vector<int> way;
    float speed;
  };
  const Case cases[] = {
      {"index past the end", {3}, 1000.0f},
      {"negative entry", {0, -1}, 1000.0f},
      {"empty way", {}, 1000.0f},
      {"speed not positive", {0}, 0.0f},
  };
  for (const Case& c : cases) {
    // The way and speed are set before StartMove, since the marker reads them once it takes the
    // request.
    marker->wayIndex = c.way;
    marker->Speed = c.speed;
    marker->StartMove = true;
    Frames(3, 0.05);
    EXPECT_FALSE(marker->isMove) << c.what;
    // The way {0, -1} begins with a good point, yet the marker does not move at all: a negative
    // entry rules out the whole way beforehand.
    EXPECT_EQ(MarkerAt().x, 0.0f) << c.what;
  }
  // A later entry past the end stops the marker at the last good point.
  marker->Speed = 1000.0f;
  // Unlike a negative entry, an index that is too large counts only when its turn comes. The
  // marker walks to point 0 at (100, 0) and stops there.
  marker->wayIndex = {0, 9};
  marker->StartMove = true;
  Frames(8, 0.05);
  EXPECT_FALSE(marker->isMove);
  EXPECT_NEAR(MarkerAt().x, 100.0f, 1e-3f);
  EXPECT_NEAR(MarkerAt().y, 0.0f, 1e-3f);
}

// A request made during a move is neither lost nor allowed to break into it. StartMove is a single
// flag, so only one request can wait.
TEST_F(MissionMapTest, ANewMoveWaitsForTheRunningOne) {
  marker->wayIndex = {2};
  marker->StartMove = true;
  Frames(1, 0.05);
  marker->wayIndex = {0};
  marker->StartMove = true;
  Frames(1, 0.05);
  EXPECT_TRUE(marker->StartMove);  // still pending
  // The speed is left at its default here, which has to be high enough to cover the 100 units to
  // point 2 within these few frames.
  Frames(6, 0.05);
  EXPECT_FALSE(marker->StartMove);  // taken once the first move ended
}

}  // namespace
}  // namespace maps_test

namespace maps_test {
namespace {

using namespace ZarnAux;

// Paths in a template start from the object that carries the component: "../a" is a sibling and
// "p0" a child. Enumerators are given by name.
TEST_F(MapsTest, AMapDescribedInATemplateIsWiredByItsPaths) {
  const auto map = zarn::engine::Template::Parse(R"({"name": "map", "children": [
      {"name": "a", "position": [0, 0, 0], "components": [{"type": "SecretNodeBehaviour", "fields": {"NodeType": "StartPoint"}}]},
      {"name": "b", "position": [30, 40, 0], "components": [{"type": "SecretNodeBehaviour"}]},
      {"name": "line", "components": [{"type": "UISprite"},
          {"type": "SecretLineBehaviour", "fields": {"Point1": "../a", "Point2": "../b"}}]},
      {"name": "points", "components": [{"type": "SecretMapPointManager", "fields": {"PointList": ["p0", "p1"]}}],
       "children": [
          {"name": "p0", "position": [5, 0, 0], "components": [{"type": "SecretMissionMapPointBehaviour", "fields": {"Type": "kBoss", "Neighbours": ["../p1"]}}]},
          {"name": "p1", "components": [{"type": "SecretMissionMapPointBehaviour"}]}]},
      {"name": "marker", "components": [{"type": "SecretPointMove",
          "fields": {"PointManager": "../points", "wayIndex": [0, "one", 1.5], "Speed": 100}}]}]})",
                                                 "map");
  // p0 names p1 as its neighbour although p1 comes later in the description, so references can be
  // settled only once the objects they name exist.
  SceneObject* root = zarn::engine::SceneManager::Instantiate(map);
  ASSERT_TRUE(root);
  auto* line = root->FindChild("line")->GetComponent<SecretLineBehaviour>();
  ASSERT_TRUE(line->Link());
  // Nodes a and b stand at (0, 0) and (30, 40), so a width of 50 shows that both ends were found
  // and were the right ones.
  EXPECT_EQ(line->GetComponent<zarn::ui::UISprite>()->Width(), 50);
  EXPECT_EQ(root->FindChild("a")->GetComponent<SecretNodeBehaviour>()->NodeType, SecretNodeTypes::StartPoint);
  auto* points = root->FindChild("points")->GetComponent<SecretMapPointManager>();
  ASSERT_EQ(points->PointList.size(), 2u);
  // "kBoss" in the description sets the type whose display name is "BossPoint"; the two spellings
  // are separate.
  EXPECT_EQ(points->PointList[0]->GetTypeString(), "BossPoint");
  ASSERT_EQ(points->PointList[0]->Neighbours.size(), 1u);
  // The path names an object, but the field receives that object's point component, the same one
  // the manager holds in its list.
  EXPECT_EQ(points->PointList[0]->Neighbours[0].Get(), points->PointList[1].Get());
  auto* marker = root->FindChild("marker")->GetComponent<SecretPointMove>();
  EXPECT_EQ(marker->PointManager.Get(), points);
  EXPECT_EQ(marker->wayIndex, std::vector<int>{0});  // the malformed entries are left out
}

}  // namespace
}  // namespace maps_test

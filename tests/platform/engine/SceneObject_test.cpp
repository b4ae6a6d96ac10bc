/*
 * Checks how scene objects are looked up, parented, posed, activated and released. The Finding
 * tests share one small tree built in the constructor; the Hierarchy tests each build their own
 * objects. In the tables whose rows carry an action, the rows run in order on the same objects, so
 * each starts from what the rows before it left. Refused calls are checked through a LogCapture
 * made before them, and a destroyed object needs Frames(1) before it is gone.
 */
#include "EngineFixture.h"

#include "platform/engine/ChainStamp.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"

#include <gmock/gmock.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

using namespace zarn::engine;
using namespace zarn::engine::testing;
using ::testing::ElementsAre;

namespace {

// Marker and its subclass have no behaviour; they let a lookup by base type meet a derived
// component.
class Marker : public Component {};
class SpecialMarker : public Marker {};

// camera_ui/FixClientPanel/FixClientButton/FixLabel, with look-alikes around it.
class Finding : public EngineTest {
protected:
  // The order matters: hidden gets its SpecialMarker before label gets its Marker, so a search in
  // order of creation and a walk down the tree differ in what they give first. The decoy panel is
  // made before the real one, so a path search meets the dead end first.
  Finding() {
    SceneObject& ui = SceneObject::Create("camera_ui");
    SceneObject& decoy = SceneObject::Create("FixClientPanel", &ui);  // same name, no button below
    decoy.SetTag("Decoy");
    SceneObject& panel = SceneObject::Create("FixClientPanel", &ui);
    SceneObject& button = SceneObject::Create("FixClientButton", &panel);
    label = &SceneObject::Create("FixLabel", &button);
    label->SetTag("Label");
    hidden = &SceneObject::Create("Hidden", &ui);
    // The same tag as label, on an object switched off below: a tag search that ignored the active
    // state could return the wrong one.
    hidden->SetTag("Label");
    hidden->AddComponent<SpecialMarker>();
    hidden->SetActive(false);
    label->AddComponent<Marker>();
  }
  // The fixture only points at these objects and never deletes them.
  SceneObject* label;
  SceneObject* hidden;
};

TEST_F(Finding, ByPathTriesEveryBranchOfSameNamedObjects) {
  // Two children of camera_ui match the second part. The first has no button, so the search must
  // go back and try its sibling instead of giving up.
  EXPECT_EQ(SceneObject::FindByPath("camera_ui/FixClientPanel/FixClientButton/FixLabel"), label);
  EXPECT_EQ(SceneObject::FindByPath("/camera_ui/FixClientPanel/FixClientButton/FixLabel"), label);
  EXPECT_EQ(SceneObject::FindByPath("camera_ui/FixClientPanel/Missing"), nullptr);
  EXPECT_EQ(SceneObject::FindByPath("FixClientPanel/FixClientButton"), nullptr);  // must start at a root
  EXPECT_EQ(SceneObject::FindByPath("camera_ui//FixClientPanel"), nullptr);
  EXPECT_EQ(SceneObject::FindByPath(""), nullptr);
}

TEST_F(Finding, ChildPathsTryEveryBranchAndRefuseEmptyParts) {
  const SceneObject* ui = SceneObject::Find("camera_ui");
  // fromRoots below takes its type from this array, bound included, so both tables need the same
  // number of rows, now seven. One more there does not compile, and one fewer leaves a row with a
  // null path.
  const struct {
    const char* path;
    const SceneObject* found;
  } cases[] = {
      {"FixClientPanel/FixClientButton/FixLabel", label},  // past the decoy of the same name
      {"FixClientPanel/FixClientButton/FixLabel/", nullptr},
      {"/FixClientPanel", nullptr},
      {"FixClientPanel//FixClientButton", nullptr},
      {"FixClientPanel/Missing", nullptr},
      {"Hidden", hidden},
      {"", nullptr},
  };
  for (const auto& [path, found] : cases) EXPECT_EQ(ui->FindChild(path), found) << path;
  // From the world's roots: the same rules, a leading '/' allowed.
  const decltype(cases) fromRoots = {
      {"camera_ui/FixClientPanel/FixClientButton/FixLabel", label},
      {"/camera_ui/FixClientPanel/FixClientButton/FixLabel", label},
      {"camera_ui/FixClientPanel//FixClientButton/FixLabel", nullptr},
      {"camera_ui/FixClientPanel/FixClientButton/FixLabel/", nullptr},
      {"camera_ui/Missing", nullptr},
      {"", nullptr},
      {"Hidden", nullptr},
  };
  // The row "Hidden" differs from the table above: FindChild on its parent finds it, while a path
  // from the roots has to begin with a root's name.
  for (const auto& [path, found] : fromRoots) EXPECT_EQ(SceneObject::FindByPath(path), found) << path;
}

TEST_F(Finding, LookupsSeeActiveObjectsOnly) {
  EXPECT_EQ(SceneObject::Find("Hidden"), nullptr);
  EXPECT_EQ(SceneObject::FindByPath("camera_ui/Hidden"), nullptr);
  EXPECT_EQ(SceneObject::FindWithTag("Label"), label);
  EXPECT_EQ(SceneObject::FindObjectOfType<SpecialMarker>(), nullptr);
  // FindChild sees inactive children.
  EXPECT_EQ(SceneObject::Find("camera_ui")->FindChild("Hidden"), hidden);
  // Activating the object is enough for the lookups to see it again; no frame has to run in
  // between.
  hidden->SetActive(true);
  EXPECT_EQ(SceneObject::FindObjectOfType<SpecialMarker>(), hidden->GetComponent<SpecialMarker>());
  // A subclass counts as its base; the first made wins.
  EXPECT_EQ(SceneObject::FindObjectOfType<Marker>(), hidden->GetComponent<Marker>());
  // The two markers drop out in different ways: label's component is disabled on an active object,
  // hidden's stays enabled on an inactive one.
  label->GetComponent<Marker>()->SetEnabled(false);
  hidden->SetActive(false);
  EXPECT_EQ(SceneObject::FindObjectOfType<Marker>(), nullptr);  // disabled ones do not count
}

TEST_F(Finding, ComponentsInChildrenFollowTheHierarchyAndSkipInactiveObjects) {
  SceneObject* ui = SceneObject::Find("camera_ui");
  EXPECT_THAT(ui->GetComponentsInChildren<Marker>(), ElementsAre(label->GetComponent<Marker>()));
  // Passing true includes inactive objects. The order is that of the tree, so label's marker comes
  // first although hidden's was made earlier.
  EXPECT_THAT(ui->GetComponentsInChildren<Marker>(true),
              ElementsAre(label->GetComponent<Marker>(), hidden->GetComponent<Marker>()));
  // GetComponent looks at the object itself and not at its children.
  EXPECT_EQ(ui->GetComponent<Marker>(), nullptr);
  // Asking for the base class returns just the added Marker, so the Transform is not listed among
  // the components.
  EXPECT_EQ(label->GetComponents<Component>().size(), 1u);
}

TEST_F(Finding, AnObjectLeavingIsNoLongerFoundOnceReleased) {
  SceneObject::Destroy(label);
  EXPECT_EQ(SceneObject::FindWithTag("Label"), label);  // until the end of the frame
  Frames(1);
  // The object is released by now, so the label pointer must not be used any more; these checks
  // expect null alone.
  EXPECT_EQ(SceneObject::FindWithTag("Label"), nullptr);
  EXPECT_EQ(SceneObject::FindByPath("camera_ui/FixClientPanel/FixClientButton/FixLabel"), nullptr);
}

class Hierarchy : public EngineTest {};

TEST_F(Hierarchy, SetParentKeepsTheWorldPoseUnlessToldNot) {
  SceneObject& parent = SceneObject::Create("parent");
  parent.GetTransform().SetPosition({10, 0, 0});
  parent.GetTransform().SetRotation(Quaternion::Euler(0, 90, 0));
  parent.GetTransform().SetLocalScale({2, 2, 2});
  SceneObject& child = SceneObject::Create("child");
  child.GetTransform().SetPosition({10, 0, 4});
  child.GetTransform().SetRotation(Quaternion::Euler(0, 90, 0));

  // The child is 4 units along world +Z from the parent. That is 4 along the parent's -X, halved
  // by its scale of 2, hence the local position (-2, 0, 0); the local scale becomes 1 / 2 = 0.5.
  child.SetParent(&parent);
  Transform& t = child.GetTransform();
  EXPECT_TRUE(Vector3::Approximately(t.Position(), {10, 0, 4}));
  EXPECT_TRUE(Quaternion::Approximately(t.Rotation(), Quaternion::Euler(0, 90, 0)));
  EXPECT_TRUE(Vector3::Approximately(t.LossyScale(), {1, 1, 1}));
  // +Z of the world is -X in the parent's turned, doubled space.
  EXPECT_TRUE(Vector3::Approximately(t.LocalPosition(), {-2, 0, 0}));
  EXPECT_TRUE(Vector3::Approximately(t.LocalScale(), {0.5f, 0.5f, 0.5f}));

  child.SetParent(nullptr, false);  // keeps the local pose, so it moves
  EXPECT_TRUE(Vector3::Approximately(t.Position(), {-2, 0, 0}));
  EXPECT_EQ(parent.Children().size(), 0u);
}

TEST_F(Hierarchy, ACycleIsRefused) {
  SceneObject& a = SceneObject::Create("a");
  SceneObject& b = SceneObject::Create("b", &a);
  LogCapture log;
  // b is already a child of a, so this call would close a loop, and the next one would make a its
  // own parent. Both must leave the parents as they were, since a walk up a loop never reaches a
  // root.
  a.SetParent(&b);
  a.SetParent(&a);
  EXPECT_EQ(a.Parent(), nullptr);
  EXPECT_EQ(b.Parent(), &a);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "its own ancestor"));
}

// The bits of a float, so that comparisons are exact (-0 is not 0).
std::vector<std::uint32_t> Bits(std::initializer_list<float> values) {
  // NaNs with equal bits count as equal here, which == on floats would deny.
  std::vector<std::uint32_t> bits;
  for (float v : values) bits.push_back(std::bit_cast<std::uint32_t>(v));
  return bits;
}

// WorldPose gives in one call what Position, Rotation and LossyScale give one at a time. Equal
// bits mean that both ways must round alike, so reordering the float operations in one of them can
// fail this test even if the result is nearly the same.
TEST_F(Hierarchy, WorldPoseIsPositionRotationAndScaleToTheBit) {
  struct Level {
    Vector3 position, euler, scale;
  };
  struct Chain {
    const char* name;
    std::vector<Level> levels;  // root first
  };
  // One level with an even scale, one with a different scale on each axis and one with a scale of
  // 0. The chains put them at different depths because a scale acts on everything below it.
  const Level turned{{1, 2, 3}, {10, 70, -20}, {1.5f, 1.5f, 1.5f}};
  const Level uneven{{0, 1, 4}, {0, 30, 0}, {1, 3, 0.5f}};
  const Level zero{{2, 0, 0}, {0, 0, 45}, {0, 0, 0}};
  const std::vector<Chain> chains = {
      {"a root alone", {turned}},
      {"uniform scales", {turned, turned, turned}},
      {"an uneven scale in the middle", {turned, uneven, turned}},
      {"an uneven scale at the end only", {turned, turned, uneven}},
      {"a zero scale above", {zero, turned}},
      {"deeper than the walk keeps", std::vector<Level>(20, turned)},
  };
  for (const Chain& chain : chains) {
    SCOPED_TRACE(chain.name);
    SceneObject* parent = nullptr;
    for (const Level& level : chain.levels) {
      // With parent still null the first link becomes a root. Each later one goes under the link
      // before it, so parent ends as the deepest object, whose pose depends on the whole chain.
      parent = &SceneObject::Create("link", parent);
      Transform& t = parent->GetTransform();
      t.SetLocalPosition(level.position);
      t.SetLocalEulerAngles(level.euler);
      t.SetLocalScale(level.scale);
    }
    const Transform& t = parent->GetTransform();
    const Transform::Pose pose = t.WorldPose();
    const Vector3 p = t.Position(), s = t.LossyScale();
    const Quaternion q = t.Rotation();
    EXPECT_EQ(Bits({pose.position.x, pose.position.y, pose.position.z}), Bits({p.x, p.y, p.z}));
    EXPECT_EQ(Bits({pose.rotation.x, pose.rotation.y, pose.rotation.z, pose.rotation.w}), Bits({q.x, q.y, q.z, q.w}));
    EXPECT_EQ(Bits({pose.lossyScale.x, pose.lossyScale.y, pose.lossyScale.z}), Bits({s.x, s.y, s.z}));
  }
}

TEST_F(Hierarchy, ChangesCountNewLocalPosesAndParentsButNotTheSameValueAgain) {
  SceneObject& a = SceneObject::Create("a");
  SceneObject& b = SceneObject::Create("b");
  // a gets a pose of its own, so under it b's local and world poses differ, and the last row has
  // to rewrite b's local pose to keep the world one.
  a.GetTransform().SetLocalPosition({1, 2, 3});
  a.GetTransform().SetLocalRotation(Quaternion::Euler(0, 40, 0));
  Transform& t = b.GetTransform();
  struct Case {
    const char* what;
    std::function<void()> apply;
    bool counts;
  };
  // Rows cannot be reordered: "the same local position" is no change only because the row before
  // wrote that value, and a is refused as a child of b only because b is by then a child of a. The
  // -0 row counts although -0 == 0 as floats.
  const std::vector<Case> cases = {
      {"local position", [&] { t.SetLocalPosition({1, 0, 0}); }, true},
      {"the same local position", [&] { t.SetLocalPosition({1, 0, 0}); }, false},
      {"-0 for 0", [&] { t.SetLocalPosition({1, -0.0f, 0}); }, true},
      {"local rotation", [&] { t.SetLocalRotation(Quaternion::Euler(0, 90, 0)); }, true},
      {"the same local rotation", [&] { t.SetLocalRotation(Quaternion::Euler(0, 90, 0)); }, false},
      {"local angles", [&] { t.SetLocalEulerAngles({0, 10, 0}); }, true},
      {"local scale", [&] { t.SetLocalScale({2, 2, 2}); }, true},
      {"the same local scale", [&] { t.SetLocalScale({2, 2, 2}); }, false},
      {"world position", [&] { t.SetPosition({5, 5, 5}); }, true},
      {"the same world position", [&] { t.SetPosition({5, 5, 5}); }, false},
      {"world rotation", [&] { t.SetRotation(Quaternion::Euler(0, 0, 30)); }, true},
      {"a parent, local pose kept", [&] { b.SetParent(&a, false); }, true},
      {"the same parent", [&] { b.SetParent(&a, false); }, false},
      {"a refused parent", [&] { a.SetParent(&b); }, false},
      {"no parent, world pose kept", [&] { b.SetParent(nullptr); }, true},
  };
  LogCapture log;  // the refused parent is logged
  for (const Case& c : cases) {
    // Only a difference is checked, so the table does not fix how far one call moves the count.
    const std::uint32_t before = t.Changes();
    c.apply();
    EXPECT_EQ(t.Changes() != before, c.counts) << c.what;
  }
}

// A stamp holds while its chain is the same objects with the same change
// counts; a chain of more than ChainStamp::kLevels never holds.
TEST_F(Hierarchy, AChainStampHoldsUntilItsChainChanges) {
  // chain[5] hangs below the stamped chain[4], and no row touches it. chain[0] to chain[4] are
  // five levels; cutting at chain[1] leaves four, cutting at chain[3] leaves two, and putting
  // chain[3] under other makes three.
  std::vector<SceneObject*> chain;
  for (int k = 0; k < 6; ++k) chain.push_back(&SceneObject::Create("link", k ? chain.back() : nullptr));
  SceneObject& other = SceneObject::Create("other");
  // The rows need ChainStamp::kLevels to be 4, as five levels never hold and four do. Another
  // value needs other cuts.
  struct Case {
    const char* what;
    std::function<void()> apply;
    bool holds;  // on the next refresh, before it takes the chain anew
  };
  // The stamp follows chain[4], five levels deep, until the cases cut the chain.
  const std::vector<Case> cases = {
      {"deeper than kept", [] {}, false},
      {"still deeper than kept", [] {}, false},
      {"cut to 4 levels (taken anew)", [&] { chain[1]->SetParent(nullptr, false); }, false},
      {"4 levels, nothing changed", [] {}, true},
      {"the top moved", [&] { chain[1]->GetTransform().SetLocalPosition({1, 0, 0}); }, false},
      {"nothing changed again", [] {}, true},
      {"the same value written", [&] { chain[1]->GetTransform().SetLocalPosition({1, 0, 0}); }, true},
      {"the object itself turned", [&] { chain[4]->GetTransform().SetLocalEulerAngles({0, 9, 0}); }, false},
      {"cut to 2 levels", [&] { chain[3]->SetParent(nullptr, false); }, false},
      {"2 levels, nothing changed", [] {}, true},
      {"a new top above the old", [&] { chain[3]->SetParent(&other, false); }, false},
      {"3 levels, nothing changed", [] {}, true},
      {"the new top scaled", [&] { other.GetTransform().SetLocalScale({2, 2, 2}); }, false},
  };
  // Refreshed once before the rows with the answer dropped, as there is no earlier chain to
  // compare with.
  ChainStamp stamp;
  (void)stamp.Refresh(chain[4]->GetTransform());
  for (const Case& c : cases) {
    c.apply();
    // Exactly one Refresh per row, because it also takes the chain anew: a second call would
    // compare with the chain just taken and, at four levels or fewer, hold.
    EXPECT_EQ(stamp.Refresh(chain[4]->GetTransform()), c.holds) << c.what;
  }
}

// A kept inverse maps points as the transform's own InverseTransformPoint
// does, to the bit, after each change up a 3-level chain and on a chain
// deeper than a stamp keeps.
TEST_F(Hierarchy, AKeptInverseFollowsEveryChangeOfItsChain) {
  // 3 levels fit in a stamp and 6 do not. In the last two rows end hangs directly under elsewhere,
  // so even the deep chain is then down to two levels.
  for (const int depth : {3, 6}) {
    SceneObject& elsewhere = SceneObject::Create("elsewhere");
    elsewhere.GetTransform().SetLocalPosition({9, -2, 1});
    std::vector<SceneObject*> chain;
    for (int k = 0; k < depth; ++k) {
      chain.push_back(&SceneObject::Create("link", k ? chain.back() : nullptr));
      // Height and angle grow with the level (k = 2 gives y = 2 and 60 degrees), so skipping a
      // level or taking another in its place changes the result.
      chain.back()->GetTransform().SetLocalPosition({1, float(k), 2});
      chain.back()->GetTransform().SetLocalEulerAngles({0, 30.0f * float(k), 10});
    }
    Transform& end = chain.back()->GetTransform();
    Transform& top = chain.front()->GetTransform();
    // One KeptInverse serves every row of a depth, so an inverse left over from an earlier row
    // would show as a wrong point.
    KeptInverse kept;
    struct Case {
      const char* what;
      std::function<void()> apply;
    };
    const std::vector<Case> cases = {
        {"nothing changed", [] {}},
        {"own position", [&] { end.SetLocalPosition({4, 4, 4}); }},
        {"own rotation", [&] { end.SetLocalEulerAngles({0, 0, 80}); }},
        {"top moved", [&] { top.SetLocalPosition({-3, 0, 7}); }},
        {"top scaled evenly", [&] { top.SetLocalScale({2, 2, 2}); }},
        {"top scaled unevenly", [&] { top.SetLocalScale({1, 2, 3}); }},
        {"top scaled evenly again", [&] { top.SetLocalScale({0.5f, 0.5f, 0.5f}); }},
        {"top scaled to zero", [&] { top.SetLocalScale({0, 0, 0}); }},
        {"top scaled back", [&] { top.SetLocalScale({1, 1, 1}); }},
        {"moved to another parent", [&] { chain.back()->SetParent(&elsewhere, false); }},
        {"new parent moved", [&] { elsewhere.GetTransform().SetLocalPosition({0, 5, 0}); }},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (depth > 4 ? ", deep chain" : ""));
      c.apply();
      // Two points per row: the first call has to notice the change, the second runs with nothing
      // changed since and can use what was kept.
      for (const Vector3& p : {Vector3{0, 0, 0}, Vector3{3, -7, 11.5f}}) {
        const Vector3 got = InverseTransformPoint(end, p, kept), want = end.InverseTransformPoint(p);
        EXPECT_EQ(Bits({got.x, got.y, got.z}), Bits({want.x, want.y, want.z}));
      }
    }
  }
}

TEST_F(Hierarchy, ActiveInHierarchyFollowsTheParents) {
  SceneObject& a = SceneObject::Create("a");
  SceneObject& b = SceneObject::Create("b", &a);
  b.AddComponent<Recorder>();
  a.SetActive(false);
  EXPECT_TRUE(b.ActiveSelf());
  EXPECT_FALSE(b.ActiveInHierarchy());
  // Drops what was recorded so far, so the list below holds just what SetParent causes. The notice
  // comes within that call; no frame is run.
  Trace().clear();
  b.SetParent(nullptr);  // out from under the inactive parent: active again
  EXPECT_TRUE(b.ActiveInHierarchy());
  EXPECT_THAT(Trace(), ElementsAre("b.OnActivated"));
}

TEST_F(Hierarchy, SiblingOrderCanBeChanged) {
  SceneObject& p = SceneObject::Create("p");
  SceneObject& a = SceneObject::Create("a", &p);
  SceneObject& b = SceneObject::Create("b", &p);
  SceneObject& c = SceneObject::Create("c", &p);
  c.SetAsFirstSibling();
  EXPECT_THAT(p.Children(), ElementsAre(&c, &a, &b));
  c.SetAsLastSibling();
  // The index is the place after the move: from a, b, c, putting a at index 1 gives b, a, c.
  a.SetSiblingIndex(1);
  EXPECT_THAT(p.Children(), ElementsAre(&b, &a, &c));
  EXPECT_EQ(c.SiblingIndex(), 2);
  EXPECT_EQ(p.GetTransform().GetChild(0), &b.GetTransform());
  EXPECT_EQ(p.GetTransform().Find("c"), &c.GetTransform());
}

TEST_F(Hierarchy, LayersOutsideTheRangeAreRefused) {
  SceneObject& a = SceneObject::Create("a");
  // A valid layer is set first, so a refused value that was clamped to 31 or reset to 0 would show
  // in the check below.
  a.SetLayer(26);
  LogCapture log;
  a.SetLayer(32);
  a.SetLayer(-1);
  EXPECT_EQ(a.Layer(), 26);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "layer 32 for 'a' is outside 0-31"));
}

TEST_F(Hierarchy, AddComponentByRegisteredName) {
  SceneObject& a = SceneObject::Create("a");
  // The cast proves which type the name produced. An unregistered name gives null and a log entry,
  // not an exception.
  EXPECT_NE(dynamic_cast<Recorder*>(a.AddComponent("Recorder")), nullptr);
  LogCapture log;
  EXPECT_EQ(a.AddComponent("Unknown"), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no such component type"));
}

TEST_F(Hierarchy, HandlesCompareByTargetAndConvertToBases) {
  SceneObject& a = SceneObject::Create("a");
  auto* marker = a.AddComponent<SpecialMarker>();
  Handle<SpecialMarker> special = marker;
  Handle<Component> base = special;
  EXPECT_EQ(base.Get(), marker);
  EXPECT_TRUE(base == special);
  EXPECT_FALSE(Handle<Component>());
  base.Reset();
  EXPECT_FALSE(base);
  SceneObject::Destroy(&a);
  Frames(1);
  // special was never reset, yet it is empty once the frame has released the object, and its arrow
  // operator gives null instead of a stale pointer. marker is a plain pointer and must not be used
  // from here on.
  EXPECT_FALSE(special);
  EXPECT_EQ(special.operator->(), nullptr);
}

}  // namespace

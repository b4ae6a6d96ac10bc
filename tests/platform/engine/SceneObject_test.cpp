#include "EngineFixture.h"

#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"

#include <gmock/gmock.h>

using namespace zarn::engine;
using namespace zarn::engine::testing;
using ::testing::ElementsAre;

namespace {

class Marker : public Component {};
class SpecialMarker : public Marker {};

// camera_ui/FixClientPanel/FixClientButton/FixLabel, with look-alikes around it.
class Finding : public EngineTest {
protected:
  Finding() {
    SceneObject& ui = SceneObject::Create("camera_ui");
    SceneObject& decoy = SceneObject::Create("FixClientPanel", &ui);  // same name, no button below
    decoy.SetTag("Decoy");
    SceneObject& panel = SceneObject::Create("FixClientPanel", &ui);
    SceneObject& button = SceneObject::Create("FixClientButton", &panel);
    label = &SceneObject::Create("FixLabel", &button);
    label->SetTag("Label");
    hidden = &SceneObject::Create("Hidden", &ui);
    hidden->SetTag("Label");
    hidden->AddComponent<SpecialMarker>();
    hidden->SetActive(false);
    label->AddComponent<Marker>();
  }
  SceneObject* label;
  SceneObject* hidden;
};

TEST_F(Finding, ByPathTriesEveryBranchOfSameNamedObjects) {
  EXPECT_EQ(SceneObject::FindByPath("camera_ui/FixClientPanel/FixClientButton/FixLabel"), label);
  EXPECT_EQ(SceneObject::FindByPath("/camera_ui/FixClientPanel/FixClientButton/FixLabel"), label);
  EXPECT_EQ(SceneObject::FindByPath("camera_ui/FixClientPanel/Missing"), nullptr);
  EXPECT_EQ(SceneObject::FindByPath("FixClientPanel/FixClientButton"), nullptr);  // must start at a root
  EXPECT_EQ(SceneObject::FindByPath("camera_ui//FixClientPanel"), nullptr);
  EXPECT_EQ(SceneObject::FindByPath(""), nullptr);
}

TEST_F(Finding, ChildPathsTryEveryBranchAndRefuseEmptyParts) {
  const SceneObject* ui = SceneObject::Find("camera_ui");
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
}

TEST_F(Finding, LookupsSeeActiveObjectsOnly) {
  EXPECT_EQ(SceneObject::Find("Hidden"), nullptr);
  EXPECT_EQ(SceneObject::FindByPath("camera_ui/Hidden"), nullptr);
  EXPECT_EQ(SceneObject::FindWithTag("Label"), label);
  EXPECT_EQ(SceneObject::FindObjectOfType<SpecialMarker>(), nullptr);
  // FindChild sees inactive children.
  EXPECT_EQ(SceneObject::Find("camera_ui")->FindChild("Hidden"), hidden);
  hidden->SetActive(true);
  EXPECT_EQ(SceneObject::FindObjectOfType<SpecialMarker>(), hidden->GetComponent<SpecialMarker>());
  // A subclass counts as its base; the first made wins.
  EXPECT_EQ(SceneObject::FindObjectOfType<Marker>(), hidden->GetComponent<Marker>());
  label->GetComponent<Marker>()->SetEnabled(false);
  hidden->SetActive(false);
  EXPECT_EQ(SceneObject::FindObjectOfType<Marker>(), nullptr);  // disabled ones do not count
}

TEST_F(Finding, ComponentsInChildrenFollowTheHierarchyAndSkipInactiveObjects) {
  SceneObject* ui = SceneObject::Find("camera_ui");
  EXPECT_THAT(ui->GetComponentsInChildren<Marker>(), ElementsAre(label->GetComponent<Marker>()));
  EXPECT_THAT(ui->GetComponentsInChildren<Marker>(true),
              ElementsAre(label->GetComponent<Marker>(), hidden->GetComponent<Marker>()));
  EXPECT_EQ(ui->GetComponent<Marker>(), nullptr);
  EXPECT_EQ(label->GetComponents<Component>().size(), 1u);
}

TEST_F(Finding, AnObjectLeavingIsNoLongerFoundOnceReleased) {
  SceneObject::Destroy(label);
  EXPECT_EQ(SceneObject::FindWithTag("Label"), label);  // until the end of the frame
  Frames(1);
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
  a.SetParent(&b);
  a.SetParent(&a);
  EXPECT_EQ(a.Parent(), nullptr);
  EXPECT_EQ(b.Parent(), &a);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "its own ancestor"));
}

TEST_F(Hierarchy, ActiveInHierarchyFollowsTheParents) {
  SceneObject& a = SceneObject::Create("a");
  SceneObject& b = SceneObject::Create("b", &a);
  b.AddComponent<Recorder>();
  a.SetActive(false);
  EXPECT_TRUE(b.ActiveSelf());
  EXPECT_FALSE(b.ActiveInHierarchy());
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
  a.SetSiblingIndex(1);
  EXPECT_THAT(p.Children(), ElementsAre(&b, &a, &c));
  EXPECT_EQ(c.SiblingIndex(), 2);
  EXPECT_EQ(p.GetTransform().GetChild(0), &b.GetTransform());
  EXPECT_EQ(p.GetTransform().Find("c"), &c.GetTransform());
}

TEST_F(Hierarchy, LayersOutsideTheRangeAreRefused) {
  SceneObject& a = SceneObject::Create("a");
  a.SetLayer(26);
  LogCapture log;
  a.SetLayer(32);
  a.SetLayer(-1);
  EXPECT_EQ(a.Layer(), 26);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "layer 32 for 'a' is outside 0-31"));
}

TEST_F(Hierarchy, AddComponentByRegisteredName) {
  SceneObject& a = SceneObject::Create("a");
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
  EXPECT_FALSE(special);
  EXPECT_EQ(special.operator->(), nullptr);
}

}  // namespace

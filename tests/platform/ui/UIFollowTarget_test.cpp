// A follower keeps its widget over a scene point: seen by a perspective game
// camera 10 units behind the origin (60 degrees, 1280 x 720) and drawn by an
// orthographic UI camera whose screen spans 720 units (one unit a pixel, the
// origin at the centre).
#include "ScreenSize.h"
#include "UiFixture.h"

#include "platform/engine/Application.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/ui/UIFollowTarget.h"

#include <cmath>
#include <string>
#include <vector>

using namespace zarn::engine;
using namespace zarn::ui;
using namespace zarn::ui::testing;

namespace {

class Following : public UiTest {
protected:
  void SetUp() override {
    SceneObject& g = SceneObject::Create("game");
    g.GetTransform().SetPosition({0, 0, -10});
    game = g.AddComponent<Camera>();
    SceneObject& u = SceneObject::Create("ui");
    ui = u.AddComponent<Camera>();
    ui->orthographic = true;
    ui->orthographicSize = 360;
    target = &SceneObject::Create("target");
    container = &SceneObject::Create("container");
    follow = SceneObject::Create("bar", container).AddComponent<UIFollowTarget>();
    follow->target = target;
    follow->gameCamera = game;
    follow->uiCamera = ui;
  }
  // Where the UI camera draws the target: its view at distance 10 spans
  // 10 tan 30 degrees up and that times the aspect across; the UI's 360 and
  // 640.
  static Vector3 Over(const Vector3& at) {
    const float half = (10 + at.z) * std::tan(30.0f * 3.14159265f / 180.0f);
    return {at.x / half * 360, at.y / half * 360, 0};
  }

  Camera* game = nullptr;
  Camera* ui = nullptr;
  SceneObject* target = nullptr;
  SceneObject* container = nullptr;
  UIFollowTarget* follow = nullptr;
};

// The widget stands at the whole UI unit at or below the exact point, raised
// by the offset.
void ExpectPlaced(const Vector3& got, const Vector3& exact, float offset) {
  EXPECT_EQ(got.x, std::floor(got.x));
  EXPECT_EQ(got.y - offset, std::floor(got.y - offset));
  EXPECT_LE(got.x, exact.x + 1e-3f);
  EXPECT_GT(got.x, exact.x - 1 - 1e-3f);
  EXPECT_LE(got.y - offset, exact.y + 1e-3f);
  EXPECT_GT(got.y - offset, exact.y - 1 - 1e-3f);
  EXPECT_EQ(got.z, 0.0f);
}

TEST_F(Following, TheWidgetStandsOverItsTargetInItsParentsSpaceRaisedByTheOffset) {
  struct Case {
    const char* what;
    void (*change)(SceneObject& target, SceneObject& container, UIFollowTarget& follow);
    Vector3 local;  // the exact point in its parent, before the offset
    bool direct = false;  // worked out from the cameras instead
  };
  const Vector3 over = Over({1, 0.5f, 0});
  const Case cases[] = {
      {"over the target", [](SceneObject& t, SceneObject&, UIFollowTarget&) { t.GetTransform().SetPosition({1, 0.5f, 0}); }, over},
      {"raised by the offset", [](SceneObject&, SceneObject&, UIFollowTarget& f) { f.Offset = 55; }, over},
      {"the parent moved", [](SceneObject&, SceneObject& c, UIFollowTarget&) { c.GetTransform().SetPosition({10, -4, 3}); },
       over + Vector3{-10, 4, 0}},
      {"the parent scaled", [](SceneObject&, SceneObject& c, UIFollowTarget&) { c.GetTransform().SetLocalScale({2, 2, 2}); },
       Vector3{(over.x - 10) / 2, (over.y + 4) / 2, 0}},
      {"the target moved", [](SceneObject& t, SceneObject&, UIFollowTarget&) { t.GetTransform().SetPosition({0.01f, 0.01f, 0}); },
       Vector3{(Over({0.01f, 0.01f, 0}).x - 10) / 2, (Over({0.01f, 0.01f, 0}).y + 4) / 2, 0}},
      {"the UI camera moved", [](SceneObject&, SceneObject&, UIFollowTarget& f) { f.uiCamera->GetTransform().SetPosition({6, 0, 0}); },
       Vector3{(6 + Over({0.01f, 0.01f, 0}).x - 10) / 2, (Over({0.01f, 0.01f, 0}).y + 4) / 2, 0}},
      {"the UI camera's view halved",
       [](SceneObject& t, SceneObject&, UIFollowTarget& f) {
         t.GetTransform().SetPosition({1, 0.5f, 0});
         f.uiCamera->orthographicSize = 180;
       },
       Vector3{(6 + over.x / 2 - 10) / 2, (over.y / 2 + 4) / 2, 0}},
      {"the parent turned",
       [](SceneObject&, SceneObject& c, UIFollowTarget&) { c.GetTransform().SetRotation(Quaternion::Euler(0, 30, 0)); },
       Vector3{}, true},
      {"another parent", [](SceneObject&, SceneObject&, UIFollowTarget& f) { f.Object().SetParent(nullptr, false); },
       Vector3{6 + over.x / 2, over.y / 2, 0}},
      // Both cameras span the screen, so a larger one of the same shape
      // leaves the widget where it was (its screen point moves).
      {"the screen resized",
       [](SceneObject&, SceneObject&, UIFollowTarget&) {
         ApplicationFacts facts = Application::Facts();
         facts.screenWidth = 1600;
         facts.screenHeight = 900;
         Application::SetFacts(facts);
       },
       Vector3{6 + over.x / 2, over.y / 2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change(*target, *container, *follow);
    Frames(1);
    Vector3 exact = c.local;
    if (c.direct) {
      // Turned away from the UI camera, the depth counts too: the target's
      // viewport point, at its distance from the game camera, in the parent.
      const Vector3 p = game->WorldToViewportPoint(target->GetTransform().Position());
      exact = container->GetTransform().InverseTransformPoint(ui->ViewportToWorldPoint(p));
      const Vector3 flat = container->GetTransform().InverseTransformPoint(ui->ViewportToWorldPoint({p.x, p.y, 0}));
      ASSERT_GT(std::abs(exact.x - flat.x), 1) << "the depth must move the widget";
    }
    ExpectPlaced(follow->GetTransform().LocalPosition(), exact, follow->Offset);
  }
}

TEST_F(Following, PositionsAreWholeUnitsRoundedDownBeforeTheOffset) {
  // 62.35 and 31.18 across and up, and the same mirrored.
  struct Case {
    Vector3 at;
    float offset;
    Vector3 local;
  };
  const Case cases[] = {
      {{1, 0.5f, 0}, 0, {62, 31, 0}},
      {{1, 0.5f, 0}, 0.5f, {62, 31.5f, 0}},
      {{-1, -0.5f, 0}, 0, {-63, -32, 0}},
      {{-1, -0.5f, 0}, -10.25f, {-63, -42.25f, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.at.x) + " offset " + ::testing::PrintToString(c.offset));
    target->GetTransform().SetPosition(c.at);
    follow->Offset = c.offset;
    Frames(1);
    EXPECT_EQ(follow->GetTransform().LocalPosition(), c.local);
  }
}

// The follower keeps its UI-side mapping between placements. After each
// change of anything that mapping or the game camera's view is worked out
// from, the widget must stand exactly where a follower placed for the first
// time puts it. The UI camera and the widget's parent sit one level down, so
// a change above them counts too.
TEST_F(Following, AKeptMappingFollowsEveryChangeItIsWorkedOutFrom) {
  struct Scene {
    Camera& game;
    Camera& ui;
    SceneObject& uiRoot;
    SceneObject& container;
    SceneObject& panel;
    UIFollowTarget& follow;
  };
  struct Case {
    const char* what;
    void (*change)(Scene& s);
    bool moves = true;  // whether the widget moves with the change
  };
  const Case cases[] = {
      {"UI camera moved", [](Scene& s) { s.ui.GetTransform().SetLocalPosition({7, -3, 0}); }},
      {"UI camera turned", [](Scene& s) { s.ui.GetTransform().SetLocalRotation(Quaternion::Euler(0, 0, 10)); }},
      {"UI camera's parent moved", [](Scene& s) { s.uiRoot.GetTransform().SetLocalPosition({-20, 11, 0}); }},
      {"UI camera's parent turned", [](Scene& s) { s.uiRoot.GetTransform().SetLocalRotation(Quaternion::Euler(0, 0, -25)); }},
      {"orthographic size", [](Scene& s) { s.ui.orthographicSize = 200; }},
      {"UI camera in perspective", [](Scene& s) { s.ui.orthographic = false; }},
      {"field of view in perspective", [](Scene& s) { s.ui.fieldOfView = 40; }},
      {"UI camera orthographic again", [](Scene& s) { s.ui.orthographic = true; }},
      // Both cameras span the screen, so the widget stays where it was (the
      // target's viewport point moves and the UI camera's view with it); a
      // mapping kept from before would put it elsewhere.
      {"aspect", [](Scene&) { zarn::testing::SetScreenSize(1000, 1000); }, false},
      {"screen resized, same aspect", [](Scene&) { zarn::testing::SetScreenSize(1500, 1500); }, false},
      {"UI camera replaced",
       [](Scene& s) {
         Camera* other = SceneObject::Create("other ui").AddComponent<Camera>();
         other->orthographic = true;
         other->orthographicSize = 300;
         other->GetTransform().SetPosition({30, 40, 0});
         s.follow.uiCamera = other;
       }},
      {"parent moved", [](Scene& s) { s.container.GetTransform().SetLocalPosition({12, 5, 0}); }},
      {"parent's parent turned", [](Scene& s) { s.panel.GetTransform().SetLocalRotation(Quaternion::Euler(0, 0, 15)); }},
      {"parent's parent scaled", [](Scene& s) { s.panel.GetTransform().SetLocalScale({0.5f, 0.5f, 0.5f}); }},
      {"another parent", [](Scene& s) { s.follow.Object().SetParent(&s.panel, false); }},
      {"game camera moved", [](Scene& s) { s.game.GetTransform().SetPosition({0.4f, -0.2f, -12}); }},
      {"game camera turned", [](Scene& s) { s.game.GetTransform().SetRotation(Quaternion::Euler(2, -3, 0)); }},
      {"game camera's field of view", [](Scene& s) { s.game.fieldOfView = 45; }},
  };
  SceneObject& uiRoot = SceneObject::Create("ui root");
  ui->Object().SetParent(&uiRoot, false);
  SceneObject& panel = SceneObject::Create("panel");
  container->SetParent(&panel, false);
  target->GetTransform().SetPosition({1, 0.5f, 0});
  Scene scene{*game, *ui, uiRoot, *container, panel, *follow};
  Frames(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Vector3 before = follow->GetTransform().LocalPosition();
    c.change(scene);
    Frames(1);
    SceneObject& fresh = SceneObject::Create("fresh", follow->Object().Parent());
    auto* placed = fresh.AddComponent<UIFollowTarget>();
    placed->target = target;
    placed->gameCamera = follow->gameCamera;
    placed->uiCamera = follow->uiCamera;
    Frames(1);
    ASSERT_TRUE(placed->IsVisible());
    EXPECT_EQ(follow->GetTransform().LocalPosition(), placed->GetTransform().LocalPosition());
    if (c.moves) {
      EXPECT_NE(follow->GetTransform().LocalPosition(), before) << "the change must move the widget";
    }
    SceneObject::Destroy(&fresh);
  }
}

// The follower's children show only while the target is in view.
class Visibility : public Following {
protected:
  void SetUp() override {
    Following::SetUp();
    child = &SceneObject::Create("label", &follow->Object());
    second = &SceneObject::Create("icon", &follow->Object());
  }
  [[nodiscard]] bool Shown() const {
    EXPECT_EQ(child->ActiveSelf(), second->ActiveSelf());
    return child->ActiveSelf();
  }
  SceneObject* child = nullptr;
  SceneObject* second = nullptr;
};

TEST_F(Visibility, TheTargetIsInViewInFrontOfThePerspectiveCameraAndStrictlyInsideItsView) {
  // The game camera at z -10 looking along +z; its view at the origin spans
  // 5.77 up and 10.26 across.
  struct Case {
    const char* what;
    Vector3 at;
    bool orthographic;
    bool disableIfInvisible;
    bool shown;
  };
  const Case cases[] = {
      {"in view", {1, 0.5f, 0}, false, true, true},
      {"beyond the right edge", {11, 0, 0}, false, true, false},
      {"below the bottom edge", {0, -6, 0}, false, true, false},
      {"beyond the edge, not hiding", {11, 0, 0}, false, false, true},
      {"behind the camera, its x and y inside", {0.1f, 0.1f, -20}, false, true, false},
      {"behind the camera, not hiding", {0.1f, 0.1f, -20}, false, false, false},
      {"in the camera's own plane", {0, 0, -10}, false, false, false},
      {"behind an orthographic camera", {0.1f, 0.1f, -20}, true, true, true},
      {"far off an orthographic camera, not hiding", {500, -500, -20}, true, false, true},
      {"far off an orthographic camera", {500, -500, -20}, true, true, false},
      {"above the top edge", {0, 6, 0}, false, true, false},
      // The orthographic view spans 640 across each way and 360 up.
      {"on the right edge", {640, 0, 0}, true, true, false},
      {"on the left edge", {-640, 0, 0}, true, true, false},
      {"on the top edge", {0, 360, 0}, true, true, false},
      {"on the bottom edge", {0, -360, 0}, true, true, false},
      {"just inside the corner", {639, 359, 0}, true, true, true},
  };
  game->orthographicSize = 360;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    target->GetTransform().SetPosition(c.at);
    game->orthographic = c.orthographic;
    follow->disableIfInvisible = c.disableIfInvisible;
    Frames(1);
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(follow->IsVisible(), c.shown);
  }
}

TEST_F(Visibility, AHiddenFollowerStaysWhereItWasUntilItsTargetComesBack) {
  target->GetTransform().SetPosition({1, 0.5f, 0});
  Frames(1);
  const Vector3 placed = follow->GetTransform().LocalPosition();
  target->GetTransform().SetPosition({-11, 0, 0});
  Frames(1);
  EXPECT_FALSE(Shown());
  EXPECT_EQ(follow->GetTransform().LocalPosition(), placed);
  target->GetTransform().SetPosition({-1, -0.5f, 0});
  Frames(1);
  EXPECT_TRUE(Shown());
  EXPECT_EQ(follow->GetTransform().LocalPosition(), (Vector3{-63, -32, 0}));
}

TEST_F(Visibility, RefreshStateHidesTheChildrenUntilTheNextPlacement) {
  target->GetTransform().SetPosition({1, 0.5f, 0});
  Frames(1);
  ASSERT_TRUE(Shown());
  follow->RefreshState();
  EXPECT_FALSE(Shown());
  EXPECT_FALSE(follow->IsVisible());
  follow->Place();
  EXPECT_TRUE(Shown());
}

TEST_F(Visibility, TheFollowerStartsHiddenAndShowsFromItsFirstFrameWithTheTargetInView) {
  // Children active before the first frame are hidden by it, and shown in the
  // same frame's placement when the target is in view.
  target->GetTransform().SetPosition({11, 0, 0});
  EXPECT_TRUE(Shown());
  Frames(1);
  EXPECT_FALSE(Shown());
  target->GetTransform().SetPosition({1, 0.5f, 0});
  Frames(1);
  EXPECT_TRUE(Shown());
}

TEST_F(Visibility, EachPlacementTellsOnUpdateWhetherTheTargetWasInView) {
  struct Recording : UIFollowTarget {
    std::vector<bool> seen;
    void OnUpdate(bool isVisible) override { seen.push_back(isVisible); }
  };
  SceneObject& other = SceneObject::Create("recorded", container);
  auto* recording = other.AddComponent<Recording>();
  recording->target = target;
  recording->gameCamera = game;
  recording->uiCamera = ui;
  target->GetTransform().SetPosition({1, 0.5f, 0});
  Frames(1);
  target->GetTransform().SetPosition({11, 0, 0});
  Frames(1);
  EXPECT_EQ(recording->seen, (std::vector<bool>{true, false}));
}

TEST_F(Following, WithoutATargetOnItsFirstFrameTheFollowerLogsAnErrorAndSwitchesOff) {
  LogCapture log;
  follow->target = nullptr;
  Frames(1);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Expected to have 'target' set to a valid transform"));
  EXPECT_FALSE(follow->Enabled());
  // A target set later does not bring it back.
  follow->target = target;
  target->GetTransform().SetPosition({1, 0.5f, 0});
  const Vector3 before = follow->GetTransform().LocalPosition();
  Frames(1);
  EXPECT_EQ(follow->GetTransform().LocalPosition(), before);
}

TEST_F(Following, EmptyCamerasAreTheCamerasDrawingTheTargetsAndTheFollowersLayers) {
  game->cullingMask = 1 << 0;
  ui->cullingMask = 1 << 5;
  ui->Object().SetLayer(5);
  SceneObject& widget = SceneObject::Create("found", container);
  widget.SetLayer(5);
  auto* found = widget.AddComponent<UIFollowTarget>();
  found->target = target;
  Frames(1);
  EXPECT_EQ(found->gameCamera.Get(), game);
  EXPECT_EQ(found->uiCamera.Get(), ui);
}

TEST_F(Following, WithoutAGameCameraOrAUICameraTheWidgetStaysWhereItIs) {
  target->GetTransform().SetPosition({1, 0.5f, 0});
  Frames(1);
  const Vector3 placed = follow->GetTransform().LocalPosition();
  target->GetTransform().SetPosition({-2, 1, 0});
  follow->uiCamera = nullptr;
  Frames(1);
  EXPECT_EQ(follow->GetTransform().LocalPosition(), placed);
  follow->uiCamera = ui;
  follow->gameCamera = nullptr;
  Frames(1);
  EXPECT_EQ(follow->GetTransform().LocalPosition(), placed);
}

}  // namespace

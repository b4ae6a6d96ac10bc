// A follower keeps its widget over a scene point: seen by a perspective game
// camera 10 units behind the origin (60 degrees, 1280 x 720) and drawn by an
// orthographic UI camera whose screen spans 720 units (one unit a pixel, the
// origin at the centre).
#include "UiFixture.h"

#include "platform/engine/Camera.h"
#include "platform/engine/Transform.h"
#include "platform/ui/UIFollowTarget.h"

#include <cmath>
#include <string>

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

void ExpectNear(const Vector3& got, const Vector3& want) {
  EXPECT_NEAR(got.x, want.x, 1e-3f);
  EXPECT_NEAR(got.y, want.y, 1e-3f);
  EXPECT_NEAR(got.z, want.z, 1e-3f);
}

TEST_F(Following, TheWidgetStandsOverItsTargetInItsParentsSpaceRaisedByTheOffset) {
  struct Case {
    const char* what;
    void (*change)(SceneObject& target, SceneObject& container, UIFollowTarget& follow);
    Vector3 local;  // where the widget then stands in its parent
  };
  const Vector3 over = Over({1, 0.5f, 0});
  const Case cases[] = {
      {"over the target", [](SceneObject& t, SceneObject&, UIFollowTarget&) { t.GetTransform().SetPosition({1, 0.5f, 0}); }, over},
      {"raised by the offset", [](SceneObject&, SceneObject&, UIFollowTarget& f) { f.Offset = 55; }, over + Vector3{0, 55, 0}},
      {"the parent moved", [](SceneObject&, SceneObject& c, UIFollowTarget&) { c.GetTransform().SetPosition({10, -4, 3}); },
       over + Vector3{-10, 4 + 55, 0}},
      {"the parent scaled", [](SceneObject&, SceneObject& c, UIFollowTarget&) { c.GetTransform().SetLocalScale({2, 2, 2}); },
       Vector3{(over.x - 10) / 2, (over.y + 4) / 2 + 55, 0}},
      {"the target moved", [](SceneObject& t, SceneObject&, UIFollowTarget&) { t.GetTransform().SetPosition({0, 0, 0}); },
       Vector3{-5, 2 + 55, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change(*target, *container, *follow);
    Frames(1);
    ExpectNear(follow->GetTransform().LocalPosition(), c.local);
  }
}

TEST_F(Following, WithoutATargetOrACameraTheWidgetStaysWhereItIs) {
  target->GetTransform().SetPosition({1, 0.5f, 0});
  Frames(1);
  const Vector3 placed = follow->GetTransform().LocalPosition();
  target->GetTransform().SetPosition({-2, 1, 0});
  follow->uiCamera = nullptr;
  Frames(1);
  EXPECT_EQ(follow->GetTransform().LocalPosition(), placed);
  follow->uiCamera = ui;
  follow->target = nullptr;
  Frames(1);
  EXPECT_EQ(follow->GetTransform().LocalPosition(), placed);
}

}  // namespace

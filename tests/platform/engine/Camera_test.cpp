/*
 * Checks how a Camera turns screen pixels, viewport fractions and world positions into one
 * another, and how it builds its rays, matrices, layer mask and scene-loaded fields. Most tests
 * build a camera through the fixture's Make and compare round trips or results worked out by hand,
 * within a tolerance. Two tests look at what the camera remembers between calls: they ask once,
 * change a single input, ask again, and compare with a fresh camera or with the previous key. The
 * screen size is global state in Application, so the tests that resize it save the facts first and
 * put them back at the end.
 */
#include "EngineFixture.h"
#include "ScreenSize.h"
#include "platform/engine/Application.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace zarn::engine::testing {
namespace {

// The default screen of the test engine is 1920 x 1080.
constexpr float kWidth = 1920.0f;
constexpr float kHeight = 1080.0f;

// The tolerance is absolute and applies to each component alone, so it has to suit the unit:
// pixels, world units or fractions of the screen. A NaN component fails, since no comparison with
// it holds.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

class Cameras : public EngineTest {
protected:
  // The object is created without a parent, so the given position and rotation are its world pose.
  // Fields other than orthographic keep their defaults, and some tests depend on that, such as the
  // near plane of 0.3 in the ray test.
  Camera& Make(bool orthographic, Vector3 position = {}, Quaternion rotation = Quaternion::Identity()) {
    SceneObject& object = SceneObject::Create(orthographic ? "ortho" : "perspective");
    object.GetTransform().SetPosition(position);
    object.GetTransform().SetRotation(rotation);
    Camera* camera = object.AddComponent<Camera>();
    camera->orthographic = orthographic;
    return *camera;
  }
};

TEST_F(Cameras, ScreenAndWorldPointsMapBothWays) {
  // The z of a screen point is its distance from the camera along the view axis, not a position.
  // The points cover the bottom left corner, the centre, the top right corner and one place off
  // both axes.
  const Vector3 screens[] = {{0, 0, 5}, {kWidth / 2, kHeight / 2, 10}, {kWidth, kHeight, 1}, {100, 900, 42.5f}};
  for (bool orthographic : {false, true}) {
    // A camera off the origin with both pitch and yaw makes swapped axes or a missed translation
    // show, which an identity pose would hide.
    Camera& camera = Make(orthographic, {1, 2, -10}, Quaternion::Euler(10, 30, 0));
    for (const Vector3& screen : screens) {
      const Vector3 world = camera.ScreenToWorldPoint(screen);
      ExpectNear(camera.WorldToScreenPoint(world), screen, 1e-2f, orthographic ? "orthographic" : "perspective");
    }
  }
}

TEST_F(Cameras, ViewportPointsAreScreenPointsInFractionsOfTheScreen) {
  const Vector3 screens[] = {{0, 0, 5}, {kWidth / 2, kHeight / 2, 10}, {kWidth, kHeight, 1}, {100, 900, 42.5f}};
  for (bool orthographic : {false, true}) {
    Camera& camera = Make(orthographic, {1, 2, -10}, Quaternion::Euler(10, 30, 0));
    for (const Vector3& screen : screens) {
      const std::string what = orthographic ? "orthographic" : "perspective";
      // Only x and y become fractions, z stays a distance: {100, 900, 42.5} becomes about {0.052,
      // 0.833, 42.5}.
      const Vector3 viewport{screen.x / kWidth, screen.y / kHeight, screen.z};
      const Vector3 world = camera.ScreenToWorldPoint(screen);
      ExpectNear(camera.ViewportToWorldPoint(viewport), world, 1e-3f, what);
      // The tolerance is tighter because these are fractions: 1e-5 of the width is about 0.02
      // pixels.
      ExpectNear(camera.WorldToViewportPoint(world), viewport, 1e-5f, what);
    }
  }
}

TEST_F(Cameras, TheViewSpansTheFieldOfViewOrTheOrthographicSize) {
  Camera& perspective = Make(false);
  perspective.fieldOfView = 90.0f;  // half-height at distance d is d
  const float aspect = kWidth / kHeight;
  // The tangent of half of 90 degrees is 1, so at distance 10 the top edge lies 10 above the axis.
  ExpectNear(perspective.ScreenToWorldPoint({kWidth / 2, kHeight, 10}), {0, 10, 10}, 1e-4f, "top centre");
  // At distance 2 the half-height is 2 and the half-width 2 * 1.778, about 3.56; the corner is at
  // minus both.
  ExpectNear(perspective.ScreenToWorldPoint({0, 0, 2}), {-2 * aspect, -2, 2}, 1e-4f, "bottom left");

  Camera& ortho = Make(true, {0, 0, -5});
  ortho.orthographicSize = 3.0f;
  // The distance counts from the camera, so z is -5 + 7 = 2. The half-width is 3 * 1.778, about
  // 5.33, and does not grow with distance as it does in perspective.
  ExpectNear(ortho.ScreenToWorldPoint({kWidth, kHeight / 2, 7}), {3 * aspect, 0, 2}, 1e-4f, "right centre");
  EXPECT_FLOAT_EQ(ortho.Aspect(), aspect);
}

TEST_F(Cameras, TheRayThroughAScreenPointPassesThroughItsWorldPoints) {
  struct Case {
    bool orthographic;
    Vector3 screen;
  };
  // The z of 0 is not where the ray starts: the origin is expected at the near plane's distance
  // all the same.
  const Case cases[] = {{false, {kWidth / 2, kHeight / 2, 0}}, {false, {10, 1000, 0}},
                        {true, {kWidth / 2, kHeight / 2, 0}},  {true, {1900, 20, 0}}};
  for (const Case& c : cases) {
    Camera& camera = Make(c.orthographic, {3, 4, 5}, Quaternion::Euler(-20, 45, 0));
    const Ray ray = camera.ScreenPointToRay(c.screen);
    const std::string what = (c.orthographic ? "orthographic " : "perspective ") + std::to_string(c.screen.x);
    // The unit length is what lets GetPoint below take a plain distance.
    EXPECT_NEAR(ray.direction.Magnitude(), 1.0f, 1e-5f) << what;
    // The ray starts on the near plane ...
    ExpectNear(camera.WorldToScreenPoint(ray.origin), {c.screen.x, c.screen.y, camera.nearClipPlane}, 1e-2f, what);
    // ... and meets the screen point's world point at every distance.
    for (float z : {1.0f, 25.0f, 400.0f}) {
      // Each z must lie beyond the near plane, because the magnitude below has no sign: a point
      // before the origin would be looked for on the wrong side of it.
      const Vector3 world = camera.ScreenToWorldPoint({c.screen.x, c.screen.y, z});
      // Off the centre a perspective point is farther along the ray than its z, so the length is
      // measured rather than taken from z. A small error in direction grows with distance, hence
      // the scaled tolerance: 0.002 at 1 and 0.8 at 400.
      ExpectNear(ray.GetPoint((world - ray.origin).Magnitude()), world, 2e-3f * z, what);
    }
    // Orthographic rays are parallel, so even a pixel near a corner gives the camera's own
    // forward.
    if (c.orthographic) ExpectNear(ray.direction, camera.GetTransform().Rotation() * Vector3::Forward(), 1e-5f, what);
  }
  // Through the centre, a perspective ray leaves along the view axis.
  const Ray centre = Make(false).ScreenPointToRay({kWidth / 2, kHeight / 2, 0});
  ExpectNear(centre.origin, {0, 0, 0.3f}, 1e-5f, "centre origin");
  ExpectNear(centre.direction, Vector3::Forward(), 1e-5f, "centre direction");
}

TEST_F(Cameras, PointsBehindTheCameraHaveANegativeDistance) {
  Camera& camera = Make(false);
  EXPECT_LT(camera.WorldToScreenPoint({0, 0, -4}).z, 0.0f);
  // At distance 0 a perspective divide has no finite result; such a point is expected at the
  // screen's centre with z 0, whatever its x and y.
  ExpectNear(camera.WorldToScreenPoint({5, 5, 0}), {kWidth / 2, kHeight / 2, 0}, 1e-3f, "in the camera's plane");
}

// The conversions keep the camera's world pose and projection between calls:
// each change that moves the camera, anything up its chain, its view or the
// screen must show in the next conversion. Checked against a camera standing
// alone at the same world pose with the same settings, on a chain of 3 levels
// and one deeper than the levels a pose is kept for.
using zarn::testing::SetScreenSize;

TEST_F(Cameras, ConversionsFollowEveryChangeOfTheCameraItsChainAndItsView) {
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas capture nothing and reach the scene only through
    // these arguments.
    void (*change)(Camera& camera, SceneObject& mid, SceneObject& root, SceneObject& elsewhere);
    // Needed where the change would do nothing to a perspective camera, such as switching to
    // perspective or setting the orthographic size.
    bool startsOrthographic = false;
  };
  // The last case keeps the aspect at 1.778 and doubles the pixels, so remembering the aspect
  // alone would not be enough to notice it.
  const Case cases[] = {
      {"camera moved", [](Camera& c, SceneObject&, SceneObject&, SceneObject&) { c.GetTransform().SetLocalPosition({3, -1, 2}); }},
      {"camera turned", [](Camera& c, SceneObject&, SceneObject&, SceneObject&) { c.GetTransform().SetLocalRotation(Quaternion::Euler(0, 40, 5)); }},
      {"parent moved", [](Camera&, SceneObject& m, SceneObject&, SceneObject&) { m.GetTransform().SetLocalPosition({0, 7, 0}); }},
      {"top turned", [](Camera&, SceneObject&, SceneObject& r, SceneObject&) { r.GetTransform().SetLocalRotation(Quaternion::Euler(20, 0, 0)); }},
      {"top scaled", [](Camera&, SceneObject&, SceneObject& r, SceneObject&) { r.GetTransform().SetLocalScale({2, 2, 2}); }},
      {"camera moved to another parent", [](Camera& c, SceneObject&, SceneObject&, SceneObject& e) { c.Object().SetParent(&e, false); }},
      {"parent moved to another parent", [](Camera&, SceneObject& m, SceneObject&, SceneObject& e) { m.SetParent(&e, false); }},
      {"field of view", [](Camera& c, SceneObject&, SceneObject&, SceneObject&) { c.fieldOfView = 35.0f; }},
      {"orthographic size", [](Camera& c, SceneObject&, SceneObject&, SceneObject&) { c.orthographic = true; c.orthographicSize = 9.0f; }},
      {"orthographic", [](Camera& c, SceneObject&, SceneObject&, SceneObject&) { c.orthographic = true; }},
      {"perspective", [](Camera& c, SceneObject&, SceneObject&, SceneObject&) { c.orthographic = false; }, true},
      {"size of an orthographic camera", [](Camera& c, SceneObject&, SceneObject&, SceneObject&) { c.orthographicSize = 2.5f; }, true},
      {"aspect", [](Camera&, SceneObject&, SceneObject&, SceneObject&) { SetScreenSize(1000, 1000); }},
      {"aspect of an orthographic camera", [](Camera&, SceneObject&, SceneObject&, SceneObject&) { SetScreenSize(1000, 1000); }, true},
      {"screen resized, same aspect", [](Camera&, SceneObject&, SceneObject&, SceneObject&) { SetScreenSize(3840, 2160); }},
  };
  const ApplicationFacts original = Application::Facts();
  const Vector3 screen{300, 800, 12};
  const Vector3 viewport{0.2f, 0.7f, 12};
  const Vector3 world{4, 1, 30};
  // With 0 the chain is root, mid and camera; with 3 more levels between root and mid it is six
  // objects long.
  for (const int extra : {0, 3}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (extra ? ", deep chain" : ", shallow chain"));
      // A resize made by one case would otherwise carry over into the next.
      Application::SetFacts(original);
      SceneObject& elsewhere = SceneObject::Create("elsewhere");
      elsewhere.GetTransform().SetLocalPosition({-5, 0, 8});
      SceneObject& root = SceneObject::Create("root");
      root.GetTransform().SetLocalPosition({1, 2, 3});
      SceneObject* top = &root;
      for (int k = 0; k < extra; ++k) top = &SceneObject::Create("level", top);
      SceneObject& mid = SceneObject::Create("mid", top);
      // The quarter turn makes local and world axes differ. With mid at root's origin, the
      // camera's local {3, -1, 2} turns into {2, -1, -3} and lands at world {3, 1, 0}.
      mid.GetTransform().SetLocalRotation(Quaternion::Euler(0, 90, 0));
      SceneObject& object = SceneObject::Create("camera", &mid);
      Camera& camera = *object.AddComponent<Camera>();
      camera.orthographic = c.startsOrthographic;
      (void)camera.ScreenToWorldPoint(screen);
      (void)camera.WorldToScreenPoint(world);
      (void)camera.ViewportToWorldPoint(viewport);
      (void)camera.WorldToViewportPoint(world);
      (void)camera.ScreenPointToRay(screen);
      // The calls above gave the camera something to remember; without them a stale pose or
      // projection could not show after this change.
      c.change(camera, mid, root, elsewhere);

      // Created after the change, so it has nothing remembered from before it. It takes over
      // position and rotation but no scale, so the scaled case also checks that a parent's scale
      // does not distort the view.
      Camera& alone = Make(camera.orthographic, object.GetTransform().Position(), object.GetTransform().Rotation());
      // The near plane is not copied; the ray origins agree because no case changes it from its
      // default. A case that did would have to copy it here too.
      alone.fieldOfView = camera.fieldOfView;
      alone.orthographicSize = camera.orthographicSize;
      ExpectNear(camera.ScreenToWorldPoint(screen), alone.ScreenToWorldPoint(screen), 1e-3f, "screen to world");
      ExpectNear(camera.WorldToScreenPoint(world), alone.WorldToScreenPoint(world), 1e-2f, "world to screen");
      ExpectNear(camera.ViewportToWorldPoint(viewport), alone.ViewportToWorldPoint(viewport), 1e-3f, "viewport to world");
      ExpectNear(camera.WorldToViewportPoint(world), alone.WorldToViewportPoint(world), 1e-5f, "world to viewport");
      const Ray ray = camera.ScreenPointToRay(screen);
      const Ray expected = alone.ScreenPointToRay(screen);
      ExpectNear(ray.origin, expected.origin, 1e-3f, "ray origin");
      ExpectNear(ray.direction, expected.direction, 1e-5f, "ray direction");
    }
  }
  Application::SetFacts(original);
}

// The view key stands for everything the conversions are worked out from: it
// changes with each change of those and stays while none happens, and two
// cameras never hand out the same key.
TEST_F(Cameras, TheViewKeyChangesWithEveryInputOfTheConversionsAndOnlyThen) {
  struct Case {
    const char* what;
    void (*change)(Camera& camera, SceneObject& parent);
    // Whether the key must differ from the one just before this case, not from the first.
    bool changes;
  };
  // The cases run in order on one camera and build on each other: a repeated value only counts as
  // unchanged because the case before wrote it, and the parent has to move before the camera
  // leaves it. Minus zero and zero compare equal as floats, yet the key must change between them,
  // so an == test on the field would not do.
  const Case cases[] = {
      {"nothing", [](Camera&, SceneObject&) {}, false},
      {"moved", [](Camera& c, SceneObject&) { c.GetTransform().SetLocalPosition({1, 2, 3}); }, true},
      {"the same position written", [](Camera& c, SceneObject&) { c.GetTransform().SetLocalPosition({1, 2, 3}); }, false},
      {"turned", [](Camera& c, SceneObject&) { c.GetTransform().SetLocalRotation(Quaternion::Euler(0, 30, 0)); }, true},
      {"parent moved", [](Camera&, SceneObject& p) { p.GetTransform().SetLocalPosition({0, 4, 0}); }, true},
      {"moved out of its parent", [](Camera& c, SceneObject&) { c.Object().SetParent(nullptr, true); }, true},
      {"field of view", [](Camera& c, SceneObject&) { c.fieldOfView = 50; }, true},
      {"the same field of view", [](Camera& c, SceneObject&) { c.fieldOfView = 50; }, false},
      {"field of view of minus zero", [](Camera& c, SceneObject&) { c.fieldOfView = -0.0f; }, true},
      {"field of view of zero", [](Camera& c, SceneObject&) { c.fieldOfView = 0.0f; }, true},
      {"orthographic", [](Camera& c, SceneObject&) { c.orthographic = true; }, true},
      {"orthographic size", [](Camera& c, SceneObject&) { c.orthographicSize = 7; }, true},
      {"screen width", [](Camera&, SceneObject&) { SetScreenSize(1280, 1080); }, true},
      {"screen height", [](Camera&, SceneObject&) { SetScreenSize(1280, 720); }, true},
      {"the same screen set again", [](Camera&, SceneObject&) { SetScreenSize(1280, 720); }, false},
      {"near plane (no part in the conversions)", [](Camera& c, SceneObject&) { c.nearClipPlane = 1; }, false},
  };
  const ApplicationFacts original = Application::Facts();
  std::vector<std::uint64_t> seen;
  // The second camera goes through the same settings as the first, so a key made from the values
  // alone would come up twice.
  for (int round = 0; round < 2; ++round) {
    Application::SetFacts(original);
    SceneObject& parent = SceneObject::Create("rig");
    Camera& camera = *SceneObject::Create("camera", &parent).AddComponent<Camera>();
    std::uint64_t key = camera.ViewKey();
    seen.push_back(key);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", camera " + std::to_string(round));
      c.change(camera, parent);
      const std::uint64_t now = camera.ViewKey();
      EXPECT_EQ(now != key, c.changes);
      EXPECT_EQ(camera.ViewKey(), now) << "asked again with nothing changed";
      // An unchanged key is not stored again, as it would look like a duplicate. One that returns
      // to an earlier value is stored, and is caught below. Each camera should add 12 keys: the
      // first and 11 changes.
      if (now != key) seen.push_back(now);
      key = now;
    }
  }
  std::vector<std::uint64_t> sorted = seen;
  // Sorting puts equal keys side by side, which is all that adjacent_find looks at.
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "a key handed out twice";
  Application::SetFacts(original);
}

TEST_F(Cameras, TheCullingMaskSelectsLayers) {
  Camera& camera = Make(false);
  EXPECT_TRUE(camera.DrawsLayer(0));
  EXPECT_TRUE(camera.DrawsLayer(31));
  // Bit n stands for layer n, so this mask of 32 draws layer 5 alone.
  camera.cullingMask = 1 << 5;
  EXPECT_TRUE(camera.DrawsLayer(5));
  EXPECT_FALSE(camera.DrawsLayer(4));
  // Layers outside 0 to 31 have no bit, and shifting a 32-bit value by such a count is undefined
  // in C++, so they need an answer without the shift.
  EXPECT_FALSE(camera.DrawsLayer(-1));
  EXPECT_FALSE(camera.DrawsLayer(32));
}

TEST_F(Cameras, ASceneSetsItsFields) {
  source->AddScene("Cams", R"({"objects": [{"name": "camera_ui", "children": [{"name": "Camera", "components": [
    {"type": "Camera", "enabled": false, "fields": {"fieldOfView": 40, "orthographic": true, "orthographicSize": 3.5,
     "nearClipPlane": 0.1, "farClipPlane": 50, "depth": 2, "cullingMask": 256, "clearFlags": 2,
     "backgroundColor": [0.25, 0.5, 0.75, 1]}}]},
    {"name": "Other", "components": [{"type": "Camera", "fields": {"backgroundColor": [1, 1, 1]}}]}]}]})");
  ASSERT_TRUE(SceneManager::LoadScene("Cams"));
  Frames(1);
  SceneObject* object = SceneObject::FindByPath("camera_ui/Camera");
  // ASSERT rather than EXPECT, since the pointer is dereferenced next.
  ASSERT_NE(object, nullptr);
  const Camera* camera = object->GetComponent<Camera>();
  ASSERT_NE(camera, nullptr);
  // The enabled flag sits beside "fields" in the scene, not inside it, and a disabled component is
  // still found by GetComponent.
  EXPECT_FALSE(camera->Enabled());
  EXPECT_FLOAT_EQ(camera->fieldOfView, 40.0f);
  EXPECT_TRUE(camera->orthographic);
  EXPECT_FLOAT_EQ(camera->orthographicSize, 3.5f);
  EXPECT_FLOAT_EQ(camera->nearClipPlane, 0.1f);
  EXPECT_FLOAT_EQ(camera->farClipPlane, 50.0f);
  EXPECT_FLOAT_EQ(camera->depth, 2.0f);
  EXPECT_EQ(camera->cullingMask, 256);
  // The scene gives this as the number 2.
  EXPECT_EQ(camera->clearFlags, CameraClearFlags::SolidColor);
  EXPECT_EQ(camera->backgroundColor, (Color{0.25f, 0.5f, 0.75f, 1}));
  // A colour needs all four parts; with fewer the default stays.
  const SceneObject* other = SceneObject::FindByPath("camera_ui/Other");
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->GetComponent<Camera>()->backgroundColor, Color::Black());
}

TEST_F(Cameras, TheViewMatrixLooksDownMinusZAndTheProjectionSpansTheClipPlanes) {
  Camera& camera = Make(false, {0, 5, -10}, Quaternion::Euler(0, 90, 0));  // looking along +X
  camera.nearClipPlane = 1;
  camera.farClipPlane = 101;
  const Matrix4x4 view = camera.WorldToCameraMatrix();
  ExpectNear(view.MultiplyPoint({0, 5, -10}), {0, 0, 0}, 1e-5f, "the camera's own position");
  // The point is 7 ahead along +X and 1 above the camera; ahead is negative z in view space, hence
  // {0, 1, -7}.
  ExpectNear(view.MultiplyPoint({7, 6, -10}), {0, 1, -7}, 1e-5f, "a point ahead and above");
  const Matrix4x4 projection = camera.ProjectionMatrix();
  EXPECT_NEAR(projection.MultiplyPoint({0, 0, -1}).z, -1, 1e-5f);
  // At the far plane both z and w come out as 101 before the divide, so the expected 1 relies on
  // MultiplyPoint dividing by w.
  EXPECT_NEAR(projection.MultiplyPoint({0, 0, -101}).z, 1, 1e-4f);
  // Orthographic: the box of the size and the screen's aspect.
  Camera& box = Make(true);
  box.orthographicSize = 2;
  box.nearClipPlane = 1;
  box.farClipPlane = 11;
  const Matrix4x4 ortho = box.ProjectionMatrix();
  // The half-width is 2 * 1.778 and the half-height 2, so this corner of the box lands on 1 in
  // both x and y, and the near plane on -1.
  ExpectNear(ortho.MultiplyPoint({2 * kWidth / kHeight, 2, -1}), {1, 1, -1}, 1e-5f, "the near corner");
  ExpectNear(ortho.MultiplyPoint({0, 0, -11}), {0, 0, 1}, 1e-5f, "the far centre");
  // A set matrix stands until reset.
  camera.SetWorldToCameraMatrix(Matrix4x4::Identity());
  EXPECT_EQ(camera.WorldToCameraMatrix(), Matrix4x4::Identity());
  camera.ResetWorldToCameraMatrix();
  // Exact equality is fair here: the pose has not changed since view was read, so the same matrix
  // must come back.
  EXPECT_EQ(camera.WorldToCameraMatrix(), view);
}

TEST(Matrix4x4, MultipliesInvertsAndBuildsPoses) {
  const Matrix4x4 a{{1, 2, 0, 0}, {0, 1, 3, 0}, {4, 0, 1, 0}, {0, 0, 0, 1}};
  const Matrix4x4 b{{2, 0, 0, 1}, {0, 3, 0, 0}, {1, 0, 1, 0}, {0, 0, 0, 1}};
  const Matrix4x4 ab = a * b;
  // Row 0 is 1 * {2, 0, 0, 1} + 2 * {0, 3, 0, 0}. The factors do not commute: b * a would give {2,
  // 4, 0, 1}, so a swapped order shows.
  EXPECT_EQ(ab.Row(0), (Vector4{2, 6, 0, 1}));
  EXPECT_EQ(ab.Row(1), (Vector4{3, 3, 3, 0}));
  EXPECT_EQ(ab.Row(2), (Vector4{9, 0, 1, 4}));
  const Matrix4x4 pose = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(0, 90, 0), {2, 2, 2});
  // Scale comes first, then rotation, then translation: {0, 0, 1} becomes {0, 0, 2}, then {2, 0,
  // 0}, then {3, 2, 3}.
  ExpectNear(pose.MultiplyPoint({0, 0, 1}), {3, 2, 3}, 1e-5f, "forward turned to +X, scaled, moved");
  ExpectNear(pose.MultiplyVector({0, 0, 1}), {2, 0, 0}, 1e-5f, "a direction is not moved");
  ExpectNear(pose.Inverse().MultiplyPoint({3, 2, 3}), {0, 0, 1}, 1e-5f, "and back");
}

TEST_F(Cameras, AnObliqueProjectionMakesTheClipPlaneItsNearPlane) {
  Camera& camera = Make(false);
  camera.nearClipPlane = 0.3f;
  camera.farClipPlane = 1000;
  // The view-space plane y = -2 (normal up): points on it land on the near
  // plane, points above it in front of the near plane, below it behind.
  const Vector4 plane{0, 1, 0, 2};
  const Matrix4x4 oblique = camera.CalculateObliqueMatrix(plane);
  // Two depths and two x values, because the whole plane must land on -1 and not just one point of
  // it.
  for (const Vector3& onPlane : {Vector3{0, -2, -5}, Vector3{1, -2, -20}}) {
    EXPECT_NEAR(oblique.MultiplyPoint(onPlane).z, -1, 1e-3f);
  }
  EXPECT_GT(oblique.MultiplyPoint({0, -1, -5}).z, -1);
  EXPECT_LT(oblique.MultiplyPoint({0, -3, -5}).z, -1);
  // x and y are the plain projection's.
  EXPECT_EQ(oblique.Row(0), camera.ProjectionMatrix().Row(0));
  // Row 3 gives w, so the perspective divide stays that of the plain projection.
  EXPECT_EQ(oblique.Row(3), camera.ProjectionMatrix().Row(3));
}

}  // namespace
}  // namespace zarn::engine::testing

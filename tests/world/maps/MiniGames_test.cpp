// The running-hero game (camera, jumps, obstacles, the scrolling background,
// the reset) and the flying-bird contacts.
#include "MapsFixture.h"

#include "world/maps/FlyingBird.h"
#include "world/maps/RunningHero.h"

#include "battle/actors/Actor.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"

#include "platform/engine/Animator.h"
#include "platform/engine/MaterialRecorder.h"
#include "platform/ui/UITweener.h"

namespace maps_test {
namespace {

using zarn::engine::SphereVolume;
using Strings = std::vector<std::string>;

// Supplies a main camera and a small game scene with two background tiles, which the running-hero
// tests share.
class RunningHeroTest : public MapsTest {
protected:
  void SetUp() override {
    MapsTest::SetUp();
    SceneObject& cam = SceneObject::Create("camera_main");
    camera = cam.AddComponent<zarn::engine::Camera>();
    // An unusual size, so that a test can tell whether the game gives back the camera's own value.
    camera->orthographicSize = 7.5f;
    services->camera = camera;
  }
  // The scene stays inactive until the camera and background are wired, because the manager uses
  // them as soon as it wakes. The background is switched on last, after its manager is awake.
  RunningHeroManager& MakeManager() {
    SceneObject& scene = SceneObject::Create("game");
    scene.SetActive(false);
    auto* manager = scene.AddComponent<RunningHeroManager>();
    manager->Camera = &At("GameCamera", Vector3(1, 2, 3), &scene);
    SceneObject& bg = SceneObject::Create("background", &scene);
    bg.SetActive(false);
    background = bg.AddComponent<ScrollableBackground>();
    // The tiles start 100 apart on a track from -100 to 150. That gap decides where a tile lands
    // when it leaves the end.
    tile1 = &At("tile1", Vector3(100, 0, 0), &bg);
    tile2 = &At("tile2", Vector3(0, 0, 0), &bg);
    background->_cachedTransform1 = tile1;
    background->_cachedTransform2 = tile2;
    background->_startPosition = Vector3(-100, 0, 0);
    background->_endPosition = Vector3(150, 0, 0);
    manager->ScrollableBackground = background;
    scene.SetActive(true);
    bg.SetActive(true);
    return *manager;
  }

  zarn::engine::Camera* camera = nullptr;
  ScrollableBackground* background = nullptr;
  SceneObject* tile1 = nullptr;
  SceneObject* tile2 = nullptr;
};

// On waking, the manager moves the view to its GameCamera's position, hides that object and makes
// the main camera orthographic at size 13. Once the scene is destroyed, the camera has its former
// projection and its size of 7.5 again.
TEST_F(RunningHeroTest, TheGameTakesTheCameraAndGivesItBackWhenItsSceneIsLeft) {
  RunningHeroManager& manager = MakeManager();
  EXPECT_EQ(RunningHeroManager::Instance.Get(), &manager);
  EXPECT_EQ(services->calls, (Strings{"static view 1,2,3", "cut-scene camera GameCamera"}));
  EXPECT_TRUE(camera->orthographic);
  EXPECT_EQ(camera->orthographicSize, 13.0f);
  EXPECT_FALSE(manager.Camera->ActiveSelf());
  SceneObject::Destroy(&manager.Object());
  // The destruction takes effect with a frame, so the camera is checked only after one has run.
  Frames(1);
  EXPECT_FALSE(RunningHeroManager::Instance.Get());
  EXPECT_FALSE(camera->orthographic);
  EXPECT_EQ(camera->orthographicSize, 7.5f);
}

// Speed 20 over ten frames of 0.1 s moves both tiles 20 units: 100 becomes 120 and 0 becomes 20.
TEST_F(RunningHeroTest, AtSpeed20TheTilesMove20ASecondAndLeapfrogAtTheEnd) {
  RunningHeroManager& manager = MakeManager();
  manager.SetSpeed(20.0f);
  EXPECT_EQ(background->ScrollSpeed(), 20.0f);
  // A frame without time lets the background work out its direction before anything moves. From
  // -100 to 150 the track runs along +x, so Forward is (1, 0, 0).
  Frames(1, 0.0);  // the first frame learns the track
  EXPECT_FLOAT_EQ(background->Forward().x, 1.0f);
  Frames(10, 0.1);
  EXPECT_NEAR(tile1->GetTransform().LocalPosition().x, 120.0f, 1e-3f);
  EXPECT_NEAR(tile2->GetTransform().LocalPosition().x, 20.0f, 1e-3f);
  // Sixteen more frames add 32 units. Tile 1 would be at 152, past the end, and tile 2 is at 52,
  // so tile 1 goes to 52 - 100 = -48. Placing it relative to the other tile keeps the gap at 100
  // despite the overshoot.
  Frames(16, 0.1);  // tile 1 reaches the end (150): it goes one gap behind tile 2
  EXPECT_NEAR(tile1->GetTransform().LocalPosition().x, -48.0f, 1e-2f);
  EXPECT_NEAR(tile2->GetTransform().LocalPosition().x, 52.0f, 1e-2f);
  // Another 100 units bring tile 1 from -48 to 52 and tile 2 from 52 to 152, so this time tile 2
  // goes to 52 - 100 = -48.
  Frames(50, 0.1);  // then tile 2 leaves and goes behind tile 1
  EXPECT_NEAR(tile2->GetTransform().LocalPosition().x, -48.0f, 1e-2f);
  EXPECT_NEAR(tile1->GetTransform().LocalPosition().x, 52.0f, 1e-2f);

  // Reset returns the tiles to the places they were wired with, exactly and without rounding.
  manager.Reset();
  EXPECT_EQ(tile1->GetTransform().LocalPosition().x, 100.0f);
  EXPECT_EQ(tile2->GetTransform().LocalPosition().x, 0.0f);
  // Defeat stops the scrolling: half a second later tile 1 has not moved.
  manager.Defeat();
  Frames(5, 0.1);
  EXPECT_EQ(tile1->GetTransform().LocalPosition().x, 100.0f);
}

// The default speed is negative: four frames of one second move the tile from 100 to 99, which is
// -0.25 a second.
TEST_F(RunningHeroTest, TheDefaultSpeedScrollsAwayFromTheEnd) {
  MakeManager();
  Frames(1, 0.0);
  Frames(4, 1.0);
  EXPECT_NEAR(tile1->GetTransform().LocalPosition().x, 99.0f, 1e-4f);
}

// Lanes are emptied in list order, but each lane's children go last to first. Walking backwards
// keeps the remaining indexes valid even when a pool takes the child out of its lane.
TEST_F(RunningHeroTest, ResetReturnsTheObstaclesLastChildFirst) {
  RunningHeroManager& manager = MakeManager();
  SceneObject& lane1 = SceneObject::Create("lane1");
  SceneObject& lane2 = SceneObject::Create("lane2");
  SceneObject::Create("a", &lane1);
  SceneObject::Create("b", &lane1);
  SceneObject::Create("c", &lane2);
  manager.ObstaclesSpawnPoints = {&lane1, &lane2};
  // Waking the manager has already recorded its camera calls, so the list is cleared to leave only
  // what Reset does.
  services->calls.clear();
  manager.Reset();
  EXPECT_EQ(services->calls, (Strings{"pool b", "pool a", "pool c"}));
}

// Builds the hero as the actor expects it: the tween on its own object, the animator and the
// material recorder on a child avatar. The object is inactive until all parts exist, since the
// actor looks them up itself.
class HeroActorTest : public RunningHeroTest {
protected:
  void SetUp() override {
    RunningHeroTest::SetUp();
    SceneObject& o = SceneObject::Create("hero");
    o.SetActive(false);
    tween = o.AddComponent<zarn::ui::TweenPosition>();
    tween->to = Vector3(0, 5, 0);
    // The tween starts disabled, so an enabled tween later shows that Jump started it.
    tween->SetEnabled(false);
    SceneObject& avatar = SceneObject::Create("avatar", &o);
    animator = avatar.AddComponent<zarn::engine::Animator>();
    auto* locator = avatar.AddComponent<ZarnGamePlay::ComponentLocator>();
    body = avatar.AddComponent<zarn::engine::MaterialRecorder>();
    locator->bodyMaterialConsole = body;
    hero = o.AddComponent<RunningHeroActor>();
    o.SetActive(true);
  }
  zarn::ui::TweenPosition* tween = nullptr;
  zarn::engine::Animator* animator = nullptr;
  zarn::engine::MaterialRecorder* body = nullptr;
  RunningHeroActor* hero = nullptr;
};

// A refused jump must not rewind the tween, or the hero would drop back to the ground in mid-air.
// The factor is therefore compared before and after the second call.
TEST_F(HeroActorTest, ASecondJumpBeforeTheFirstEndsIsRefusedAndLeavesTheTween) {
  EXPECT_EQ(hero->Tween.Get(), tween);
  EXPECT_EQ(hero->Animator.Get(), animator);
  EXPECT_TRUE(hero->Jump());
  EXPECT_TRUE(tween->Enabled());
  Frames(1, 0.0);
  Frames(3, 0.1);
  const float factor = tween->Factor();
  ASSERT_GT(factor, 0.0f);
  EXPECT_FALSE(hero->Jump());
  EXPECT_EQ(tween->Factor(), factor);
  // JumpFinished is called by hand to end the jump. Only then is a new one accepted, and it starts
  // the tween again from 0.
  hero->JumpFinished();
  EXPECT_TRUE(hero->Jump());
  EXPECT_EQ(tween->Factor(), 0.0f);
}

// Reset comes in the middle of a jump. It must also clear the jumping state, because JumpFinished
// will not come; the last Jump would be refused otherwise.
TEST_F(HeroActorTest, ResetStopsTheJumpAndGivesTheAvatarItsPlainLook) {
  // Gives the avatar a preset other than 0, so that the return to 0 is visible.
  body->ChangeMaterial(3);
  hero->Jump();
  Frames(2, 0.1);
  hero->Reset();
  EXPECT_FALSE(hero->IsJumping());
  EXPECT_FALSE(tween->Enabled());
  EXPECT_EQ(tween->Factor(), 0.0f);
  EXPECT_TRUE(animator->Enabled());
  EXPECT_EQ(body->Current().preset, 0);
  EXPECT_TRUE(hero->Jump());
}

// Both spheres sit at the origin and overlap at once. The first contact happens without an action
// and must pass quietly.
TEST_F(HeroActorTest, TouchingAnObstacleCallsTheDefeatActionWhenItIsSet) {
  RunningHeroManager& manager = MakeManager();
  hero->Object().AddComponent<SphereVolume>();
  SceneObject& rock = SceneObject::Create("rock");
  rock.AddComponent<SphereVolume>();
  Frames(1, 0.02);  // no action: nothing happens
  std::vector<RunningHeroActor*> defeated;
  manager.OnDefeatAction = [&](RunningHeroActor* h) { defeated.push_back(h); };
  // Switching the rock off and on makes the contact begin anew. The defeat follows from contact
  // starting, so a contact that merely goes on would not reach the newly set action.
  rock.SetActive(false);
  rock.SetActive(true);
  Frames(1, 0.02);
  EXPECT_EQ(defeated, std::vector<RunningHeroActor*>{hero});
}

// Ten frames of 0.1 s are one second, so the distances equal the speeds: 10 units along -x and 5
// along -z.
TEST_F(MapsTest, ObstaclesRunUntilThePauseEventAndAgainAfterStartRun) {
  SceneObject& a = SceneObject::Create("a");
  SceneObject& b = SceneObject::Create("b");
  auto* first = a.AddComponent<Obstacles>();
  auto* second = b.AddComponent<Obstacles>();
  first->StartRun(10.0f, Vector3(-1, 0, 0));
  second->StartRun(5.0f, Vector3(0, 0, -1));
  Frames(10, 0.1);
  EXPECT_NEAR(a.GetTransform().Position().x, -10.0f, 1e-3f);
  EXPECT_NEAR(b.GetTransform().Position().z, -5.0f, 1e-3f);
  // One event pauses every active obstacle that listens, whatever its speed or direction.
  ZarnNotification::NotificationCenter::GetInstance().PostNotification(ZarnNotification::Events::PAUSE_RUNNING_HERO_OBSTACLES);
  EXPECT_TRUE(first->Paused());
  EXPECT_TRUE(second->Paused());
  Frames(10, 0.1);
  EXPECT_NEAR(a.GetTransform().Position().x, -10.0f, 1e-3f);
  // StartRun lifts the pause for this obstacle alone: a goes on from -10 to -20 while b stays at
  // -5.
  first->StartRun(10.0f, Vector3(-1, 0, 0));
  Frames(10, 0.1);
  EXPECT_NEAR(a.GetTransform().Position().x, -20.0f, 1e-3f);
  EXPECT_NEAR(b.GetTransform().Position().z, -5.0f, 1e-3f);
  first->Store();
  EXPECT_EQ(services->calls, Strings{"pool a"});
  // An inactive obstacle does not hear the event.
  b.SetActive(false);
  // This clears the pause left from the first event. Paused being false after the second event
  // therefore proves that the inactive obstacle did not hear it.
  second->StartRun(1.0f, Vector3(1, 0, 0));
  ZarnNotification::NotificationCenter::GetInstance().PostNotification(ZarnNotification::Events::PAUSE_RUNNING_HERO_OBSTACLES);
  EXPECT_FALSE(second->Paused());
}

// The rock starts inside the boundary, and the first frames must establish that contact, as there
// can be no leaving without it. At 20 it is far beyond the 5 + 0.5 at which the spheres would
// still touch.
TEST_F(MapsTest, AColliderLeavingTheBoundaryGoesBackToThePool) {
  SceneObject& boundary = SceneObject::Create("boundary");
  boundary.AddComponent<SphereVolume>()->radius = 5.0f;
  boundary.AddComponent<HideByBoundary>();
  SceneObject& rock = SceneObject::Create("rock");
  rock.AddComponent<SphereVolume>()->radius = 0.5f;
  Frames(2, 0.02);
  EXPECT_TRUE(services->calls.empty());
  rock.GetTransform().SetPosition(Vector3(20, 0, 0));
  Frames(2, 0.02);
  EXPECT_EQ(services->calls, Strings{"pool rock"});
}

// The floor reports the other object and the contact point. The gate carries two components that
// hear the same collider: one reports its entry, the other its exit.
TEST_F(MapsTest, TheFlyingBirdsContactsReachTheirActions) {
  SceneObject& bird = SceneObject::Create("bird");
  bird.AddComponent<SphereVolume>();
  bird.AddComponent<Bird>();
  // The bird is inactive until the actions are set, so that its first contacts are not lost.
  bird.SetActive(false);
  SceneObject& floor = At("floor", Vector3(0, 0.8f, 0));
  floor.AddComponent<SphereVolume>();
  auto* f = floor.AddComponent<Wingdash::Floor>();
  SceneObject& gate = At("gate", Vector3(0, -0.8f, 0));
  gate.AddComponent<SphereVolume>();
  auto* trigger = gate.AddComponent<Wingdash::MoveTrigger>();
  auto* pipe = gate.AddComponent<Wingdash::Pipe>();
  Strings seen;
  f->onCollisionEntered = [&](SceneObject* other, Vector3 p) { seen.push_back(fmt::format("floor {} at {}", other->Name(), p.y)); };
  trigger->onTriggerEntered = [&](SceneObject* self, SceneObject* other) { seen.push_back(fmt::format("{} entered by {}", self->Name(), other->Name())); };
  pipe->onTriggerExited = [&](SceneObject* other) { seen.push_back("left by " + other->Name()); };
  bird.SetActive(true);
  Frames(1, 0.02);
  // A jump far below ends the contact with the gate, which raises the exit.
  bird.GetTransform().SetPosition(Vector3(0, -30, 0));
  Frames(1, 0.02);
  // The contact height 0.4 is halfway between the bird's centre at 0 and the floor's at 0.8.
  EXPECT_EQ(seen, (Strings{"floor bird at 0.4", "gate entered by bird", "left by bird"}));
}

}  // namespace
}  // namespace maps_test

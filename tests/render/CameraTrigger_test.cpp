/*
 * Runs camera triggers inside a working engine: a scene is loaded from JSON text, a tagged object
 * is placed inside a trigger's box, and the tests read what the main camera controller was told to
 * do. The battle state comes from a stub that tests change between steps, and view switches after
 * set-up reach a list through the controller's static callback. The walking tests share one order:
 * set the battle state, move an object, run frames, then compare the list and the controller's
 * fields. Posting the play-again notification arms a trigger for another attempt.
 */
#include "platform/engine/ContactVolume.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/MemorySceneSource.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "render/CameraBattleFacts.h"
#include "render/CameraMovingRange.h"
#include "render/CameraTriggerBehaviour.h"
#include "render/CameraTriggerManagerBehaviour.h"
#include "render/MainCameraController.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace zarn::engine;
using ZarnAux::CameraTriggerBehaviour;
using ZarnRender::CameraBattleFacts;
using ZarnRender::CameraUpdateMode;
using ZarnRender::CameraViewType;
using ZarnRender::MainCameraController;

namespace {

// The trigger's ordinary and introduction settings differ in each value the tests compare
// (distance -3 against -1, position smoothing 2.5 against 4, rotation smoothing 3.5 against 5), so
// an assertion shows which set was applied. ViewType 4 reads back as FollowSingleTarget and 6 as
// FollowRangeTarget; UpdateMode 1 is Immediate and 2 is Interpolated. The two boxes stand apart at
// z 10 and z 30, so placing the hero in one does not touch the other.
constexpr const char* kScene = R"({"objects": [
  {"name": "camera_main", "components": [{"type": "MainCameraController"}]},
  {"name": "hero", "tag": "Player", "position": [0, 0, 0], "components": [{"type": "SphereVolume", "fields": {"radius": 0.5}}]},
  {"name": "goblin", "tag": "Enemy", "position": [0, 0, -20], "components": [{"type": "SphereVolume", "fields": {"radius": 0.5}}]},
  {"name": "trigger", "position": [0, 0, 10], "components": [
    {"type": "BoxVolume", "fields": {"size": [4, 4, 2]}},
    {"type": "CameraTriggerBehaviour", "fields": {"CameraPosition": "trigger/position", "ViewType": 4, "UpdateMode": 2,
      "Following": {"distance": -3, "height": 2, "rotationUpAndDown": 20, "rotationLeftAndRight": 0},
      "FollowingPosSmoothFactor": 2.5, "FollowingRotSmoothFactor": 3.5, "TargetTag": 0, "ArriveSwitchImmediate": true,
      "RangeValue": 0.4, "NeedBossIntroduce": true, "BIUpdateMode": 1,
      "BIFollowing": {"distance": -1, "height": 1, "rotationUpAndDown": 0, "rotationLeftAndRight": 0},
      "BIFollowingPosSmoothFactor": 4, "BIFollowingRotSmoothFactor": 5}}],
   "children": [{"name": "position", "position": [0, 5, -5], "children": [{"name": "len"}]}]},
  {"name": "range", "position": [0, 0, 40]},
  {"name": "follow", "position": [0, 0, 40]},
  {"name": "range_trigger", "position": [0, 0, 30], "components": [
    {"type": "BoxVolume", "fields": {"size": [4, 4, 2]}},
    {"type": "CameraTriggerBehaviour", "fields": {"CameraPosition": "range_trigger", "ViewType": 6, "UpdateMode": 2,
      "Following": {"distance": -6, "height": 4}, "Target": "follow", "TargetMovingRange": "range",
      "TargetMovingRangeSize": [6, 3], "Damping": 1}}]}]})";

// The battle as the triggers see it.
struct Facts final : CameraBattleFacts {
  // The defaults are the state in which a trigger may fire, so a test changes only the condition
  // it is about.
  int type = kPve;
  bool patrolling = true;
  // Null until SetUp has loaded the scene, since the hero does not exist before that.
  Transform* hero = nullptr;
  Vector3 battleCentre, playerCentre;
  bool bossIntroduce = false;
  bool playAgain = false;
  [[nodiscard]] int CurrentBattleType() const override { return type; }
  [[nodiscard]] bool IsPatrolling() const override { return patrolling; }
  [[nodiscard]] Transform* FirstLivingHero() const override { return hero; }
  [[nodiscard]] Vector3 BattleTeamCenterPosition() const override { return battleCentre; }
  [[nodiscard]] Vector3 PlayerTeamCenterPosition() const override { return playerCentre; }
  [[nodiscard]] bool NeedBossIntroduce() const override { return bossIntroduce; }
  [[nodiscard]] bool IsPlayAgain() const override { return playAgain; }
};

// The stub is registered before the scene loads, so the components find it from their first frame.
// Tests keep the same object and can change its fields at any time.
struct CameraTriggers : testing::Test {
  void SetUp() override {
    CameraBattleFacts::Set(facts);
    source->AddScene("Triggers", kScene);
    SceneManager::AddSource(source);
    ASSERT_TRUE(SceneManager::LoadScene("Triggers"));
    engine.Frame(0.02);  // the load completes
    engine.Frame(0.02);  // the components' first frame
    controller = SceneObject::Find("camera_main")->GetComponent<MainCameraController>();
    hero = SceneObject::Find("hero");
    trigger = SceneObject::Find("trigger")->GetComponent<CameraTriggerBehaviour>();
    ASSERT_TRUE(controller && hero && trigger);
    facts->hero = &hero->GetTransform();
    // Installed after the first frames, so switches made while the scene starts are not recorded.
    // Each entry is the view name, a space and the mode name.
    MainCameraController::OnSwitched = [this](const MainCameraController& c) {
      switches.push_back(std::string(ZarnRender::ViewTypeName(c.ViewType)) + " " +
                         std::string(ZarnRender::UpdateModeName(c.UpdateMode)));
    };
  }
  // The callback is static and holds this fixture's address. It has to be cleared here, or a later
  // switch would write into a destroyed list.
  void TearDown() override {
    MainCameraController::OnSwitched = nullptr;
    CameraBattleFacts::Set(nullptr);
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(0.02);
  }
  // The object jumps to the place without crossing what lies between, so the hero can go from z 0
  // to z 30 without entering the box at z 10. The frames afterwards let the engine notice the
  // contact.
  void Walk(SceneObject& who, const Vector3& to) {
    who.GetTransform().SetPosition(to);
    Steps(2);
  }

  // Declared before the engine and therefore destroyed after it, so the capture spans the engine's
  // whole life.
  LogCapture log;
  Engine engine;
  std::shared_ptr<MemorySceneSource> source = std::make_shared<MemorySceneSource>();
  std::shared_ptr<Facts> facts = std::make_shared<Facts>();
  MainCameraController* controller = nullptr;
  SceneObject* hero = nullptr;
  CameraTriggerBehaviour* trigger = nullptr;
  std::vector<std::string> switches;
};

TEST_F(CameraTriggers, AHeroWalkingInDuringThePatrolTakesTheTriggersFollowViewOncePerAttempt) {
  // On its way to a far pose, so that the arrival test does not end at once.
  controller->SwitchToStatic({50, 50, 50}, Quaternion::Identity(), CameraUpdateMode::Interpolated);
  // Drops anything the static switch above recorded, leaving the trigger's own switches to be
  // counted.
  switches.clear();
  Walk(*hero, {0, 0, 10});
  ASSERT_EQ(switches, (std::vector<std::string>{"FollowSingleTarget Interpolated"}));
  EXPECT_EQ(controller->FollowingSingleTransform.Get(), &hero->GetTransform());
  EXPECT_FLOAT_EQ(controller->FollowingDistance, -3);
  EXPECT_FLOAT_EQ(controller->FollowingHeight, 2);
  EXPECT_FLOAT_EQ(controller->FollowingXOffset, 20);
  EXPECT_FLOAT_EQ(controller->FollowingPosSmoothFactor, 2.5f);
  EXPECT_FLOAT_EQ(controller->FollowingRotSmoothFactor, 3.5f);
  EXPECT_TRUE(controller->ArriveSwitchImmediate);
  EXPECT_FLOAT_EQ(controller->RangeValue, 0.4f);
  EXPECT_TRUE(trigger->IsCameraTriggered());
  EXPECT_FALSE(SceneObject::Find("trigger")->GetComponent<ContactVolume>()->Enabled());

  Walk(*hero, {0, 0, 0});
  Walk(*hero, {0, 0, 10});
  EXPECT_EQ(switches.size(), 1u) << "fired twice in one attempt";

  // The flag must clear during the post itself, because no frame runs before the next check. The
  // hero is still in the box at this point and is moved out before the next frame, so the second
  // switch comes from a new entry.
  ZarnNotification::NotificationCenter::GetInstance().PostNotification(ZarnNotification::Events::PLAY_AGAIN);
  EXPECT_FALSE(trigger->IsCameraTriggered());
  Walk(*hero, {0, 0, 0});
  Walk(*hero, {0, 0, 10});
  EXPECT_EQ(switches.size(), 2u) << "not armed again by play_again";
}

// Each case breaks one condition and leaves the others fulfilled, so a wrong switch points at the
// check that failed.
TEST_F(CameraTriggers, OnlyThePatrolOfAPveBattleAndTheTargetTagFireIt) {
  struct Case {
    const char* name;
    int type;
    bool patrolling;
    const char* walker;
  };
  for (const Case& c : {Case{"not patrolling", CameraBattleFacts::kPve, false, "hero"},
                        Case{"an enemy walks in", CameraBattleFacts::kPve, true, "goblin"},
                        Case{"outside battles", 0, true, "hero"},
                        Case{"a plot battle without the plot view", CameraBattleFacts::kPlot, true, "hero"}}) {
    SCOPED_TRACE(c.name);
    facts->type = c.type;
    facts->patrolling = c.patrolling;
    SceneObject& walker = *SceneObject::Find(c.walker);
    // A copy taken before the walk. Going home empties the box, so the next case starts with a new
    // entry.
    const Vector3 home = walker.GetTransform().Position();
    Walk(walker, {0, 0, 10});
    EXPECT_TRUE(switches.empty());
    EXPECT_FALSE(trigger->IsCameraTriggered());
    Walk(walker, home);
  }
}

// With an introduction pending, entry applies the introduction's settings and the end notification
// brings in the ordinary ones. That second switch is Immediate although the trigger's own mode is
// Interpolated. On a replay the ordinary settings apply at entry, in their own mode, and no end
// notification is needed.
TEST_F(CameraTriggers, ABossIntroductionRunsItsOwnSettingsThenTheTriggersSnappedAtItsEnd) {
  for (const bool replay : {false, true}) {
    SCOPED_TRACE(replay ? "a replay skips the introduction" : "first attempt");
    switches.clear();
    facts->bossIntroduce = true;
    facts->playAgain = replay;
    ZarnNotification::NotificationCenter::GetInstance().PostNotification(ZarnNotification::Events::PLAY_AGAIN);
    // The first pass leaves the hero inside the box, so the second has to take it out before it
    // can enter again.
    Walk(*hero, {0, 0, 0});
    Walk(*hero, {0, 0, 10});
    ASSERT_EQ(switches.size(), 1u);
    if (replay) {
      EXPECT_EQ(switches[0], "FollowSingleTarget Interpolated");
      EXPECT_FLOAT_EQ(controller->FollowingDistance, -3);
      continue;
    }
    EXPECT_EQ(switches[0], "FollowSingleTarget Immediate");
    EXPECT_FLOAT_EQ(controller->FollowingDistance, -1);
    EXPECT_FLOAT_EQ(controller->FollowingPosSmoothFactor, 4);
    EXPECT_FLOAT_EQ(controller->FollowingRotSmoothFactor, 5);
    ZarnNotification::NotificationCenter::GetInstance().PostNotification(ZarnNotification::Events::BOSS_INTRODUCE_END);
    ASSERT_EQ(switches.size(), 2u);
    EXPECT_EQ(switches[1], "FollowSingleTarget Immediate");
    EXPECT_FLOAT_EQ(controller->FollowingDistance, -3);
    EXPECT_FLOAT_EQ(controller->FollowingPosSmoothFactor, 2.5f);
  }
}

// The range size is a full extent centred on the range object at z 40, with its y measured along
// world z. A size of 6 by 3 therefore allows x from -3 to 3 and z from 38.5 to 41.5.
TEST_F(CameraTriggers, ARangeTargetNeverLeavesItsBoxAndSkipsMovesBelowTheDamping) {
  SceneObject& follow = *SceneObject::Find("follow");
  auto* pin = SceneObject::Find("range")->AddComponent<CameraMovingRange>();
  facts->battleCentre = {40, 0, 44};  // far outside, to the right and a little ahead
  const Vector3 start = follow.GetTransform().Position();
  Walk(*hero, {0, 0, 30});
  ASSERT_EQ(controller->ViewType, CameraViewType::FollowRangeTarget);
  auto* ranged = SceneObject::Find("range_trigger")->GetComponent<CameraTriggerBehaviour>();
  EXPECT_FLOAT_EQ(ranged->TargetMovingRangeSize.x, 6);
  EXPECT_FLOAT_EQ(ranged->TargetMovingRangeSize.y, 3);
  EXPECT_FALSE(pin->Enabled()) << "the range follow did not switch the moving range off";
  auto* rangeTrigger = SceneObject::Find("range_trigger")->GetComponent<CameraTriggerBehaviour>();
  EXPECT_TRUE(rangeTrigger->IsFollowingRange());
  // Starts from the position before the walk, so a move made during the walk's own frames counts
  // too.
  Vector3 last = start;
  bool moved = false;
  for (int step = 0; step < 600; ++step) {
    Steps(1);
    const Vector3 at = follow.GetTransform().Position();
    ASSERT_LE(std::abs(at.x), 3.0f + 1e-3f) << "left the box sideways at step " << step;
    ASSERT_LE(std::abs(at.z - 40), 1.5f + 1e-3f) << "left the box lengthwise at step " << step;
    moved = moved || !Vector3::Approximately(at, last);
    last = at;
  }
  EXPECT_TRUE(moved) << "the target never moved toward the team centre";

  // Drawn backwards it stops at the back edge.
  facts->battleCentre = {0, 0, -60};
  for (int step = 0; step < 300; ++step) {
    Steps(1);
    ASSERT_GE(follow.GetTransform().Position().z, 40 - 1.5f - 1e-3f) << "left the box backwards at step " << step;
  }

  // A centre so near that a step's move is below Damping x 0.01: it stays.
  follow.GetTransform().SetPosition({0, 0, 40});
  // The gap is 0.2 and the limit 1 x 0.01 = 0.01, so the target stays as long as one step covers
  // less than a twentieth of the gap.
  facts->battleCentre = {0.2f, 0, 40};
  Steps(30);
  EXPECT_TRUE(Vector3::Approximately(follow.GetTransform().Position(), {0, 0, 40}));
}

// Calls the trigger directly and runs no frame, so all results must be in place when the call
// returns. The follow point is a new object at the hero's position, while the single-target
// transform remains the hero's own.
TEST_F(CameraTriggers, TheBattleFlowsApplicationFollowsFromAFollowPointWithTheRotationFrozen) {
  hero->GetTransform().SetPosition({2, 0, 3});
  EXPECT_FALSE(controller->CameraFollowTarget);
  trigger->ApplyTo(*controller, &hero->GetTransform());
  SceneObject* point = controller->CameraFollowTarget.Get();
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(point->Name(), "CameraFollowTarget");
  EXPECT_TRUE(Vector3::Approximately(point->GetTransform().Position(), {2, 0, 3}));
  EXPECT_TRUE(controller->FrozenRotation);
  EXPECT_EQ(switches, (std::vector<std::string>{"FollowSingleTarget Interpolated"}));
  EXPECT_EQ(controller->FollowingSingleTransform.Get(), &hero->GetTransform());
}

// The goblin is given the accepted tag, which leaves the object test as the only reason to refuse
// it. It leaves before the hero enters, so the single switch belongs to the hero.
TEST_F(CameraTriggers, WithATriggerObjectOnlyThatObjectFiresIt) {
  SceneObject* goblin = SceneObject::Find("goblin");
  goblin->SetTag("Player");
  trigger->TriggerObject = hero;
  Walk(*goblin, {0, 0, 10});
  EXPECT_TRUE(switches.empty()) << "another object of the tag fired it";
  Walk(*goblin, {0, 0, -20});
  Walk(*hero, {0, 0, 10});
  EXPECT_EQ(switches.size(), 1u);
  EXPECT_FALSE(SceneObject::Find("trigger")->GetComponent<ContactVolume>()->Enabled());
  EXPECT_EQ(controller->FollowingSingleTransform.Get(), &hero->GetTransform());
}

// Scene data stores the tag as a number, so these numbers must keep their texts; reordering the
// enumeration would change which objects existing triggers accept.
TEST(CameraTriggerTags, TagsCompareAsTheirTexts) {
  EXPECT_EQ(ZarnAux::TargetTagText(static_cast<ZarnAux::TargetTags>(0)), "Player");
  EXPECT_EQ(ZarnAux::TargetTagText(static_cast<ZarnAux::TargetTags>(1)), "Enemy");
  EXPECT_EQ(ZarnAux::TargetTagText(static_cast<ZarnAux::TargetTags>(2)), "Boss");
}

// The manager's Index becomes the suffix: with 3, camera_trigger turns into camera_trigger_3, both
// in the list entry and on the object itself.
TEST(CameraTriggerManager, AddPropertiesListsAndNumbersThePair) {
  Engine engine;
  SceneObject& holder = SceneObject::Create("triggers");
  auto* manager = holder.AddComponent<ZarnAux::CameraTriggerManagerBehaviour>();
  SceneObject& trigger = SceneObject::Create("camera_trigger");
  SceneObject& position = SceneObject::Create("maincamera_position");
  manager->Index = 3;
  manager->AddProperties(trigger, position);
  ASSERT_EQ(manager->PropertiesList.size(), 1u);
  const ZarnAux::Properties& p = manager->PropertiesList[0];
  EXPECT_EQ(p.TriggerName, "camera_trigger_3");
  EXPECT_EQ(p.PositionName, "maincamera_position_3");
  EXPECT_EQ(trigger.Name(), "camera_trigger_3");
  EXPECT_EQ(p.TriggerGo.Get(), &trigger);
  EXPECT_EQ(p.PositionGo.Get(), &position);
  EXPECT_TRUE(p.ShowInInspector);
}

}  // namespace

// Battle touch input: the drag that turns the team around its target, the
// slide after it, the speed refresh, and the second-finger choice of a skill
// target, driven by the engine's scripted input.
#include "FlowFixture.h"

#include "battle/actors/ActorBuffState.h"
#include "battle/actors/ActorFramesEvents.h"
#include "battle/flow/InputManager.h"
#include "battle/flow/SkillTargetRays.h"
#include "platform/engine/ScriptedInput.h"

#include <gtest/gtest.h>

namespace flow_test {
namespace {

using zarn::engine::ScriptedInput;
using zarn::engine::Vector2;
using ZarnDaemon::InputManager;

struct StubRays : SkillTargetRays {
  std::optional<zarn::engine::SceneObject*> scene;
  std::optional<zarn::engine::SceneObject*> CastSceneRay(Vector2) const override { return scene; }
};

struct ChoiceRecorder : ActorBattleServices {
  std::vector<int> chosen;
  void EndChooseSkillTarget(Actor& target) override { chosen.push_back(target.ActorId); }
};

class InputManagerTest : public FlowTest {
protected:
  void SetUp() override {
    FlowTest::SetUp();
    manager->InitBattleData();
    manager->SetCurrentBattleType(BattleTypes::PVE);
    manager->CurrentBattleMode = BattleModes::BattleMode_B;
    manager->SetSkillTargetRays(rays);
    Actor* hero = MakeActor("Player", BattleSide::Player);
    hero->SetBuffState(std::make_shared<BuffStateCounters>());
    manager->PlayerTeam = {hero};
    client->alive = 1;
    // Clockwise 0.5, anticlockwise -0.5, initial speed 3: a left drag hands
    // over 3.5 ("3"), a right one 2.5 ("2").
    Initial(3);
    input = manager->Object().AddComponent<InputManager>();
    engine->Frame(kDt);
    calls.clear();
  }
  void Initial(float speed) { manager->TeamBuffAffectAttributes = {0, 0, 0, speed}; }
  void Frame() { engine->Frame(kDt); }
  // A drag from x 100 by each of `moves` (the finger's x), one frame each.
  void Drag(std::initializer_list<float> moves) {
    ScriptedInput::DragBegin(0, {100, 300}, {100, 300});
    Frame();
    float last = 100;
    for (float x : moves) {
      ScriptedInput::DragMove(0, {x, 300}, {x - last, 0});
      last = x;
      Frame();
    }
  }
  void Release() {
    ScriptedInput::DragEnd(0, {0, 300});
    Frame();
  }
  std::shared_ptr<StubRays> rays = std::make_shared<StubRays>();
  InputManager* input = nullptr;
};

TEST_F(InputManagerTest, ADragPastTenPixelsTurnsTheTeamAndEachNewSpeedIsHandedOverOnce) {
  Drag({90, 110});  // 10 pixels either way: nothing
  EXPECT_FALSE(input->DragIsBegan());
  EXPECT_TRUE(calls.empty());
  Drag({89, 89, 89});  // 11 to the left: clockwise
  EXPECT_EQ(input->DirectionFlag(), 1);
  EXPECT_FLOAT_EQ(input->TeamMoveSpeed, 3.5f);
  EXPECT_EQ(calls, (Calls{"client.MoveTeam 3"}));
  Drag({111});  // back past the start within the drag: anticlockwise
  EXPECT_EQ(input->DirectionFlag(), -1);
  EXPECT_EQ(calls, (Calls{"client.MoveTeam 3", "client.MoveTeam 2"}));
}

TEST_F(InputManagerTest, ReleasingStopsTheTurnAndASlideResumesAtTheInitialSpeed) {
  struct Case {
    float initial;
    bool slide;  // a speed refresh set a slide before the drag
    Calls after;
  };
  for (const Case& c : {Case{0, false, {"client.StopMoveTeam"}}, Case{3, false, {"client.StopMoveTeam"}},
                        Case{3, true, {"client.StopMoveTeam", "client.MoveTeam 3"}}}) {
    SCOPED_TRACE(testing::Message() << c.initial << (c.slide ? " sliding" : ""));
    Initial(c.initial);
    if (c.slide) {
      ZarnNotification::NotificationCenter::GetInstance().PostNotification(ZarnNotification::Events::REFRESH_TEAM_MOVE_SPEED, nullptr, nullptr);
      Frame();
      EXPECT_TRUE(input->IsSlideMove());
    }
    Drag({70});
    calls.clear();
    Release();
    Frame();
    EXPECT_EQ(calls, c.after);
    EXPECT_FALSE(input->DragIsBegan());
    // Back to rest for the next case.
    Initial(0);
    ZarnNotification::NotificationCenter::GetInstance().PostNotification(ZarnNotification::Events::REFRESH_TEAM_MOVE_SPEED, nullptr, nullptr);
    Frame();
    Frame();
    EXPECT_FALSE(input->IsSlideMove());
    calls.clear();
  }
}

TEST_F(InputManagerTest, DragsOutsideTheModeBCheckpointBattleAreIgnored) {
  client->state = BattleStates::Patrolling;
  Drag({50});
  manager->CurrentBattleMode = BattleModes::BattleMode_A;
  client->state = BattleStates::CheckPointBattle;
  Drag({50});
  EXPECT_FALSE(input->DragIsBegan());
  EXPECT_TRUE(calls.empty());
}

TEST_F(InputManagerTest, ASecondFingerChoosesTheActorUnderItWhileATargetIsBeingChosen) {
  auto recorder = std::make_shared<ChoiceRecorder>();
  ActorServices services;
  services.Battle = recorder;
  Actor::SetServices(services);
  Actor* target = MakeActor("Enemy", BattleSide::Enemy);
  target->CanBeChoosed = true;
  zarn::engine::SceneObject& avatar = zarn::engine::SceneObject::Create("avatar");
  avatar.SetTag("Enemy");  // an avatar takes its actor's tag
  avatar.AddComponent<ActorMouseEvents>()->SetActor(target);
  input->AddFingerDownDelegate();

  // The first finger rests on the sky (a tap there ends nothing), the second
  // on the target.
  const auto twoFingers = [&] {
    rays->scene.reset();
    ScriptedInput::FingerDown(0, {10, 10});
    Frame();
    rays->scene = &avatar;
    ScriptedInput::FingerDown(1, {50, 50});
    Frame();
    ScriptedInput::FingerUp(1, {50, 50});
    ScriptedInput::FingerUp(0, {10, 10});
    Frame();
  };
  twoFingers();  // nobody is choosing a target
  manager->IsChoosingTarget = true;
  manager->IsInChooseTargetGuide = true;
  twoFingers();  // the guide runs
  manager->IsInChooseTargetGuide = false;
  ScriptedInput::FingerDown(0, {10, 10});  // one finger alone, even on the target, is the actor's own click
  Frame();
  ScriptedInput::FingerUp(0, {10, 10});
  Frame();
  EXPECT_TRUE(recorder->chosen.empty());
  twoFingers();
  EXPECT_EQ(recorder->chosen, std::vector<int>{target->ActorId});

  input->RemoveFingerDownDelegate();
  twoFingers();
  EXPECT_EQ(recorder->chosen.size(), 1u);
}

}  // namespace
}  // namespace flow_test

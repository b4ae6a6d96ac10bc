// The team soul: turning the team by a sideways drag in battle mode B (the
// threshold, one command per speed, other fingers, sliding), its place at
// the team's centre, and its team skills.
#include "UnitKindsFixture.h"

#include "battle/actors/ActorFramesEvents.h"
#include "battle/actors/TeamSoulActor.h"
#include "battle/skills/Skill.h"
#include "platform/engine/ScriptedInput.h"
#include "net/data/DataCenterManager.h"
#include "records/StaticConfigManager.h"
#include "shell/EventHandler.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/ZarnEventArgs.h"

#include <gtest/gtest.h>

namespace actors_test {
namespace {

using records_test::Json;
using zarn::engine::ScriptedInput;
using ZarnNotification::Events;
using ZarnNotification::NotificationCenter;

using Commands = std::vector<std::string>;

// std::to_string writes a float with six decimals, so 3.5 becomes "move 3.500000"; expected
// commands are built here to match the logged text exactly.
std::string MoveCommand(float speed) { return "move " + std::to_string(speed); }

// The skills that SKILL_IS_DISABLE named.
struct DisabledLog {
  std::vector<int> ids;
  // An event without arguments, or one whose arguments lack a skill id, is passed over, so the
  // list holds real ids only.
  void OnDisabled(const std::any*, ZarnNotification::ZarnEventArgs* e) {
    if (const int* id = e ? e->Data().Get(ZarnNotification::ArgKeys::skillId) : nullptr) ids.push_back(*id);
  }
};

// Gives the same list to whichever actor asks, so a test sets the soul's skills by filling it.
struct SoulSkills : ActorSkills {
  std::vector<std::shared_ptr<Skill>> skills;
  std::vector<std::shared_ptr<Skill>> Skills(const Actor&) const override { return skills; }
};

class TeamSoulActorTest : public UnitKindsTest {
protected:
  // The mode is set before the soul is made, since a soul born in another mode does not listen to
  // drags even if the mode changes later.
  void SetUp() override {
    UnitKindsTest::SetUp();
    units->battleMode = 2;
    soul = Soul(units->localUID);
  }
  // The hero carries the player's uid, and the same uid awakens the soul; it decides whether this
  // is the local player's soul, the one that reacts to fingers.
  TeamSoulActor* Soul(int uid) {
    SceneObject& object = SceneObject::Create("TeamSoulActor_" + std::to_string(nextId));
    object.SetTag("Player");
    auto* s = object.AddComponent<TeamSoulActor>();
    s->Birth(BattleSide::Player, nextId++, InstanceDataObject::Create<Hero>(uid), nullptr);
    s->AwakenSoul(uid);
    s->AddFingerDragDelegate();
    return s;
  }
  void Frame() { engine->Frame(0.02); }
  // Finger `finger` goes down at x 100 and moves to each x in turn, a frame each.
  void Drag(int finger, std::initializer_list<float> xs) {
    // Each event gets a frame of its own so that the soul sees every position. The finger is still
    // down at the end: a test that needs the drag to finish has to call Lift.
    ScriptedInput::DragBegin(finger, {100, 300}, {100, 300});
    Frame();
    for (float x : xs) {
      ScriptedInput::DragMove(finger, {x, 300}, {0, 0});
      Frame();
    }
  }
  void Lift(int finger) {
    ScriptedInput::DragEnd(finger, {0, 300});
    Frame();
  }
  void SpeedChanged() { NotificationCenter::GetInstance().PostNotification(Events::REFRESH_TEAM_MOVE_SPEED, nullptr, nullptr); }

  TeamSoulActor* soul = nullptr;
};

TEST_F(TeamSoulActorTest, ADragBeyondTenUnitsTurnsTheTeamAndEachSpeedIsSentOnce) {
  // Measured from the start at 100 these are offsets of -10, +10 and 0. The threshold itself does
  // not count; a drag has to go past it.
  Drag(0, {90, 110, 100});
  EXPECT_FALSE(soul->IsDragging()) << "10 units either way do nothing";
  EXPECT_TRUE(units->teamCommands.empty());
  // Begins again at 100, so 89 is 11 units to the left, the first whole number past the threshold.
  // Repeating it shows that a resting finger sends nothing new.
  Drag(0, {89, 89, 89});
  EXPECT_EQ(soul->DirectionFlag(), 1) << "11 to the left: clockwise";
  EXPECT_FLOAT_EQ(soul->Speed, 3.5f) << "clockwise speed plus the drift";
  // Ten frames at an unchanged speed must leave the single command alone.
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(units->teamCommands, (Commands{MoveCommand(3.5f)}));
  // 111 is 11 to the right of the start, not of the last position, so the direction turns round
  // within the same drag.
  ScriptedInput::DragMove(0, {111, 300}, {0, 0});
  Frame();
  EXPECT_EQ(soul->DirectionFlag(), -1);
  // The speed is a sum of drift and turning part. Going anticlockwise it moves from 2.5 to 3.5
  // when the drift becomes 4, so the drift was 3 and the turning part is -0.5; clockwise it was 3
  // + 0.5 = 3.5.
  units->drift = 4;
  SpeedChanged();
  Frame();
  // 3.5 appears twice because 2.5 was sent in between: a speed is held back only while it is the
  // one in force.
  EXPECT_EQ(units->teamCommands, (Commands{MoveCommand(3.5f), MoveCommand(2.5f), MoveCommand(3.5f)}))
      << "the move-speed change during the drag sends the new speed";
}

TEST_F(TeamSoulActorTest, AnotherFingersMovesAndLiftAreIgnoredDuringADrag) {
  Drag(0, {80});
  // Finger 1 at 150 lies 50 to the right of the start; if it counted, the direction would flip to
  // -1.
  ScriptedInput::DragMove(1, {150, 300}, {0, 0});
  Frame();
  EXPECT_EQ(soul->DirectionFlag(), 1);
  Lift(1);
  EXPECT_TRUE(soul->IsDragging());
  Lift(0);
  EXPECT_FALSE(soul->IsDragging());
  EXPECT_EQ(units->teamCommands, (Commands{MoveCommand(3.5f), "stop"}));
}

TEST_F(TeamSoulActorTest, AfterADragTheTeamSlidesOnlyOnceAMoveSpeedEventStartsIt) {
  Drag(0, {80});
  Lift(0);
  // Lifting the finger has sent "stop", and frames alone do not start a slide.
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_FALSE(soul->IsSliding());
  EXPECT_EQ(units->teamCommands, (Commands{MoveCommand(3.5f), "stop"}));
  SpeedChanged();
  Frame();
  EXPECT_TRUE(soul->IsSliding());
  // Sliding uses the drift alone: the 0.5 that the drag added to make 3.5 is gone.
  EXPECT_EQ(units->teamCommands.back(), MoveCommand(3.0f));
  // The drift falls to nothing: the slide ends and the team stops.
  units->drift = 0;
  // The current speed is cleared along with the drift, so the next frame finds nothing left to
  // slide on.
  soul->Speed = 0;
  Frame();
  EXPECT_FALSE(soul->IsSliding());
  EXPECT_EQ(units->teamCommands.back(), "stop");
}

TEST_F(TeamSoulActorTest, DragsAreNeverHeardByAnotherPlayersSoulOutsideModeBOrWhileTheTeamMayNotMove) {
  units->battleMode = 1;
  TeamSoulActor* modeA = Soul(units->localUID);
  // Mode 2 is back before any drag, yet the soul born in mode 1 stays deaf: the mode counts when
  // listening is set up, not when the finger moves.
  units->battleMode = 2;
  TeamSoulActor* other = Soul(5);
  // The local soul in mode B hears them, but not while the team may not move.
  units->canMoveTeam = false;
  Drag(0, {50});
  EXPECT_FALSE(soul->IsDragging());
  // The same soul hears the second drag, so this permission is looked up at the time of the drag,
  // unlike the mode.
  units->canMoveTeam = true;
  Drag(0, {50});
  EXPECT_TRUE(soul->IsDragging());
  EXPECT_FALSE(modeA->IsDragging());
  EXPECT_FALSE(other->IsDragging());
}

TEST_F(TeamSoulActorTest, TheSoulStandsAtTheTeamsCentreInModeBAndAtItsFormationsMeanInModeA) {
  units->teamCenter = Vector3(4, 0, 6);
  Frame();
  EXPECT_FLOAT_EQ(soul->GetTransform().Position().x, 4.0f);
  units->battleMode = 1;
  Actor* a = Make(BattleSide::Player, 2, 0, 10, "Player");
  Actor* b = Make(BattleSide::Player, 6, 4, 10, "Player");
  Actor* c = Make(BattleSide::Player, 100, 100, 10, "Player");  // not in formation
  (void)c;
  Frame();
  EXPECT_FLOAT_EQ(soul->GetTransform().Position().x, 0.0f) << "nobody in formation: the origin";
  // The mean of (2, 0) and (6, 4) is (4, 2). Were the third actor at (100, 100) counted, x would
  // come out at 36.
  a->InTeamFormation = b->InTeamFormation = true;
  Frame();
  EXPECT_FLOAT_EQ(soul->GetTransform().Position().x, 4.0f);
  EXPECT_FLOAT_EQ(soul->GetTransform().Position().z, 2.0f);
}

TEST_F(TeamSoulActorTest, ASecondFingerChoosesTheActorUnderItWhileATargetIsBeingChosen) {
  Actor* target = Make(BattleSide::Enemy, 0);
  target->CanBeChoosed = true;
  SceneObject& avatar = SceneObject::Create("avatar");
  avatar.AddComponent<ActorMouseEvents>()->SetActor(target);
  units->rayHit = &avatar;
  // Puts fingers 0 to count - 1 down, one per frame and 40 units apart, then lifts them in
  // reverse, so finger 0 is the last to leave.
  const auto fingers = [&](int count) {
    for (int f = 0; f < count; ++f) {
      ScriptedInput::FingerDown(f, {10.0f + 40 * f, 10});
      Frame();
    }
    for (int f = count - 1; f >= 0; --f) ScriptedInput::FingerUp(f, {10.0f + 40 * f, 10});
    Frame();
  };
  fingers(2);  // nobody is choosing a target
  units->choosing = true;
  fingers(1);  // one finger is the actor's own click
  EXPECT_TRUE(units->chosen.empty());
  fingers(2);
  EXPECT_EQ(units->chosen, (std::vector<Actor*>{target}));
  units->chosen.clear();
  Soul(5);  // another player's soul does not listen
  // Had the other soul listened as well, the target would be in the list twice.
  fingers(2);
  EXPECT_EQ(units->chosen.size(), 1u) << "only the local player's soul chose";
}

class TeamSoulSkillsTest : public TeamSoulActorTest {
protected:
  // The base set-up runs first because the skills are initialised with the id of the soul it
  // creates.
  void SetUp() override {
    TeamSoulActorTest::SetUp();
    records_test::LoadTables({{"skill_base", Json::array({Json{{"id", 700}, {"releaseType", 7}, {"cdTime", 5}},
                                                          Json{{"id", 701}, {"releaseType", 2}, {"cdTime", 5}}})},
                              {"skill_effect", Json::array()},
                              {"buff_base", Json::array()}});
    Cache().InitConfigData();
    for (int id : {700, 701}) {
      auto skill = InstanceDataObject::Create<Skill>(id);
      skill->InitSkillData(soul->ActorId);
      skills->skills.push_back(skill);
    }
    // The current services are copied and one entry replaced, so that the others set up by the
    // base fixture stay in force.
    ActorServices services = Actor::Services();
    services.Skills = skills;
    Actor::SetServices(services);
    NotificationCenter::GetInstance().AddEventHandler(Events::SKILL_IS_DISABLE,
                                                      ZarnNotification::EventHandler::Bind<&DisabledLog::OnDisabled>(log));
  }
  void TearDown() override {
    NotificationCenter::GetInstance().RemoveEventHandler(Events::SKILL_IS_DISABLE,
                                                         ZarnNotification::EventHandler::Bind<&DisabledLog::OnDisabled>(log));
    // The data centre outlives the test, so the crusade record is emptied to keep it from reaching
    // the next one.
    ZarnGamePlay::DataCenterManager::GetInstance().UpdateUserDataByKey("crusadeData", records_test::Json());
    TeamSoulActorTest::TearDown();
  }
  std::shared_ptr<SoulSkills> skills = std::make_shared<SoulSkills>();
  std::shared_ptr<DisabledLog> log = std::make_shared<DisabledLog>();
  // Refers to the log's own list, so it must be declared after the log: members are initialised in
  // the order of their declaration.
  std::vector<int>& disabled = log->ids;
};

TEST_F(TeamSoulSkillsTest, AnArtifactSkillCastOnceIsDisabledAndOthersCoolDown) {
  // Both skills are cast once with the same cool-down of 5. Skill 700, with release type 7, is
  // reported disabled, while 701 merely starts its cool-down.
  for (const auto& skill : skills->skills) soul->CastSkill(skill, {});
  EXPECT_EQ(disabled, (std::vector<int>{700}));
  EXPECT_GT(skills->skills[1]->GetCurrentLeftCD(), 0.0f);
}

TEST_F(TeamSoulSkillsTest, InACrusadeASkillTheCrusadeAlreadyUsedStartsDisabled) {
  const struct {
    int module;
    std::vector<int> disabled;
  } cases[] = {{2, {700}}, {3, {700}}, {1, {}}};
  for (const auto& c : cases) {
    disabled.clear();
    units->module = c.module;
    // Skill 700 was cast in this crusade, 701 was not.
    ZarnGamePlay::DataCenterManager::GetInstance().UpdateUserDataByKey(
        "crusadeData", records_test::Json{{"artifactInfo", {{"700", {{"castFlag", 1}}}, {"701", {{"castFlag", 0}}}}}});
    // A new soul is needed for each case because the check is made once per life.
    TeamSoulActor* s = Soul(units->localUID);
    s->StartCheckPointBattle();
    // The second start must add nothing; otherwise the list would read 700, 700.
    s->StartCheckPointBattle();
    EXPECT_EQ(disabled, c.disabled) << "module " << c.module << ": once per life";
    EXPECT_EQ(s->State, Actor::States::InCheckPointBattle);
  }
}

}  // namespace
}  // namespace actors_test

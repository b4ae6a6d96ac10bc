// The map level's tasks during a client battle: interrupted skills, the hit
// point threshold and the dead enemies, scanned in the level's task order.
#include "FlowFixture.h"

#include "battle/flow/ClientBattleManager.h"
#include "battle/skills/Skill.h"
#include "records/vocabulary/MapLevelTypes.h"

#include <gtest/gtest.h>

namespace flow_test {
namespace {

// Runs the real ClientBattleManager against a small set of map tasks and reads its counters from
// TaskValue, which is keyed by task id. SetUp loads the tables before the config data is built
// from them, then adds the manager and picks a level. Level() starts the counters afresh, so a
// test can switch between the plain level and the teach level. Both levels count progress, but
// only the teach level reports it through a script call, which the tests find in the shared call
// log.
constexpr int kLevel = 1, kTeachLevel = 2;

class MapTasksTest : public FlowTest {
protected:
  void SetUp() override {
    FlowTest::SetUp();
    // Tasks 7, 3, 5 in that order (not by id): 7 and 3 count interruptions
    // of skill 40 (3 also of 41), 5 wants 3 dead enemies; 9 keeps every
    // hero above 300 hit points.
    const Json tasks = Json::array({Json{{"id", 7}, {"type", 1}, {"value", Ints({40})}, {"count", 1}},
                                    Json{{"id", 3}, {"type", 1}, {"value", Ints({40, 41})}, {"count", 2}},
                                    Json{{"id", 5}, {"type", 5}, {"count", 3}},
                                    Json{{"id", 9}, {"type", 3}, {"value", Ints({300})}, {"count", 1}},
                                    Json{{"id", 11}, {"type", 4}, {"value", Ints({50, 99, 60, 0, 2})}, {"count", 1}}});
    const Json levels = Json::array({Json{{"id", kLevel}, {"type", 1}, {"mapTask", Ints({7, 3, 5, 9, 11})}},
                                     Json{{"id", kTeachLevel}, {"type", static_cast<int>(MapLevelTypes::Map_Teach)}, {"mapTask", Ints({7, 3, 5})}}});
    records_test::LoadTables({{"map_base", levels}, {"map_general", Json::array({Json{{"id", kLevel}}, Json{{"id", kTeachLevel}}})},
                              {"map_teach", Json::array({Json{{"id", kTeachLevel}}})}, {"map_task", tasks}, {"skill_base", Json::array({Json{{"id", 40}}, Json{{"id", 41}}, Json{{"id", 50}}})},
                              {"skill_effect", Json::array()}, {"buff_base", Json::array()}});
    Cache().InitConfigData();
    manager->InitBattleData();
    manager->SetCurrentBattleType(BattleTypes::PVE);
    client = manager->Object().AddComponent<ClientBattleManager>();
    client->SetBattleManager(manager);
    engine->Frame(kDt);
    Level(kLevel);
  }
  // Picks the current level first, because InitMapTaskData fills the counters from its task list.
  // The log is cleared last, so a test sees only the calls made after the switch.
  void Level(int id) {
    manager->SetCurrentMapLevelItem(StaticConfigManager::GetInstance().GetMapLevelItemByItemID(id));
    client->InitMapTaskData();
    calls.clear();
  }
  static std::shared_ptr<Skill> SkillOf(int id) {
    auto skill = InstanceDataObject::Create<Skill>(id);
    skill->Item = Cache().GetSkillItemByItemID(id);
    return skill;
  }
  // An actor counts for the checks through its battle camp, so making it is not enough; it is also
  // inserted there. The percentage is of 1000 hit points, so 0.3 gives 300.
  Actor* InCamp(const std::string& tag, BattleSide side, float percent = 1.0f) {
    Actor* actor = MakeActor(tag, side, percent);
    manager->InsertTargetToBattleCamp(*actor);
    return actor;
  }
  // Hides the base fixture's client of the same name, so the tests here reach the real manager and
  // not the one FlowTest sets up.
  ClientBattleManager* client = nullptr;
};

TEST_F(MapTasksTest, InterruptionsCountForEveryTaskNamingTheSkillExceptDuringTheTeachGuide) {
  client->AddInterruptCount(*SkillOf(41));
  client->AddInterruptCount(*SkillOf(40));
  // Skill 41 is named by task 3 alone; skill 40 is named by 7 and 3. The two calls therefore leave
  // task 3 at 2 and task 7 at 1.
  EXPECT_EQ(client->TaskValue, (std::map<int, int>{{3, 2}, {5, 0}, {7, 1}, {9, 0}, {11, 0}}));
  client->IsInTeachGuide = true;
  client->AddInterruptCount(*SkillOf(40));
  EXPECT_EQ(client->TaskValue[7], 1);
  client->IsInTeachGuide = false;

  // On a teach level the teacher hears of the first matching task, in the
  // level's order, and the scan stops there.
  Level(kTeachLevel);
  // Task 3 names skill 40 too, but the level lists 7 first, so 3 stays at 0.
  client->AddInterruptCount(*SkillOf(40));
  EXPECT_EQ(client->TaskValue[7], 1);
  EXPECT_EQ(client->TaskValue[3], 0);
  EXPECT_EQ(calls, (Calls{"env.CallScript TeacherRefreshTaskValue"}));

  client->ResetTask();
  EXPECT_EQ(client->TaskValue[7], 0);
}

TEST_F(MapTasksTest, TheHitPointTaskHoldsOnlyWhileEveryHeroIsAboveTheThreshold) {
  Actor* strong = InCamp("Player", BattleSide::Player, 0.9f);
  Actor* weak = InCamp("Player", BattleSide::Player, 0.3f);  // exactly 300
  // The comparison is strict: a hero at exactly 300 fails the check for the whole team, even with
  // the other at 900. At 301 it passes.
  EXPECT_FALSE(client->CheckHPSatisfy());
  EXPECT_EQ(client->TaskValue[9], 0);
  SetHpPercent(*weak, 0.301f);
  EXPECT_TRUE(client->CheckHPSatisfy());
  EXPECT_EQ(client->TaskValue[9], 1);
  (void)strong;
}

TEST_F(MapTasksTest, TheKillTaskHoldsFromTheThirdDeadEnemyAndTellsTheTeacherEachTime) {
  for (int level : {kLevel, kTeachLevel}) {
    SCOPED_TRACE(level);
    Level(level);
    // The second round expects its count to start from 1 again, so the four dead of the first
    // round must be gone from the camps.
    manager->InitBattleData();
    std::vector<Actor*> enemies;
    for (int i = 0; i < 4; ++i) enemies.push_back(InCamp("Enemy", BattleSide::Enemy));
    const bool teach = level == kTeachLevel;
    // Each death's own handler checks the task as well, so the teacher hears
    // twice per death once it holds.
    const struct {
      bool holds;
      int told;
    } deaths[] = {{false, 0}, {false, 0}, {true, 2}, {true, 4}};
    // The log is not cleared between deaths, so the told figures add up: the third death brings
    // two calls, one from its handler and one from the check below, and the fourth brings the
    // total to 4. The counter also runs on past the 3 that the task wants.
    for (int d = 0; d < 4; ++d) {
      enemies[static_cast<std::size_t>(d)]->SetActorToDead();
      EXPECT_EQ(client->CheckEnemyDeadTask(), deaths[d].holds) << d + 1 << " dead";
      EXPECT_EQ(client->TaskValue[5], d + 1);
      EXPECT_EQ(CallsOf("env.CallScript").size(), teach ? static_cast<std::size_t>(deaths[d].told) : 0u);
    }
  }
}

TEST_F(MapTasksTest, WithoutTasksTheChecksHoldAndAStartWithoutItsEnemyCountsNothing) {
  client->AddStartSkillCount(*SkillOf(50));  // enemy 99 is not in the section
  EXPECT_EQ(client->TaskValue[11], 0);
  EXPECT_TRUE(CallsOf("client.").empty());
  // This level's row has no mapTask, so no counter is created and both checks answer true instead
  // of blocking the level.
  records_test::LoadTables({{"map_base", Json::array({Json{{"id", 3}, {"type", 1}}})}, {"map_general", Json::array({Json{{"id", 3}}})}});
  Level(3);
  EXPECT_TRUE(client->CheckHPSatisfy());
  EXPECT_TRUE(client->CheckEnemyDeadTask());
  EXPECT_TRUE(client->TaskValue.empty());
}

}  // namespace
}  // namespace flow_test

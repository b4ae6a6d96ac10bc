// The coordinator from the scripts: the enumerations, the kind and mode
// properties, a battle's stars and the settings operations.
#include "FlowFixture.h"

#include "battle/flow/BattleFlowBindings.h"
#include "battle/flow/ClientBattleManager.h"
#include "records/RecordScriptAccess.h"
#include "render/PellumarL6RenderMasterControl.h"
#include "render/PellumarRenderMasterControlAgent.h"
#include "render/RenderBindings.h"
#include "shell/bindings/ShellBindings.h"
#include "platform/script/EngineHandlePolicy.h"
#include "platform/script/Stack.h"
#include "platform/script/State.h"

#include <gtest/gtest.h>

namespace flow_test {
namespace {

// Every test gets a new fixture object and with it a new script state, so globals set by one
// test's script cannot be seen by another.
class BattleFlowBindingsTest : public FlowTest {
protected:
  // The base set-up has to run first, because the services and the manager used here come from it.
  // Level 1 names the star rules 1 and 2, which are defined just before: one for completing the
  // mission, one with a time limit of 30.
  void SetUp() override {
    FlowTest::SetUp();
    RegisterShellBindings(state.L());
    RegisterRecordScriptAccess(state.L());
    RegisterBattleFlowBindings(state.L());
    env->starRules = {{1, {BattleStarRuleTypes::MissionComplete, 1}}, {2, {BattleStarRuleTypes::Time_Limited, 30}}};
    LoadLevels({{1, 1, 100, {1, 2}}});
  }
  // A script error makes this return false, so the tests assert on it before they read results
  // that the script may not have reached.
  bool Run(const std::string& code) { return state.Run(code, "test"); }
  // Results travel through script globals: a variable the script declares local cannot be read
  // here. The value is copied out before the pop, which leaves the stack as it was.
  template <class T> T Global(const char* name) {
    lua_getglobal(state.L(), name);
    T value = zarn::script::Stack<zarn::script::Key<T>>::Get(state.L(), -1);
    lua_pop(state.L(), 1);
    return value;
  }
  zarn::script::State state;
};

// The first script only chooses type and module and reads the enumerations. The second runs after
// a level is set, because the stars come from the level's rules.
TEST_F(BattleFlowBindingsTest, ScriptsSetUpABattleAndReadItsStars) {
  ASSERT_TRUE(Run(R"(
    local bm = ZarnGamePlay.BattleManager.Instance
    bm.CurrentBattleType = ZarnGamePlay.BattleTypes.PVE
    bm.CurrentBattleModule = ZarnGamePlay.BattleModules.PVE_World_Boss
    isClient = bm:IsClientBattle()
    isPvp = bm:IsPVPBattle()
    bossModule = ZarnGamePlay.BattleModules.PVE_World_Boss
    plot = ZarnGamePlay.BattleTypes.PLOT
    storyMode = ZarnGamePlay.BattleStates.StoryMode
  )"));
  EXPECT_TRUE(Global<bool>("isClient"));
  EXPECT_FALSE(Global<bool>("isPvp"));
  EXPECT_EQ(Global<int>("bossModule"), 21);
  EXPECT_EQ(Global<int>("plot"), 5);
  EXPECT_EQ(Global<int>("storyMode"), 3);
  EXPECT_EQ(manager->CurrentBattleModule(), BattleModules::PVE_World_Boss);

  // The level has to be current before the script starts the battle, otherwise there would be no
  // rules to refresh.
  manager->SetCurrentMapLevelItem(StaticConfigManager::GetInstance().GetMapLevelItemByItemID(1));
  ASSERT_TRUE(Run(R"(
    local bm = ZarnGamePlay.BattleManager.Instance
    bm:StartBattle()
    bm:RefreshBattleStarByRuleType(1)
    bm:RefreshBattleStarByRuleType(2)
    mask = bm:GetBattleStarLevel(false)
    stars = #bm.CurrentBattleStar
    firstDone = bm.CurrentBattleStar[1].IsCompleted
    bm.BattleTimingSpeed = 0.5
    bm.BattleSeed = 12345
    seed = bm.BattleSeed
    bm:SetAutoBattleStateOnDisk(true)
    auto = bm.AutoBattleOnDisk
  )"));
  // Both rules are refreshed and both stars are listed, yet the mask is 1: only the first star is
  // done.
  EXPECT_EQ(Global<int>("mask"), 1);
  EXPECT_EQ(Global<int>("stars"), 2);
  EXPECT_TRUE(Global<bool>("firstDone"));
  EXPECT_EQ(manager->BattleTimingSpeed, 0.5f);
  EXPECT_EQ(manager->BattleSeed, 12345u);
  EXPECT_EQ(Global<int>("seed"), 12345);
  EXPECT_TRUE(Global<bool>("auto"));
}

TEST_F(BattleFlowBindingsTest, ScriptsReadAndWriteTheLevelThePreloadDataAndTheAvatarCount) {
  manager->SetCurrentMapLevelItem(StaticConfigManager::GetInstance().GetMapLevelItemByItemID(1));
  zarn::engine::SceneObject& centre = zarn::engine::SceneObject::Create("centre");
  // The push leaves the object on the script stack, and naming it as a global takes it off again.
  // The script can then hand the same object back to the coordinator.
  zarn::script::Stack<zarn::engine::SceneObject*>::Push(state.L(), &centre);
  lua_setglobal(state.L(), "centre");
  ASSERT_TRUE(Run(R"(
    local bm = ZarnGamePlay.BattleManager.Instance
    level = bm.CurrentMapLevelItem.ItemID
    bm.TeamCenterLocator = centre
    local data = ZarnGamePlay.PreloadTemplateData.New()
    data.Count = 2
    data.SkinId = 4
    bm.PreloadAvatarData = {[10] = data}
    bm.PreloadSkillData = {[20] = data}
    bm.BattleHeroAttributes = {hp = 5}
    hp = bm.BattleHeroAttributes.hp
    calls = 0
    bm.Preload_Avatar_Count = 2
    bm:RegisterAvatarLoadedCallBack(function() calls = calls + 1 end)
    bm:RefreshAvatarLoadedState()
    early = calls
    bm:RefreshAvatarLoadedState()
    bm:RefreshAvatarLoadedState()
    bm:RegisterAvatarLoadedCallBack(function() calls = calls + 10 end)
    bm:DeRegisterAvatarLoadedCallBack()
    bm:RefreshAvatarLoadedState()
    bm:RefreshAvatarLoadedState()
  )"));
  EXPECT_EQ(Global<int>("level"), 1);
  EXPECT_EQ(manager->TeamCenterLocator, &centre);
  // The count is asserted first because the square brackets below would create an empty entry for
  // a missing key. Script key 10 must stay key 10 and not become a position in a list.
  ASSERT_EQ(manager->PreloadAvatarData.count(10), 1u);
  EXPECT_EQ(manager->PreloadAvatarData[10].Count, 2);
  EXPECT_EQ(manager->PreloadAvatarData[10].SkinId, 4);
  EXPECT_EQ(manager->PreloadSkillData.count(20), 1u);
  // The attributes are a free table, read back once by the script and once from C++.
  EXPECT_EQ(Global<int>("hp"), 5);
  EXPECT_EQ(manager->BattleHeroAttributes.Get("hp").AsInt(), std::optional<int>(5));
  // The count is 2, so the first refresh must not call anything yet; the second one does.
  EXPECT_EQ(Global<int>("early"), 0);
  EXPECT_EQ(Global<int>("calls"), 1) << "once at the count, none after a deregistration";
}

// A Lua number holds whole numbers exactly only below 2^53: a seed at or
// beyond that, below 0 or not whole is refused with a script error naming
// the range, and the seed set before stays.
TEST_F(BattleFlowBindingsTest, ABattleSeedOutsideTheExactRangeIsRefusedByName) {
  // The seed is kept as script text and evaluated by Lua, so the values arrive as a script would
  // write them, including 0/0 and math.huge.
  struct Case {
    const char* seed;  // Lua expression
    bool taken;
    std::uint64_t stored;
  };
  // 2^53 itself is refused although a Lua number can hold it, because 2^53 + 1 rounds to the same
  // number and could not be told from it. The largest seed taken is therefore 9007199254740991.
  // 0/0 is not a number at all and has to be caught as well.
  const Case cases[] = {
      {"0", true, 0},
      {"1", true, 1},
      {"2^53 - 1", true, 9007199254740991ull},
      {"2^53", false, 77},
      {"2^60", false, 77},
      {"-1", false, 77},
      {"7.5", false, 77},
      {"0/0", false, 77},
      {"math.huge", false, 77},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    // The old seed is set anew for each case, so a refused value that slipped through would show
    // as something other than 77.
    manager->BattleSeed = 77;
    // The assignment runs inside pcall, so a refusal does not fail the script: the run succeeds in
    // each case, and the outcome is in ok and err.
    ASSERT_TRUE(Run(std::string("ok, err = pcall(function() ZarnGamePlay.BattleManager.Instance.BattleSeed = ") + c.seed +
                    " end)"));
    EXPECT_EQ(Global<bool>("ok"), c.taken);
    EXPECT_EQ(manager->BattleSeed, c.stored);
    // After a successful assignment err is nil and cannot be read as a string, so the message is
    // looked at only for refused seeds.
    if (!c.taken) {
      EXPECT_NE(Global<std::string>("err").find("from 0 to 2^53 - 1"), std::string::npos) << Global<std::string>("err");
    }
  }
}

TEST_F(BattleFlowBindingsTest, ScriptsReachTheCampsLinksAndTeamSpeeds) {
  ASSERT_TRUE(Run(R"(
    local bm = ZarnGamePlay.BattleManager.Instance
    bm.CurrentBattleType = ZarnGamePlay.BattleTypes.PVE
    bm:AddAverageDamageLinkByKey(3)
    bm:AddAverageDamageLinkByKey(3)
    bm:RemoveAverageDamageLinkByKey(3)
    links = bm:GetAverageDamageLinkActorsCountByBuffKey(3)
    precedence = #bm:GetPrecedenceCampTargets(ZarnGamePlay.BattleSide.Player, ZarnGamePlay.BattleSide.Enemy)
    clockwise = bm:GetClockwiseTeamMoveSpeed()
    canMove = bm:CanMoveTeamInBattle()
  )"));
  // Links are counted per key and not just noted: two added and one removed leave 1.
  EXPECT_EQ(Global<int>("links"), 1);
  // With no units on the field the camp list is an empty table that the script can measure, not
  // nil.
  EXPECT_EQ(Global<int>("precedence"), 0);
  EXPECT_FLOAT_EQ(Global<float>("clockwise"), 0.5f);
  EXPECT_FALSE(Global<bool>("canMove"));
}

}  // namespace
}  // namespace flow_test

namespace flow_test {
namespace {

// Scripts can fill in the level and the enemies before any scene or unit exists, so the
// coordinator may not need a field for these calls.
TEST_F(BattleFlowBindingsTest, ScriptsPrepareTheClientBattleBeforeItsScene) {
  // The component has to exist before the script runs, since the script reaches it through
  // Instance, and it is tied to the fixture's manager by hand.
  auto* client = zarn::engine::SceneObject::Find("daemon")->AddComponent<ClientBattleManager>();
  client->SetBattleManager(manager);
  ASSERT_TRUE(Run(R"(
    local cbm = ZarnGamePlay.ClientBattleManager.Instance
    cbm:InitMapLevelInfo(42)
    cbm.CrusadeGridID = 3
    cbm.PVPSimulatorEnemyIds = {8, 9}
    cbm.ArenaEnemyData = {heros = {{cid = 600}}}
    cbm:SetExperienceCards({70})
    first = cbm:GenerateActorId()
    inserted = cbm:InsertBattleDamageStatistics(first)
    again = cbm:InsertBattleDamageStatistics(first)
    dealt = cbm:GetBattleDamageStatistic(first, 0)
  )"));
  EXPECT_EQ(client->CurrentLevelId, 42);
  EXPECT_EQ(client->CrusadeGridID, 3);
  EXPECT_EQ(client->PVPSimulatorEnemyIds, (std::vector<int>{8, 9}));
  // The nested script table is kept with its structure: the list under heros has its one entry.
  EXPECT_EQ(client->ArenaEnemyData.Get("heros").Size(), 1u);
  EXPECT_TRUE(Global<bool>("inserted"));
  // A second insert for the same actor is refused and reports false, so statistics already
  // gathered are not started afresh.
  EXPECT_FALSE(Global<bool>("again"));
  EXPECT_EQ(Global<int>("dealt"), 0);
}

TEST_F(BattleFlowBindingsTest, ScriptsSetTheFormationRowsAndReadTheField) {
  auto* client = zarn::engine::SceneObject::Find("daemon")->AddComponent<ClientBattleManager>();
  client->SetBattleManager(manager);
  ASSERT_TRUE(Run(R"(
    local cbm = ZarnGamePlay.ClientBattleManager.Instance
    cbm.PVPSimulatorPlayerPositionCIds = {{1, 2}, {3}}
    rows = #cbm.PVPSimulatorPlayerPositionCIds
    sections = cbm:GetBattleSectionsCount()
    enemies = #cbm:GetCurrentSectionEnemies()
    noGuide = cbm:GetPlayerPositionGuide(0, 0, 0, ZarnGamePlay.BattleSide.Player) == nil
    noSoul = cbm.TeamSoulActor == nil
  )"));
  // The script's first row becomes row 0 here. The number of rows is fixed at 4: the script gives
  // two, the others stay empty, and reading the property back yields all four.
  EXPECT_EQ(client->PVPSimulatorPlayerPositionCIds[0], (std::vector<int>{1, 2}));
  EXPECT_EQ(client->PVPSimulatorPlayerPositionCIds[1], (std::vector<int>{3}));
  EXPECT_TRUE(client->PVPSimulatorPlayerPositionCIds[2].empty());
  EXPECT_EQ(Global<int>("rows"), 4);
  // Even without a level there is one section, with no enemies in it.
  EXPECT_EQ(Global<int>("sections"), 1);
  EXPECT_EQ(Global<int>("enemies"), 0);
  EXPECT_TRUE(Global<bool>("noGuide"));
  EXPECT_TRUE(Global<bool>("noSoul"));
}

// These calls normally act on heroes and a boss. Here the field is empty, and one that raised an
// error would fail the whole script.
TEST_F(BattleFlowBindingsTest, ScriptsMoveTheTeamAroundTheBossAndBendTheClientBattle) {
  auto* client = zarn::engine::SceneObject::Find("daemon")->AddComponent<ClientBattleManager>();
  client->SetBattleManager(manager);
  manager->SetCurrentBattleType(BattleTypes::PVE);
  // Without heroes the team neither turns nor regroups; the plot freezes the battle.
  ASSERT_TRUE(Run(R"(
    local cbm = ZarnGamePlay.ClientBattleManager.Instance
    cbm:MoveTeamInBattleModeB(3)
    moving = cbm.IsMovingTeam
    cbm:StopMoveTeamInModeB()
    cbm:SetPlayerTeamStrategyMoving(1)
    cbm:OnActorDead()
    cbm:ResetBattleStateForTeach()
    cbm:ResetPosition()
    cbm:FlashBattleToNextWaypoint()
    cbm:TerminateBattleByPlot()
    heroes = #cbm:GetPlayerHeros()
  )"));
  // Asking for a turn of 3 starts no movement when there is nobody to move, so the flag stays
  // false.
  EXPECT_FALSE(Global<bool>("moving"));
  EXPECT_EQ(client->CurrentState, BattleStates::StandBy);
  EXPECT_EQ(Global<int>("heroes"), 0);
}

// Lookups on an empty field answer nil or an empty list instead of raising an error, so scripts
// can test the result. The two task checks only have to go through; their results are not
// compared.
TEST_F(BattleFlowBindingsTest, ScriptsReachThePathsTheMapTasksAndTheTeamSoulOfAnEmptyField) {
  auto* client = zarn::engine::SceneObject::Find("daemon")->AddComponent<ClientBattleManager>();
  client->SetBattleManager(manager);
  ASSERT_TRUE(Run(R"(
    local cbm = ZarnGamePlay.ClientBattleManager.Instance
    noWayPoint = cbm:GetWayPointByIndex(0) == nil
    paths = #cbm:GetPatrollingPaths()
    noStratagemPath = cbm:GetBattleStratagemPath() == nil
    noThiefPath = cbm:GetBattleThiefPath(1) == nil
    cbm:ResetTask()
    hp = cbm:CheckHPSatisfy()
    dead = cbm:CheckEnemyDeadTask()
    cbm:InstantiateTeamSoulHero()
    noSoul = cbm.TeamSoulActor == nil
  )"));
  EXPECT_TRUE(Global<bool>("noWayPoint"));
  EXPECT_EQ(Global<int>("paths"), 0);
  EXPECT_TRUE(Global<bool>("noStratagemPath"));
  EXPECT_TRUE(Global<bool>("noThiefPath"));
  EXPECT_TRUE(Global<bool>("noSoul")) << "no team-soul hero, no team soul";
}

TEST_F(BattleFlowBindingsTest, ScriptsCountEscapedThievesAndReadTheEscort) {
  auto* client = zarn::engine::SceneObject::Find("daemon")->AddComponent<ClientBattleManager>();
  client->SetBattleManager(manager);
  ASSERT_TRUE(Run(R"(
    local cbm = ZarnGamePlay.ClientBattleManager.Instance
    cbm:AddEscapeThiefCount()
    escaped = cbm:GetEscapeThiefCount()
    escorted = cbm:GetStratagemHeroesCount()
    distance = cbm:GetPlayerThroughPathDistance()
    cbm:SetStratagemToMove()
  )"));
  // One call is one escaped thief; the count starts from 0.
  EXPECT_EQ(Global<int>("escaped"), 1);
  EXPECT_EQ(Global<int>("escorted"), 0);
  // With no path to measure the distance is 10000 and not 0, so a script cannot take an empty
  // field for an arrival.
  EXPECT_EQ(Global<float>("distance"), 10000);
}

// The client coordinator is called battle here because client is the fixture's service, which is
// passed on to the manager.
TEST_F(BattleFlowBindingsTest, ScriptsEndTheClientBattleAndCheckForAnOpenRoom) {
  auto end = std::make_shared<BattleEndServices>();
  // The end services must be in place before the script ends the battle, so the whole set is given
  // again with the new one added.
  manager->SetServices({client, server, env, end});
  auto* battle = zarn::engine::SceneObject::Find("daemon")->AddComponent<ClientBattleManager>();
  battle->SetBattleManager(manager);
  manager->SetCurrentBattleType(BattleTypes::PVE);
  manager->SetCurrentBattleModule(BattleModules::PVP_Simulator);
  ASSERT_TRUE(Run(R"(
    local cbm = ZarnGamePlay.ClientBattleManager.Instance
    stars = cbm:GetBattleStarState(5)
    cbm:EndBattleRequest()
    local bm = ZarnGamePlay.BattleManager.Instance
    bm:CheckLastBattleState(0, false)
    bm:ResetTeamInfo()
    bm:ResumeBattleEnterForeground()
  )"));
  // 5 is 101 in binary, or 4 + 1, and is spread out into one number per star: the first and third
  // are won, the second is not.
  EXPECT_EQ(Global<std::vector<int>>("stars"), (std::vector<int>{1, 0, 1}));
  EXPECT_EQ(manager->RoomId(), 0);
  // The request routine runs with the next frames; the simulator opens its
  // panel without one, and the battle is then cleared.
  engine->Frame(kDt);
  engine->Frame(kDt);
  // Ending the battle comes after the frames that let the request routine run, and no request may
  // be left pending.
  ASSERT_TRUE(Run("ZarnGamePlay.ClientBattleManager.Instance:EndBattle()"));
  EXPECT_FALSE(battle->PendingEndBattleRequest());
}

// The coordinator made beside the main camera keeps the camera's render
// facade; the scripts reach the facade through it and can replace it.
TEST_F(BattleFlowBindingsTest, ScriptsReachTheMainCamerasRenderFacadeThroughTheCoordinator) {
  // Only this test needs the render types in the scripts, so they are registered here and not in
  // the common set-up.
  ZarnRender::RegisterRenderBindings(state.L());
  EXPECT_EQ(manager->RenderMasterControlAgent.Get(), nullptr) << "made before any main camera";
  // The camera and its facade are made before the second coordinator, which picks the facade up
  // when it is created. The fixture's own manager came earlier and has none.
  zarn::engine::SceneObject& camera = zarn::engine::SceneObject::Create("camera_main");
  camera.AddComponent<ZarnRender::PellumarL6RenderMasterControl>();
  auto* facade = camera.AddComponent<ZarnRender::PellumarRenderMasterControlAgent>();
  auto* coordinator = zarn::engine::SceneObject::Create("battle").AddComponent<BattleManager>();
  ASSERT_EQ(coordinator->RenderMasterControlAgent.Get(), facade);
  // The script's local still refers to the facade after the property is set to nil. Clearing the
  // property only drops the coordinator's reference, and the change made through the local stays
  // on the facade.
  ASSERT_TRUE(Run(R"(
    local agent = ZarnGamePlay.BattleManager.Instance.RenderMasterControlAgent
    agent.alwaysConnectWithScene = true
    ZarnGamePlay.BattleManager.Instance.RenderMasterControlAgent = nil
    cleared = ZarnGamePlay.BattleManager.Instance.RenderMasterControlAgent == nil
  )"));
  EXPECT_TRUE(facade->alwaysConnectWithScene);
  EXPECT_TRUE(Global<bool>("cleared"));
  EXPECT_EQ(coordinator->RenderMasterControlAgent.Get(), nullptr);
  ZarnRender::PellumarRenderMasterControlAgent::Reset();
  // The script worked through Instance on the second coordinator, so the fixture's manager is put
  // back for whatever runs after this test body.
  BattleManager::Instance = manager;
}

}  // namespace
}  // namespace flow_test

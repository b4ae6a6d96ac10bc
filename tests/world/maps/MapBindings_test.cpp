// The scripts' view of the maps and mini-games: the level grid driven from a
// script, a talent node levelled, mission-map points renumbered, the
// fog-of-war glue's statics, and the running-hero defeat action and jump.
#include "MapsFixture.h"

#include "world/maps/ChapterMaps.h"
#include "world/maps/MapBindings.h"
#include "world/maps/RunningHero.h"
#include "world/maps/SecretMissionMap.h"
#include "world/maps/TalentTree.h"

#include "shell/bindings/ShellBindings.h"

#include "platform/script/EngineHandlePolicy.h"
#include "platform/script/Stack.h"
#include "platform/script/State.h"

namespace maps_test {
namespace {

using namespace ZarnAux;

// Joins the map fixture to a script state that has the map bindings. The state is a member, so it
// is destroyed after TearDown has already destroyed the engine; script globals can therefore
// outlive the objects they refer to.
class MapBindingsTest : public MapsTest {
protected:
  void SetUp() override {
    MapsTest::SetUp();
    // The shell bindings provide the scene objects that the map bindings' functions take and
    // return, so scripts need both sets.
    RegisterShellBindings(state.L());
    RegisterMapBindings(state.L());
  }
  // Gives false when the script fails, which is why the callers wrap it in ASSERT_TRUE: the checks
  // that follow read globals the script should have set.
  bool Run(const std::string& code) { return state.Run(code, "test"); }
  // Pushes the pointer through the binding for T, then lua_setglobal pops it, so the Lua stack
  // ends as it began. T has to be a type the registered bindings know.
  template <class T> void SetGlobal(const char* name, T* value) {
    zarn::script::Stack<T*>::Push(state.L(), value);
    lua_setglobal(state.L(), name);
  }
  // Reads the value while it is still on the stack and pops it afterwards. The result is a copy,
  // which matters for strings: Lua may free its own string once nothing refers to it.
  template <class T> T Global(const char* name) {
    lua_getglobal(state.L(), name);
    T value = zarn::script::Stack<zarn::script::Key<T>>::Get(state.L(), -1);
    lua_pop(state.L(), 1);
    return value;
  }
  zarn::script::State state;
};

// The button index counts from zero even when the list comes from a script: "btn_1" picks 6, which
// is grid.Scenes[2] in Lua's own counting.
TEST_F(MapBindingsTest, AScriptFillsTheLevelGridAndOpensALevel) {
  SetGlobal("grid", SceneObject::Create("grid").AddComponent<GameLevelsBehaviour>());
  SetGlobal("button", &SceneObject::Create("btn_1"));
  // Assigning a Lua table fills the component's list, and reading the property back gives
  // something whose length Lua can take.
  ASSERT_TRUE(Run("grid.Scenes = {5, 6}\ngrid:ShowHeroSelectUI(button)\ncount = #grid.Scenes"));
  EXPECT_EQ(Global<int>("count"), 2);
  // Only the first and last calls are compared; closing the top panel comes between them.
  EXPECT_EQ(services->calls.front(), "level 6");
  EXPECT_EQ(services->calls.back(), "panel MapLevelInfoPanel destroyable 6");
}

// The talent node is made active before UpLevel is called. One level of two is reached, so the
// node ends as Unlock rather than Full.
TEST_F(MapBindingsTest, AScriptLevelsATalentNodeAndRenumbersMissionPoints) {
  SceneObject& tree = SceneObject::Create("tree");
  tree.AddComponent<TalentNodeManagerBehaviour>();
  // The node is made below the object that carries the node manager, as in a real tree.
  auto* node = SceneObject::Create("node", &tree).AddComponent<TalentNodeBehaviour>();
  SetGlobal("node", node);
  ASSERT_TRUE(Run(R"(
    node.MaxLevel = 2
    node:SetState(ZarnAux.TalentNodeState.Active)
    node:UpLevel()
    state = node.NodeState
  )"));
  EXPECT_EQ(node->CurrLevel, 1);
  // The state reaches the script as a plain number, so it is compared with the enumerator's value.
  EXPECT_EQ(Global<int>("state"), static_cast<int>(TalentNodeState::Unlock));

  auto* points = SceneObject::Create("points").AddComponent<SecretMapPointManager>();
  for (int i = 0; i < 3; ++i) points->PointList.emplace_back(SceneObject::Create("p").AddComponent<SecretMissionMapPointBehaviour>());
  SetGlobal("points", points);
  // Two ways of counting meet here. RemoveAtIndex takes a zero-based index, while PointList[1] is
  // Lua's first element, the point that was second before the removal. Ids start at 1, so that
  // point now has Id 1.
  ASSERT_TRUE(Run(R"(
    points:RemoveAtIndex(0)
    local first = points.PointList[1]
    first:SetType(3)
    id, kind = first.Id, first:GetTypeString()
  )"));
  EXPECT_EQ(Global<int>("id"), 1);
  EXPECT_EQ(Global<std::string>("kind"), "MonsterPoint");
}

// The scripts reach a scene's map components through the objects that carry
// them: nil for an object without one, and for no object.
TEST_F(MapBindingsTest, AScriptFindsTheComponentsOfTheObjects) {
  SceneObject& tree = SceneObject::Create("tree");
  auto* manager = tree.AddComponent<TalentNodeManagerBehaviour>();
  SceneObject& node = SceneObject::Create("node", &tree);
  auto* talent = node.AddComponent<TalentNodeBehaviour>();
  talent->MaxLevel = 3;
  SetGlobal("tree", &tree);
  SetGlobal("node", &node);
  // Of gives access to the live component: CurrLevel written here is read back from the C++ object
  // below. The tree object carries only the manager, so asking it for a talent node gives nil.
  ASSERT_TRUE(Run(R"(
    maxLevel = ZarnAux.TalentNodeBehaviour.Of(node).MaxLevel
    ZarnAux.TalentNodeBehaviour.Of(node).CurrLevel = 2
    none = ZarnAux.TalentNodeBehaviour.Of(tree) == nil and ZarnAux.TalentNodeBehaviour.Of(nil) == nil
    ZarnAux.TalentNodeManagerBehaviour.Of(tree).NodeList = {node}
  )"));
  EXPECT_EQ(Global<int>("maxLevel"), 3);
  EXPECT_EQ(talent->CurrLevel, 2);
  EXPECT_TRUE(Global<bool>("none"));
  ASSERT_EQ(manager->NodeList.size(), 1u);
  // NodeList holds scene objects, not talent components, so the script passes the node object
  // itself.
  EXPECT_EQ(manager->NodeList.front().Get(), &node);
}

// Joining the 19 values into one string checks them all in a single comparison. Scripts may use
// the bare numbers, so renumbering an enumerator changes what they mean.
TEST_F(MapBindingsTest, TheScriptsSeeTheEnumerationsValues) {
  ASSERT_TRUE(Run(R"(
    local s, t, c, m = ZarnAux.TalentNodeState, ZarnAux.TalentNodeType, ZarnAux.ChapterNodeType, ZarnAux.SecretMissionMapPointType
    values = table.concat({s.Lock, s.Unlock, s.Full, s.Active, s.Disable, t.Start, t.Normal, t.Middle, t.High,
                           c.Normal, c.Elite, c.Boss, c.Box, m.kBigPoint, m.kWayPoint, m.kMonster, m.kItem, m.kBron, m.kBoss}, ",")
  )"));
  EXPECT_EQ(Global<std::string>("values"), "1,2,3,4,5,1,2,3,4,1,2,3,4,1,2,3,4,5,6");
}

// There is no fog manager in this scene, so both calls only log. The test shows that the statics
// can be reached by name and raise no script error.
TEST_F(MapBindingsTest, TheFogOfWarGlueIsReachedThroughItsStatics) {
  ASSERT_TRUE(Run("Pellumar_FogOfWar.FogOfWarController.InitSelf()\nPellumar_FogOfWar.FogOfWarController.InitFogOfWarMap()"));
}

TEST_F(MapBindingsTest, AScriptSetsTheDefeatActionAndJumps) {
  SceneObject& scene = SceneObject::Create("game");
  // The scene is inactive while the manager and the hero are added, so both wake together when it
  // is switched on.
  scene.SetActive(false);
  auto* manager = scene.AddComponent<RunningHeroManager>();
  auto* hero = SceneObject::Create("hero", &scene).AddComponent<RunningHeroActor>();
  scene.SetActive(true);
  SetGlobal("hero", hero);
  // Assigning the function does not run it. The last line makes the hero jump first, so when C++
  // calls the action later, the h:Jump() inside it is refused and defeated becomes false.
  ASSERT_TRUE(Run(R"(
    local game = RunningHeroManager.Instance
    game.OnDefeatAction = function(h) defeated = h:Jump() end
    game.Speed = 20
    set, speed = game.OnDefeatAction, game.Speed
    again = hero:Jump()
  )"));
  // A Lua function read as a bool is true, since only nil and false count as false. This also
  // shows that the property can be read back after it is set.
  EXPECT_TRUE(Global<bool>("set"));
  EXPECT_EQ(Global<float>("speed"), 20.0f);
  ASSERT_TRUE(manager->OnDefeatAction);
  manager->OnDefeatAction(hero);
  EXPECT_FALSE(Global<bool>("defeated"));  // the script's jump came first
  EXPECT_TRUE(hero->IsJumping());
  // Assigning nil from a script clears the action, and the property then reads as nil, which
  // Global<bool> turns into false.
  ASSERT_TRUE(Run("RunningHeroManager.Instance.OnDefeatAction = nil\nset = RunningHeroManager.Instance.OnDefeatAction"));
  EXPECT_FALSE(Global<bool>("set"));
}

}  // namespace
}  // namespace maps_test

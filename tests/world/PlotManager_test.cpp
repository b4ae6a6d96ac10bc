// The plot root: which plot the battle events choose, the enemy-health
// plots, the plot end and the battle a plot starts.
#include "PlotFixture.h"

#include "world/WorldBindings.h"

#include "platform/script/EngineHandlePolicy.h"
#include "platform/script/Stack.h"
#include "platform/script/State.h"
#include "shell/bindings/ShellBindings.h"

namespace plot_test {
namespace {

// A plot with one part whose only event is shown at once.
std::string Quick(const std::string& id) {
  return PlotFixture::Plot(id, {PlotFixture::Part("p_" + id, {R"({"EventType": 8})"})});
}

class PlotManagerTest : public PlotFixture {};

TEST_F(PlotManagerTest, BattleEventsChooseRootStartAndEndPlotsByTheirIds) {
  PlotManagerBehaviour& root = Root({Quick("root"), Quick("9804_start"), Quick("9804_end"), Quick("77_start")});
  // Looks at the first part of the plot only, and dereferences what FindPlot returns, so the id
  // must belong to a plot of the root.
  auto started = [&](const std::string& id) { return root.FindPlot(id)->PlotPartList.front()->Started(); };

  Post(Events::BATTLE_SCENE_LOADED);
  // No frame has run since the post: the handlers are called inside it, and the plot starts there
  // and then. Its end needs frames, hence the Frames(0.1) before the announcement is checked.
  EXPECT_TRUE(started("root"));
  EXPECT_FALSE(started("9804_start"));
  EXPECT_EQ(root.PlotType, PlotTypes::Battle_Scene_loaded);
  Frames(0.1);
  EXPECT_EQ(plotEnds, std::vector<std::string>{"battle_scene_loaded"});

  Post(Events::BATTLE_IS_START, 9804);
  EXPECT_TRUE(started("9804_start"));
  EXPECT_FALSE(started("77_start"));
  // The start event also arms the enemy-health check, even though a start plot was found and is
  // still running.
  EXPECT_TRUE(root.CheckPlotFlag());
  Frames(0.1);
  Post(Events::BATTLE_IS_END, 9804);
  EXPECT_TRUE(started("9804_end"));
  Frames(0.1);
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(plotEnds, (std::vector<std::string>{"battle_scene_loaded", "battle_start", "battle_end"}));
}

TEST_F(PlotManagerTest, AnEventWithoutItsPlotAnnouncesThePlotEndAtOnce) {
  PlotManagerBehaviour& root = Root({Quick("9804_start")});
  Post(Events::BATTLE_SCENE_LOADED);
  // Checked without running a frame: the announcement comes out of the post itself.
  EXPECT_EQ(plotEnds, std::vector<std::string>{"battle_scene_loaded"});
  // No start plot of this battle: the health check is armed all the same.
  Enemy({{5, {1}}}, 100, 100);
  Post(Events::BATTLE_IS_START, 12);
  EXPECT_EQ(plotEnds.back(), "battle_start");
  EXPECT_TRUE(root.CheckPlotFlag());
  // The start event gathers the enemies that carry plots, so the enemy has to be in the team
  // before the post.
  EXPECT_EQ(root.HasPlotActorsList.size(), 1u);
  // The battle flow's end carries no battle id: no end plot, the end at once.
  Post(Events::BATTLE_IS_END);
  EXPECT_EQ(plotEnds.back(), "battle_end");
  EXPECT_EQ(plotEnds.size(), 3u);
}

TEST_F(PlotManagerTest, HealthConditionsStartTheirPlotsAtTheirThresholds) {
  // The maximum is 100, so hp reads as a percentage. A negative value is an upper bound and a
  // positive one a lower bound, both inclusive: for -0.5, 50/100 starts the plot and 51/100 does
  // not; for 0.8, 80/100 starts it and 79/100 does not.
  struct Case {
    float value, hp;
    bool starts;
  };
  // Below half for -0.5, at least 80 % for 0.8, never for 0.
  const Case cases[] = {{-0.5f, 51, false}, {-0.5f, 50, true}, {-0.5f, 10, true}, {0.8f, 100, true},
                        {0.8f, 80, true},   {0.8f, 79, false}, {0.0f, 0, false},  {0.0f, 100, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("value {} hp {}", c.value, c.hp));
    // Each pass brings its own enemy. If the one with 100 health stayed in the team, it would meet
    // the 0.8 condition in the pass where 79 must not start the plot.
    services->team.clear();
    services->conditions[7] = {1, c.value};
    services->conditions[8] = {2, -1.0f};  // not a health ratio: skipped
    PlotManagerBehaviour& root = Root({Quick("501")});
    // The skipped condition 8 is listed first, so the pass also shows that it does not keep
    // condition 7 from being looked at.
    Enemy({{501, {8, 7}}}, c.hp, 100);
    services->state = BattleStates::CheckPointBattle;
    Post(Events::BATTLE_IS_START, 1);
    // The post only arms the check; health is compared in the frame that follows.
    Frame();
    PlotPartBehaviour& part = *root.FindPlot("501")->PlotPartList.front();
    EXPECT_EQ(part.Started(), c.starts);
    EXPECT_EQ(root.CheckPlotFlag(), !c.starts);
    EXPECT_EQ(root.InBattlePlotFlag(), c.starts);
    EXPECT_EQ(services->state, c.starts ? BattleStates::StoryMode : BattleStates::CheckPointBattle);
    // A root left alive would answer the next pass's start event too. The frame lets the
    // destruction take effect.
    SceneObject::Destroy(&root.Object());
    Frame();
  }
}

TEST_F(PlotManagerTest, AHealthPlotEndsBackInTheCheckpointBattleWithoutAnnouncement) {
  services->conditions[7] = {1, -0.5f};
  PlotManagerBehaviour& root = Root({Quick("501"), Quick("502")});
  Actor& first = Enemy({{501, {7}}}, 100, 100);
  Actor& second = Enemy({{502, {7}}}, 100, 100);
  Post(Events::BATTLE_IS_START, 1);
  // Battle 1 has no start plot, so the post has already announced "battle_start"; it is dropped so
  // that the last check sees only what the health plots cause.
  plotEnds.clear();
  Frame();
  // At 100 of 100 the ratio is 1.0, above the 0.5 that the condition allows.
  EXPECT_FALSE(root.FindPlot("501")->PlotPartList.front()->Started());
  // Both cross in the same frame: both plots start in it.
  services->health[&first].hp = 40;
  services->health[&second].hp = 50;
  Frame();
  EXPECT_TRUE(root.FindPlot("501")->PlotPartList.front()->Started());
  EXPECT_TRUE(root.FindPlot("502")->PlotPartList.front()->Started());
  EXPECT_EQ(services->state, BattleStates::StoryMode);
  Frames(0.1);
  EXPECT_TRUE(root.FindPlot("501")->Played);
  EXPECT_EQ(services->state, BattleStates::CheckPointBattle);
  // The second plot's end finds the battle out of story mode and announces it.
  EXPECT_EQ(plotEnds, std::vector<std::string>{"battle_start"});
}

TEST_F(PlotManagerTest, APlotEndsAfterAsManyPartEndsAsItHasParts) {
  // Part a chains to part b, which starts when activated.
  PlotManagerBehaviour& root = Root({Plot("root", {Part("a", {R"({"EventType": 8})"}, R"("NextPlot": "../b")"),
                                                   Part("b", {R"({"EventType": 8, "EventTime": 0.5})"}, R"("TriggerType": 3)", false)})});
  PlotBehaviour& plot = *root.FindPlot("root");
  Post(Events::BATTLE_SCENE_LOADED);
  // Long enough for part a to end and activate b through the relative path "../b", too short for
  // b's event at 0.5 seconds: one of two parts has ended, so the plot goes on.
  Frames(0.1);
  EXPECT_EQ(plot.PlotPartCount(), 1);
  EXPECT_FALSE(plot.Played);
  PlotPartBehaviour& b = *plot.PlotPartList[1];
  EXPECT_TRUE(b.Object().ActiveSelf());
  EXPECT_TRUE(b.Started());
  // Counted from any moment in the first 0.1 seconds, b's half second is over by now, and the
  // second part end completes the plot.
  Frames(0.6);
  EXPECT_TRUE(plot.Played);
  EXPECT_EQ(plotEnds, std::vector<std::string>{"battle_scene_loaded"});
}

TEST_F(PlotManagerTest, AStartBattleEventCountsWhenItsBattleIsWon) {
  PlotManagerBehaviour& root = Root({Plot("9804_start", {Part("fight", {R"({"EventType": 11})"})}), Quick("9805")});
  Post(Events::BATTLE_IS_START, 9804);
  PlotPartBehaviour& part = *root.FindPlot("9804_start")->PlotPartList.front();
  Frames(0.1);
  EXPECT_EQ(services->Count("checkpoint start"), 1);
  EXPECT_EQ(root.PlotID, "9804_start");
  // The event has asked for the battle but does not count however many frames pass; only the win
  // below moves the index.
  EXPECT_EQ(part.CurrentEventIndex(), 0);
  // The client battle's win (no id) resumes the part that started the battle.
  Post(Events::BATTLE_IS_WIN);
  EXPECT_EQ(part.CurrentEventIndex(), 1);
  EXPECT_EQ(weatherEnds, std::vector<int>{0});
  // A win naming a plot activates its first part and says the plot ends.
  ZarnEventArgs args;
  // The id goes in as a string under the key's bare name, unlike the int that Post adds with the
  // typed key. This is the form in which a win names a plot.
  args.Data().Add(ArgKeys::battleId.name, std::string("9805"));
  NotificationCenter::GetInstance().PostNotification(Events::BATTLE_IS_WIN, nullptr, &args);
  EXPECT_EQ(root.PlotIsEnd, 1);
  EXPECT_EQ(weatherEnds.back(), 1);
}

TEST_F(PlotManagerTest, AvatarsAreRegisteredOncePerActorId) {
  SceneObject& first = SceneObject::Create("point_a");
  SceneObject& second = SceneObject::Create("point_b");
  second.GetTransform().SetPosition({3, 0, 4});
  SceneObject* a = manager->InstantiateAvatar(100, 1, first.GetTransform());
  // The same actor id at another point still makes an object, named and placed after that point,
  // but the registration stays with the first, as Avatar(1) shows.
  SceneObject* b = manager->InstantiateAvatar(101, 1, second.GetTransform());
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Name(), "Plot_avatar_point_b");
  EXPECT_EQ(b->GetTransform().Position(), (zarn::engine::Vector3{3, 0, 4}));
  EXPECT_EQ(manager->Avatar(1), a);
  EXPECT_EQ(manager->Avatar(2), nullptr);
}

TEST_F(PlotManagerTest, ScriptsReachAvatarsStartPlotsAndParts) {
  PlotManagerBehaviour& root = Root({Quick("501"), Quick("502")});
  SceneObject& point = SceneObject::Create("point");
  SceneObject* avatar = manager->InstantiateAvatar(100, 3, point.GetTransform());
  zarn::script::State state;
  RegisterShellBindings(state.L());
  RegisterWorldBindings(state.L());
  // Push leaves the root on the Lua stack and lua_setglobal pops it under the name the script
  // uses; the part follows the same way.
  zarn::script::Stack<PlotManagerBehaviour*>::Push(state.L(), &root);
  lua_setglobal(state.L(), "root");
  zarn::script::Stack<PlotPartBehaviour*>::Push(state.L(), root.FindPlot("502")->PlotPartList.front().Get());
  lua_setglobal(state.L(), "part");
  // The script leaves its answers in globals, read back below. It starts 501 through the root by
  // number and 502 directly on its part, so both routes are covered.
  ASSERT_TRUE(state.Run(R"(
    local plots = ZarnGamePlay.PlotManager.Instance
    sameAvatar = plots:GetAvatar(3) ~= nil and plots:GetAvatar(4) == nil
    root:CheckPlot(501)
    part:StartPlot()
    count = part.CurrentEventIndex
  )", "test"));
  lua_getglobal(state.L(), "sameAvatar");
  EXPECT_TRUE(lua_toboolean(state.L(), -1));
  // Takes off the value that lua_getglobal pushed, leaving the stack balanced.
  lua_pop(state.L(), 1);
  EXPECT_NE(avatar, nullptr);
  EXPECT_TRUE(root.FindPlot("501")->PlotPartList.front()->Started());
  EXPECT_TRUE(root.FindPlot("502")->PlotPartList.front()->Started());
}

}  // namespace
}  // namespace plot_test

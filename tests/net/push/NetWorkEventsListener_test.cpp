// Each push route: the store paths it writes, the script events it posts, and
// what it hands to the server-run battle; the held match pushes.
#include "PushFixture.h"

using namespace push_test;
using ZarnGamePlay::NetWorkEventsListener;
using ZarnGamePlay::ServerBattleSeam;

namespace {

// One row of the table test: a push and what must be seen after it. Each path in the stored list
// is read back and compared as JSON text, where "missing" is what an absent path reads as. A row
// that lists no paths checks nothing about the store, so it doesn't prove that the push wrote
// nothing.
struct PushCase {
  const char* name;
  const char* route;
  // Kept as text and parsed when the row runs, because the same parsed message is both pushed and
  // given to Events() to compare the event parameters with.
  const char* message;
  // path -> stored JSON text after the push
  std::vector<std::pair<const char*, const char*>> stored;
  // Compared as a whole list and in order, so an empty list demands that the push posts no event
  // at all.
  std::vector<std::string> events;
  // The default lets a row stop early, but the comparison still runs: a row without this list
  // fails if the host is called.
  std::vector<std::string> hostCalls = {};
  // Being last, it can only be filled in when the host calls are written out too, which is why the
  // battle rows carry an empty list before it.
  std::vector<std::string> battleCalls = {};
};

// Several rows come in pairs that differ only in whether eventType is an integer or a text,
// because the routes don't agree on it. Team event 1 works as 1 and as "1", while race challenge 3
// and battle 1 do nothing when sent as text. Ids become text keys in the store: secret mission 1
// with nodeId 2 and state 1 gives nodes {"2":1}, and achievements [3,5] of mission 12 give
// {"12":{"3":1,"5":1}}.
const std::vector<PushCase> kCases = {
    {"chat to the team requests", "onChat", R"({"channelType":3,"text":"hi"})",
     {{"chat&&team_request", R"([{"channelType":3,"text":"hi"}])"}}, {"igb:9001", "1:msg"}},
    {"chat on an unknown channel only tells the scripts", "onChat", R"({"channelType":9})",
     {{"chat", "missing"}}, {"1:msg"}},
    {"system chat of type 8", "onChat", R"({"channelType":1,"type":8})",
     {{"chat&&system_chat", R"([{"channelType":1,"type":8}])"}}, {R"(53:[5,{"channelType":1,"type":8}])", "1:msg"}},
    {"a new friend", "onNewFriend", R"({"uid":5})", {{"user_sns&&friendList", R"([{"uid":5}])"}},
     {"igb:9002", "73:msg"}, {"channel:7"}},
    {"team event 1 as an integer", "onTeamEvent", R"({"eventType":1,"team":3})",
     {{"team&&info", R"({"eventType":1,"team":3})"}}, {"11:text"}},
    {"team event 1 as a text", "onTeamEvent", R"({"eventType":"1","team":3})",
     {{"team&&info", R"({"eventType":"1","team":3})"}}, {"11:text"}},
    {"team event 2 resets the team", "onTeamEvent", R"({"eventType":"2"})", {}, {"14:text"}, {"resetTeam"}},
    {"team event 6", "onTeamEvent", R"({"eventType":6})", {}, {"33:-"}},
    {"team event 9 does nothing", "onTeamEvent", R"({"eventType":9})", {}, {}},
    {"team mission 4", "onTeamMissionEvent", R"({"eventType":"4"})", {}, {"24:-"}},
    {"team mission 5 with the room not connected", "onTeamMissionEvent", R"({"eventType":"5"})",
     {{"iz_member_info", "missing"}}, {}},
    {"match event 2 as a text", "onMatchEvent", R"({"eventType":"2"})", {}, {"32:text"}},
    {"race challenge 3 as an integer", "onRaceChallengeEvent", R"({"eventType":3})", {}, {"123:msg"}},
    {"race challenge 3 as a text does nothing", "onRaceChallengeEvent", R"({"eventType":"3"})", {}, {}},
    {"battle 4 always resets the battle", "onBattleEvent", R"({"eventType":4,"roomId":8})",
     {{"instance_zone&&room_info", R"({"eventType":4,"roomId":8})"}}, {}, {},
     {"InitBattleData", "CreatBattleUDPClient"}},
    {"battle 7 plays the battle again", "onBattleEvent", R"({"eventType":7})", {}, {}, {},
     {"InitBattleData", "CreatBattleUDPClient(replay)"}},
    {"battle 1 as a text does nothing", "onBattleEvent", R"({"eventType":"1"})", {}, {}, {}, {}},
    {"secret mission of an unknown type still writes the room back", "onSecretMissionEvent", R"({"type":9})",
     {{"iz_room_info", "{}"}}, {"igb:9003", "2:msg"}},
    {"secret mission 1", "onSecretMissionEvent", R"({"type":1,"uid":4,"nodeId":2,"state":1,"box":7})",
     {{"iz_room_info", R"({"nodes":{"2":1},"membersInfo":{"4":{"box":7}}})"}}, {"igb:9003", "2:msg"}},
    {"new data: mail and alliance application", "onNewData", R"({"user_mail":[{"id":1}],"applyAlliance":1})",
     {{"user_mail", R"([{"id":1}])"}, {"user_alliance&&newApplyNum", "1"}}, {"111:-", "igb:9004"}},
    {"new data: a friend application", "onNewData", R"({"applyFriend":{"uid":9}})",
     {{"user_sns&&applyList", R"([{"uid":9}])"}}, {R"(53:[6,{"uid":9}])", "74:-"}},
    {"alliance change", "onAllianceChange", R"({"user_alliance":{"level":3,"__cacheEvent":1}})",
     {{"user_alliance", R"({"level":3})"}}, {"87:-"}},
    {"area achievement", "onAreaAchievement", R"({"missionId":12,"achievement":[3,5]})",
     {{"user_mission&&mission5PAchievement", R"({"12":{"3":1,"5":1}})"}}, {}},
    {"daily heart coins", "onDailyHeartCoin", R"({"dailyHeartCoinCount":4})",
     {{"extra_data&&dailyHeartCoinCount", "4"}}, {}},
    {"donations, friend info, rich man, mine cave, aborted battle", "onAllianceItemDonate", "{}", {}, {"3:msg"}},
    {"friend info", "onFriendInfo", "{}", {}, {"4:msg"}},
    {"rich man", "onRichManEvent", R"({"a":1})", {}, {"132:text"}},
    {"mine cave", "onMineCave", R"({"a":1})", {}, {"135:text"}},
    {"aborted battle", "onAbortBattle", "{}", {}, {"138:-"}},
    {"a cache event asks for the cache first", "onSendMessage", R"({"__cacheEvent":1})", {}, {},
     {"request:connector.playerHandler.updateCacheEvent"}},
    {"an unknown route reaches no handler", "onSomethingElse", R"({"eventType":1})", {}, {}},
};

// The rows share one test body, so each calls SetUp and TearDown itself. The test framework also
// calls both around the whole body, so the fixture must bear two SetUp calls in a row at the start
// and two TearDown calls at the end.
TEST_F(PushTest, EachRouteWritesItsPathsAndTellsTheScripts) {
  for (const PushCase& c : kCases) {
    SCOPED_TRACE(c.name);
    SetUp();
    const Json message = Json::parse(c.message);
    Push(c.route, message);
    for (const auto& [path, text] : c.stored) EXPECT_EQ(Stored(path), text) << path;
    EXPECT_EQ(Events(message), c.events);
    EXPECT_EQ(host->calls, c.hostCalls);
    EXPECT_EQ(battle->Calls, c.battleCalls);
    TearDown();
    // Both recorders gather calls in lists, so they are replaced between rows; otherwise a row
    // would also see the calls of the rows before it.
    host = std::make_shared<RecordedHost>();
    battle = std::make_shared<ServerBattleSeam>();
  }
}

// The sender id arrives once as the number 42 and once as the text "42", and both must land under
// the same key. The second message joins the chat list, but the name and avatar stay those of the
// first.
TEST_F(PushTest, PrivateChatKeepsOneEntryPerSenderInArrivalOrder) {
  Push("onChat", Json::parse(R"({"channelType":6,"suid":42,"sname":"Ann","avatar":1,"n":1})"));
  Push("onChat", Json::parse(R"({"channelType":6,"suid":"42","sname":"Bob","avatar":2,"n":2})"));
  const Json entry = Json::parse(Stored("chat&&private_chat&&42"));
  ASSERT_EQ(entry["chat"].size(), 2u);
  EXPECT_EQ(entry["chat"][0]["n"], 1);
  EXPECT_EQ(entry["chat"][1]["n"], 2);
  EXPECT_EQ(entry["roleName"], "Ann");
  EXPECT_EQ(entry["avatar"], 1);
  EXPECT_EQ(Json::parse(Stored("chat&&private_chat")).size(), 1u);
}

// Three pushes must leave three entries and a count of 3, so the list and its counter have to move
// together.
TEST_F(PushTest, GivenEnergyCountsUp) {
  for (int i = 0; i < 3; ++i) Push("onNewData", Json{{"giveEnergy", {{"from", i}}}});
  const Json giving = Json::parse(Stored("user_sns&&givingList"));
  EXPECT_EQ(giving["energy"].size(), 3u);
  EXPECT_EQ(giving["energyCount"], 3);
}

// Of the three reports only the first counts: it has type 2 and isAttack 0. The second is an
// attack, and the third has another type and no params, which must not upset the handler.
TEST_F(PushTest, ArenaReportsCountOnlyDefences) {
  Push("onNewData", Json::parse(R"({"user_msg":[{"type":2,"params":{"isAttack":0}},{"type":2,"params":{"isAttack":1}},
                                                {"type":1}]})"));
  EXPECT_EQ(ZarnGamePlay::DataCenterManager::GetInstance().ArenaReportCount, 1);
}

TEST_F(PushTest, TeamMissionEndsAConnectedBattleOnce) {
  battle->RoomStage = ServerBattleSeam::Stage::Connected;
  ZarnGamePlay::DataCenterManager::GetInstance().UpdateUserDataByKey("iz_member_info", Json{{"uid", 1}});
  const Json end = Json::parse(R"({"eventType":"5"})");
  Push("onTeamMissionEvent", end);
  Push("onTeamMissionEvent", end);  // late: the room is no longer connected
  EXPECT_EQ(battle->Calls, std::vector<std::string>{"EndBattle"});
  // The member info is set to null rather than removed; a removed path would read as "missing".
  EXPECT_EQ(Stored("iz_member_info"), "null");
  EXPECT_EQ(Events(end), std::vector<std::string>{"25:text"});
}

// With reports being handled, only the client is created and InitBattleData is absent, unlike
// battle event 4 in the table, which lists both calls.
TEST_F(PushTest, BattleOneResetsOnlyWhenNoReportsAreHandled) {
  battle->HandlingBattleEvents = true;
  Push("onBattleEvent", Json{{"eventType", 1}});
  EXPECT_EQ(battle->Calls, std::vector<std::string>{"CreatBattleUDPClient"});
  // Stops the test here if nothing was recorded, since the next line indexes the first element.
  ASSERT_EQ(battle->RoomInfos.size(), 1u);
  EXPECT_EQ(battle->RoomInfos[0], (Json{{"eventType", 1}}));
}

// A progress of 0.5 stands for a load under way, during which match pushes are held by route, one
// for each. The second rank push has its eventType as text and another n, yet still counts as a
// repeat, so the first one stays.
TEST_F(PushTest, TheFirstMatchPushOfARouteIsHeldDuringALoadAndReleasedOnce) {
  host->progress = 0.5F;
  const Json rank1 = {{"eventType", 1}, {"n", 1}};
  const Json rank2 = {{"eventType", "1"}, {"n", 2}};
  const Json chaos = {{"eventType", 1}, {"n", 3}};
  Push("onRankMatchEvent", rank1);
  Push("onChaosMatchEvent", chaos);
  Push("onRankMatchEvent", rank2);  // a repeat of the result: dropped
  EXPECT_TRUE(sink->calls.empty());
  EXPECT_EQ(NetWorkEventsListener::DelayExcuteListenersJson(), (Json{{"onRankMatchEvent", rank1}, {"onChaosMatchEvent", chaos}}));
  std::size_t dropped = 0;
  for (const auto& line : log.Lines()) dropped += line.text.find("is dropped") != std::string::npos;
  EXPECT_EQ(dropped, 1u);

  // A load completes while the battle is still pending: still held.
  battle->BattlePending = true;
  NetWorkEventsListener::OnSceneLoadCompleted();
  EXPECT_TRUE(sink->calls.empty());

  host->progress = 1.0F;
  NetWorkEventsListener::ExcuteDelayListener();
  // The second call must find nothing held; a second release would double the events and calls
  // checked below.
  NetWorkEventsListener::ExcuteDelayListener();
  std::vector<std::string> posted;
  // Joins the event id and its first parameter, which must be a JSON string holding the dumped
  // message and not the object itself.
  for (const auto& call : sink->calls) posted.push_back(std::to_string(call.eventID) + std::get<Json>(call.param->elements[0]).get<std::string>());
  // Release follows arrival: the rank push comes first although its route sorts after the chaos
  // one by name.
  EXPECT_EQ(posted, (std::vector<std::string>{"101" + rank1.dump(), "102" + chaos.dump()}));
  // One close call, although two pushes were released.
  EXPECT_EQ(host->calls, (std::vector<std::string>{"close:RankingBattleLoadingPanel"}));
  // The battle ends once.
  EXPECT_EQ(battle->Calls, (std::vector<std::string>{"ExcuteBattleEndReport"}));
  EXPECT_TRUE(NetWorkEventsListener::DelayExcuteListeners().empty());
}

// The counterpart of the pending battle above: with progress at 1 and no battle pending, the
// completed load alone releases the push, without a call to ExcuteDelayListener.
TEST_F(PushTest, AHeldPushIsReleasedByACompletedLoadWithoutABattle) {
  host->progress = 0.0F;
  const Json chaos = {{"eventType", 1}};
  Push("onChaosMatchEvent", chaos);
  host->progress = 1.0F;
  NetWorkEventsListener::OnSceneLoadCompleted();
  EXPECT_EQ(Events(chaos), std::vector<std::string>{"102:text"});
}

// The held pushes can be set from outside as an object of route to message, the same shape
// DelayExcuteListenersJson returns, and are then released like pushes that arrived during a load.
TEST_F(PushTest, ScriptsReplaceTheHeldPushes) {
  NetWorkEventsListener::SetDelayExcuteListeners(Json::parse(R"({"onChaosMatchEvent": {"eventType": 1}})"));
  NetWorkEventsListener::ExcuteDelayListener();
  EXPECT_EQ(Events(Json{{"eventType", 1}}), std::vector<std::string>{"102:text"});
}

}  // namespace

// The end-of-battle reply handlers: what each one changes in the player data
// (from a small starting tree), what it hands on to the result, and what a
// reply without a member it needs leaves alone.
#include "RecordTables.h"

#include "battle/flow/BattleEndReplies.h"
#include "net/data/DataCenterManager.h"
#include "platform/engine/Log.h"
#include "platform/io/JsonNode.h"
#include "shell/ScriptEventSinkRecorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ZarnGamePlay {
namespace {

using records_test::Ints;
using zarn::io::Json;
using R = BattleEndReply;
using After = AfterBattleEndReply;

// Each test fills the player data with a small tree, applies a handler to it and reads single
// paths back. The tables loaded in SetUp, the outcome from Outcome() and the trees are matched to
// one another through mission 105, so a change to one of them usually touches the expected values
// of several rows.
class BattleEndRepliesTest : public records_test::RecordTables {
protected:
  void SetUp() override {
    RecordTables::SetUp();
    zarn::test::ResetBus();
    sink = zarn::test::ScriptEventSinkRecorder::Install();
    // The position in missionIds is what counts as difficulty: 105 and 201 are both first in their
    // lists (0), 302 is third (2). Boss level 110 comes right after 105 in the chapter, and its
    // preId holds the progress values asked for. The two race buffs differ in type only, which
    // decides whether a won ultimate challenge uses up its heroes.
    records_test::LoadTables({
        {"profession_daily", Json::array({Json{{"id", 1}, {"missionIds", Ints({201, 202})}},
                                          Json{{"id", 2}, {"missionIds", Ints({105, 106})}},
                                          Json{{"id", 3}, {"missionIds", Ints({300, 301, 302})}}})},
        {"race_buff", Json::array({Json{{"id", 6}, {"type", 1}}, Json{{"id", 8}, {"type", 2}}})},
        {"map_chapter", Json::array({Json{{"id", 1}, {"bossLevel", Ints({105, 110})}}})},
        {"map_base", Json::array({Json{{"id", 105}, {"type", 11}}, Json{{"id", 110}, {"type", 11}}})},
        {"map_general", Json::array({Json{{"id", 105}}, Json{{"id", 110}, {"preId", Ints({0, 100, 50, 200})}}})},
    });
  }
  void TearDown() override {
    // Undoes the ResetBus of SetUp, so that later tests find the bus as it was before this one.
    busAtStart.Restore();
    RecordTables::TearDown();
  }
  // The store holds exactly `tree`.
  static void Fill(const Json& tree) {
    // Works on a copy, because the key added on the next line must not end up in the caller's
    // tree.
    Json reply = tree;
    reply["tableDataKeys__"] = Json::array();
    // A fatal failure in a helper leaves only the helper, so a test would still go on with
    // whatever the store holds then.
    ASSERT_TRUE(DataCenterManager::GetInstance().InitGameData(reply));
  }
  // Gives the value as JSON text, or the bare word missing when the path leads nowhere. That keeps
  // an absent member apart from an empty object, which reads {}. Text comparison also makes member
  // order count: members a handler adds are expected behind those already there, such as rank
  // after dailyPoint in the arena rows.
  static std::string At(const std::string& path) {
    const zarn::io::JsonNode node = DataCenterManager::GetInstance().GetUserDataByKey(path);
    return node ? zarn::io::DumpJson(node.ToJson()) : "missing";
  }
  // A won battle on a general map as the common starting point; a row changes only what it is
  // about. Chapter 4 comes back as the key of the batchMissionBuff entries, and team ids 11 and 12
  // as the keys of the used heroes.
  static BattleEndOutcome Outcome(BattleModules module) {
    BattleEndOutcome o;
    o.Module = module;
    o.Status = BattleStatus::Win;
    o.MissionId = 105;
    // Star levels are bit sets, one bit for each star: 3 is two stars and 7 is three. The handlers
    // compare the number of stars, not the value.
    o.StarLevel = 3;
    o.MapType = MapLevelTypes::Map_General;
    o.ChapterId = 4;
    o.MapItemId = 105;
    o.CrusadeGridId = 9;
    o.PlayerTeamIds = {11, 12};
    return o;
  }
  zarn::test::BusSnapshot busAtStart;  // taken before SetUp empties the bus
  std::shared_ptr<zarn::test::ScriptEventSinkRecorder> sink;
  zarn::engine::LogCapture log;
};

struct Row {
  const char* name;
  BattleEndReply handler;
  BattleModules module;
  // Runs on a fresh Outcome() for its row, so a change never reaches the next row.
  std::function<void(BattleEndOutcome&)> change;
  // The whole store, not an addition to it, so a member left out here is really absent. Two rows
  // use that: the first EXP resource battle creates record "2" with count 1, and the arena loss
  // without a battleCount ends with 1.
  const char* tree;   // the player data before
  // A member of the wrong kind counts as absent: attackCount 4 is stored under the mission id,
  // while the text "4" is skipped and the rest of the reply still takes effect.
  const char* reply;  // the reply's "data"
  // What Apply tells its caller to do next: show the result with the reply's data, show it
  // without, or open the defeat panel after an escape. Only the resource handler is expected to
  // give the last one; an escaped crusade or alliance battle goes on to the ordinary result.
  After after;
  // Only the listed paths are checked. An empty list, as for the guide, the secret area and the
  // world boss, leaves the returned value as the row's one check.
  std::vector<std::pair<std::string, std::string>> expected;  // path, value after ("missing")
};

// Lets a row set its star level in one expression. The value is the bit set: 4 is a single star
// and 6 is two.
void Stars(BattleEndOutcome& o, int stars) { o.StarLevel = stars; }

TEST_F(BattleEndRepliesTest, EachHandlerBringsThePlayerDataUpToDate) {
  using M = BattleModules;
  const auto none = [](BattleEndOutcome&) {};
  // All three bits set. For a normal mission or a resource battle this removes the level from the
  // starLevel record, which keeps only levels with stars still to win; the boss challenge stores
  // the 7 instead.
  const auto threeStars = [](BattleEndOutcome& o) { Stars(o, 7); };
  // Only the status changes and the stars stay at 3, so a handler that looked at the stars alone
  // would wrongly record a lost battle.
  const auto lost = [](BattleEndOutcome& o) { o.Status = BattleStatus::Lose; };
  // An escape is a loss with a flag on top. Both are set, since the handlers treat a plain loss
  // differently: a lost arena battle, for one, still earns a daily point.
  const auto escaped = [](BattleEndOutcome& o) {
    o.Status = BattleStatus::Lose;
    o.IsEscape = true;
  };
  // The normal rows turn on mission 105 against the stored progress. From 104 the progress moves
  // to 105 and finishBattleCount from 5 to 6; from 200 both stay, and two stars are not recorded
  // either. An elite map moves eliteProgress from 90 to 105 and leaves progress at 300. A recorded
  // 3 (two stars) is not replaced by 4, which is the larger number but only one star.
  const Row rows[] = {
      {"normal: three stars take the mission out of the record", R::BattleEnd, M::PVE_Normal, threeStars,
       R"({"user_mission":{"progress":104,"finishBattleCount":5,"starLevel":{"105":3}}})", R"({"heros":[]})",
       After::ResultWithReply,
       {{"user_mission&&progress", "105"}, {"user_mission&&finishBattleCount", "6"}, {"user_mission&&starLevel", "{}"}}},
      {"normal: fewer stars beyond the progress are recorded", R::BattleEnd, M::PVE_Normal, none,
       R"({"user_mission":{"progress":104,"starLevel":{}}})", R"({"heros":[],"attackCount":4})", After::ResultWithReply,
       {{"user_mission&&starLevel", R"({"105":3})"}, {"user_mission&&attackCount&&105", "4"}}},
      {"normal: fewer stars on a passed mission add nothing", R::BattleEnd, M::PVE_Normal, none,
       R"({"user_mission":{"progress":200,"finishBattleCount":5,"starLevel":{}}})", R"({"heros":[]})",
       After::ResultWithReply,
       {{"user_mission&&progress", "200"}, {"user_mission&&finishBattleCount", "5"}, {"user_mission&&starLevel", "{}"}}},
      {"normal: fewer stars than recorded keep the record", R::BattleEnd, M::PVE_Normal, [](auto& o) { Stars(o, 4); },
       R"({"user_mission":{"progress":200,"starLevel":{"105":3}}})", R"({"heros":[]})", After::ResultWithReply,
       {{"user_mission&&starLevel", R"({"105":3})"}}},
      {"normal: an elite map moves the elite progress", R::BattleEnd, M::PVE_Normal,
       [](auto& o) { o.MapType = MapLevelTypes::Map_Elite; }, R"({"user_mission":{"progress":300,"eliteProgress":90}})",
       R"({"heros":[]})", After::ResultWithReply,
       {{"user_mission&&progress", "300"}, {"user_mission&&eliteProgress", "105"}}},
      {"normal: a loss changes nothing", R::BattleEnd, M::PVE_Normal, lost, R"({"user_mission":{"progress":104}})",
       R"({"attackCount":4})", After::ResultWithReply,
       {{"user_mission&&progress", "104"}, {"user_mission&&attackCount", "missing"}}},
      {"normal: an attack count of another kind is skipped", R::BattleEnd, M::PVE_Normal, none,
       R"({"user_mission":{"progress":104}})", R"({"heros":[],"attackCount":"4"})", After::ResultWithReply,
       {{"user_mission&&progress", "105"}, {"user_mission&&attackCount", "missing"}}},
      {"boss challenge: three stars are stored and the boss progress rises", R::BossChallenge, M::PVE_BOSS_CHALLENGE,
       [](auto& o) {
         // With this map type bossProgress rises from 100 to 105. The row after it stays on the
         // general map, where the stars are still recorded but bossProgress keeps its 100.
         Stars(o, 7);
         o.MapType = MapLevelTypes::Map_BossChallenge;
       },
       R"({"user_mission":{"progress":120,"eliteProgress":60,"bossProgress":100,"starLevel":{}}})", "{}",
       After::ResultWithReply,
       {{"user_mission&&starLevel", R"({"105":7})"}, {"user_mission&&bossProgress", "105"}}},
      {"boss challenge: another map type keeps the boss progress", R::BossChallenge, M::PVE_BOSS_CHALLENGE, none,
       R"({"user_mission":{"bossProgress":100,"starLevel":{}}})", "{}", After::ResultWithReply,
       {{"user_mission&&starLevel", R"({"105":3})"}, {"user_mission&&bossProgress", "100"}}},
      {"resource: a better star level short of three leaves the record", R::ResBattle, M::PVE_Resources_Coin, none,
       R"({"user_mission":{"resourcesMission":{"1":{"type":"1","count":2,"starLevel":{"105":1},"record":105}}}})", "{}",
       After::ResultWithReply,
       {{"user_mission&&resourcesMission", R"({"1":{"type":"1","count":3,"starLevel":{"105":1},"record":105}})"}}},
      {"resource: three stars take the level out", R::ResBattle, M::PVE_Resources_Coin, threeStars,
       R"({"user_mission":{"resourcesMission":{"1":{"type":"1","count":2,"starLevel":{"105":1},"record":105}}}})", "{}",
       After::ResultWithReply,
       {{"user_mission&&resourcesMission", R"({"1":{"type":"1","count":3,"starLevel":{},"record":105}})"}}},
      {"resource: a first battle of a kind makes its record", R::ResBattle, M::PVE_Resources_EXP, none,
       R"({"user_mission":{"progress":3}})", "{}", After::ResultWithReply,
       {{"user_mission", R"({"progress":3,"resourcesMission":{"2":{"type":"2","count":1,"starLevel":{"105":3},"record":105}}})"}}},
      {"resource: an escape opens the defeat panel and changes nothing", R::ResBattle, M::PVE_Resources_Coin, escaped,
       R"({"user_mission":{"progress":3}})", "{}", After::EscapeDefeatPanel, {{"user_mission", R"({"progress":3})"}}},
      {"crusade: the grid, the buffs and the reported heroes", R::CrusadeBattleEnd, M::PVE_Crusade_Monster, none,
       R"({"crusadeData":{}})", R"({"grid":{"state":2},"buffs":[4,5]})", After::ResultWithoutReply,
       {{"crusadeData&&sceneInfo&&9", R"({"state":2})"},
        {"crusadeData&&buffs", "[4,5]"},
        {"crusadeData&&herosInfo", R"({"501":{"HP":0}})"}}},
      {"crusade: an escape writes nothing", R::CrusadeBattleEnd, M::PVE_Crusade_Monster, escaped, R"({"crusadeData":{}})",
       R"({"grid":{"state":2},"buffs":[4,5]})", After::ResultWithoutReply, {{"crusadeData", "{}"}}},
      {"training: type 1 sells its buffs", R::Training, M::PVE_Training, none, R"({"trainingData":{"type":0}})",
       R"({"type":1,"sellBuffs":[3]})", After::ResultWithoutReply,
       {{"trainingData&&type", "1"}, {"trainingData&&changeTask&&sellBuffs", "[3]"}}},
      {"training: another type writes only the type", R::Training, M::PVE_Training, none, R"({"trainingData":{"type":0}})",
       R"({"type":2,"sellBuffs":[3]})", After::ResultWithoutReply,
       {{"trainingData&&type", "2"}, {"trainingData&&changeTask", "missing"}}},
      {"profession: a level as hard as the best record replaces it", R::ProfessionChallenge, M::PVE_ProfessionChallenge,
       none, R"({"profession_mission":{"bestRecord":201,"attackCount":1}})", R"({"winRecord":{"3":1}})",
       After::ResultWithReply,
       {{"profession_mission", R"({"bestRecord":105,"attackCount":2,"winRecord":{"3":1}})"}}},
      {"profession: an easier level keeps the record", R::ProfessionChallenge, M::PVE_ProfessionChallenge, none,
       R"({"profession_mission":{"bestRecord":302,"attackCount":1}})", "{}", After::ResultWithReply,
       {{"profession_mission", R"({"bestRecord":302,"attackCount":2})"}}},
      {"profession: a loss only takes the win record", R::ProfessionChallenge, M::PVE_ProfessionChallenge, lost,
       R"({"profession_mission":{"bestRecord":302,"attackCount":1}})", R"({"winRecord":7})", After::ResultWithReply,
       {{"profession_mission", R"({"bestRecord":302,"attackCount":1,"winRecord":7})"}}},
      {"ultimate challenge: a win uses up the formation and the heroes", R::RaceChallenge, M::PVE_UltimateChallenge,
       none, R"({"RaceChallengeData":{"buff":6},"race_mission":{"usedHero":{"3":1}},"user_formation":{"d16":{"heros":[11,12]}}})",
       "{}", After::ResultWithReply,
       {{"user_formation&&d16&&heros", "[]"},
        {"RaceChallengeData&&result", "1"},
        {"race_mission&&usedHero", R"({"3":1,"11":1,"12":1})"}}},
      {"ultimate challenge: a buff of type 2 leaves the heroes free", R::RaceChallenge, M::PVE_UltimateChallenge, none,
       R"({"RaceChallengeData":{"buff":8},"race_mission":{"usedHero":{}}})", "{}", After::ResultWithReply,
       {{"RaceChallengeData&&result", "1"}, {"race_mission&&usedHero", "{}"}}},
      {"ultimate challenge: a loss keeps the formation", R::RaceChallenge, M::PVE_UltimateChallenge, lost,
       R"({"RaceChallengeData":{"buff":6},"user_formation":{"d16":{"heros":[11]}}})", "{}", After::ResultWithReply,
       {{"user_formation&&d16&&heros", "[11]"}, {"RaceChallengeData&&result", "2"}}},
      {"holy temple: a first win records its stars and the chapter buff", R::HolyTemple, M::PVE_Holy_Temple, none,
       R"({"holy_temple":{}})", "{}", After::ResultWithReply,
       {{"holy_temple&&starLevel", R"({"105":[3,0,0,0]})"}, {"holy_temple&&batchMissionBuff", R"({"4":1})"}}},
      {"xp temple: fewer stars than recorded keep them; a loss adds no buff", R::XpTemple, M::PVE_XP_Temple,
       [](auto& o) {
         // One star against the recorded 7 leaves the first entry alone, and the loss adds no
         // chapter buff. In the talent row below, 6 and 3 are both two stars, and a tie replaces:
         // [3,1,0,0] becomes [6,1,0,0], with the other entries kept. Its buff for chapter 4 is
         // already 1 and stays 1 instead of counting up.
         o.Status = BattleStatus::Lose;
         Stars(o, 1);
       },
       R"({"xp_mission":{"starLevel":{"105":[7,1,0,0]}}})", "{}", After::ResultWithReply,
       {{"xp_mission&&starLevel", R"({"105":[7,1,0,0]})"}, {"xp_mission&&batchMissionBuff", "missing"}}},
      {"talent temple: as many stars replace the first entry", R::TalentTemple, M::PVE_Talent_Temple,
       [](auto& o) { Stars(o, 6); }, R"({"talent_mission":{"starLevel":{"105":[3,1,0,0]},"batchMissionBuff":{"4":1}}})",
       "{}", After::ResultWithReply,
       {{"talent_mission&&starLevel", R"({"105":[6,1,0,0]})"}, {"talent_mission&&batchMissionBuff", R"({"4":1})"}}},
      {"alliance battle: one battle less, the heroes counted", R::AllianceBattle, M::PVE_AllianceBattle, none,
       R"({"user_alliance":{"battleCountLimit":3,"battleHeroUsed":{"11":2}}})", "{}", After::ResultWithReply,
       {{"user_alliance", R"({"battleCountLimit":2,"battleHeroUsed":{"11":3,"12":1}})"}}},
      {"alliance battle: an escape counts nothing", R::AllianceBattle, M::PVE_AllianceBattle, escaped,
       R"({"user_alliance":{"battleCountLimit":3}})", "{}", After::ResultWithReply,
       {{"user_alliance", R"({"battleCountLimit":3})"}}},
      {"arena: a win adds 2 daily points", R::Arena, M::PVE_Arena, none,
       R"({"user_arena2":{"point":100,"battleCount":4,"dailyPoint":6}})",
       R"({"rank":9,"myPoint":120,"topPoint":130,"lastBattleTime":1700000000,"battleResult":1})", After::ResultWithReply,
       {{"user_arena2",
         R"({"point":120,"battleCount":5,"dailyPoint":8,"rank":9,"topPoint":130,"lastBattleTime":1700000000})"}}},
      {"arena: a loss adds 1", R::Arena, M::PVE_Arena, lost, R"({"user_arena2":{"point":100,"dailyPoint":6}})",
       R"({"rank":9,"myPoint":90,"topPoint":130,"lastBattleTime":5,"battleResult":2})", After::ResultWithReply,
       {{"user_arena2&&dailyPoint", "7"}, {"user_arena2&&battleCount", "1"}}},
      {"arena: a reply without a rank changes nothing", R::Arena, M::PVE_Arena, none,
       R"({"user_arena2":{"point":100}})", R"({"myPoint":90,"topPoint":130,"lastBattleTime":5,"battleResult":1})",
       After::ResultWithReply, {{"user_arena2", R"({"point":100})"}}},
      {"guide: no reply data for the panel", R::FirstGuide, M::PVE_Guide, none, "{}", R"({"x":1})",
       After::ResultWithoutReply, {}},
      {"secret area: no reply data for the panel", R::SecretMission, M::PVE_BIG_SECRET, none, "{}", R"({"x":1})",
       After::ResultWithoutReply, {}},
      {"world boss: the reply goes on unchanged", R::WorldBoss, M::PVE_World_Boss, none, "{}", R"({"x":1})",
       After::ResultWithReply, {}},
  };
  // All rows share one store, so each begins with Fill; without it a row would see what the
  // handlers before it wrote.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Fill(*zarn::io::ParseJson(row.tree));
    BattleEndOutcome outcome = Outcome(row.module);
    row.change(outcome);
    BattleEndRequest sent;
    // Stands for the request the battle sent. The crusade row needs it: its reply carries only the
    // grid and the buffs, so the expected herosInfo with hero 501 can come only from this body.
    // The other rows get the same body and ignore it.
    sent.Body = Json{{"gridId", 9}, {"herosInfo", Json{{"501", Json{{"HP", 0}}}}}};
    // A variable and not a temporary, because a handler may write into the reply, as the arena
    // handler does with lastPoint.
    Json reply = *zarn::io::ParseJson(row.reply);
    EXPECT_EQ(BattleEndReplies::Apply(row.handler, outcome, sent, reply), row.after);
    for (const auto& [path, value] : row.expected) EXPECT_EQ(At(path), value) << path;
  }
}

TEST_F(BattleEndRepliesTest, TheArenaReplyCarriesThePointsBeforeTheBattle) {
  Fill(Json{{"user_arena2", Json{{"point", 100}}}});
  Json reply = Json{{"rank", 9}, {"myPoint", 120}, {"topPoint", 130}, {"lastBattleTime", 5}, {"battleResult", 1}};
  BattleEndReplies::Apply(R::Arena, Outcome(BattleModules::PVE_Arena), {}, reply);
  // The handler overwrites the stored 100 with the reply's 120, so it has to read the old points
  // first. They travel in the reply, where the result can show both values.
  EXPECT_EQ(reply["lastPoint"], 100);
}

TEST_F(BattleEndRepliesTest, AWonMissionUpdatesItsHeroesAndTellsTheScripts) {
  Fill(Json{{"user_mission", Json{{"progress", 1}}}});
  // An entry missing "xp" is skipped with a log line; an unknown hero is no error.
  Json reply = Json::parse(R"({"heros":[{"cid":4242,"level":9,"xp":10},{"cid":1,"level":2}]})");
  BattleEndReplies::Apply(R::BattleEnd, Outcome(BattleModules::PVE_Normal), {}, reply);
  // The second hero has no xp. It is passed over by itself: the mission's own update and the event
  // below still happen.
  EXPECT_TRUE(log.Contains("a hero without integer \"cid\", \"level\" and \"xp\" is skipped"));
  // Fatal, because the next line takes the last element, which an empty list does not have.
  ASSERT_FALSE(sink->calls.empty());
  // The last recorded call is the one checked, so events posted earlier in the handler do not
  // disturb the test.
  const auto& posted = sink->calls.back();
  EXPECT_EQ(posted.eventID, 72);
  ASSERT_TRUE(posted.param);
  ASSERT_EQ(posted.param->elements.size(), 1u);
  // The event's only argument is the mission id as a Json value; std::get throws if the element
  // holds another type.
  EXPECT_EQ(std::get<Json>(posted.param->elements[0]), 105);
}

TEST_F(BattleEndRepliesTest, TheNextBossLevelUnlocksWhenEveryProgressMeetsItsEntry) {
  // Boss level 110 follows 105 and asks for progress 100, elite progress 50
  // and boss progress 200; its first entry is never compared.
  struct Case {
    // The first three go into the player data, and mission is the level just won. The answer
    // concerns the boss level that follows it in the chapter.
    int progress, elite, boss, mission;
    bool unlocked;
  };
  // Level 110 has preId {0, 100, 50, 200}: entries 1 to 3 are compared with progress,
  // eliteProgress and bossProgress. Equal values are enough, as the first case shows, and each of
  // the next three falls short by one in a single place. Mission 104 is no boss level, so there is
  // nothing to compare and even zeros pass.
  const Case cases[] = {
      {100, 50, 200, 105, true},
      {99, 50, 200, 105, false},
      {100, 49, 200, 105, false},
      {100, 50, 199, 105, false},
      {0, 0, 0, 104, true},  // not a boss level: level 0 has no entries
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.progress << " " << c.elite << " " << c.boss << " " << c.mission);
    Fill(Json{{"user_mission", Json{{"progress", c.progress}, {"eliteProgress", c.elite}, {"bossProgress", c.boss}}}});
    EXPECT_EQ(BattleEndReplies::CheckBossChallengeUnlockHero(c.mission), c.unlocked);
  }
  // 302 is the third mission of its list, so its difficulty is 2, counted from 0. A mission in no
  // list gives 0 too, and cannot be told from the easiest one by this value.
  EXPECT_EQ(BattleEndReplies::GetLevelDifficulty(302), 2);
  EXPECT_EQ(BattleEndReplies::GetLevelDifficulty(999), 0);
  EXPECT_EQ(BattleEndReplies::StarCount(7), 3);
  // 5 has the first and third bits set and counts as two stars: a gap in the bits does not end the
  // count.
  EXPECT_EQ(BattleEndReplies::StarCount(5), 2);
}

}  // namespace
}  // namespace ZarnGamePlay

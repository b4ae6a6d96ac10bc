/*
 * Brings the stored player data up to date once the server has answered a battle's end. Apply
 * picks a handler by the BattleEndReply value; the handler reads old records by "&&"-joined paths,
 * combines them with the outcome and the reply, writes them back, and Apply then says how the
 * result goes on. Store access passes through Read and Write, which log an exception and carry on,
 * so one failed update does not stop the next. The store is the state the handlers share, so where
 * a step depends on an old value, that value is read before it is overwritten.
 */
#include "battle/flow/BattleEndReplies.h"

#include "battle/heroes/Hero.h"
#include "config/BinLoader.h"
#include "config/Configs.h"
#include "config/IndexMappers.h"
#include "net/data/DataCenterManager.h"
#include "net/data/InstanceDataManager.h"
#include "platform/engine/Log.h"
#include "platform/io/JsonNode.h"
#include "records/StaticConfigManager.h"
#include "records/buffs/ModeBuffRecords.h"
#include "records/maps/MapProgressRecords.h"
#include "records/professions/ProfessionRecords.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/ScriptEventSink.h"

#include <algorithm>
#include <bit>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace ZarnGamePlay {

using zarn::engine::Log;
using zarn::io::Json;
using zarn::io::JsonNode;

namespace {

// Binary 111. Masks are tested for equality with it, so 3 or 5, with two bits each, are partial
// clears.
constexpr int kThreeStars = 7;
// The buff Type with which a won race challenge leaves the used heroes unmarked.
constexpr int kUnrestrictedRaceBuff = 2;

DataCenterManager& Store() { return DataCenterManager::GetInstance(); }

// An exception from the store becomes Missing, so callers treat an unreadable path like an absent
// one: IntAt gives 0 and ObjectAt a new object.
JsonNode Read(const std::string& path) {
  try {
    return Store().GetUserDataByKey(path);
  } catch (const std::exception& e) {
    Log::Error("end of battle: player data \"{}\" cannot be read: {}", path, e.what());
    return JsonNode::Missing();
  }
}

// Failures are logged and swallowed, so a caller cannot tell a lost write from a finished one and
// goes on with its next update.
void Write(const std::string& path, const JsonNode& value) {
  try {
    Store().UpdateUserDataByKey(path, value);
  } catch (const std::exception& e) {
    Log::Error("end of battle: player data \"{}\" cannot be written: {}", path, e.what());
  }
}

void Write(const std::string& path, const Json& value) { Write(path, JsonNode::FromJson(value)); }

JsonNode Int(int value) { return JsonNode::Scalar(Json(value)); }

// An integer node's value; 0 for anything else (a missing record counts 0).
int IntOf(const JsonNode& node) { return node ? node.AsInt().value_or(0) : 0; }
int IntAt(const std::string& path) { return IntOf(Read(path)); }

// The object at path, or a new one (not stored yet) when there is none.
JsonNode ObjectAt(const std::string& path) {
  // A value of another kind, such as a number, also gives way to a new object and is replaced once
  // the caller writes that back.
  JsonNode node = Read(path);
  return node && node.IsObject() ? node : JsonNode::Object();
}

// The object member `key` of `parent`, made when missing or of another kind.
JsonNode ObjectMember(JsonNode& parent, std::string_view key) {
  // A new member is attached to the parent before it is returned. Callers may fill it afterwards
  // and write just the parent, so the two have to stay the same node.
  JsonNode member = parent.Get(key);
  if (member && member.IsObject()) return member;
  member = JsonNode::Object();
  parent.Set(key, member);
  return member;
}

const char* KindName(const Json& value) { return value.type_name(); }

// A reply member of T's own kind, logged when missing or of another kind.
template <class T>
std::optional<T> Member(const Json& reply, std::string_view key, std::string_view handler) {
  const Json* member = zarn::io::JsonMember(reply, key);
  std::optional<T> value = member ? zarn::io::JsonAs<T>(*member) : std::nullopt;
  if (!value) {
    Log::Error("end-of-battle reply of {}: \"{}\" is {}; the update that needs it is skipped", handler, key,
               member ? std::string("a ") + KindName(*member) : std::string("missing"));
  }
  return value;
}

// A reply member of any kind but null, logged when there is none.
const Json* Present(const Json& reply, std::string_view key, std::string_view handler) {
  // Used for members that are stored as they come, whatever their shape, so only absence and null
  // are refused.
  const Json* member = zarn::io::JsonMember(reply, key);
  if (!member || member->is_null()) {
    Log::Error("end-of-battle reply of {}: \"{}\" is missing; the update that needs it is skipped", handler, key);
    return nullptr;
  }
  return member;
}

// Entries stand alone: one without its three integers is logged and skipped, and the rest are
// still applied.
void UpdateHeroes(const Json& reply, std::string_view handler) {
  const Json* heros = zarn::io::JsonMember(reply, "heros");
  if (!heros || !heros->is_array()) {
    Log::Error("end-of-battle reply of {}: \"heros\" is not an array; the heroes keep their levels", handler);
    return;
  }
  for (const Json& entry : *heros) {
    const auto cid = zarn::io::JsonMemberAs<int>(entry, "cid");
    const auto level = zarn::io::JsonMemberAs<int>(entry, "level");
    const auto xp = zarn::io::JsonMemberAs<int>(entry, "xp");
    if (!cid || !level || !xp) {
      Log::Error("end-of-battle reply of {}: a hero without integer \"cid\", \"level\" and \"xp\" is skipped", handler);
      continue;
    }
    // The cast gives null for an instance that is not a Hero as well as for a null one; such an
    // entry is passed over without a log.
    auto hero = std::dynamic_pointer_cast<Hero>(InstanceDataManager::GetInstance().GetHeroByInstanceID(*cid));
    if (!hero) continue;
    hero->SetLevel(*level);
    hero->SetXP(*xp);
  }
}

void UpdateAttackCount(const Json& reply, int missionId, std::string_view handler) {
  // The member is optional, so absence is tested first; Member would log it as an error. A present
  // value of another kind is still logged. The server's count replaces the local one, nothing is
  // added up here.
  if (!zarn::io::JsonMember(reply, "attackCount")) return;
  if (const auto count = Member<int>(reply, "attackCount", handler)) {
    Write("user_mission&&attackCount&&" + std::to_string(missionId), Int(*count));
  }
}

// Handlers call this after their store writes, so scripts that react to the event find the new
// records.
void PostMissionComplete(int mapItemId) {
  ZarnNotification::ScriptArgs args;
  args.elements.emplace_back(Json(mapItemId));
  ZarnNotification::NotificationCenter::GetInstance().PostNotificationToLUA(
      ZarnNotification::Events::LUA_EVENT_MISSION_COMPLETE, &args);
}

void OnBattleEnd(const BattleEndOutcome& outcome, const Json& reply) {
  if (!outcome.Won()) return;
  UpdateHeroes(reply, "OnBattleEndCallBack");
  const int mission = outcome.MissionId;
  // Elite and general missions keep separate progress. Other map types have no path here, and
  // their progress is neither read nor written.
  const char* progressPath = outcome.MapType == MapLevelTypes::Map_Elite     ? "user_mission&&eliteProgress"
                             : outcome.MapType == MapLevelTypes::Map_General ? "user_mission&&progress"
                                                                             : nullptr;
  // Taken before the write below because the star step needs the progress as it was before this
  // win; with the new value a first clear would no longer look like one.
  const int oldProgress = progressPath ? IntAt(progressPath) : 0;
  // Progress only moves forward. With 12 stored, winning 13 stores 13 and adds one to
  // finishBattleCount; winning 10 again changes neither.
  if (progressPath && oldProgress < mission) {
    Write("user_mission&&finishBattleCount", Int(IntAt("user_mission&&finishBattleCount") + 1));
    Write(progressPath, Int(mission));
  }
  // The record keeps only missions cleared with fewer than three stars.
  JsonNode stars = ObjectAt("user_mission&&starLevel");
  const std::string key = std::to_string(mission);
  const int star = outcome.StarLevel;
  // An existing mask gives way to one with at least as many stars, so the newer wins a tie: old 3
  // and new 5 both count 2, and 5 is stored. A new 7 removes the entry.
  if (const JsonNode old = stars.Get(key)) {
    if (BattleEndReplies::StarCount(star) >= BattleEndReplies::StarCount(IntOf(old))) {
      if (star == kThreeStars) stars.Remove(key);
      else stars.Set(key, Int(star));
      Write("user_mission&&starLevel", stars);
    }
  } else if (star != kThreeStars && oldProgress < mission) {
    // A first clear with fewer than three stars. When a mission already passed has no entry, that
    // absence stands for three stars, so a weaker replay must not add one.
    stars.Set(key, Int(star));
    Write("user_mission&&starLevel", stars);
  }
  UpdateAttackCount(reply, mission, "OnBattleEndCallBack");
  PostMissionComplete(outcome.MapItemId);
}

void OnBossChallenge(const BattleEndOutcome& outcome, const Json& reply) {
  if (!outcome.Won()) return;
  // Here the reply may come without "heros"; testing first keeps UpdateHeroes from logging that as
  // an error.
  if (zarn::io::JsonMember(reply, "heros")) UpdateHeroes(reply, "OnBossChallengeCallBack");
  const int mission = outcome.MissionId;
  JsonNode stars = ObjectAt("user_mission&&starLevel");
  const std::string key = std::to_string(mission);
  const JsonNode old = stars.Get(key);
  // Without an entry, the mission has to lie beyond bossProgress, so this is decided before
  // bossProgress is raised below. With progress 5, mission 6 gets an entry and mission 4 does not.
  // Unlike OnBattleEnd, a mask of 7 is stored too, not removed.
  const bool better = old ? BattleEndReplies::StarCount(outcome.StarLevel) >= BattleEndReplies::StarCount(IntOf(old))
                          : IntAt("user_mission&&bossProgress") < mission;
  if (better) {
    stars.Set(key, Int(outcome.StarLevel));
    Write("user_mission&&starLevel", stars);
  }
  if (outcome.MapType == MapLevelTypes::Map_BossChallenge && IntAt("user_mission&&bossProgress") < mission) {
    Write("user_mission&&bossProgress", Int(mission));
  }
  UpdateAttackCount(reply, mission, "OnBossChallengeCallBack");
  // Has to follow the bossProgress write: the check reads that path from the store, and the win
  // just recorded may be what meets the condition.
  Write("boss_challenge_isUnlockHero", JsonNode::Scalar(Json(BattleEndReplies::CheckBossChallengeUnlockHero(mission))));
  PostMissionComplete(outcome.MapItemId);
}

// The key of the module's record inside "resourcesMission". Null for other modules, which makes
// OnResBattle do nothing.
const char* ResourceType(BattleModules module) {
  switch (module) {
    case BattleModules::PVE_Resources_Coin: return "1";
    case BattleModules::PVE_Resources_EXP: return "2";
    case BattleModules::PVE_Resources_Talent: return "3";
    case BattleModules::PVE_Resources_Dust: return "4";
    default: return nullptr;
  }
}

// Runs for lost battles too. They raise the count, while a star mask of 0 keeps them out of
// "record" and "starLevel". Escapes are turned away in Apply before this.
void OnResBattle(const BattleEndOutcome& outcome) {
  const char* type = ResourceType(outcome.Module);
  if (!type) return;
  JsonNode missions = ObjectAt("user_mission");
  JsonNode records = ObjectMember(missions, "resourcesMission");
  const std::string level = std::to_string(outcome.MissionId);
  const int star = outcome.StarLevel;
  if (JsonNode record = records.Get(type); record && record.IsObject()) {
    record.Set("count", Int(IntOf(record.Get("count")) + 1));
    JsonNode stars = ObjectMember(record, "starLevel");
    // No entry means the level was not cleared yet or was cleared with three stars; "record" tells
    // which. With record 3, level 4 with mask 5 sets record 4 and stores 5, with mask 7 it sets
    // record 4 alone, and a replay of level 2 changes neither.
    if (!stars.Get(level)) {
      if (IntOf(record.Get("record")) < outcome.MissionId && star != 0) {
        record.Set("record", Int(outcome.MissionId));
        if (star != kThreeStars) stars.Set(level, Int(star));
      }
    } else if (star == kThreeStars) {
      // A full clear drops the partial entry, in keeping with absence standing for three stars.
      stars.Remove(level);
    }
  } else {
    // The first battle of this type, or a record that is not an object. Level 2 with mask 5 gives
    // count 1, record 2 and one star entry; a mask of 0 gives count 1, record 0 and no star entry.
    JsonNode stars = JsonNode::Object();
    if (star != 0 && star != kThreeStars) stars.Set(level, Int(star));
    JsonNode fresh = JsonNode::Object();
    fresh.Set("type", JsonNode::Scalar(Json(type)));
    fresh.Set("count", Int(1));
    fresh.Set("starLevel", stars);
    fresh.Set("record", Int(star != 0 ? outcome.MissionId : 0));
    records.Set(type, fresh);
  }
  missions.Set("resourcesMission", records);
  Write("user_mission", missions);
  Write("user_mission&&resourcesMission", records);
}

void OnCrusadeBattleEnd(const BattleEndOutcome& outcome, const BattleEndRequest& sent, const Json& reply) {
  // An escape leaves the crusade data as it was; its request carries no "herosInfo" either.
  if (outcome.IsEscape) return;
  // The heroes' states as reported, once the server has taken them.
  if (const Json* heroes = zarn::io::JsonMember(sent.Body, "herosInfo")) Write("crusadeData&&herosInfo", *heroes);
  // Both members are looked up before either is stored, so two absences give two log lines. Each
  // is then written on its own, and a missing one does not hold back the other.
  const Json* grid = Present(reply, "grid", "OnCrusadeBattleEndCallBack");
  const Json* buffs = Present(reply, "buffs", "OnCrusadeBattleEndCallBack");
  if (grid) Write("crusadeData&&sceneInfo&&" + std::to_string(outcome.CrusadeGridId), *grid);
  if (buffs) Write("crusadeData&&buffs", *buffs);
}

void OnTraining(const Json& reply) {
  // The type decides what else is read, so without it neither path is touched. For type 1 a
  // missing "sellBuffs" is logged, yet the type is still stored.
  const auto type = Member<int>(reply, "type", "OnTrainingCallBack");
  if (!type) return;
  if (*type == 1) {
    if (const Json* sell = Present(reply, "sellBuffs", "OnTrainingCallBack")) {
      Write("trainingData&&changeTask&&sellBuffs", *sell);
    }
  }
  Write("trainingData&&type", Int(*type));
}

void OnProfessionChallenge(const BattleEndOutcome& outcome, const Json& reply) {
  if (outcome.Won()) {
    const int best = IntAt("profession_mission&&bestRecord");
    // Missions are compared by their place in the profession-daily lists, so ids need not rise
    // with difficulty. On a tie the newer mission is stored.
    if (BattleEndReplies::GetLevelDifficulty(outcome.MissionId) >= BattleEndReplies::GetLevelDifficulty(best)) {
      Write("profession_mission&&bestRecord", Int(outcome.MissionId));
    }
    Write("profession_mission&&attackCount", Int(IntAt("profession_mission&&attackCount") + 1));
  }
  // Taken from the reply after wins and losses alike; a reply without it is not logged.
  if (const Json* record = zarn::io::JsonMember(reply, "winRecord")) Write("profession_mission&&winRecord", *record);
}

void OnRaceChallenge(const BattleEndOutcome& outcome) {
  // Only a win empties this formation; after any other end the heroes stay in it. The result below
  // is stored in both cases, 1 for a win and 2 otherwise.
  if (outcome.Won()) Write("user_formation&&d16&&heros", JsonNode::Array());
  Write("RaceChallengeData&&result", Int(outcome.Won() ? 1 : 2));
  if (!outcome.Won()) return;
  // The buff's Type comes from the static table, found by the id in the store. If the lookup
  // throws, the formation and result written above stay, and just the marking of heroes is left
  // out.
  const int buffId = IntAt("RaceChallengeData&&buff");
  int buffType = 0;
  try {
    buffType = StaticConfigManager::GetInstance().GetRaceBuffItemByItemID(buffId)->Type;
  } catch (const std::exception& e) {
    Log::Error("end of battle: race buff {}: {}; the used heroes are not marked", buffId, e.what());
    return;
  }
  if (buffType == kUnrestrictedRaceBuff) return;
  // Used as a set: the hero ids are the keys and the value is 1, so marking a hero twice changes
  // nothing.
  JsonNode used = ObjectAt("race_mission&&usedHero");
  for (int id : outcome.PlayerTeamIds) used.Set(std::to_string(id), Int(1));
  Write("race_mission&&usedHero", used);
}

// Wins and losses are treated alike: each battle fought to its end takes one from battleCountLimit
// and counts one use for each hero of the team.
void OnPveAllianceBattle(const BattleEndOutcome& outcome) {
  if (outcome.IsEscape) return;
  JsonNode alliance = ObjectAt("user_alliance");
  alliance.Set("battleCountLimit", Int(IntOf(alliance.Get("battleCountLimit")) - 1));
  JsonNode used = ObjectMember(alliance, "battleHeroUsed");
  for (int id : outcome.PlayerTeamIds) {
    const std::string key = std::to_string(id);
    // A count rather than a mark: a hero at 1 goes to 2, and one without an entry starts at 1.
    used.Set(key, Int(IntOf(used.Get(key)) + 1));
  }
  Write("user_alliance", alliance);
}

void OnPveArenaBattle(Json& reply) {
  constexpr std::string_view kHandler = "OnPveArenaBattleCallBack";
  JsonNode arena = ObjectAt("user_arena2");
  // The points before the battle, for the result panel.
  if (reply.is_object()) reply["lastPoint"] = IntOf(arena.Get("point"));
  // All five members are read before the test, so every bad one is logged. The arena record then
  // changes as a whole or not at all, which keeps rank, points and counters of the same battle
  // together.
  const auto rank = Member<int>(reply, "rank", kHandler);
  const auto point = Member<int>(reply, "myPoint", kHandler);
  const auto top = Member<int>(reply, "topPoint", kHandler);
  const auto lastTime = Member<std::int64_t>(reply, "lastBattleTime", kHandler);
  const auto result = Member<int>(reply, "battleResult", kHandler);
  if (!rank || !point || !top || !lastTime || !result) return;
  arena.Set("rank", Int(*rank));
  arena.Set("point", Int(*point));
  arena.Set("topPoint", Int(*top));
  // A 64-bit value, so it cannot go through Int, which takes an int.
  arena.Set("lastBattleTime", JsonNode::Scalar(Json(*lastTime)));
  arena.Set("battleCount", Int(IntOf(arena.Get("battleCount")) + 1));
  // A battleResult of 1 earns 2 daily points and any other value 1: from 5 it goes to 7 or 6.
  arena.Set("dailyPoint", Int(IntOf(arena.Get("dailyPoint")) + (*result == 1 ? 2 : 1)));
  Write("user_arena2", arena);
}

}  // namespace

// std::popcount takes unsigned types only, hence the cast. Mask 5 is binary 101 and gives 2. A
// negative mask would count its sign bits too.
int BattleEndReplies::StarCount(int starLevel) noexcept { return std::popcount(static_cast<unsigned>(starLevel)); }

// Goes through every row without stopping at a hit, so a later row overrides an earlier one.
// Places start at 0: in {101, 102, 103}, level 103 gives 2, and level 101 gives 0, the same as a
// level not found.
int BattleEndReplies::GetLevelDifficulty(int levelId) {
  if (Configs::ProfessionDaily == kInvalidHandle) {
    Log::Warning("table \"profession_daily\" is not loaded");
    return 0;
  }
  const BinLoader& tables = BinLoader::Instance();
  int difficulty = 0;
  for (int row = 0, rows = tables.GetObjectCount(Configs::ProfessionDaily); row < rows; ++row) {
    const int id = tables.GetIntField(Configs::ProfessionDaily, row, ProfessionDailyIndexMapper::id);
    // The try sits inside the loop, so a row whose lookup throws is logged and the remaining rows
    // still count.
    try {
      const std::vector<int>& missions = StaticConfigManager::GetInstance().GetProfessionDailyItemByItemID(id)->MissionIds;
      const auto found = std::find(missions.begin(), missions.end(), levelId);
      if (found != missions.end()) difficulty = static_cast<int>(found - missions.begin());
    } catch (const std::exception& e) {
      Log::Error("profession daily {}: {}", id, e.what());
    }
  }
  return difficulty;
}

// Joins the chapters' boss lists in row order, takes the level after the mission and compares its
// entry conditions with the stored progress. When the table is not loaded or that level's lookup
// throws, the answer is true.
bool BattleEndReplies::CheckBossChallengeUnlockHero(int missionId) {
  if (Configs::MapChapter == kInvalidHandle) {
    Log::Warning("table \"map_chapter\" is not loaded");
    return true;
  }
  std::vector<int> bossLevels;
  const BinLoader& tables = BinLoader::Instance();
  for (int row = 0, rows = tables.GetObjectCount(Configs::MapChapter); row < rows; ++row) {
    const int id = tables.GetIntField(Configs::MapChapter, row, MapChapterIndexMapper::id);
    try {
      const std::vector<int>& levels = StaticConfigManager::GetInstance().GetMapChapterItemByItemId(id)->BossLevel;
      bossLevels.insert(bossLevels.end(), levels.begin(), levels.end());
    } catch (const std::exception& e) {
      Log::Error("map chapter {}: {}", id, e.what());
    }
  }
  const auto at = std::find(bossLevels.begin(), bossLevels.end(), missionId);
  // The follower may belong to the next chapter. With lists {5, 10} and {15}, mission 10 leads to
  // 15; 15, being last, is checked against its own conditions; and 7, in no list, gives 0.
  const int next = at == bossLevels.end() ? 0 : std::next(at) == bossLevels.end() ? missionId : *std::next(at);
  std::vector<int> entries;
  try {
    // An absent list leaves entries empty, so nothing is compared and the answer is true.
    if (const auto& pre = StaticConfigManager::GetInstance().GetMapLevelItemByItemID(next)->PreLevelID) entries = *pre;
  } catch (const std::exception& e) {
    Log::Error("boss level {} after mission {}: {}; nothing is compared", next, missionId, e.what());
    return true;
  }
  static constexpr const char* kProgress[] = {"user_mission&&progress", "user_mission&&eliteProgress",
                                              "user_mission&&bossProgress"};
  // Entries 1 to 3 pair with the kProgress paths in order; entry 0 is not read, and a 0 sets no
  // condition. {0, 20, 0, 5} asks for progress of at least 20 and bossProgress of at least 5,
  // whatever the elite progress.
  for (std::size_t i = 1; i <= 3 && i < entries.size(); ++i) {
    if (entries[i] != 0 && IntAt(kProgress[i - 1]) < entries[i]) return false;
  }
  return true;
}

// The star record is kept for lost battles as well; only the chapter flag further down asks for a
// win.
void BattleEndReplies::DealTempleBattleData(const std::string& key, const BattleEndOutcome& outcome) {
  const std::string starsPath = key + "&&starLevel";
  JsonNode stars = ObjectAt(starsPath);
  const std::string mission = std::to_string(outcome.MissionId);
  if (JsonNode entry = stars.Get(mission); entry && entry.IsArray() && entry.Size() > 0) {
    if (StarCount(outcome.StarLevel) >= StarCount(IntOf(entry.At(0)))) {
      // Replaces the first element alone, so the other three keep what they hold.
      entry.At(0).Assign(Json(outcome.StarLevel));
      Write(starsPath, stars);
    }
  } else {
    // A missing entry, an empty array or a value of another kind is replaced by a new four-element
    // array. Even a mask of 0 is recorded; having no stars, it gives way to the next result.
    stars.Set(mission, JsonNode::FromJson(Json::array({outcome.StarLevel, 0, 0, 0})));
    Write(starsPath, stars);
  }
  if (!outcome.Won()) return;
  const std::string buffsPath = key + "&&batchMissionBuff";
  JsonNode buffs = ObjectAt(buffsPath);
  const std::string chapter = std::to_string(outcome.ChapterId);
  // The flag is set by the chapter's first win; once it is not 0, later wins leave it alone.
  if (IntOf(buffs.Get(chapter)) != 0) return;
  buffs.Set(chapter, Int(1));
  Write(buffsPath, buffs);
}

// Cases that break share the final ResultWithReply, the others return their own answer. There is
// no default, so a new enumerator without a case would update nothing and still return
// ResultWithReply.
AfterBattleEndReply BattleEndReplies::Apply(BattleEndReply handler, const BattleEndOutcome& outcome,
                                            const BattleEndRequest& sent, Json& reply) {
  switch (handler) {
    case BattleEndReply::BattleEnd: OnBattleEnd(outcome, reply); break;
    case BattleEndReply::BossChallenge: OnBossChallenge(outcome, reply); break;
    case BattleEndReply::ResBattle:
      // Leaves before the update, so an escape does not raise the attempt count.
      if (outcome.IsEscape) return AfterBattleEndReply::EscapeDefeatPanel;
      OnResBattle(outcome);
      break;
    case BattleEndReply::CrusadeBattleEnd:
      OnCrusadeBattleEnd(outcome, sent, reply);
      return AfterBattleEndReply::ResultWithoutReply;
    case BattleEndReply::Training:
      OnTraining(reply);
      return AfterBattleEndReply::ResultWithoutReply;
    case BattleEndReply::ProfessionChallenge: OnProfessionChallenge(outcome, reply); break;
    case BattleEndReply::RaceChallenge: OnRaceChallenge(outcome); break;
    case BattleEndReply::HolyTemple: DealTempleBattleData("holy_temple", outcome); break;
    case BattleEndReply::XpTemple: DealTempleBattleData("xp_mission", outcome); break;
    case BattleEndReply::TalentTemple: DealTempleBattleData("talent_mission", outcome); break;
    case BattleEndReply::AllianceBattle: OnPveAllianceBattle(outcome); break;
    case BattleEndReply::Arena: OnPveArenaBattle(reply); break;
    case BattleEndReply::FirstGuide:
    case BattleEndReply::SecretMission: return AfterBattleEndReply::ResultWithoutReply;
    // These keep no local records here; the reply just goes on to the panel.
    case BattleEndReply::None:
    case BattleEndReply::Endless:
    case BattleEndReply::UltimateBattle:
    case BattleEndReply::Spiling:
    case BattleEndReply::WorldBoss:
    case BattleEndReply::Duel: break;
  }
  return AfterBattleEndReply::ResultWithReply;
}

}  // namespace ZarnGamePlay

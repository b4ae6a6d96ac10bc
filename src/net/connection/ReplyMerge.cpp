// The keys of a game-server reply that the dispatcher merges itself, in their
// fixed order.
#include "net/connection/NetWorkConnection.h"
#include "net/connection/NetWorkHost.h"
#include "net/data/DataCenterManager.h"
#include "net/data/InstanceDataManager.h"
#include "net/data/Player.h"
#include "platform/engine/Log.h"
#include "platform/io/JsonLoose.h"
#include "platform/io/JsonNode.h"
#include "records/StaticConfigManager.h"
#include "records/panels/PanelRecords.h"
#include "shell/DiskManager.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/ScriptEventSink.h"
#include "shell/TimeManager.h"

namespace ZarnGamePlay {

using ZarnNotification::Events;
using ZarnNotification::NotificationCenter;
using zarn::engine::Log;
using zarn::io::Json;
using zarn::io::JsonNode;

namespace {

// The node at path; a missing one is made an empty object, with a log line.
JsonNode ObjectAt(DataCenterManager& store, std::string_view path) {
  JsonNode node = store.GetUserDataByKey(path);
  // The node handed back is the store's own value when it is an object, so a caller that reads an
  // old field from it must do so before setting the new one.
  if (node.IsObject()) return node;
  Log::Warning("reply merge: \"{}\" is not an object in the player data, starting a new one", path);
  return JsonNode::Object();
}

// A member of an object node read loosely (see JsonLoose.h).
std::optional<std::int64_t> LooseInt(const JsonNode& object, std::string_view key) {
  const JsonNode* member = object.Member(key);
  return member ? zarn::io::JsonLooseAs<std::int64_t>(member->ScalarValue()) : std::nullopt;
}

// The members of an object node in their order, with their handles; none for
// anything else.
template <class Visit>
void EachMember(const JsonNode& object, Visit&& visit) {
  if (!object.IsObject()) return;
  for (const std::string& key : object.Keys()) visit(key, object.Get(key));
}

// Carries the change of the daily score over to the camp score: only the difference from the
// stored value is added. With 30 stored, 50 in the reply and a camp score of 200, the camp score
// becomes 200 + 50 - 30 = 220. A repeated reply of 50 then adds 0.
void MergeDailyScore(DataCenterManager& store, const JsonNode& value) {
  JsonNode task = ObjectAt(store, "user_task");
  const auto fresh = value.AsInt64().value_or(0);
  // Must be read before the Set below. Read after it, old would equal fresh and the camp score
  // would never move. A missing or non-integer value counts as 0.
  const auto old = task.Get("dailyScore").AsInt64().value_or(0);
  task.Set("dailyScore", value);
  const ModuleListItem module = StaticConfigManager::GetInstance().GetModuleListItemByItemID(78);
  const auto progress = store.GetUserDataByKey("user_mission&&progress").AsInt64().value_or(0);
  // Both the mission progress and the player level must reach the module's thresholds. Below
  // either one the daily score is still stored, but the camp score stays as it was.
  if (progress >= module->MissionId && store.GetUserDataByKey("player_info&&level").AsInt64().value_or(0) >= module->Level) {
    const auto score = store.GetUserDataByKey("user_camp&&score").AsInt64().value_or(0);
    store.UpdateUserDataByKey("user_camp&&score", Json(score + fresh - old));
  }
}

// The stones are an array of stones, each with its "id", in the player data
// (an object keyed by id in older data): an updated stone replaces the one
// with its id, a new one is appended, and every other stone stays.
void MergeStone(DataCenterManager& store, const JsonNode& value) {
  JsonNode stones = store.GetUserDataByKey("user_stone");
  if (!stones.IsArray() && !stones.IsObject()) {
    Log::Warning("reply merge: \"user_stone\" is missing in the player data, starting a new array");
    stones = JsonNode::Array();
  }
  EachMember(value.Get("update"), [&](const std::string& key, const JsonNode& entry) {
    // In the older keyed shape the reply's key addresses the stone directly, so no search by id is
    // needed.
    if (stones.IsObject()) {
      stones.Set(key, entry);
      return;
    }
    // An entry whose own "id" is missing or unreadable is matched by its key instead: key "12"
    // then finds the stored stone with id 12. A stored stone without an integer id matches
    // nothing.
    const auto id = LooseInt(entry, "id");
    const auto sameStone = [&](const JsonNode& old) {
      const auto oldId = old.Get("id").AsInt64();
      return oldId && (id ? *oldId == *id : std::to_string(*oldId) == key);
    };
    // The scan stops at the first match; at == Size() afterwards means that no stored stone has
    // this id.
    std::size_t at = 0;
    while (at < stones.Size() && !sameStone(stones.At(at))) ++at;
    // Writing into the existing element keeps the stone's position in the array, which matters
    // because the last position decides LastHolyStoneId below.
    if (at < stones.Size()) stones.At(at).Assign(entry.ToJson());
    else stones.Append(entry);
  });
  store.UpdateUserDataByKey("user_stone", stones);
  // The last stone in storage order counts, even if this reply only updated an earlier one. With
  // no stones, or no integer id on the last, LastHolyStoneId keeps its value.
  if (stones.Size() > 0) {
    const JsonNode last = stones.IsArray() ? stones.At(stones.Size() - 1) : stones.Get(stones.Keys().back());
    if (const auto id = last.Get("id").AsInt()) store.LastHolyStoneId = *id;
  }
}

void MergeLuckyHouse(DataCenterManager& store, const JsonNode& value) {
  JsonNode houses = ObjectAt(store, "extra_data&&luckyHouse");
  EachMember(value, [&](const std::string& key, const JsonNode& start) {
    // The reply gives only a start time per key. Set replaces the whole entry, so counters kept
    // from an earlier round go back to 0.
    houses.Set(key, JsonNode::FromJson(Json{{"startTime", start.ToJson()}, {"freeReward", 0}, {"buyReward", 0}, {"isNew", 0}}));
  });
  Log::Debug("luckyHouse: {}", zarn::io::DumpJson(houses.ToJson()));
  store.UpdateUserDataByKey("extra_data&&luckyHouse", houses);
}

void MergeAvatarFrame(DataCenterManager& store, const JsonNode& value, int uid, const TimeManager* clock) {
  JsonNode frames = ObjectAt(store, "extra_data&&avatarFrame");
  // The key starts with the player's UID, so accounts used on the same device keep separate check
  // records.
  const auto checkKey = std::to_string(uid) + "&&AvatarFrameCheck";
  Json check = ::DiskManager::ReadTempDataFromDisk(checkKey).value_or(Json::object());
  // A record on disk that is not an object is dropped for an empty one, since the visits below
  // write to it by key.
  if (!check.is_object()) check = Json::object();
  // Without a time manager the cut is 0, so a stored time of 0 or later never counts as older than
  // it.
  const std::int64_t cut = clock ? clock->GetTimeStampWithPointBaseOnToday(5, 0) : 0;
  EachMember(value, [&](const std::string& key, const JsonNode& entry) {
    const JsonNode* frame = entry.Member("avatarFrame");
    // An entry that names no frame is skipped whole: it leaves neither a check mark nor a stored
    // frame.
    if (!frame) return;
    const JsonNode stored = frames.Get(key);
    if (!stored || stored.AsInt64().value_or(0) < cut) check[key] = 1;
    std::optional<std::string> name = frame->AsString();
    // A frame given as something other than a string is keyed by its JSON text, so the number 7 is
    // stored under "7".
    if (!name) name = zarn::io::DumpJson(frame->ToJson());
    const JsonNode* time = entry.Member("time");
    frames.Set(*name, time ? *time : JsonNode());
  });
  ::DiskManager::WriteTempDataToDisk(checkKey, check);
  store.UpdateUserDataByKey("extra_data&&avatarFrame", frames);
}

void MergeHeroCard(DataCenterManager& store, const JsonNode& value) {
  JsonNode cards = ObjectAt(store, "user_hero_card");
  // Updates run before deletions, so a card listed in both ends up removed. Either list may be
  // absent, as EachMember visits nothing then.
  EachMember(value.Get("update"), [&](const std::string& key, const JsonNode& entry) { cards.Set(key, entry); });
  EachMember(value.Get("delete"), [&](const std::string& key, const JsonNode&) { cards.Remove(key); });
  store.UpdateUserDataByKey("user_hero_card", cards);
}

}  // namespace

// The reply's nodes are taken into the player data as they are, not copied.
void NetWorkConnection::MergeReply(const JsonNode& reply) {
  if (!reply.IsObject()) return;
  auto& store = DataCenterManager::GetInstance();
  auto& bus = NotificationCenter::GetInstance();
  auto member = [&reply](const char* key) { return reply.Member(key); };

  // Goes first, so the keys below work on the player data as "new_data" left it, and win where
  // both write the same value.
  EachMember(reply.Get("new_data"), [&](const std::string& key, const JsonNode& value) { store.DoUpdateGameDataJob(key, value); });
  if (const JsonNode* ts = member("ts"); ts && timeManager_)
    if (const auto stamp = zarn::io::JsonLooseTruncated(ts->ScalarValue())) timeManager_->SetServerTimeStamp(*stamp, false);
  if (const JsonNode* items = member("items")) store.UpdateInventory(*items);
  if (const JsonNode* info = member("player_info")) {
    ZarnNotification::ScriptArgs args;
    // Copied out before UpdatePlayerInfo takes the node, because the script event is posted only
    // after that update.
    args.elements.emplace_back(info->ToJson());  // as the server sent it
    store.UpdatePlayerInfo(*info);
    bus.PostNotification(Events::REFRESH_HEADER_ASSETS);
    bus.PostNotificationToLUA(Events::LUA_EVENT_PLAYER_INFO_CHANGE, &args);
  }
  if (const JsonNode* heroes = member("heros"); heroes && heroes->IsArray()) {
    auto& instances = InstanceDataManager::GetInstance();
    for (std::size_t i = 0; i < heroes->Size(); ++i) {
      const JsonNode entry = heroes->At(i);
      instances.AddTempNewHero(entry);
      instances.UpdateHeroData(entry);
    }
    // Posted once after the loop, so listeners see the whole array merged and not each hero in
    // turn.
    bus.PostIGBEvents(DataCenterManager::kHeroesChanged);
  }
  // Has to stay ahead of "camp": when a reply carries both, the server's own camp score then
  // overwrites the sum computed here, and the difference is not added on top of it.
  if (const JsonNode* score = member("dailyScore")) MergeDailyScore(store, *score);
  if (const JsonNode* task = member("task")) store.UpdateTask(*task);
  if (const JsonNode* attributes = member("heroBattleAttributes")) host_->SetHeroBattleAttributes(attributes->ToJson());
  if (const JsonNode* suit = member("suit")) store.UpdateSuit(*suit);
  if (const JsonNode* alliance = member("alliance")) store.UpdateAlliance(*alliance);
  if (const JsonNode* darkArea = member("darkAreaTime")) {
    store.UpdateUserDataByKey("user_mission&&darkAreaTime", *darkArea);
    store.UpdateUserDataByKey("user_mission&&darkAreaMission", Json(0));
    store.IsDarkAreaComing = 1;
  }
  if (const JsonNode* stone = member("stone")) MergeStone(store, *stone);
  if (const JsonNode* lucky = member("luckyHouse")) MergeLuckyHouse(store, *lucky);
  if (const JsonNode* camp = member("camp"); camp && camp->IsObject()) {
    // Only the fields present in the reply are written; the others keep their stored values.
    for (const char* key : {"score", "energy", "weeklyEnergyConsume"})
      if (const JsonNode* value = camp->Member(key)) store.UpdateUserDataByKey(std::string("user_camp&&") + key, *value);
  }
  if (const JsonNode* frames = member("avatarFrame")) MergeAvatarFrame(store, *frames, UID, timeManager_);
  if (const JsonNode* cards = member("heroCard")) MergeHeroCard(store, *cards);
}

}  // namespace ZarnGamePlay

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
  if (node.IsObject()) return node;
  Log::Warning("reply merge: \"{}\" is not an object in the player data, starting a new one", path);
  return JsonNode::Object();
}

void MergeDailyScore(DataCenterManager& store, const Json& value) {
  JsonNode task = ObjectAt(store, "user_task");
  const auto fresh = zarn::io::JsonAs<std::int64_t>(value).value_or(0);
  const auto old = task.Get("dailyScore").AsInt64().value_or(0);
  task.Set("dailyScore", JsonNode::FromJson(value));
  const ModuleListItem module = StaticConfigManager::GetInstance().GetModuleListItemByItemID(78);
  const auto progress = store.GetUserDataByKey("user_mission&&progress").AsInt64().value_or(0);
  if (progress >= module->MissionId && store.GetUserDataByKey("player_info&&level").AsInt64().value_or(0) >= module->Level) {
    const auto score = store.GetUserDataByKey("user_camp&&score").AsInt64().value_or(0);
    store.UpdateUserDataByKey("user_camp&&score", Json(score + fresh - old));
  }
}

// The stones are an array of stones, each with its "id", in the player data
// (an object keyed by id in older data): an updated stone replaces the one
// with its id, a new one is appended, and every other stone stays.
void MergeStone(DataCenterManager& store, const Json& value) {
  JsonNode stones = store.GetUserDataByKey("user_stone");
  if (!stones.IsArray() && !stones.IsObject()) {
    Log::Warning("reply merge: \"user_stone\" is missing in the player data, starting a new array");
    stones = JsonNode::Array();
  }
  if (const Json* update = zarn::io::JsonMember(value, "update"); update && update->is_object()) {
    for (const auto& [key, entry] : update->items()) {
      if (stones.IsObject()) {
        stones.Set(key, JsonNode::FromJson(entry));
        continue;
      }
      const auto id = zarn::io::JsonMemberLooseAs<std::int64_t>(entry, "id");
      const std::string& stoneKey = key;  // a named reference: lambdas may not capture bindings in every compiler
      const auto sameStone = [&](const JsonNode& old) {
        const auto oldId = old.Get("id").AsInt64();
        return oldId && (id ? *oldId == *id : std::to_string(*oldId) == stoneKey);
      };
      std::size_t at = 0;
      while (at < stones.Size() && !sameStone(stones.At(at))) ++at;
      if (at < stones.Size()) stones.At(at).Assign(entry);
      else stones.Append(JsonNode::FromJson(entry));
    }
  }
  store.UpdateUserDataByKey("user_stone", stones);
  if (stones.Size() > 0) {
    const JsonNode last = stones.IsArray() ? stones.At(stones.Size() - 1) : stones.Get(stones.Keys().back());
    if (const auto id = last.Get("id").AsInt()) store.LastHolyStoneId = *id;
  }
}

void MergeLuckyHouse(DataCenterManager& store, const Json& value) {
  JsonNode houses = ObjectAt(store, "extra_data&&luckyHouse");
  if (value.is_object())
    for (const auto& [key, start] : value.items())
      houses.Set(key, JsonNode::FromJson(Json{{"startTime", start}, {"freeReward", 0}, {"buyReward", 0}, {"isNew", 0}}));
  Log::Debug("luckyHouse: {}", zarn::io::DumpJson(houses.ToJson()));
  store.UpdateUserDataByKey("extra_data&&luckyHouse", houses);
}

void MergeAvatarFrame(DataCenterManager& store, const Json& value, int uid, const TimeManager* clock) {
  JsonNode frames = ObjectAt(store, "extra_data&&avatarFrame");
  const auto checkKey = std::to_string(uid) + "&&AvatarFrameCheck";
  Json check = ::DiskManager::ReadTempDataFromDisk(checkKey).value_or(Json::object());
  if (!check.is_object()) check = Json::object();
  const std::int64_t cut = clock ? clock->GetTimeStampWithPointBaseOnToday(5, 0) : 0;
  if (value.is_object()) {
    for (const auto& [key, entry] : value.items()) {
      const Json* frame = zarn::io::JsonMember(entry, "avatarFrame");
      if (!frame) continue;
      const JsonNode stored = frames.Get(key);
      if (!stored || stored.AsInt64().value_or(0) < cut) check[key] = 1;
      const std::string name = frame->is_string() ? frame->get<std::string>() : zarn::io::DumpJson(*frame);
      frames.Set(name, JsonNode::FromJson(entry.contains("time") ? entry["time"] : Json()));
    }
  }
  ::DiskManager::WriteTempDataToDisk(checkKey, check);
  store.UpdateUserDataByKey("extra_data&&avatarFrame", frames);
}

void MergeHeroCard(DataCenterManager& store, const Json& value) {
  JsonNode cards = ObjectAt(store, "user_hero_card");
  if (const Json* update = zarn::io::JsonMember(value, "update"); update && update->is_object())
    for (const auto& [key, entry] : update->items()) cards.Set(key, JsonNode::FromJson(entry));
  if (const Json* removed = zarn::io::JsonMember(value, "delete"); removed && removed->is_object())
    for (const auto& [key, entry] : removed->items()) cards.Remove(key);
  store.UpdateUserDataByKey("user_hero_card", cards);
}

}  // namespace

void NetWorkConnection::MergeReply(const Json& reply) {
  if (!reply.is_object()) return;
  auto& store = DataCenterManager::GetInstance();
  auto& bus = NotificationCenter::GetInstance();
  auto member = [&reply](const char* key) { return zarn::io::JsonMember(reply, key); };

  if (const Json* fresh = member("new_data"); fresh && fresh->is_object())
    for (const auto& [key, value] : fresh->items()) store.DoUpdateGameDataJob(key, JsonNode::FromJson(value));
  if (const Json* ts = member("ts"); ts && timeManager_)
    if (const auto stamp = zarn::io::JsonLooseTruncated(*ts)) timeManager_->SetServerTimeStamp(*stamp, false);
  if (const Json* items = member("items")) store.UpdateInventory(JsonNode::FromJson(*items));
  if (const Json* info = member("player_info")) {
    store.UpdatePlayerInfo(JsonNode::FromJson(*info));
    bus.PostNotification(Events::REFRESH_HEADER_ASSETS);
    ZarnNotification::ScriptArgs args;
    args.elements.emplace_back(*info);
    bus.PostNotificationToLUA(Events::LUA_EVENT_PLAYER_INFO_CHANGE, &args);
  }
  if (const Json* heroes = member("heros"); heroes && heroes->is_array()) {
    auto& instances = InstanceDataManager::GetInstance();
    for (const Json& hero : *heroes) {
      const JsonNode entry = JsonNode::FromJson(hero);
      instances.AddTempNewHero(entry);
      instances.UpdateHeroData(entry);
    }
    bus.PostIGBEvents(DataCenterManager::kHeroesChanged);
  }
  if (const Json* score = member("dailyScore")) MergeDailyScore(store, *score);
  if (const Json* task = member("task")) store.UpdateTask(JsonNode::FromJson(*task));
  if (const Json* attributes = member("heroBattleAttributes")) host_->SetHeroBattleAttributes(*attributes);
  if (const Json* suit = member("suit")) store.UpdateSuit(JsonNode::FromJson(*suit));
  if (const Json* alliance = member("alliance")) store.UpdateAlliance(JsonNode::FromJson(*alliance));
  if (const Json* darkArea = member("darkAreaTime")) {
    store.UpdateUserDataByKey("user_mission&&darkAreaTime", *darkArea);
    store.UpdateUserDataByKey("user_mission&&darkAreaMission", Json(0));
    store.IsDarkAreaComing = 1;
  }
  if (const Json* stone = member("stone")) MergeStone(store, *stone);
  if (const Json* lucky = member("luckyHouse")) MergeLuckyHouse(store, *lucky);
  if (const Json* camp = member("camp"); camp && camp->is_object()) {
    for (const char* key : {"score", "energy", "weeklyEnergyConsume"})
      if (const Json* value = zarn::io::JsonMember(*camp, key))
        store.UpdateUserDataByKey(std::string("user_camp&&") + key, *value);
  }
  if (const Json* frames = member("avatarFrame")) MergeAvatarFrame(store, *frames, UID, timeManager_);
  if (const Json* cards = member("heroCard")) MergeHeroCard(store, *cards);
}

}  // namespace ZarnGamePlay

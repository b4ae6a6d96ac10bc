/*
 * Holds the player's data as one JSON tree, addressed by paths such as "player_info&&level", and
 * announces changes to it. An enter-game reply comes in through InitGameData, which rebuilds the
 * tree, or UpdateGameData, which merges into it; MergeReply then passes each key to
 * DoUpdateGameDataJob, which picks a handler or stores the value. Writes by path go through
 * UpdateUserDataByKey, which posts the IGB event bound to that exact path. ConfigIGBEvents loads
 * those bindings, so path events need it to have run. Tasks, alliances, recipes and suits also
 * have their own update methods.
 */
#include "net/data/DataCenterManager.h"

#include "config/BinLoader.h"
#include "config/Configs.h"
#include "config/IndexMappers.h"
#include "config/JsonLoader.h"
#include "net/data/InstanceDataManager.h"
#include "net/data/CurrencyManager.h"
#include "net/data/PlayerDataServices.h"
#include "platform/engine/Log.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/ScriptEventSink.h"

#include <fmt/core.h>

#include <algorithm>
#include <mutex>

namespace ZarnGamePlay {
namespace {

using zarn::engine::Log;
using zarn::io::Json;
using zarn::io::JsonNode;
using ZarnNotification::Events;
using ZarnNotification::NotificationCenter;
using ZarnNotification::ScriptArgs;

// The channel's custom event for a level rise.
constexpr int kLevelUpType = 12;
// The level at which the player is asked for an app rating.
constexpr std::int64_t kRatingLevel = 25;
// The function id that switches the app-rating request off.
constexpr int kNoRatingFunction = 105;

ScriptArgs Ints(std::initializer_list<std::int64_t> values) {
  ScriptArgs args;
  for (const std::int64_t v : values) args.elements.emplace_back(Json(v));
  return args;
}

// Joined("player_info", "level") gives "player_info&&level"; the 2 reserved characters are the
// separator.
std::string Joined(std::string_view a, std::string_view b) {
  std::string path;
  path.reserve(a.size() + 2 + b.size());
  path.append(a).append("&&").append(b);
  return path;
}

// Copies every member of `from` into the object `into`, replacing equal names.
void CopyMembers(const JsonNode& from, JsonNode& into) {
  for (const std::string& key : from.Keys()) into.Set(key, from.Get(key));
}

}  // namespace

DataCenterManager& DataCenterManager::GetInstance() {
  static std::mutex lock;
  static std::unique_ptr<DataCenterManager> instance;
  std::lock_guard guard(lock);
  if (!instance) instance = std::make_unique<DataCenterManager>();
  return *instance;
}

DataCenterManager::DataCenterManager() : services_(std::make_shared<PlayerDataServices>()) {}
DataCenterManager::~DataCenterManager() = default;

// A null argument installs a default PlayerDataServices, so services_ is never null and its
// callers need no test.
void DataCenterManager::SetServices(std::shared_ptr<PlayerDataServices> services) {
  services_ = services ? std::move(services) : std::make_shared<PlayerDataServices>();
}

JsonNode DataCenterManager::GetUserDataByKey(std::string_view path) {
  const auto parts = splitter_.Split(path);
  // Walked through the members' own handles; only the node reached is copied.
  const JsonNode* node = &root_;
  for (const std::string& part : parts) {
    // A null on the way ends the walk quietly, while any other value that is not an object is
    // logged first. Both read as missing.
    if (node->IsNull()) return JsonNode::Missing();
    if (!node->IsObject()) {
      Log::Warning("player data: '{}' passes through a value that is not an object; read as null", path);
      return JsonNode::Missing();
    }
    node = node->Member(part);
    if (!node) return JsonNode::Missing();
  }
  return *node;
}

void DataCenterManager::UpdateUserDataByKey(std::string_view path, const JsonNode& data) {
  const auto parts = splitter_.Split(path);  // throws before anything changes
  JsonNode node = root_;
  // Stops one part short: for "a&&b&&c" it walks or creates a and b, and the Set after the loop
  // writes c. JsonNode is a handle, so setting through node changes the tree under root_.
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    JsonNode next = node.Get(parts[i]);
    // A missing node tests false, whereas a stored null tests true and takes the branch below.
    if (!next) {
      next = JsonNode::Object();
      node.Set(parts[i], next);
    } else if (!next.IsObject()) {
      // The next Set turns it into an object in place (every holder sees that),
      // so the write is made whole instead of failing half-way.
      Log::Warning("player data: '{}' replaces {} at '{}' with an object", path, next.IsNull() ? "null" : "a value that is not an object",
                   parts[i]);
    }
    node = next;
  }
  if (!node.Set(parts.back(), data ? data : JsonNode()))
    Log::Error("player data: '{}' not written: the value contains the node it would be stored in", path);
  PostBoundEvent(path);
}

void DataCenterManager::UpdateUserDataByKey(std::string_view path, const Json& data) {
  UpdateUserDataByKey(path, JsonNode::FromJson(data));
}

// Looks up the exact path only: writing "player_info" as a whole does not post an event bound to
// "player_info&&level".
void DataCenterManager::PostBoundEvent(std::string_view path) {
  if (const auto it = igbEvents_.find(path); it != igbEvents_.end()) NotificationCenter::GetInstance().PostIGBEvents(it->second);
}

int DataCenterManager::BoundIGBEvent(std::string_view path) const {
  const auto it = igbEvents_.find(path);
  return it == igbEvents_.end() ? 0 : it->second;
}

// Both callers run this before they change anything, so a refused reply leaves the present data as
// it was.
bool DataCenterManager::IsValidReply(const JsonNode& reply) {
  if (!reply.IsObject()) {
    Log::Error("player data: the enter-game reply is not an object; nothing merged");
    return false;
  }
  if (!reply.Get("tableDataKeys__").IsArray()) {
    Log::Error("player data: the enter-game reply has no array \"tableDataKeys__\"; nothing merged");
    return false;
  }
  return true;
}

// The order matters. The kept values are collected before the tree is cleared and put back before
// the merge, so a reply value stored under the same key replaces them. The bindings are emptied
// before the merge, so its writes post no path events; ConfigIGBEvents then posts each bound event
// once the data is complete.
bool DataCenterManager::InitGameData(const JsonNode& reply) {
  if (!IsValidReply(reply)) return false;
  // Values of the start-up reply written before sign-in stay.
  std::vector<std::pair<std::string_view, JsonNode>> kept;
  for (const std::string_view key : kKeptOverFirstFill)
    if (JsonNode value = root_.Get(key)) kept.emplace_back(key, value);
  root_.Clear();
  igbEvents_.clear();
  for (const auto& [key, value] : kept) root_.Set(key, value);
  MergeReply(reply);
  ConfigIGBEvents();
  return true;
}

// Unlike InitGameData, this keeps the tree and the bindings, so keys absent from the reply keep
// their values and each write by path posts its bound event at once.
bool DataCenterManager::UpdateGameData(const JsonNode& reply) {
  if (!IsValidReply(reply)) return false;
  MergeReply(reply);
  return true;
}

// The keys named in "tableDataKeys__" hold table-form values and pass through
// JsonLoader::ConvertNode before they are handled; the others go on unchanged. The follow-up work
// waits until the whole reply is merged, because OverrideGFXConfig reads
// "extra_data&&gfxConfigOverride", which the reply may have just written.
void DataCenterManager::MergeReply(const JsonNode& reply) {
  std::vector<std::string> tableKeys;
  const JsonNode keys = reply.Get("tableDataKeys__");
  for (std::size_t i = 0; i < keys.Size(); ++i)
    if (auto key = keys.At(i).AsString()) tableKeys.push_back(std::move(*key));
  for (const std::string& key : reply.Keys()) {
    const JsonNode value = reply.Get(key);
    if (std::find(tableKeys.begin(), tableKeys.end(), key) != tableKeys.end()) {
      DoUpdateGameDataJob(key, JsonLoader::ConvertNode(value));
    } else {
      DoUpdateGameDataJob(key, value);
    }
  }
  services_->CalculatePanelTeamAttributes();
  OverrideGFXConfig();
  services_->OnInitLocalSettings();
}

// Branches that return hand the value to a method that decides what is stored, so the raw value is
// not written under its key. The other special keys do their extra work and then fall through to
// the plain write at the end. A new special key has to choose between the two.
void DataCenterManager::DoUpdateGameDataJob(std::string_view key, const JsonNode& currentData) {
  if (key == "player_info") return UpdatePlayerInfo(currentData);
  if (key == "user_item") return UpdateInventory(currentData);
  if (key == "user_hero") return InitUserHeros(currentData);
  if (key == "user_msg") {
    // UpdateUserMsg appends to arenaReports_, so a full message list starts from a fresh array;
    // otherwise earlier reports would appear again.
    arenaReports_ = JsonNode::Array();
    return UpdateUserMsg(currentData);
  }
  if (key == "functionList") return InitFunctionList(currentData);
  if (key == "user_activity") {
    InitUserActivity(currentData);
  } else if (key == "channel_info") {
    CurrencyManager::GetInstance().InitLocalizedCurrency(currentData.Get("payConfig"));
  } else if (key == "user_stone") {
    // An array, or the object a table-form key becomes: the last entry either way.
    const std::size_t n = currentData.Size();
    JsonNode last;
    if (currentData.IsArray() && n > 0) last = currentData.At(n - 1);
    else if (currentData.IsObject() && n > 0) last = currentData.Get(currentData.Keys().back());
    if (n > 0) {
      if (const auto id = last.Get("id").AsInt()) LastHolyStoneId = *id;
      else Log::Warning("player data: the last holy stone has no integer \"id\"");
    }
  }
  UpdateUserDataByKey(key, currentData);
}

// Writes member by member, so fields absent from data survive and each field's own path event is
// posted.
void DataCenterManager::UpdatePlayerInfo(const JsonNode& data) {
  if (!data.IsObject()) {
    if (!data.IsNull()) Log::Warning("player data: \"player_info\" is not an object; ignored");
    return;
  }
  bool energy = false;
  auto& bus = NotificationCenter::GetInstance();
  for (const std::string& key : data.Keys()) {
    // Read before the write below replaces it. The -1 stands for no stored level, so the first
    // fill does not count as a level rise.
    const std::int64_t stored = GetUserDataByKey("player_info&&level").AsInt64().value_or(-1);
    const JsonNode value = data.Get(key);
    UpdateUserDataByKey(Joined("player_info", key), value);
    if (key == "level") {
      const auto level = value.AsInt64();
      // With 24 stored and 25 arriving, the flag is set, the scripts receive 24 and 25, and the
      // rating request follows because the new level equals kRatingLevel.
      if (stored != -1 && level && *level > stored) {
        IsPlayerLevelUp = true;
        const ScriptArgs args = Ints({stored, *level});
        bus.PostNotificationToLUA(Events::LUA_EVENT_LEVEL_UP, &args);
        services_->SendChannelCustomEventToLua(kLevelUpType);
        if (*level == kRatingLevel) services_->AskAppRating();
      }
    } else if (key == "coin") {
      bus.PostIGBEvents(kCoinChanged);
    } else if (key == "energy" || key == "energyCTS") {
      energy = true;
    }
  }
  // Either energy key sets the flag, so a reply with both sends one notification, after all
  // members are written.
  if (energy) {
    const ScriptArgs none;
    bus.PostNotificationToLUA(Events::LUA_NOTIFICATION_ENERGY_RECOVER, &none);
  }
}

// Entries go to InstanceDataManager and are not stored in the tree. An entry without both integers
// is skipped and the rest still count.
void DataCenterManager::UpdateInventory(const JsonNode& data) {
  if (data.IsNull()) return;
  auto& instances = InstanceDataManager::GetInstance();
  // An object's names are taken once, not once an entry.
  const std::vector<std::string> names = data.IsObject() ? data.Keys() : std::vector<std::string>();
  for (std::size_t i = 0; i < data.Size(); ++i) {
    const JsonNode entry = data.IsArray() ? data.At(i) : data.Get(names[i]);
    const auto item = entry.Get("itemId").AsInt();
    const auto count = entry.Get("count").AsInt64();
    if (!item || !count) {
      Log::Warning("player data: inventory entry {} has no integer \"itemId\" and \"count\"; skipped", i);
      continue;
    }
    // The count is read as 64 bits and clamped, because a plain cast could change its sign:
    // 3000000000 becomes 2147483647.
    instances.AddInventoryItem(*item, static_cast<int>(std::clamp<std::int64_t>(*count, INT32_MIN, INT32_MAX)));
  }
  // Posted once after the loop, carrying the data as received, skipped entries included.
  NotificationCenter::GetInstance().PostIGBEvents(kInventoryChanged, data.ToJson());
}

// Replaces the whole set: heroes absent from data are gone after the clear. The event waits until
// the last hero is in, so listeners do not see a half-filled set.
void DataCenterManager::InitUserHeros(const JsonNode& data) {
  auto& instances = InstanceDataManager::GetInstance();
  instances.ClearOwnHeroes();
  if (data.IsArray()) {
    for (std::size_t i = 0; i < data.Size(); ++i) instances.UpdateHeroData(data.At(i));
  } else {
    for (const std::string& key : data.Keys()) instances.UpdateHeroData(data.Get(key));
  }
  NotificationCenter::GetInstance().PostIGBEvents(kHeroesChanged);
}

// Picks the messages of type 2 and adds their "params" to the reports gathered so far, then stores
// the whole array under "arena_report". Called on its own, it extends the earlier reports.
void DataCenterManager::UpdateUserMsg(const JsonNode& data) {
  if (data.IsNull()) return;
  for (std::size_t i = 0; i < data.Size(); ++i) {
    const JsonNode message = data.At(i);
    if (message.Get("type").AsInt() != 2) continue;
    JsonNode params = message.Get("params");
    if (!params || !params.IsObject()) {
      Log::Warning("player data: arena report {} has no \"params\" object; skipped", i);
      continue;
    }
    // params is a handle, so the time is also written into the message's own object.
    if (const JsonNode created = message.Get("createTime")) params.Set("createTime", created);
    arenaReports_.Append(params);
  }
  UpdateUserDataByKey("arena_report", arenaReports_);
}

// Rebuilds the list in the order received. Finding kNoRatingFunction switches the rating request
// off; its absence leaves the toggle untouched.
void DataCenterManager::InitFunctionList(const JsonNode& data) {
  FunctionList.clear();
  for (std::size_t i = 0; i < data.Size(); ++i) {
    const auto id = data.At(i).AsInt();
    if (!id) {
      Log::Warning("player data: function list entry {} is not an integer; skipped", i);
      continue;
    }
    FunctionList.push_back(*id);
    if (*id == kNoRatingFunction) services_->SetAskRatingToggle(false);
  }
}

// Groups the activity keys by "activityType". Each rebuild makes new vectors, so a list obtained
// earlier from GetActivityListByType stays as it was.
void DataCenterManager::InitUserActivity(const JsonNode& data) {
  UserActivity.clear();
  for (const std::string& key : data.Keys()) {
    const auto type = data.Get(key).Get("activityType").AsInt();
    if (!type) continue;
    auto& list = UserActivity[*type];
    // Indexing the map creates a null pointer for a type seen for the first time.
    if (!list) list = std::make_shared<std::vector<std::string>>();
    list->push_back(key);
  }
}

// Gives null, not an empty list, for a type without activities; otherwise the caller shares the
// stored vector.
std::shared_ptr<std::vector<std::string>> DataCenterManager::GetActivityListByType(std::int32_t type) const {
  const auto it = UserActivity.find(type);
  return it == UserActivity.end() ? nullptr : it->second;
}

// Merges the changed fields into tasks already stored and skips keys that are not. Each merged
// task is written back under its own path, then the list as a whole, so events bound to either
// path are posted before the scripts are told to refresh.
void DataCenterManager::UpdateTask(const JsonNode& data) {
  JsonNode tasks = GetUserDataByKey("user_task");
  for (const std::string& key : data.Keys()) {
    Log::Message("player data: task {}", key);
    JsonNode task = tasks.Get(key);
    if (!task) continue;
    CopyMembers(data.Get(key), task);
    UpdateUserDataByKey(Joined("user_task", key), task);
  }
  UpdateUserDataByKey("user_task", tasks ? tasks : JsonNode());
  NotificationCenter::GetInstance().PostNotificationToLUA(Events::LUA_EVENT_REFRESH_TASK, nullptr);
}

// Alliance fields absent from data keep their values, since each one is written under its own
// path.
void DataCenterManager::UpdateAlliance(const JsonNode& data) {
  for (const std::string& key : data.Keys()) {
    Log::Message("player data: alliance {}", key);
    UpdateUserDataByKey(Joined("user_alliance", key), data.Get(key));
  }
}

void DataCenterManager::UpdateRecipe(const JsonNode& data) {
  JsonNode recipes = GetUserDataByKey("user_recipe");
  if (recipes) CopyMembers(data, recipes);
  // CopyMembers has already changed the stored object through its handle; this write posts the
  // event bound to "user_recipe".
  UpdateUserDataByKey("user_recipe", recipes ? recipes : JsonNode());
}

// Applies "delete" and "update" in the order Keys gives them, so a suit named in both ends as the
// later one leaves it. The attributes are refreshed after the result is stored.
void DataCenterManager::UpdateSuit(const JsonNode& data) {
  JsonNode suits = GetUserDataByKey("user_suit");
  if (!suits) suits = JsonNode::Object();
  for (const std::string& key : data.Keys()) {
    if (key == "delete") {
      const JsonNode deleted = data.Get(key);
      JsonNode kept = JsonNode::Object();
      for (const std::string& suit : suits.Keys())
        if (!deleted.Get(suit)) kept.Set(suit, suits.Get(suit));
      suits = kept;
    } else if (key == "update") {
      CopyMembers(data.Get(key), suits);
    }
  }
  UpdateUserDataByKey("user_suit", suits);
  services_->RefreshStarSoulAttributes();
}

// Binds key paths to event ids from the table and posts each id as it is bound, which tells
// listeners about data merged while no bindings existed. Rows without a path, and repeats of a
// bound path, post nothing.
void DataCenterManager::ConfigIGBEvents() {
  igbEvents_.clear();
  const BinLoader& tables = BinLoader::Instance();
  const int table = Configs::IgbEvents;
  if (table == kInvalidHandle) {
    Log::Warning("player data: table \"igb_events\" is not loaded; no IGB events are bound");
    return;
  }
  auto& bus = NotificationCenter::GetInstance();
  const int rows = tables.GetObjectCount(table);
  for (int row = 0; row < rows; ++row) {
    const int id = tables.GetIntField(table, row, IgbEventsIndexMapper::id);
    const std::string path = tables.GetString(tables.GetQXStringField(table, row, IgbEventsIndexMapper::dataStruct), table);
    if (path.empty()) continue;
    // A path listed twice keeps its first event.
    if (!igbEvents_.emplace(path, id).second) {
      Log::Warning("player data: key path '{}' is bound to IGB events {} and {}; {} is kept", path, igbEvents_[path], id,
                   igbEvents_[path]);
      continue;
    }
    bus.PostIGBEvents(id);
  }
}

void DataCenterManager::OverrideGFXConfig() {
  // Stays empty unless the override is an array, so the service can tell no override from an empty
  // one. An entry that is not an integer becomes 0, which keeps later entries at their positions.
  std::optional<std::vector<int>> settings;
  if (const JsonNode node = GetUserDataByKey("extra_data&&gfxConfigOverride"); node && node.IsArray()) {
    settings.emplace();
    for (std::size_t i = 0; i < node.Size(); ++i) settings->push_back(node.At(i).AsInt().value_or(0));
  }
  Json info = services_->ApplyDeviceSpecificGraphicsConfig(settings);
  // The message carries an object under "gfxFeatureInfo" even when the service returns something
  // else.
  if (!info.is_object()) info = Json::object();
  services_->Notify("connector.playerHandler.commitDeviceInfo", Json{{"deviceInfo", Json{{"gfxFeatureInfo", std::move(info)}}}});
}

}  // namespace ZarnGamePlay

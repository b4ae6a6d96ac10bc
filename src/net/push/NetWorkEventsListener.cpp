/*
 * Turns the game server's pushes into updates of the player data store, numbered script events and
 * calls on the battle seam. RegisterListener binds the table kRoutes to a client; the bound
 * callbacks just queue work to the main thread, where RunRoute finds the handler by its route. The
 * two match pushes are held during a scene change and run later by ReleaseHeld. The host, the
 * battle seam and the held pushes share one static State that has no lock, so the code around it
 * belongs on the main thread as well.
 */
#include "net/push/NetWorkEventsListener.h"

#include "net/connection/NetWorkConnection.h"
#include "net/data/DataCenterManager.h"
#include "net/pomelo/PomeloClient.h"
#include "net/push/PushServices.h"
#include "platform/engine/Log.h"
#include "platform/io/JsonNode.h"
#include "shell/DoOnMainThread.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/ScriptEventSink.h"
#include "shell/SeamRegistry.h"
#include "shell/ZarnEventArgs.h"

#include <algorithm>
#include <optional>

namespace ZarnGamePlay {
namespace {

using zarn::engine::Log;
using zarn::io::Json;
using zarn::io::JsonNode;
using ZarnNotification::Events;
using ZarnNotification::NotificationCenter;
using ZarnNotification::ScriptArgs;

constexpr int kFriendsCount = 7;  // the channel's custom event for a new friend
constexpr std::string_view kRankMatch = "onRankMatchEvent";
constexpr std::string_view kChaosMatch = "onChaosMatchEvent";

// The host until the start-up library installs one: the base's answers, each
// kind of use reporting once that the seam is not connected.
class DefaultPushHost final : public PushHost {
public:
  // The comma operator runs Noted first and then yields the base's answer; the other overrides
  // work the same way.
  float SceneLoadProgress() override { return Noted(), PushHost::SceneLoadProgress(); }
  void CloseUIPanelByName(const std::string& name) override { Noted(), PushHost::CloseUIPanelByName(name); }
  void ResetTeamInfo() override { Noted(), PushHost::ResetTeamInfo(); }
  void CallScript(const std::string& function, const ScriptArgs* args) override {
    Noted(), PushHost::CallScript(function, args);
  }
  void SendChannelCustomEventToLua(int code) override { Noted(), PushHost::SendChannelCustomEventToLua(code); }

private:
  static void Noted() { ZarnDaemon::SeamRegistry::DefaultUsed(ZarnDaemon::Seam::PushHost); }
};

// Neither pointer is ever null: both start with a default, and SetHost and SetServerBattle put a
// default in place of null. The handlers therefore dereference them unchecked.
struct State {
  std::shared_ptr<PushHost> host = std::make_shared<DefaultPushHost>();
  std::shared_ptr<ServerBattleSeam> battle = std::make_shared<ServerBattleSeam>();
  NetWorkEventsListener::HeldList held;
};

State& S() {
  // Built on first use, so it is ready even for a caller that runs during static initialisation.
  static State state;
  return state;
}

DataCenterManager& Store() { return DataCenterManager::GetInstance(); }

// Script events: with [message], with [message text], with no arguments.
// The scripts get copies as values.
void Post(int id, const JsonNode& message) {
  ScriptArgs args;
  args.elements.emplace_back(message.ToJson());
  NotificationCenter::GetInstance().PostNotificationToLUA(id, &args);
}
std::string Dump(const JsonNode& message) { return message.ToJson().dump(); }
// The scripts get one string holding the JSON text here, but a structured value from Post. Which
// of the two an event uses is part of its contract with the scripts.
void PostText(int id, const JsonNode& message) {
  ScriptArgs args;
  args.elements.emplace_back(Json(Dump(message)));
  NotificationCenter::GetInstance().PostNotificationToLUA(id, &args);
}
void PostNone(int id) { NotificationCenter::GetInstance().PostNotificationToLUA(id, nullptr); }

// A member of an object message; the empty handle for anything else.
JsonNode Field(const JsonNode& message, std::string_view key) { return message.Get(key); }
// The same as a value to store: a new null node where the member is missing.
JsonNode FieldToStore(const JsonNode& message, std::string_view key) {
  JsonNode member = message.Get(key);
  return member ? member : JsonNode();
}
// A value read through its text: the integer 3 and the text "3" are both "3".
std::string TextOf(const JsonNode& node) {
  // Objects and arrays give their JSON text, null gives the empty text, and other values what dump
  // writes, such as "true".
  const Json& value = node.ScalarValue();
  if (node.IsObject() || node.IsArray()) return Dump(node);
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return {};
  return value.dump();
}
// A value that must be a JSON integer.
std::optional<std::int64_t> IntOf(const JsonNode& node) {
  // The number 3 passes; the text "3" and the float 3.0 do not. Handlers that use this for their
  // event type are thus stricter than those that use EventTypeText.
  const Json& value = node.ScalarValue();
  if (value.is_number_integer()) return value.get<std::int64_t>();
  return std::nullopt;
}
// Reads the event type from a number or from text: 3, "3" and "03" all give 3, while "-1", "1.5"
// and a missing member give nothing. The limit of nine digits keeps stoll from throwing on a
// number too large for it.
std::optional<std::int64_t> EventTypeText(const JsonNode& message) {
  const std::string text = TextOf(Field(message, "eventType"));
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
      text.size() > 9)
    return std::nullopt;
  return std::stoll(text);
}

// Reads the array at path (a new one when the node is missing or no array),
// appends value and writes it back, which raises the path's IGB event.
void AppendTo(std::string_view path, const JsonNode& value) {
  JsonNode node = Store().GetUserDataByKey(path);
  if (!node.IsArray()) {
    // A missing or null node is the normal start of a list and gets no warning; a value of another
    // kind is replaced by the new array.
    if (node && !node.IsNull()) Log::Warning("push: \"{}\" is not an array; a new one is made", path);
    node = JsonNode::Array();
  }
  node.Append(value);
  Store().UpdateUserDataByKey(path, node);
}

// A member of an object node, made a new object when missing or no object.
JsonNode ObjectMember(JsonNode& parent, std::string_view key) {
  // A new child is attached to the parent at once. Callers count on the returned handle sharing
  // its node with the parent: OnSecretMissionEvent sets members on it and writes back just the
  // room.
  JsonNode child = parent.Get(key);
  if (!child || !child.IsObject()) {
    child = JsonNode::Object();
    parent.Set(key, child);
  }
  return child;
}
// A new object made here is not yet in the store; the caller has to write it back with
// UpdateUserDataByKey.
JsonNode ObjectAt(std::string_view path) {
  JsonNode node = Store().GetUserDataByKey(path);
  return node && node.IsObject() ? node : JsonNode::Object();
}

// Looks at a push apart from its route: through onCommon on a live client, and ahead of the
// route's handler in Dispatch. Just the integer 1 asks for the update; the text "1" does not.
void OnUpdateCacheEvent(const JsonNode& message) {
  Log::Message("this is onCommon");
  if (IntOf(Field(message, "__cacheEvent")) == 1) S().host->Request("connector.playerHandler.updateCacheEvent");
}

void OnNewFriend(const JsonNode& message) {
  Log::Debug("OnNewFriend: {}", Dump(message));
  // The list is updated before the event is posted, so a script that reads it on event 73 finds
  // the new friend.
  AppendTo("user_sns&&friendList", message);
  Post(73, message);
  S().host->SendChannelCustomEventToLua(kFriendsCount);
}

// Merges one change into the stored room. For example {"type": 3, "uid": 7, "isReady": true} sets
// membersInfo["7"].isReady to true and leaves the other members alone. An unknown type changes
// nothing in the room, yet the room is still written back and event 2 posted.
void OnSecretMissionEvent(const JsonNode& message) {
  Log::Debug("OnSecretMissionEvent: {}", Dump(message));
  JsonNode room = ObjectAt(DataCenterManager::IZ_ROOM_INFO);
  // A lambda, so that the member's entry is made just in the branches that write to it; otherwise
  // an unknown type would leave an empty member behind.
  auto member = [&]() {
    JsonNode members = ObjectMember(room, "membersInfo");
    return ObjectMember(members, TextOf(Field(message, "uid")));
  };
  switch (IntOf(Field(message, "type")).value_or(0)) {
    case 5: member().Set("heros", FieldToStore(message, "heros")); break;
    case 3: member().Set("isReady", FieldToStore(message, "isReady")); break;
    case 1: {
      JsonNode nodes = ObjectMember(room, "nodes");
      nodes.Set(TextOf(Field(message, "nodeId")), FieldToStore(message, "state"));
      // punishTime and box keep their stored values when the push lacks them, whereas a missing
      // state is stored as null.
      if (const JsonNode* punish = message.Member("punishTime")) room.Set("punishTime", *punish);
      if (const JsonNode* box = message.Member("box")) member().Set("box", *box);
      break;
    }
    default: break;
  }
  Store().UpdateUserDataByKey(DataCenterManager::IZ_ROOM_INFO, room);
  Post(2, message);
}

void OnSendMessage(const JsonNode&) { Log::Message("----OnSendMessage----"); }

// Goes to the listeners of PostNotification and not to the scripts, and stores nothing.
void OnRoomInfoChange(const JsonNode& message) {
  ZarnNotification::ZarnEventArgs args;
  args.Data().Add(ZarnNotification::ArgKeys::players, Field(message, "players").ToJson());
  NotificationCenter::GetInstance().PostNotification(Events::ROOM_INFO_CHANGE, nullptr, &args);
}

// One push may carry several of these parts; they are handled independently and in this order, and
// a part that is missing is skipped.
void OnNewData(const JsonNode& message) {
  Log::Debug("OnNewData: {}", Dump(message));
  if (!message.IsObject()) return;
  if (const JsonNode* msgs = message.Member("user_msg")) {
    for (std::size_t i = 0; i < msgs->Size() && msgs->IsArray(); ++i) {
      const JsonNode msg = msgs->At(i);
      // Counts messages of type 2 unless isAttack is the integer 1; a message without params or
      // isAttack is counted too.
      if (IntOf(Field(msg, "type")) == 2 && IntOf(Field(Field(msg, "params"), "isAttack")) != 1) ++Store().ArenaReportCount;
    }
    Store().UpdateUserMsg(*msgs);
  }
  if (const JsonNode* wish = message.Member("wish")) {
    Store().UpdateUserDataByKey("user_sns&&wishList", *wish);
    PostNone(112);
  }
  if (const JsonNode* gift = message.Member("giveEnergy")) {
    JsonNode sns = ObjectAt("user_sns");
    JsonNode giving = ObjectMember(sns, "givingList");
    JsonNode energy = giving.Get("energy");
    if (!energy || !energy.IsArray()) energy = JsonNode::Array();
    // A stored count of 4 becomes 5; a missing or unreadable one becomes 1. The count is advanced
    // by itself and not taken from the length of the energy list.
    const auto count = giving.Get("energyCount") ? giving.Get("energyCount").AsInt64().value_or(0) + 1 : 1;
    energy.Append(*gift);
    giving.Set("energy", energy);
    giving.Set("energyCount", JsonNode::Scalar(Json(count)));
    sns.Set("givingList", giving);
    Store().UpdateUserDataByKey("user_sns", sns);
    // An update raises the event of its own path, so the giving list is written once within
    // user_sns and once under its own path.
    Store().UpdateUserDataByKey("user_sns&&givingList", giving);
    PostNone(30);
  }
  if (const JsonNode* apply = message.Member("applyFriend")) {
    Log::Debug("applyFriend: {}", Dump(message));
    ScriptArgs args;
    // The first element tells the uses of event 53 apart: 6 for a friend request here, 5 for a
    // system message in OnChat. It is posted before the request enters applyList, event 74 after
    // it.
    args.elements.emplace_back(Json(6));
    args.elements.emplace_back(apply->ToJson());
    NotificationCenter::GetInstance().PostNotificationToLUA(53, &args);
    AppendTo("user_sns&&applyList", *apply);
    PostNone(74);
  }
  if (const JsonNode* mail = message.Member("user_mail")) {
    Store().UpdateUserDataByKey("user_mail", *mail);
    PostNone(111);
  }
  // The presence of the member is what counts: the stored number becomes 1 whatever its value was,
  // with no adding up.
  if (message.Member("applyAlliance")) Store().UpdateUserDataByKey("user_alliance&&newApplyNum", Json(1));
}

// Groups private messages by sender, with suid as the key: the number 12 and the text "12" reach
// the same entry. The name and avatar come from the message that created the entry; later messages
// just add a line to its chat.
void OnPrivateChat(const JsonNode& message) {
  const std::string sender = TextOf(Field(message, "suid"));
  JsonNode chat = ObjectAt("chat");
  JsonNode privateChat = ObjectMember(chat, "private_chat");
  JsonNode entry = privateChat.Get(sender);
  if (entry && entry.IsObject()) {
    JsonNode lines = entry.Get("chat");
    if (!lines || !lines.IsArray()) lines = JsonNode::Array();
    lines.Append(message);
    entry.Set("chat", lines);
  } else {
    entry = JsonNode::Object();
    JsonNode lines = JsonNode::Array();
    lines.Append(message);
    entry.Set("chat", lines);
    entry.Set("roleName", FieldToStore(message, "sname"));
    entry.Set("avatar", FieldToStore(message, "avatar"));
    privateChat.Set(sender, entry);
  }
  Log::Debug("chat: {}", Dump(chat));
  Store().UpdateUserDataByKey("chat", chat);
  // Written a second time under its own path, as that path has its own update event.
  Store().UpdateUserDataByKey("chat&&private_chat", privateChat);
}

// The channel type chooses the list that the message joins. An unknown channel joins none, but
// event 1 is posted for it all the same.
void OnChat(const JsonNode& message) {
  Log::Debug("OnChat: {}", Dump(message));
  switch (IntOf(Field(message, "channelType")).value_or(0)) {
    case 1:
      AppendTo("chat&&system_chat", message);
      if (IntOf(Field(message, "type")) == 8) {
        ScriptArgs args;
        args.elements.emplace_back(Json(5));
        args.elements.emplace_back(message.ToJson());
        NotificationCenter::GetInstance().PostNotificationToLUA(53, &args);
      }
      break;
    case 2: AppendTo("chat&&zone_chat", message); break;
    case 3: AppendTo("chat&&team_request", message); break;
    case 4: AppendTo("chat&&alliance_chat", message); break;
    case 5: AppendTo("chat&&team_chat", message); break;
    case 6: OnPrivateChat(message); break;
    default: break;
  }
  Post(1, message);
}

// Types 1 and 2 reach the scripts as JSON text, 3 to 5 as a value and 6 without arguments. For 1
// the team info is stored, and for 2 it is reset, before the scripts hear of it.
void OnTeamEvent(const JsonNode& message) {
  Log::Debug("OnTeamEvent: {}", Dump(message));
  switch (EventTypeText(message).value_or(0)) {
    case 1:
      Store().UpdateUserDataByKey("team&&info", message);
      PostText(11, message);
      break;
    case 2:
      S().host->ResetTeamInfo();
      PostText(14, message);
      break;
    case 3: Post(18, message); break;
    case 4: Post(15, message); break;
    case 5: Post(17, message); break;
    case 6: PostNone(33); break;
    default: break;
  }
}

void OnTeamMissionEvent(const JsonNode& message) {
  ServerBattleSeam& battle = *S().battle;
  // Read once before the switch, because case 5 changes the stage. Types 5 and 7 are ignored,
  // event included, unless the battle's UDP stage is Connected.
  const bool connected = battle.CurrentUDPStage() == ServerBattleSeam::Stage::Connected;
  switch (EventTypeText(message).value_or(0)) {
    case 1: PostText(21, message); break;
    case 2: PostText(22, message); break;
    case 3: PostText(23, message); break;
    case 4: PostNone(24); break;
    case 5:
      if (!connected) break;
      // With the stage back at None, a repeated push of type 5 does not end the battle twice.
      battle.SetCurrentUDPStage(ServerBattleSeam::Stage::None);
      battle.EndBattle();
      PostText(25, message);
      Store().UpdateUserDataByKey(DataCenterManager::IZ_MEMBER_INFO, Json());
      break;
    case 6: PostText(26, message); break;
    case 7:
      if (!connected) break;
      // The end report runs before EndBattle; this case leaves the stage for the battle seam to
      // manage.
      battle.ExcuteBattleEndReport(nullptr);
      battle.EndBattle();
      PostText(28, message);
      break;
    default: break;
  }
}

void OnMatchEvent(const JsonNode& message) {
  const auto type = EventTypeText(message);
  // An empty optional equals no number, so an unreadable type posts nothing.
  if (type == 1) PostText(31, message);
  if (type == 2) PostText(32, message);
}

void OnRaceChallengeEvent(const JsonNode& message) {
  const auto type = IntOf(Field(message, "eventType"));
  // Types 1 to 5 become events 121 to 125, so 3 posts 123. The range is checked before the cast,
  // which keeps other numbers from reaching the events next to these.
  if (type && *type >= 1 && *type <= 5) Post(120 + static_cast<int>(*type), message);
}

// RunRoute holds this push until the scene has loaded. The loading panel is closed and the battle
// end report run before the scripts get event 101.
void OnRankMatchEvent(const JsonNode& message) {
  if (EventTypeText(message) != 1) return;
  S().host->CloseUIPanelByName("RankingBattleLoadingPanel");
  S().battle->ExcuteBattleEndReport(nullptr);
  PostText(101, message);
}

void OnChaosMatchEvent(const JsonNode& message) {
  if (EventTypeText(message) == 1) PostText(102, message);
}

// Type 4 prepares the battle data in every case, types 1 and 7 just when StartHandleBattleEvents
// returns false. In both branches the data is prepared and room_info stored before the UDP client
// is created from the message; its second argument is true for type 7 alone.
void OnBattleEvent(const JsonNode& message) {
  ServerBattleSeam& battle = *S().battle;
  const auto type = IntOf(Field(message, "eventType"));
  if (type == 4) {
    Store().UpdateUserDataByKey("instance_zone&&room_info", message);
    battle.InitBattleData();
    battle.CreatBattleUDPClient(message.ToJson(), false);
  } else if (type == 1 || type == 7) {
    if (!battle.StartHandleBattleEvents()) battle.InitBattleData();
    Store().UpdateUserDataByKey("instance_zone&&room_info", message);
    battle.CreatBattleUDPClient(message.ToJson(), type == 7);
  }
}

void OnAllianceChange(const JsonNode& message) {
  Log::Debug("OnAllianceChange:  {}", Dump(message));
  if (const JsonNode* alliance = message.Member("user_alliance")) {
    // Stored member by member, so what the push leaves out keeps its stored value and a path below
    // user_alliance gets its own update. The __cacheEvent marker is not alliance data and stays
    // out of the store.
    if (alliance->IsObject())
      for (const std::string& key : alliance->Keys()) {
        if (key == "__cacheEvent") continue;
        Log::Message("user_alliance key: {}", key);
        Store().UpdateUserDataByKey("user_alliance&&" + key, alliance->Get(key));
      }
    PostNone(87);
  }
  const JsonNode stored = Store().GetUserDataByKey("user_alliance");
  Log::Debug("user_alliance: {}", stored ? Dump(stored) : "null");
}

// Marks achievements as reached: {"missionId": 12, "achievement": [3, 5]} adds "3": 1 and "5": 1
// under "12". Earlier marks stay, a repeated id changes nothing, and entries that are not integers
// are skipped.
void OnAreaAchievement(const JsonNode& message) {
  constexpr std::string_view path = "user_mission&&mission5PAchievement";
  JsonNode achievements = ObjectAt(path);
  JsonNode mission = ObjectMember(achievements, TextOf(Field(message, "missionId")));
  const JsonNode ids = Field(message, "achievement");
  for (std::size_t i = 0; i < ids.Size() && ids.IsArray(); ++i) {
    const Json& id = ids.At(i).ScalarValue();
    if (id.is_number_integer()) mission.Set(id.dump(), JsonNode::Scalar(Json(1)));
  }
  Store().UpdateUserDataByKey(path, achievements);
  Log::Debug("user_mission: {}", Dump(achievements));
}

using Handler = void (*)(const JsonNode&);
// The handler is a plain function pointer, so the lambdas in kRoutes cannot capture; they reach
// shared data through S() and Store().
struct Route {
  std::string_view name;
  Handler handler;
};

// The routes in binding order.
constexpr Route kRoutes[] = {
    {"onNewFriend", OnNewFriend},
    {"onSecretMissionEvent", OnSecretMissionEvent},
    {"onSendMessage", OnSendMessage},
    {"onRoomInfoChange", OnRoomInfoChange},
    {"onNewData", OnNewData},
    {"onChat", OnChat},
    {"onTeamEvent", OnTeamEvent},
    {"onTeamMissionEvent", OnTeamMissionEvent},
    {"onMatchEvent", OnMatchEvent},
    {"onRaceChallengeEvent", OnRaceChallengeEvent},
    {kRankMatch, OnRankMatchEvent},
    {kChaosMatch, OnChaosMatchEvent},
    {"onBattleEvent", OnBattleEvent},
    {"onAllianceItemDonate", [](const JsonNode& m) { Post(3, m); }},
    {"onFriendInfo", [](const JsonNode& m) { Post(4, m); }},
    {"onAllianceChange", OnAllianceChange},
    {"onRichManEvent", [](const JsonNode& m) { PostText(132, m); }},
    {"onMineCave", [](const JsonNode& m) { PostText(135, m); }},
    {"onDailyHeartCoin",
     [](const JsonNode& m) { Store().UpdateUserDataByKey("extra_data&&dailyHeartCoinCount", FieldToStore(m, "dailyHeartCoinCount")); }},
    {"onAbortBattle", [](const JsonNode&) { PostNone(138); }},
    {"onAreaAchievement", OnAreaAchievement},
};

// Names are compared exactly, case included; an unknown route gives null, which the callers treat
// as nothing to do.
Handler HandlerOf(std::string_view route) {
  for (const Route& r : kRoutes)
    if (r.name == route) return r.handler;
  return nullptr;
}

bool IsHeldRoute(std::string_view route) { return route == kRankMatch || route == kChaosMatch; }

// Keeps the first push of a route and drops later ones until the release. DelayExcuteListenersJson
// depends on this, since the route is its key and a second push would overwrite the first.
void Hold(const std::string& route, const JsonNode& message) {
  auto& held = S().held;
  if (std::any_of(held.begin(), held.end(), [&](const auto& entry) { return entry.first == route; })) {
    Log::Warning("push: {} already holds a push during the scene change; this one is dropped: {}", route, Dump(message));
    return;
  }
  held.emplace_back(route, message);
}

// Runs a route's handler, holding the match pushes while a scene change is
// under way. A handler that throws is logged and the next push goes on.
void RunRoute(const std::string& route, const JsonNode& message) {
  Handler handler = HandlerOf(route);
  if (!handler) return;
  // The scene change counts as over at a progress of 1.0; at 0.9 a match push is still held.
  if (IsHeldRoute(route) && S().host->SceneLoadProgress() < 1.0F) {
    Hold(route, message);
    return;
  }
  try {
    handler(message);
  } catch (const std::exception& e) {
    Log::Error("push: the handler of {} failed: {}", route, e.what());
  }
}

// Calls the handlers directly and not through RunRoute, so a released push runs whatever the load
// progress is. The try stands inside the loop: one failing handler does not cost the others their
// push.
void ReleaseHeld() {
  // Taken out first: a handler may hold again or register anew.
  NetWorkEventsListener::HeldList held;
  held.swap(S().held);
  for (const auto& [route, message] : held) try {
      if (Handler handler = HandlerOf(route)) handler(message);
    } catch (const std::exception& e) {
      Log::Error("push: the held push of {} failed: {}", route, e.what());
    }
}

// Null when there is no connection. The shared pointer keeps the client alive while routes are
// being bound to it.
std::shared_ptr<PomeloClient> CurrentClient() {
  NetWorkConnection* connection = NetWorkConnection::Instance();
  return connection ? connection->GetPomeloClient() : nullptr;
}

}  // namespace

// Sends an empty object and passes no callback, so the reply is not looked at. DefaultPushHost
// does not override this, so it works without an installed host too.
void PushHost::Request(const std::string& route) {
  if (NetWorkConnection* connection = NetWorkConnection::Instance()) connection->Request(route, Json::object(), nullptr);
  else Log::Warning("push: no connection for the request {}", route);
}

// Built from kRoutes on the first call and kept, so the returned reference stays valid.
const std::vector<std::string>& NetWorkEventsListener::Routes() {
  static const std::vector<std::string> routes = [] {
    std::vector<std::string> names;
    for (const Route& r : kRoutes) names.emplace_back(r.name);
    return names;
  }();
  return routes;
}

// Null brings the default host back.
void NetWorkEventsListener::SetHost(std::shared_ptr<PushHost> host) {
  S().host = host ? std::move(host) : std::make_shared<DefaultPushHost>();
}
void NetWorkEventsListener::SetServerBattle(std::shared_ptr<ServerBattleSeam> battle) {
  S().battle = battle ? std::move(battle) : std::make_shared<ServerBattleSeam>();
}
// The reference is good until SetHost replaces the host, so fetch it anew for each use instead of
// keeping it.
PushHost& NetWorkEventsListener::Host() { return *S().host; }
ServerBattleSeam& NetWorkEventsListener::ServerBattle() { return *S().battle; }

void NetWorkEventsListener::RegisterListener() {
  if (auto client = CurrentClient()) RegisterListener(*client);
  else Log::Warning("push: no game-server client to register the routes on");
}

// Pushes held for an earlier connection are logged and discarded first, so that they cannot run
// against the state of the new one.
void NetWorkEventsListener::RegisterListener(PomeloClient& client) {
  for (const auto& [route, message] : S().held)
    Log::Warning("push: a new connection discards the held push of {}: {}", route, Dump(message));
  S().held.clear();
  client.onCommon([](const JsonNode& message) {
    ZarnDaemon::DoOnMainThread::EnqueueToMainThread([message] { OnUpdateCacheEvent(message); });
  });
  for (const Route& r : kRoutes) {
    std::string route(r.name);
    // The protocol raises pushes on its network executor, while the handlers need the main thread.
    // Route and message are captured by value because the queued work runs after this callback has
    // returned.
    client.on(route, [route](const JsonNode& message) {
      ZarnDaemon::DoOnMainThread::EnqueueToMainThread([route, message] { RunRoute(route, message); });
    });
  }
  // Called last, when the built-in routes are already bound.
  S().host->CallScript(kRegisterForLua, nullptr);
}

void NetWorkEventsListener::ExcuteDelayListener() { ReleaseHeld(); }

void NetWorkEventsListener::OnSceneLoadCompleted() {
  // While a battle is pending the pushes stay held; ExcuteDelayListener releases them without this
  // check.
  if (S().battle->IsBattlePending()) return;
  ReleaseHeld();
}

void NetWorkEventsListener::RegisteCustomListenerForLua(const std::string& eventName) {
  if (auto client = CurrentClient()) RegisteCustomListenerForLua(*client, eventName);
  else Log::Warning("push: no game-server client for the scripts' routes");
}

// Takes the route names as the text of a JSON array, such as ["onA", "onB"]. These pushes do not
// pass through RunRoute, so a scene change does not hold them.
void NetWorkEventsListener::RegisteCustomListenerForLua(PomeloClient& client, const std::string& eventName) {
  // The last argument turns exceptions off: malformed text gives a discarded value, which the next
  // check catches.
  const Json routes = Json::parse(eventName, nullptr, false);
  if (routes.is_discarded() || routes.is_null()) {
    Log::Warning("push: the scripts' route list is no JSON value: {}", eventName);
    return;
  }
  if (!routes.is_array()) {
    Log::Warning("push: the scripts' route list is no array: {}", eventName);
    return;
  }
  for (const Json& name : routes) {
    // A name that is no string is used by its JSON text, so 5 binds the route "5"; null binds the
    // empty route.
    std::string route = name.is_string() ? name.get<std::string>() : name.is_null() ? std::string() : name.dump();
    client.on(route, [route](const JsonNode& message) {
      ZarnDaemon::DoOnMainThread::EnqueueToMainThread([route, message] {
        ScriptArgs args;
        // One script function serves all of these routes, so the route goes along as the first
        // argument.
        args.elements.emplace_back(Json(route));
        args.elements.emplace_back(message.ToJson());
        S().host->CallScript(kLuaCallback, &args);
      });
    });
  }
}

const NetWorkEventsListener::HeldList& NetWorkEventsListener::DelayExcuteListeners() { return S().held; }

Json NetWorkEventsListener::DelayExcuteListenersJson() {
  Json held = Json::object();
  for (const auto& [route, message] : S().held) held[route] = message.ToJson();
  return held;
}

// Replaces the held pushes; a value that is no object just empties the list. Route names are not
// checked here: one without a handler is kept and then passed over on release.
void NetWorkEventsListener::SetDelayExcuteListeners(const Json& held) {
  S().held.clear();
  if (!held.is_object()) return;
  for (const auto& [route, message] : held.items()) Hold(route, JsonNode::FromJson(message));
}

// Runs at once on the calling thread, without the queue that live pushes go through, so call it on
// the main thread. The match pushes can still be held.
void NetWorkEventsListener::Dispatch(const std::string& route, const JsonNode& message) {
  OnUpdateCacheEvent(message);
  RunRoute(route, message);
}

void NetWorkEventsListener::Dispatch(const std::string& route, const Json& message) {
  Dispatch(route, JsonNode::FromJson(message));
}

}  // namespace ZarnGamePlay

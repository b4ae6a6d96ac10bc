/*
 * Publishes the network layer to the Lua scripts. RegisterNetWorkBindings adds an enum and the
 * classes to the given Lua state, each under a namespace and a name. Most members are bound
 * directly; where a C++ type needs another form in a script, a small lambda or helper converts it,
 * so states travel as integers and maps as JSON objects. The server regions and the gateway hosts
 * are static members, so scripts and C++ work on the same values.
 */
#include "net/connection/NetWorkBindings.h"

#include "net/connection/CheckPingSignal.h"
#include "net/connection/GameServerConfig.h"
#include "net/connection/NetWorkConnection.h"
#include "net/connection/SwitchNetworkRoute.h"
#include "net/connection/UserAvatarFormData.h"
#include "net/pomelo/PomeloClient.h"
#include "platform/script/Class.h"
#include "platform/script/EngineHandlePolicy.h"
#include "platform/script/Enum.h"
#include "platform/script/ScriptJson.h"

namespace {

using ZarnGamePlay::NetWorkConnection;
using zarn::io::Json;
using State = NetWorkConnection::GameServerState;

// Zones by region as the scripts see them: {region = {zone, ...}}.
Json ZonesJson(const NetWorkConnection& net) {
  // JSON keys are text, so region 3 with zones 1 and 2 becomes {"3": [1, 2]}. Starting from an
  // object keeps an empty map an empty object. The result is built anew on each call, and changing
  // it does not change net.Zones.
  Json out = Json::object();
  for (const auto& [region, zones] : net.Zones) out[std::to_string(region)] = zones;
  return out;
}
// Built like ZonesJson, but with the stored entry itself under each id, so id 7 is found under the
// key "7".
Json RecommendJson(const NetWorkConnection& net) {
  Json out = Json::object();
  for (const auto& [id, zone] : net.RecommendZones) out[std::to_string(id)] = zone;
  return out;
}

}  // namespace

void RegisterNetWorkBindings(lua_State* L) {
  // These numbers are written out by hand, while CurrentGameServerState below casts straight
  // between int and the C++ enum. A state added or renumbered there must be changed here too, or
  // scripts will compare against the wrong number.
  zarn::script::Enum(L, "ZarnGamePlay", "GameServerState",
                     {{"None", 0}, {"StartConnect", 1}, {"Connecting", 2}, {"Connected", 3}, {"Disconnect", 4}});

  using RequestData = NetWorkConnection::RequestData;
  zarn::script::Class<RequestData>(L, "ZarnGamePlay", "RequestData")
      .Constructor<>()
      .Property("route", &RequestData::route)
      .Property("transId", &RequestData::transId)
      .Property("data", &RequestData::data);

  // No constructor is registered, so scripts reach the connection through Instance, which is
  // looked up on each read and wrapped in a Handle. The quoted names are what scripts use, odd
  // spellings such as "InitPlarformInfo" and "VeideoLink" included, so change one only together
  // with its scripts. CurrentGameServerState is cast without a range check: a script must write
  // one of the enum's numbers, 0 to 4.
  zarn::script::Class<NetWorkConnection>(L, "ZarnGamePlay", "NetWorkConnection")
      .StaticProperty("Instance", [] { return zarn::engine::Handle<NetWorkConnection>(NetWorkConnection::Instance()); })
      .StaticField("HTTP_URL", &NetWorkConnection::HTTP_URL)
      .StaticField("CONFIG_URL", &NetWorkConnection::CONFIG_URL)
      .StaticField("LOCALE_URL", &NetWorkConnection::LOCALE_URL)
      .StaticField("GATE_WAY_URL", &NetWorkConnection::GATE_WAY_URL)
      .StaticField("HTTP_ACCOUNT_URL", &NetWorkConnection::HTTP_ACCOUNT_URL)
      .StaticField("AVATAR_URL", &NetWorkConnection::AVATAR_URL)
      .StaticField("NOTIFY_TRANSID", &NetWorkConnection::NOTIFY_TRANSID)
      .StaticField("Recommend_Server_Count", &NetWorkConnection::Recommend_Server_Count)
      .StaticMethod("ConfigNetworkURL", [] { NetWorkConnection::ConfigNetworkURL(); })
      .StaticProperty("TimeStap", &NetWorkConnection::TimeStap)
      .StaticProperty("AppId", &NetWorkConnection::AppId)
      .Property("Locale", &NetWorkConnection::Locale)
      .Property("Channel", &NetWorkConnection::Channel)
      .Property("UserId", &NetWorkConnection::UserId)
      .Property("UUID", &NetWorkConnection::UUID)
      .Property("Token", &NetWorkConnection::Token)
      .Property("Zone", &NetWorkConnection::Zone)
      .Property("AuthToken", &NetWorkConnection::AuthToken)
      .Property("UID", &NetWorkConnection::UID)
      .Property("Connector", &NetWorkConnection::Connector)
      .Property("IsInGame", &NetWorkConnection::IsInGame)
      .Property("SwitchedNetworkId", &NetWorkConnection::SwitchedNetworkId)
      .Property("IsZoneLocked", &NetWorkConnection::IsZoneLocked)
      .Property("StaticConfigLoaded", &NetWorkConnection::StaticConfigLoaded)
      .Property("Announcement", &NetWorkConnection::Announcement)
      .Property("GameOnLineTime", &NetWorkConnection::GameOnLineTime)
      .Property("GameInBackendDuration", &NetWorkConnection::GameInBackendDuration)
      .Property(
          "CurrentGameServerState", [](const NetWorkConnection& n) { return static_cast<int>(n.CurrentGameServerState()); },
          [](NetWorkConnection& n, int state) { n.SetCurrentGameServerState(static_cast<State>(state)); })
      .ReadOnly("Zones", &ZonesJson)
      .ReadOnly("RecommendZones", &RecommendJson)
      .ReadOnly("PatchUrl", [](const NetWorkConnection& n) { return n.PatchUrl(); })
      .ReadOnly("VeideoLink", [](const NetWorkConnection& n) { return n.VeideoLink(); })
      .ReadOnly("Sig", [](const NetWorkConnection& n) { return n.Sig(); })
      .Method("ShowSwitchNetworkPanel", &NetWorkConnection::ShowSwitchNetworkPanel)
      .Method("DoSwitchNetworkJob", &NetWorkConnection::DoSwitchNetworkJob)
      .Method("InitGameNetWork", &NetWorkConnection::InitGameNetWork)
      .Method("InitGame", &NetWorkConnection::InitGame)
      .Method("CheckMinClientVersion", &NetWorkConnection::CheckMinClientVersion)
      .Method("InitPlarformInfo", &NetWorkConnection::InitPlarformInfo)
      .Method("ShouldSwitchServer", [](const NetWorkConnection&) { return NetWorkConnection::ShouldSwitchServer(); })
      .Method("ReadyToInitPomelo", &NetWorkConnection::ReadyToInitPomelo)
      .Method("ReConnectNetWork", &NetWorkConnection::ReConnectNetWork)
      .Method("DisConnectNetWork", &NetWorkConnection::DisConnectNetWork)
      .Method("OnNetWorkStateChanged",
              [](NetWorkConnection& n, int state) { n.OnNetWorkStateChanged(static_cast<ZarnGamePlay::NetWorkState>(state)); })
      .Method("LogoutGame", &NetWorkConnection::LogoutGame)
      .Method("GetPomeloClient", &NetWorkConnection::GetPomeloClient)
      .Method("Request",
              [](NetWorkConnection& n, const std::string& route, const Json& data, ZarnGamePlay::HttpCallback action) {
                // The callback is the lambda's own parameter and is not used again, so it can be
                // moved on.
                n.Request(route, data, std::move(action));
              })
      .Method("CheckRequestQueue", &NetWorkConnection::CheckRequestQueue)
      .Method("RequestTimeOut", &NetWorkConnection::RequestTimeOut)
      .Method("Notify", &NetWorkConnection::Notify);

  using ZarnGamePlay::GameServerConfig;
  using ServerInfo = GameServerConfig::ServerInfo;
  // Scripts create one, fill it and pass it to AddServerInfo. ID starts at 0, so an entry whose ID
  // was not set is stored as region 0.
  zarn::script::Class<ServerInfo>(L, "ZarnGamePlay", "ServerInfo")
      .Constructor<>()
      .Property("ID", &ServerInfo::ID)
      .Property("Name", &ServerInfo::Name)
      .Property("URL", &ServerInfo::URL)
      .Property("UTC", &ServerInfo::UTC);
  // Kept in a variable because the macro below adds the host fields after this chain has ended.
  auto config = zarn::script::Class<GameServerConfig>(L, "ZarnGamePlay", "GameServerConfig");
  // AddServerInfo stores a copy under the info's ID: a second one with the same ID replaces the
  // first, and later changes to the script's object do not reach the table.
  config.StaticMethod("InitServerConfig", &GameServerConfig::InitServerConfig)
      .StaticMethod("AddServerInfo", [](const ServerInfo& info) { GameServerConfig::ServerConfig[info.ID] = info; })
      .StaticMethod("GetServerInfo",
                    [](int id) {
                      // Uses find because operator[] would insert an empty region for an unknown
                      // id and raise ServerCount. An unknown id returns a default ServerInfo, with
                      // ID 0 and empty texts.
                      const auto found = GameServerConfig::ServerConfig.find(id);
                      return found == GameServerConfig::ServerConfig.end() ? ServerInfo{} : found->second;
                    })
      .StaticProperty("ServerCount", [] { return static_cast<int>(GameServerConfig::ServerConfig.size()); });
// Takes the script name from the member name, so the two cannot differ. The semicolon is part of
// the macro, which is why the uses below stand side by side without one. A new host needs a static
// string in GameServerConfig and an entry here.
#define ZARN_GATEWAY_HOST(name) config.StaticField(#name, &GameServerConfig::name);
  ZARN_GATEWAY_HOST(GATE_WAY_URL_DEBUG) ZARN_GATEWAY_HOST(GATE_WAY_URL_TEST) ZARN_GATEWAY_HOST(GATE_WAY_URL_VERSIONREVIEW)
  ZARN_GATEWAY_HOST(GATE_WAY_URL_PUBLIC_TEST) ZARN_GATEWAY_HOST(GATE_WAY_URL_PUBLIC_PREVIEW)
  ZARN_GATEWAY_HOST(GATE_WAY_URL_PUBLIC_TW) ZARN_GATEWAY_HOST(GATE_WAY_URL_PUBLIC_TWTEST1)
  ZARN_GATEWAY_HOST(GATE_WAY_URL_PUBLIC_TWTEST2) ZARN_GATEWAY_HOST(GATE_WAY_URL_PUBLIC_TWTEST3)
  ZARN_GATEWAY_HOST(GATE_WAY_URL_PUBLIC_EUROPE) ZARN_GATEWAY_HOST(GATE_WAY_URL_PUBLIC_TAPTAP)
  ZARN_GATEWAY_HOST(GATE_WAY_URL_PUBLIC_VN_TEST) ZARN_GATEWAY_HOST(GATE_WAY_URL_KOREA)
  ZARN_GATEWAY_HOST(GATE_WAY_URL_KOREA_TEST1) ZARN_GATEWAY_HOST(GATE_WAY_URL_KOREA_TEST2)
#undef ZARN_GATEWAY_HOST

  using ZarnGamePlay::UserAvatarFormData;
  zarn::script::Class<UserAvatarFormData>(L, "ZarnGamePlay", "UserAvatarFormData")
      .Constructor<>()
      .Method("SetItem", [](UserAvatarFormData& form, const std::string& key, const Json& value) {
        // Text is stored as it is, since dumping it as JSON would add quotes; other values become
        // their JSON text, so 12 is stored as "12".
        form.SetItem(key, value.is_string() ? value.get<std::string>() : zarn::io::DumpJson(value));
      })
      .Method("Clear", &UserAvatarFormData::Clear)
      .Property(
          "data",
          [](const UserAvatarFormData& form) {
            // The form keeps a sequence of pairs, which can hold a name twice; in this object the
            // later text wins.
            Json out = Json::object();
            for (const auto& [name, text] : form.data) out[name] = text;
            return out;
          },
          [](UserAvatarFormData& form, const Json& fields) {
            // Assigning replaces the whole form, and a value that is not an object just empties
            // it. Values become text as in SetItem: {"id": 7} gives the pair "id" and "7".
            form.data.clear();
            if (fields.is_object())
              for (const auto& [name, text] : fields.items())
                form.data.emplace_back(name, text.is_string() ? text.get<std::string>() : zarn::io::DumpJson(text));
          });

  // Scripts only need to call Init; the component's own OnFrame keeps the pings going afterwards.
  zarn::script::Class<ZarnAux::CheckPingSignal>(L, "ZarnAux", "CheckPingSignal")
      .Method("Init", &ZarnAux::CheckPingSignal::Init);
  zarn::script::Class<ZarnAux::SwitchNetworkRoute>(L, "ZarnAux", "SwitchNetworkRoute")
      .Method("OnToggleChange", &ZarnAux::SwitchNetworkRoute::OnToggleChange)
      .Method("OnConfirmed", &ZarnAux::SwitchNetworkRoute::OnConfirmed);
}

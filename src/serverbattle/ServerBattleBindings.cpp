/*
 * Exposes the battle room client to Lua. The static members look up the client's single instance
 * on every call, so scripts never hold it themselves, while the PomeloUdpClient methods act on the
 * object a script got from UdpClient. One call registers the stage enumeration, both classes and
 * then the manager's bindings on the same Lua state.
 */
#include "serverbattle/ServerBattleBindings.h"

#include "platform/io/Bytes.h"
#include "platform/script/Class.h"
#include "platform/script/Enum.h"
#include "platform/script/ScriptJson.h"
#include "serverbattle/PomeloUdpClient.h"
#include "serverbattle/ServerBattleManagerBindings.h"
#include "serverbattle/ServerBattleUDPClient.h"

#include <string>

namespace ZarnServerBattle {

void RegisterServerBattleBindings(lua_State* L) {
  using C = ServerBattleUDPClient;
  // These values match the 0 to 2 range that the CurrentUDPStage setter accepts; a new stage needs
  // both changed.
  zarn::script::Enum(L, "ZarnServerBattle", "BattleUDPStage", {{"None", 0}, {"Connecting", 1}, {"Connected", 2}});
  zarn::script::Class<C>(L, "ZarnServerBattle", "ServerBattleUDPClient")
      .StaticMethod("CreatClient",
                    [](double roomId, const std::string& host, int port, const std::string& secretCode, int missionId) {
                      // The room id arrives as a double and is cut to a 64-bit integer; whole
                      // numbers up to 2^53 come through exactly.
                      C::Instance().CreatClient(static_cast<std::int64_t>(roomId), host, port, secretCode, missionId);
                    })
      .StaticMethod("DisableUDPSignalCheck", [] { C::Instance().DisableUDPSignalCheck(); })
      .StaticMethod("DisConnect", [] { C::Instance().DisConnect(); })
      .StaticMethod("SendLoadingProgress", [](int progress) { C::Instance().SendLoadingProgress(progress); })
      .StaticMethod("HandleProtocolCallBack",
                    [](const std::string& body) { C::Instance().HandleProtocolCallBack(zarn::io::ToBytes(body)); })
      .StaticMethod("HandleProtocol", [] { C::Instance().HandleProtocol(); })
      .StaticProperty(
          "CurrentUDPStage", [] { return static_cast<int>(C::Instance().CurrentUDPStage()); },
          [](int stage) {
            // Numbers outside the enumeration are ignored, leaving the stage as it was.
            if (stage >= 0 && stage <= 2) C::Instance().SetCurrentUDPStage(static_cast<C::BattleUDPStage>(stage));
          })
      .StaticProperty("UdpClient", [] { return C::Instance().UdpClient(); });
  zarn::script::Class<PomeloUdpClient>(L, "ZarnServerBattle", "PomeloUdpClient")
      .Method("send", [](PomeloUdpClient& client, const zarn::io::Json& message) { client.send(message); })
      .Method("UDPSignalCheck", [](PomeloUdpClient& client) { client.UDPSignalCheck(); })
      .Method("disconnect", [](PomeloUdpClient& client) { client.disconnect(); });
  RegisterServerBattleManagerBindings(L);
}

}  // namespace ZarnServerBattle

// The server list, the avatar form and the ping indicator.
#include "net/connection/CheckPingSignal.h"
#include "net/connection/GameServerConfig.h"
#include "net/connection/NetWorkBindings.h"
#include "net/connection/UserAvatarFormData.h"
#include "platform/script/State.h"

#include <gtest/gtest.h>

using ZarnAux::CheckPingSignal;

TEST(PingIndicator, TheColourFollowsThePingTime) {
  struct Case {
    int ms;
    const char* sprite;
  };
  for (const Case c : {Case{0, "ping_green"}, Case{59, "ping_green"}, Case{60, "ping_yellow"}, Case{149, "ping_yellow"},
                       Case{150, "ping_red"}, Case{-1, "ping_green"}}) {
    EXPECT_EQ(CheckPingSignal::SignalOf(c.ms).sprite, c.sprite) << c.ms;
  }
  EXPECT_EQ(CheckPingSignal::SignalOf(150).color, zarn::engine::Color::Red());
}

TEST(ServerRoutesScripts, RegionsAndFormFieldsFromTheScripts) {
  zarn::script::State state;
  RegisterNetWorkBindings(state.L());
  ASSERT_TRUE(state.Run(R"(
    local config = ZarnGamePlay.GameServerConfig
    config.InitServerConfig()
    empty = config.ServerCount
    local info = ZarnGamePlay.ServerInfo.New()
    info.ID = 3
    info.Name = "Europe"
    info.URL = "127.0.0.1"
    config.AddServerInfo(info)
    name = config.GetServerInfo(3).Name
    count = config.ServerCount

    local form = ZarnGamePlay.UserAvatarFormData.New()
    form:SetItem("uid", 1)
    form:SetItem("uid", 2)
    form:SetItem("zone", "z")
    uid = form.data.uid
    form:Clear()
    cleared = next(form.data) == nil
  )", "test"));
  auto global = [&](const char* name) {
    lua_getglobal(state.L(), name);
    std::string value = lua_isboolean(state.L(), -1) ? (lua_toboolean(state.L(), -1) ? "true" : "false")
                                                     : lua_tostring(state.L(), -1);
    lua_pop(state.L(), 1);
    return value;
  };
  EXPECT_EQ(global("empty"), "0");
  EXPECT_EQ(global("name"), "Europe");
  EXPECT_EQ(global("count"), "1");
  EXPECT_EQ(global("uid"), "1,2");
  EXPECT_EQ(global("cleared"), "true");
  EXPECT_EQ(ZarnGamePlay::GameServerConfig::ServerConfig.at(3).URL, "127.0.0.1");
  ZarnGamePlay::GameServerConfig::InitServerConfig();
}

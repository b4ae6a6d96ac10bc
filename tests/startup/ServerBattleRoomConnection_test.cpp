// The battle room client as the rest of the client reaches it: the room stage
// the push handlers read and write, the game-server client's hook that closes
// the room, and the scripts' surface.
#include "AllBindingsTest.h"

#include "net/pomelo/BattleRoomSeam.h"
#include "net/push/NetWorkEventsListener.h"
#include "net/push/PushServices.h"
#include "serverbattle/AsyncClient.h"
#include "serverbattle/PomeloUdpClient.h"
#include "serverbattle/ServerBattleUDPClient.h"
#include "startup/ServerBattleRoomConnection.h"
#include "platform/io/Bytes.h"
#include "platform/engine/Log.h"
#include "shell/DoOnMainThread.h"
#include "shell/NotificationCenter.h"
#include "shell/ScriptEventSink.h"
#include "shell/SeamRegistry.h"

namespace {

using ZarnGamePlay::NetWorkEventsListener;
using ZarnGamePlay::ServerBattleSeam;
using ZarnServerBattle::ServerBattleUDPClient;
using RoomStage = ServerBattleUDPClient::BattleUDPStage;

// Runs each test with the room client joined to the rest of the client. The room is a single
// shared instance, so what a test leaves in it would otherwise be seen by the next one.
class ServerBattleRoomConnection : public zarn::test::AllBindingsTest {
protected:
  ServerBattleRoomConnection() { ZarnDaemon::ConnectServerBattleRoom(); }
  ~ServerBattleRoomConnection() override {
    // The stage is put back while the connection still stands. The room outlives the fixture, so a
    // leftover Connected or Connecting would leak into later tests.
    Room().SetCurrentUDPStage(RoomStage::None);
    ZarnDaemon::DisconnectServerBattleRoom();
  }
  static ServerBattleUDPClient& Room() { return ServerBattleUDPClient::Instance(); }
};

// The seam has its own stage enum, so both directions are checked: a stage set on the room is read
// through the seam, then one set through the seam is read on the room.
TEST_F(ServerBattleRoomConnection, PushHandlersReadAndWriteTheRoomStage) {
  Room().SetCurrentUDPStage(RoomStage::Connected);
  EXPECT_EQ(NetWorkEventsListener::ServerBattle().CurrentUDPStage(), ServerBattleSeam::Stage::Connected);
  NetWorkEventsListener::ServerBattle().SetCurrentUDPStage(ServerBattleSeam::Stage::None);
  EXPECT_EQ(Room().CurrentUDPStage(), RoomStage::None);
}

TEST_F(ServerBattleRoomConnection, TheGameConnectionsHookClosesAnOpenRoom) {
  Room().CreatClient(7, "127.0.0.1", 9, "code", 0);
  // Proves that a client was open, so that the null below can only come from the hook.
  ASSERT_NE(Room().UdpClient(), nullptr);
  ZarnDaemon::ServerBattleRoom()->DisConnect();
  EXPECT_EQ(Room().UdpClient(), nullptr);
}

// The numbered events handed to the scripts, with their first argument.
struct RecordingScripts : ZarnNotification::ScriptEventSink {
  std::vector<std::pair<int, std::string>> events;
  // Reports the scripts as up, so that a sender which asks first does not hold events back.
  bool IsLuaStartupSuccess() const override { return true; }
  void DistributeCSEvents(int id, const ZarnNotification::ScriptArgs* param) override {
    std::string first;
    // The recorded text stays empty when there is no parameter, when the list is empty, or when
    // the first element is not JSON.
    if (param && !param->elements.empty())
      if (const auto* json = std::get_if<zarn::io::Json>(&param->elements.front())) first = json->dump();
    events.emplace_back(id, first);
  }
  void DistributeIGBEvents(int, const ZarnNotification::ScriptArgs&) override {}
};

TEST_F(ServerBattleRoomConnection, TheRoomsMessagesForTheScriptsReachThemAndItsDialogsAreShown) {
  auto scripts = std::make_shared<RecordingScripts>();
  zarn::engine::LogCapture log;
  ZarnNotification::NotificationCenter::GetInstance().SetScriptEventSink(scripts);
  // Empties the main-thread queue first, so that the run after the two messages carries out what
  // those messages queued.
  ZarnDaemon::DoOnMainThread::RunQueuedActions();
  Room().HandleProtocolCallBack(zarn::io::ToBytes(R"({"act":8,"hp":5})"));
  Room().HandleProtocolCallBack(zarn::io::ToBytes(R"({"act":15})"));
  ZarnDaemon::DoOnMainThread::RunQueuedActions();
  ZarnNotification::NotificationCenter::GetInstance().SetScriptEventSink(nullptr);
  // The message with act 8 arrives as event 82 with its whole JSON as the argument. The one with
  // act 15 adds no script event; it shows only in the log, as a panel request.
  EXPECT_EQ(scripts->events, (std::vector<std::pair<int, std::string>>{{82, R"({"act":8,"hp":5})"}}));
  // The tip panel goes to the panel manager, which looks it up by name (this
  // fixture loads no panel table, so the look-up is what can be seen).
  EXPECT_TRUE(log.Contains("panel \"PlayAgainBattleTipPanel\"")) << "the play-again tip reaches the panel manager";
  EXPECT_TRUE(ZarnDaemon::SeamRegistry::IsConnected(ZarnDaemon::Seam::BattleRoomServerBattle));
  EXPECT_TRUE(ZarnDaemon::SeamRegistry::IsConnected(ZarnDaemon::Seam::BattleRoomPanelStack));
}

TEST_F(ServerBattleRoomConnection, ScriptsReadAndWriteTheStage) {
  Run(R"(
    local C = ZarnServerBattle.ServerBattleUDPClient
    C.CurrentUDPStage = ZarnServerBattle.BattleUDPStage.Connecting
    stage = C.CurrentUDPStage
    closed = C.UdpClient == nil
  )");
  // Scripts see the stage as a plain number, and Connecting is 1.
  EXPECT_EQ(Global<int>("stage"), 1);
  EXPECT_TRUE(Global<bool>("closed"));
  EXPECT_EQ(Room().CurrentUDPStage(), RoomStage::Connecting);
}

TEST_F(ServerBattleRoomConnection, ScriptsSendThroughTheOpenRoomAndSeeItClose) {
  Room().CreatClient(7, "127.0.0.1", 9, "code", 0);
  Run(R"(
    room = ZarnServerBattle.ServerBattleUDPClient.UdpClient
    room:send({act = 15})
  )");
  // The index counts both messages sent so far: the connect request, then the script's own send.
  EXPECT_EQ(Room().UdpClient()->asyncClient()->sendMsgIndex(), 2u);  // after the connect request
  Room().DisConnect();
  // Two things are checked at once: the property reads as nil, and the handle the script kept from
  // before the close raises an error instead of reaching the old client. The pcall turns that
  // error into false.
  Run("gone = ZarnServerBattle.ServerBattleUDPClient.UdpClient == nil and not pcall(function() room:send({act = 15}) end)");
  EXPECT_TRUE(Global<bool>("gone"));
}

}  // namespace

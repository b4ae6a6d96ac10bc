// The end of a won client battle through the real game-server session and
// the Pomelo test peer (tools/peers/pomelo) on 127.0.0.1: the request with
// its body, the reply applied to the player data and the victory panel; the
// same when the server first answers an error code, and when it first does
// not answer at all (the session's time-out, on the session's own clock).
#include "FakeBattleEnd.h"
#include "FlowFixture.h"
#include "net/pomelo/PomeloPeer.h"
#include "shell/TimeManagerClockFake.h"

#include "battle/flow/ClientBattleManager.h"
#include "net/connection/NetWorkConnection.h"
#include "net/connection/NetWorkHost.h"
#include "net/data/DataCenterManager.h"
#include "net/pomelo/PomeloClient.h"
#include "platform/io/NetService.h"

#include <gtest/gtest.h>

#ifdef ZARN_NODE
namespace flow_test {
namespace {

using namespace std::chrono_literals;

// The panels are recorded; the requests go to the session.
struct SessionEnd : FakeEnd {
  void Request(const std::string& route, const Json& body, Reply r, std::function<void()> t) override {
    calls->push_back("end.Request " + route);
    BattleEndServices::Request(route, body, std::move(r), std::move(t));
  }
};

// A client battle runs: the session does not reconnect on its own.
struct InBattleHost : NetWorkHost {
  int CurrentBattleType() override { return 1; }
};

class BattleEndLiveTest : public FlowTest {
protected:
  static void SetUpTestSuite() { peer_ = new zarn::test::PomeloPeer({"--heartbeat", "1"}); }
  static void TearDownTestSuite() {
    delete peer_;
    peer_ = nullptr;
  }
  void SetUp() override {
    FlowTest::SetUp();
    ASSERT_GT(peer_->Port(), 0) << "the Pomelo peer did not start:\n" << peer_->Log();
    end->calls = &calls;
    manager->SetServices({client, server, env, end});
    records_test::LoadTables({{"map_base", Json::array({Json{{"id", 1203}, {"type", 1}, {"battleDuration", 100}}})},
                              {"map_general", Json::array({Json{{"id", 1203}}})}});
    battle = zarn::engine::SceneObject::Find("daemon")->AddComponent<ClientBattleManager>();
    battle->SetBattleManager(manager);

    net = std::make_unique<NetWorkConnection>();
    net->SetHost(std::make_shared<InBattleHost>());
    net->SetClock(clock);
    net->SetPomeloClientFactory([this] { return std::make_shared<PomeloClient>(service); });
    net->UID = 7001;
    net->AuthToken = "any";
    net->Connector = Json{{"host", "127.0.0.1"}, {"port", peer_->Port()}};
    net->DoInitPomeloClientJob(false);
    ASSERT_TRUE(Pump([&] { return net->IsInGame; })) << peer_->Log();
    Received();  // what earlier tests sent
  }
  void TearDown() override {
    net.reset();
    ZarnDaemon::DoOnMainThread::ClearThread();
    FlowTest::TearDown();
  }
  // Frames of the battle and the session until done() holds (real time bounded).
  bool Pump(const std::function<bool()>& done, std::chrono::milliseconds limit = 30s) {
    return zarn::test::WaitFor(
        [&] {
          engine->Frame(kDt);
          net->Tick(0);
          return done();
        },
        limit);
  }
  // A request of the test itself; its reply's "data".
  Json Ask(const std::string& route, const Json& body) {
    std::optional<Json> got;
    net->Request(route, body, [&](bool, const Json& data) { got = data; });
    EXPECT_TRUE(Pump([&] { return got.has_value(); }));
    return got.value_or(Json());
  }
  // The battle requests the peer received since the last look.
  Json Received() { return Ask("connector.battleHandler.received", Json::object()); }
  void Script(const Json& answers) {
    Ask("connector.battleHandler.script", Json{{"route", "endMissionBattle"}, {"answers", answers}});
  }
  // A normal mission won with its end started; the request goes out.
  void WinMission() {
    manager->SetCurrentBattleType(BattleTypes::PVE);
    manager->SetCurrentBattleModule(BattleModules::PVE_Normal);
    manager->SetCurrentMapLevelItem(StaticConfigManager::GetInstance().GetMapLevelItemByItemID(1203));
    manager->BattleUsedTime = 42.5f;
    manager->ReviveCount = 1;
    battle->InitMapLevelInfo(1203);
    battle->SetCurrentBattleStatus(BattleStatus::Win);
    battle->StartEndBattleRequest(false);
  }
  [[nodiscard]] bool PanelOpened() const { return !CallsOf("end.Panel").empty(); }
  static void ExpectReported(const Json& received, std::size_t times) {
    ASSERT_EQ(received.size(), times) << received.dump();
    for (const Json& entry : received) {
      EXPECT_EQ(entry["route"], "endMissionBattle");
      Json body = entry["body"];
      body.erase("transId");
      EXPECT_EQ(zarn::io::DumpJson(body), R"({"missionId":1203,"starLevel":0,"reviveCount":1,"battleDuration":42.5})");
    }
  }

  static inline zarn::test::PomeloPeer* peer_ = nullptr;
  zarn::io::NetService service{[](std::function<void()> action) { action(); }};
  std::shared_ptr<zarn::test::TimeManagerClockFake> clock = std::make_shared<zarn::test::TimeManagerClockFake>();
  std::unique_ptr<NetWorkConnection> net;
  std::shared_ptr<SessionEnd> end = std::make_shared<SessionEnd>();
  ClientBattleManager* battle = nullptr;
};

TEST_F(BattleEndLiveTest, AWonBattlesReportItsReplyAndTheVictoryPanel) {
  WinMission();
  ASSERT_TRUE(Pump([&] { return PanelOpened(); })) << peer_->Log();
  ExpectReported(Received(), 1);
  const Calls panels = CallsOf("end.Panel");
  ASSERT_EQ(panels.size(), 1u);
  EXPECT_EQ(panels[0].rfind("end.Panel BattleVictoryPanel [{\"route\":\"endMissionBattle\"", 0), 0u) << panels[0];
  EXPECT_NE(panels[0].find("},0]"), std::string::npos) << panels[0];
  // The reply's own updates reached the player data; the mission lies behind
  // the test server player's progress, which stays.
  DataCenterManager& store = DataCenterManager::GetInstance();
  EXPECT_EQ(store.GetUserDataByKey("user_mission&&progress").AsInt(), 101003);
  EXPECT_EQ(store.GetUserDataByKey("user_mission&&attackCount&&1203").AsInt(), 2);
  EXPECT_TRUE(CallsOf("end.Dialog").empty());
}

TEST_F(BattleEndLiveTest, AnErrorCodeOffersToSendTheSameBodyAgain) {
  Script(Json::array({Json{{"code", 500}, {"data", "busy"}}}));
  WinMission();
  ASSERT_TRUE(Pump([&] { return end->dialog.has_value(); })) << peer_->Log();
  EXPECT_FALSE(PanelOpened());
  end->dialog->confirm();
  ASSERT_TRUE(Pump([&] { return PanelOpened(); })) << peer_->Log();
  ExpectReported(Received(), 2);
  EXPECT_EQ(CallsOf("end.Panel")[0].rfind("end.Panel BattleVictoryPanel", 0), 0u);
}

TEST_F(BattleEndLiveTest, NoReplyTimesOutOnTheSessionsClockAndOffersToSendAgain) {
  Script(Json::array({Json{{"drop", true}}}));
  WinMission();
  ASSERT_TRUE(Pump([&] { return net->IsRequesting(); }));
  // Real time on the session's clock: nothing before 30 s, the dialog after.
  for (int i = 0; i < 116; ++i) {
    clock->AdvanceSeconds(0.25);
    net->Tick(0.25);
    ZarnDaemon::DoOnMainThread::RunQueuedActions();
  }
  EXPECT_FALSE(end->dialog.has_value());
  ASSERT_TRUE(Pump([&] {
    clock->AdvanceSeconds(0.25);
    net->Tick(0.25);
    return end->dialog.has_value();
  }, 10s));
  EXPECT_EQ(net->QueuedRequestCount(), 0u) << "the battle took its request back";
  EXPECT_FALSE(PanelOpened());
  end->dialog->confirm();
  ASSERT_TRUE(Pump([&] { return PanelOpened(); })) << peer_->Log();
  ExpectReported(Received(), 2);
}

}  // namespace
}  // namespace flow_test
#endif

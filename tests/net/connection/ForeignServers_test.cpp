// The session against servers in the looser forms of other makes: the
// gateway peer over plain HTTP with numbers as text (--loose), and the
// independent minimal Pomelo server tools/peers/mini_pomelo.py, whose
// handshake has no dictionary, no protobuf schemas and its own heartbeat, and
// whose replies carry "code" and "transId" as text or floats. Both run on
// 127.0.0.1 and are stopped by process id when each case ends.
#include "../gateway/GatewayPeer.h"
#include "../pomelo/PomeloPeer.h"

#include "net/connection/NetWorkConnection.h"
#include "net/connection/NetWorkHost.h"
#include "net/data/DataCenterManager.h"
#include "net/gateway/GatewaySettings.h"
#include "net/pomelo/PomeloClient.h"
#include "platform/io/NetService.h"

using namespace zarn::net::testing;
using namespace std::chrono_literals;
using ZarnGamePlay::NetWorkConnection;
using State = NetWorkConnection::GameServerState;
using zarn::io::Json;

namespace {

constexpr const char* kAuthToken = "mini-auth-token-77";
constexpr const char* kDeveloperToken = "abcdefghijklmnopqrstuv0123456789";

struct SceneHost : ZarnGamePlay::NetWorkHost {
  std::string CurrentScene() override { return scene; }
  void LoadMainScene(std::function<void()> loaded) override {
    ++mainSceneLoads;
    scene = "MainScene";
    loaded();
  }
  void ShowUpdatePanel(const std::string&, const std::string&, const std::string&, const std::string&, const Json&,
                       const Json&) override {
    ++updatePanels;
  }
  void CheckLastBattleState(int roomId, bool) override { lastRoomId = roomId; }
  std::string scene = "LoginScene";
  int mainSceneLoads = 0;
  int updatePanels = 0;
  int lastRoomId = -1;
};

class ForeignServersTest : public ::testing::Test {
protected:
  void SetUp() override {
    setenv("no_proxy", "127.0.0.1", 1);
    zarn::io::testing::WriteText(folder_ / "gateway.key", kTestKey);
    zarn::io::testing::WriteText(folder_ / "developer.token", kDeveloperToken);
    zarn::io::testing::WriteText(folder_ / "auth.token", kAuthToken);
    ZarnSecurity::SecurityAgent::Initialize(kTestKey);
  }
  void TearDown() override { StopAll(); }
  void StopAll() {
    net_.reset();
    ZarnGamePlay::OvixHttpRequest::Shutdown();
    ZarnDaemon::DoOnMainThread::ClearThread();
    GatewaySettings::Reset();
    NetWorkConnection::GatewayScheme = "https";
    gateway_.reset();
    game_.reset();
  }

  // Starts the minimal game server and the loose plain-HTTP gateway that
  // points at it.
  void StartServers(const std::string& heartbeat) {
    StopAll();
    ASSERT_TRUE(GatewaySettings::SetGatewayKey(kTestKey));
    ASSERT_TRUE(GatewaySettings::SetDeveloperToken(kDeveloperToken));
    host_ = std::make_shared<SceneHost>();
    dialogs_ = std::make_shared<RecordingDialogs>();
    game_ = std::make_unique<zarn::io::testing::PeerProcess>(std::vector<std::string>{
        "python3", zarn::io::testing::PeersDir() + "/mini_pomelo.py", "--heartbeat", heartbeat, "--auth-token-file",
        (folder_ / "auth.token").string()});
    ASSERT_GT(game_->Port(), 0);
    gateway_ = std::make_unique<zarn::io::testing::PeerProcess>(std::vector<std::string>{
        "python3", zarn::io::testing::PeersDir() + "/gateway_peer.py", "--loose", "--gateway-key-file",
        (folder_ / "gateway.key").string(), "--game-port", std::to_string(game_->Port()), "--developer-token-file",
        (folder_ / "developer.token").string(), "--auth-token-file", (folder_ / "auth.token").string()});
    ASSERT_GT(gateway_->Port(), 0);
    ASSERT_NE(gateway_->Port(), game_->Port());

    ZarnGamePlay::OvixHttpRequestSetup setup;
    setup.httpUrl = [] { return NetWorkConnection::HTTP_URL; };
    setup.accountUrl = [] { return NetWorkConnection::HTTP_ACCOUNT_URL; };
    setup.dialogs = dialogs_;
    setup.localise = &Localise;
    setup.setSwitchedNetworkId = [](int) {};
    ZarnGamePlay::OvixHttpRequest::Setup(std::move(setup));
    NetWorkConnection::GatewayHost = "127.0.0.1";
    NetWorkConnection::GatewayPort = gateway_->Port();
    NetWorkConnection::GatewayScheme = "http";
    net_ = std::make_unique<NetWorkConnection>();
    net_->ClientVersion = "1.3.0";
    net_->SetHost(host_);
    net_->SetDialogs(dialogs_);
    net_->SetLocalise(&Localise);
    net_->SetPomeloClientFactory([this] { return std::make_shared<ZarnGamePlay::PomeloClient>(service_); });
    NetWorkConnection::ConfigNetworkURL();
  }

  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 8s) {
    return zarn::test::WaitFor(
        [&] {
          net_->Tick(0);
          return done();
        },
        limit);
  }
  std::string Shown() const {
    std::string out;
    for (const auto& line : dialogs_->shown) out += line + "\n";
    return out;
  }

  zarn::io::testing::TempFolder folder_;
  std::unique_ptr<zarn::io::testing::PeerProcess> game_, gateway_;
  zarn::io::NetService service_{[](std::function<void()> action) { action(); }};
  std::shared_ptr<RecordingDialogs> dialogs_ = std::make_shared<RecordingDialogs>();
  std::shared_ptr<SceneHost> host_ = std::make_shared<SceneHost>();
  std::unique_ptr<NetWorkConnection> net_;
  zarn::engine::LogCapture log_;
};

TEST_F(ForeignServersTest, TheSessionBootsToTheMainSceneAgainstLooseServers) {
  struct Case {
    const char* heartbeat;   // the game server's, in seconds ("0": none)
    std::chrono::milliseconds stay;  // how long the connection is kept afterwards
  };
  const Case cases[] = {{"0", 500ms}, {"0.5", 1500ms}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("heartbeat ") + c.heartbeat);
    StartServers(c.heartbeat);
    if (HasFatalFailure()) return;
    ASSERT_EQ(NetWorkConnection::HTTP_URL, fmt::format("http://127.0.0.1:{}/", gateway_->Port()));
    EXPECT_EQ(NetWorkConnection::AVATAR_URL, fmt::format("http://127.0.0.1:{}/get_avatar/", gateway_->Port()));
    EXPECT_EQ(NetWorkConnection::GATE_WAY_URL, "127.0.0.1");  // the host alone, for the ping

    // The start-up reply in its loose form.
    net_->Channel = "web";
    net_->UUID = "device-9";
    net_->InitGame();
    ASSERT_TRUE(RunUntil([&] { return host_->updatePanels == 1; })) << Shown();
    EXPECT_EQ(net_->ConfigVersion(), "7");
    ASSERT_EQ(net_->RecommendZones.size(), 1u);
    EXPECT_EQ(net_->RecommendZones.begin()->first, 1002);
    EXPECT_EQ(net_->Zones.size(), 2u);
    EXPECT_TRUE(log_.Contains("no \"isSDKTest\""));

    // Sign-in (uid and port as text), connection, entry, the main scene.
    net_->Zone = net_->RecommendZones.begin()->first;
    net_->InitPlarformInfo("api/enter_game_debug", "tester", 5150);
    ASSERT_TRUE(RunUntil([&] { return net_->IsInGame; })) << Shown();
    EXPECT_EQ(net_->UID, 5150);
    EXPECT_EQ(net_->CurrentGameServerState(), State::Connected);
    EXPECT_FALSE(net_->IsRelogin());
    EXPECT_EQ(host_->mainSceneLoads, 1);
    EXPECT_EQ(host_->lastRoomId, 0);  // the after-enter reply had no "roomId"
    auto& store = ZarnGamePlay::DataCenterManager::GetInstance();
    EXPECT_EQ(store.GetUserDataByKey("player_info&&uid").AsInt(), 5150);
    EXPECT_EQ(store.GetUserDataByKey("user_mission&&progress").AsInt(), 1);
    EXPECT_EQ(store.GetUserDataByKey("player_info&&name").AsString(), "mini player 5150");

    // A queued request answered in the plain form; the connection outlives
    // a few of the server's heartbeat intervals.
    std::vector<bool> answers;
    net_->Request("connector.playerHandler.getInfo", Json{{"n", 1}}, [&](bool ok, const Json&) { answers.push_back(ok); });
    ASSERT_TRUE(RunUntil([&] { return !answers.empty(); })) << Shown();
    EXPECT_TRUE(answers[0]);
    zarn::test::WaitFor([&] { return net_->CurrentGameServerState() != State::Connected; }, c.stay);
    EXPECT_EQ(net_->CurrentGameServerState(), State::Connected);
    const auto transporter = net_->GetPomeloClient()->GetTransporter();
    EXPECT_EQ(transporter->netWorkState(), ZarnGamePlay::NetWorkState::CONNECTED);
    EXPECT_EQ(Shown().find("RequestErrorPanel"), std::string::npos) << Shown();
  }
}

}  // namespace

// The running client signs in through the channel as the start script boots
// it: from "Startup" through the gateway's start-up, the channel layer's
// sign-in against the identity service (tools/peers/identity_peer.py; the
// device's publisher SDK stands in with the device's account), the platform
// sign-in at the gateway (tools/peers/gateway_peer.py, which takes the
// identity service's token) and the Pomelo test server (tools/peers/pomelo)
// into "MainScene". All on 127.0.0.1, with certificates and secrets made for
// the run; no secret of the run ever reaches the log.
#include "SceneFlowFixture.h"
#include "../net/pomelo/PomeloPeer.h"

#include "channel/ChannelManager.h"
#include "channel/GameChannels.h"
#include "net/connection/NetWorkConnection.h"
#include "net/data/Player.h"
#include "net/gateway/GatewaySettings.h"
#include "platform/device/JavaBridge.h"
#include "platform/engine/LogRedaction.h"
#include "platform/ui/DialogRecorder.h"
#include "startup/ClientComposition.h"

#include <array>
#include <chrono>
#include <cstdlib>
#include <thread>

#ifdef ZARN_NODE
namespace zarn::test {
namespace {

using namespace std::chrono_literals;
using ZarnGamePlay::NetWorkConnection;
using Json = io::Json;
using io::testing::RandomHex;

class ChannelSignIn : public SceneFlowFixture {
protected:
  static void SetUpTestSuite() {
    setenv("no_proxy", "127.0.0.1", 1);  // never route the tests elsewhere
    peers_ = new io::testing::TempFolder;
    const std::string make =
        "sh '" + io::testing::PeersDir() + "/make_test_certs.sh' '" + peers_->Path().string() + "' >/dev/null";
    if (std::system(make.c_str()) != 0) return;
    secrets_ = {RandomHex(16), RandomHex(32), RandomHex(32), RandomHex(64)};
    const auto& [key, developerToken, authToken, identityKey] = secrets_;
    io::testing::WriteText(*peers_ / "gateway.key", key);
    io::testing::WriteText(*peers_ / "auth.token", authToken);
    io::testing::WriteText(*peers_ / "identity.key", identityKey);
    io::testing::WriteText(*peers_ / "gateway-settings.json",
                           Json{{"gatewayKey", key}, {"developerToken", developerToken}, {"appId", "z"}}.dump());
    const auto cert = (*peers_ / "server.pem").string(), certKey = (*peers_ / "server.key").string();
    game_ = new PomeloPeer({"--heartbeat", "1", "--auth-token-file", (*peers_ / "auth.token").string()});
    if (game_->Port() <= 0) return;
    gateway_ = new io::testing::PeerProcess(
        {"python3", io::testing::PeersDir() + "/gateway_peer.py", "--cert", cert, "--key", certKey, "--gateway-key-file",
         (*peers_ / "gateway.key").string(), "--game-port", std::to_string(game_->Port()), "--auth-token-file",
         (*peers_ / "auth.token").string(), "--identity-key-file", (*peers_ / "identity.key").string()});
    identity_ = new io::testing::PeerProcess({"python3", io::testing::PeersDir() + "/identity_peer.py", "--cert", cert,
                                              "--key", certKey, "--identity-key-file", (*peers_ / "identity.key").string()});
  }
  static void TearDownTestSuite() {
    delete identity_;  // each stops by its process id
    delete gateway_;
    delete game_;
    delete peers_;
    identity_ = nullptr;
    gateway_ = nullptr;
    game_ = nullptr;
    peers_ = nullptr;
  }

  void SetUp() override {
    SceneFlowFixture::SetUp();
    ASSERT_TRUE(game_ && game_->Port() > 0) << "the Pomelo peer did not start";
    ASSERT_TRUE(gateway_ && gateway_->Port() > 0) << "the gateway peer did not start";
    ASSERT_TRUE(identity_ && identity_->Port() > 0) << "the identity peer did not start";
    PellumarChannel::ChannelManager::Reset();
    device::JavaBridge::ClearRecords();
  }
  void TearDown() override {
    composition.Stop();
    PellumarChannel::ChannelManager::Reset();
    PellumarChannel::GameChannels::GameLanguageType = PellumarChannel::LanguageType::ZH_CN;
    GatewaySettings::Reset();
    ui::DialogRecorder::Reset();
    SceneFlowFixture::TearDown();
  }

  // Frames until done() holds; the frames give the transports real time.
  bool Pump(const std::function<bool()>& done, std::chrono::milliseconds limit = 60s) {
    return WaitFor(
        [&] {
          AssetBundleManagement::AssetLoader::WaitForMerge();
          engine->Frame(kDt);
          std::this_thread::sleep_for(200us);
          return done();
        },
        limit);
  }

  static inline io::testing::TempFolder* peers_ = nullptr;
  static inline PomeloPeer* game_ = nullptr;
  static inline io::testing::PeerProcess* gateway_ = nullptr;
  static inline io::testing::PeerProcess* identity_ = nullptr;
  static inline std::array<std::string, 4> secrets_;
  ZarnDaemon::ClientComposition composition;
};

TEST_F(ChannelSignIn, TheClientSignsInThroughTheChannelAndNoSecretReachesTheLog) {
  ASSERT_TRUE(GatewaySettings::LoadFromFile((*peers_ / "gateway-settings.json").string()));
  ZarnDaemon::ClientSetup setup;
  setup.gatewayHost = "127.0.0.1";
  setup.gatewayPort = gateway_->Port();
  setup.caFile = (*peers_ / "ca.pem").string();
  setup.identityUrl = "https://127.0.0.1:" + std::to_string(identity_->Port());
  setup.trace = [this](const std::string& step) { Note(step); };
  std::string error;
  ASSERT_TRUE(composition.Compose(setup, error)) << error;
  StartClient();
  NetWorkConnection* net = nullptr;
  ASSERT_TRUE(Pump([&] {
    net = NetWorkConnection::Instance();
    return net && net->IsInGame && engine::SceneManager::ActiveSceneName() == "MainScene";
  })) << game_->Log();

  // The identity service numbers its first account 1001; the gateway signed
  // that user in on the channel's token.
  EXPECT_EQ(net->UserId, "1001");
  EXPECT_EQ(net->UID, 1001);
  ASSERT_TRUE(ZarnDaemon::Daemon::Player.Get());
  EXPECT_EQ(ZarnDaemon::Daemon::Player.Get()->UID, 1001);
  EXPECT_EQ(net->Token.rfind("zid.", 0), 0U);
  EXPECT_EQ(net->Locale, "kr") << "the channel chose the connection's locale";
  EXPECT_EQ(net->Channel, "korea_android");
  EXPECT_EQ(PellumarChannel::GameChannels::GameLanguageType, PellumarChannel::LanguageType::Korean);
  EXPECT_TRUE(PellumarChannel::ChannelManager::GetInstance().IsInit());

  // Every line logged on the way, debug included, without a secret.
  const std::string idToken = net->Token;
  const std::string authToken = net->AuthToken;
  ASSERT_FALSE(authToken.empty());
  std::vector<std::string> secrets(secrets_.begin(), secrets_.end());
  secrets.push_back(idToken);
  secrets.push_back(idToken.substr(idToken.rfind('.') + 1));
  for (const auto& line : log.Lines())
    for (const auto& secret : secrets) EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
  EXPECT_TRUE(log.Contains("GameLogin Start - "));
  EXPECT_TRUE(log.Contains("Title GameLogin Success "));
}

}  // namespace
}  // namespace zarn::test
#endif  // ZARN_NODE

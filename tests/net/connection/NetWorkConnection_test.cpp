// The start-up, the session and the request queue against the gateway peer
// and the real Pomelo server, with the session's clock in the test's hands:
// the connection's waits move only with Tick, or with the fake clock across
// the component's frames.
#include "../../shell/TimeManagerClockFake.h"
#include "../gateway/GatewayPeer.h"
#include "../pomelo/ManualBackgroundTimer.h"
#include "../pomelo/PomeloPeer.h"
#include "RecordTables.h"

#include "config/RegionTextFile.h"
#include "config/RegionTextLoader.h"

#include "net/connection/ConnectionPlayerDataServices.h"
#include "net/connection/NetWorkConnection.h"
#include "net/connection/NetWorkHost.h"
#include "net/data/DataCenterManager.h"
#include "net/data/InstanceDataManager.h"
#include "net/gateway/GatewaySettings.h"
#include "net/pomelo/PomeloClient.h"
#include "net/pomelo/PomeloMessage.h"
#include "net/pomelo/PomeloPackage.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/io/NetService.h"
#include "platform/io/ZipWriter.h"
#include "shell/DiskManager.h"
#include "shell/Events.h"
#include "shell/LoadingScenePanel.h"
#include "shell/NotificationCenter.h"
#include "shell/TimeManager.h"

#include <algorithm>

using namespace zarn::net::testing;
using namespace std::chrono_literals;
using ZarnGamePlay::NetWorkConnection;
using State = NetWorkConnection::GameServerState;
using zarn::io::Json;

namespace {

#ifdef ZARN_NODE

constexpr const char* kAuthToken = "peer-auth-token-5d2c";
constexpr const char* kDeveloperToken = "0123456789abcdefghijklmnopqrstuv";

// The parts above the connection, recording what they were asked.
struct RecordingHost : ZarnGamePlay::NetWorkHost {
  std::string CurrentScene() override { return scene; }
  int CurrentBattleType() override { return battleType; }
  void LoadMainScene(std::function<void()> loaded) override {
    ++mainSceneLoads;
    if (holdMainScene) {
      // The loading scene is up until the test lets the main scene come in.
      scene = "LoadingScene";
      heldMainScene = std::move(loaded);
      return;
    }
    scene = "MainScene";
    loaded();
  }
  // The held main scene comes in.
  void MainSceneLoaded() {
    scene = "MainScene";
    if (heldMainScene) std::exchange(heldMainScene, {})();
  }
  void ShowUpdatePanel(const std::string&, const std::string&, const std::string&, const std::string& localeVer,
                       const Json&, const Json&) override {
    updatePanels.push_back(localeVer);
  }
  void ShowVersionCheckPanel(const std::string&, const std::string&, const std::string&) override { ++versionChecks; }
  void LoadLoginScene() override { steps.push_back("LoadLoginScene"); }
  void PlayBgMusic() override { steps.push_back("PlayBgMusic"); }
  void StopBgMusic() override { steps.push_back("StopBgMusic"); }
  void LoadMaterialPresets() override { steps.push_back("LoadMaterialPresets"); }
  void ResumeBattleEnterForeground() override { steps.push_back("ResumeBattleEnterForeground"); }
  void ClearCameraUI() override { steps.push_back("ClearCameraUI"); }
  void SetHeroBattleAttributes(const Json& value) override { heroBattleAttributes.push_back(value); }
  void CheckLastBattleState(int, bool isRelogin) override { battleChecks.push_back(isRelogin); }
  std::vector<Json> heroBattleAttributes;
  std::vector<bool> battleChecks;  // the after-enter replies' re-entry flags, in order
  std::vector<std::string> steps;  // the steps above, in order
  std::string scene = "LoginScene";
  int battleType = 0;
  int mainSceneLoads = 0;
  bool holdMainScene = false;
  std::function<void()> heldMainScene;
  int versionChecks = 0;
  std::vector<std::string> updatePanels;
};

class NetWorkConnectionTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    setenv("no_proxy", "127.0.0.1", 1);
    folder_ = new zarn::io::testing::TempFolder;
    const std::string make = "sh '" + zarn::io::testing::PeersDir() + "/make_test_certs.sh' '" + folder_->Path().string() + "'";
    ASSERT_EQ(std::system(make.c_str()), 0);
    const auto file = [](const char* name, const char* text) {
      zarn::io::testing::WriteText(*folder_ / name, text);
      return (*folder_ / name).string();
    };
    const auto auth = file("auth.token", kAuthToken);
    pomelo_ = new zarn::test::PomeloPeer({"--auth-token-file", auth});
    ASSERT_GT(pomelo_->Port(), 0);
    std::filesystem::create_directories(*folder_ / "locales");
    gateway_ = new zarn::io::testing::PeerProcess(
        {"python3", zarn::io::testing::PeersDir() + "/gateway_peer.py", "--cert", (*folder_ / "server.pem").string(),
         "--key", (*folder_ / "server.key").string(), "--gateway-key-file", file("gateway.key", kTestKey),
         "--game-port", std::to_string(pomelo_->Port()), "--min-client-version", "1.2.10", "--developer-token-file",
         file("developer.token", kDeveloperToken), "--auth-token-file", auth, "--locale-dir",
         (*folder_ / "locales").string()});
    ASSERT_GT(gateway_->Port(), 0);
  }
  static void TearDownTestSuite() {
    ZarnGamePlay::OvixHttpRequest::Shutdown();
    delete gateway_;
    delete pomelo_;
    delete folder_;
  }

  void SetUp() override {
    ZarnDaemon::DoOnMainThread::ClearThread();
    ASSERT_TRUE(GatewaySettings::SetGatewayKey(kTestKey));
    ASSERT_TRUE(GatewaySettings::SetDeveloperToken(kDeveloperToken));
    ZarnSecurity::SecurityAgent::Initialize(kTestKey);  // as the network preparation does
    ZarnGamePlay::OvixHttpRequestSetup setup;
    setup.httpUrl = [] { return NetWorkConnection::HTTP_URL; };
    setup.accountUrl = [] { return NetWorkConnection::HTTP_ACCOUNT_URL; };
    setup.dialogs = dialogs;
    setup.localise = &Localise;
    setup.setSwitchedNetworkId = [](int) {};
    setup.http = {zarn::io::testing::ReadText(*folder_ / "ca.pem")};
    ZarnGamePlay::OvixHttpRequest::Setup(std::move(setup));
    NetWorkConnection::GatewayHost = "127.0.0.1";
    NetWorkConnection::GatewayPort = gateway_->Port();
    MakeConnection();
  }
  void MakeConnection() {
    net = std::make_unique<NetWorkConnection>();
    net->ClientVersion = "1.3.0";
    net->SetHost(host);
    net->SetDialogs(dialogs);
    net->SetLocalise(&Localise);
    net->SetClock(clock);
    net->SetTimeManager(&timeManager);
    net->SetPomeloClientFactory([this] {
      ZarnGamePlay::PomeloSettings settings;
      settings.backgroundTimer = background.Factory();
      return std::make_shared<ZarnGamePlay::PomeloClient>(service, settings);
    });
    NetWorkConnection::ConfigNetworkURL();
  }
  void TearDown() override {
    SetMode(R"({"mode":"normal"})");
    net.reset();
    ZarnGamePlay::OvixHttpRequest::Shutdown();
    ZarnDaemon::DoOnMainThread::ClearThread();
    GatewaySettings::Reset();
  }

  // Switches the gateway peer's answers (see gateway_peer.py).
  static void SetMode(const std::string& mode) {
    zarn::io::HttpRequest request;
    request.url = fmt::format("https://127.0.0.1:{}/_peer/mode", gateway_->Port());
    request.method = zarn::io::HttpMethod::Post;
    request.body = mode;
    const auto result = zarn::io::HttpClient::Fetch(request, {zarn::io::testing::ReadText(*folder_ / "ca.pem")});
    ASSERT_TRUE(result.ok) << result.error;
  }
  // Runs frames of no game time until done() holds (real time bounded).
  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 30s) {
    return zarn::test::WaitFor(
        [&] {
          net->Tick(0);
          return done();
        },
        limit);
  }
  // Lets real time pass in frames of step seconds.
  void Advance(double seconds, double step = 0.25) {
    for (double t = 0; t < seconds - 1e-9; t += step) {
      clock->AdvanceSeconds(step);
      net->Tick(step);
      ZarnDaemon::DoOnMainThread::RunQueuedActions();
    }
  }
  // Signs in through the gateway and enters the game.
  void EnterTheGame() {
    net->Channel = "web";
    net->Zone = 1002;
    net->InitPlarformInfo("api/enter_game_debug", "tester", uid);
    ASSERT_TRUE(RunUntil([&] { return net->IsInGame; })) << Shown();
  }
  // A request whose answers are recorded.
  struct Calls {
    std::vector<std::pair<bool, Json>> got;
    ZarnGamePlay::HttpCallback Callback() {
      return [this](bool ok, const Json& data) { got.emplace_back(ok, data); };
    }
  };
  void SetFault(const std::string& route, const std::string& mode, int ms, int times) {
    Calls set;
    net->Request("connector.playerHandler.setFaults", Json{{"route", route}, {"mode", mode}, {"ms", ms}, {"times", times}},
                 set.Callback());
    ASSERT_TRUE(RunUntil([&] { return !set.got.empty(); }));
  }
  // What the Pomelo peer received: {"route", "transId", "relogin"} each.
  Json PeerLog() {
    Calls log;
    net->Request("connector.playerHandler.log", Json::object(), log.Callback());
    EXPECT_TRUE(RunUntil([&] { return !log.got.empty(); }));
    return log.got.empty() ? Json::array() : log.got[0].second;
  }
  int Entries(const Json& log, int relogin) {
    return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const Json& e) {
      return e["route"] == "enterGame" && e["uid"] == uid && e["relogin"] == relogin;
    }));
  }
  std::string Shown() const {
    std::string out;
    for (const auto& line : dialogs->shown) out += line + "\n";
    return out;
  }

  static inline zarn::io::testing::TempFolder* folder_ = nullptr;
  static inline zarn::test::PomeloPeer* pomelo_ = nullptr;
  static inline zarn::io::testing::PeerProcess* gateway_ = nullptr;
  zarn::io::NetService service{[](std::function<void()> action) { action(); }};
  // The clients' background-disconnect timers run on this clock.
  zarn::test::ManualBackgroundClock background;
  std::shared_ptr<zarn::test::TimeManagerClockFake> clock = std::make_shared<zarn::test::TimeManagerClockFake>();
  ZarnGamePlay::TimeManager timeManager{clock};  // the server clock, on the session's clock
  std::shared_ptr<RecordingDialogs> dialogs = std::make_shared<RecordingDialogs>();
  std::shared_ptr<RecordingHost> host = std::make_shared<RecordingHost>();
  std::unique_ptr<NetWorkConnection> net;
  zarn::engine::LogCapture log;
  // Each test signs in as a player of its own, so the peer's records tell them apart.
  static inline int lastUid_ = 4200;
  const int uid = ++lastUid_;
};

TEST_F(NetWorkConnectionTest, TheStartUpReplyArrangesZonesAndOpensTheUpdatePanel) {
  net->Channel = "web";
  net->UUID = "device-1";
  net->InitGame();
  ASSERT_TRUE(RunUntil([&] { return !host->updatePanels.empty(); })) << Shown();
  EXPECT_EQ(host->updatePanels[0], "1");
  EXPECT_EQ(net->ConfigVersion(), "1.0.1");
  ASSERT_EQ(net->RecommendZones.size(), 1u);
  EXPECT_EQ(net->RecommendZones.begin()->first, 1002);
  EXPECT_EQ(net->Zones.size(), 2u);
  // The digests of the update's files are kept for the update (the peer lists none).
  for (const char* kind : {"addon", "patch", "configures", "locale"}) EXPECT_EQ(net->FileDigests[kind], Json::object()) << kind;

  // An application older than the gateway's minimum goes to the version check.
  net->ClientVersion = "1.2.3";
  net->InitGame();
  ASSERT_TRUE(RunUntil([&] { return host->versionChecks == 1; })) << Shown();
}

TEST_F(NetWorkConnectionTest, TheDeveloperTokenGoesToTheDeveloperRouteOnlyAndAPlatformSignInCarriesTheChannelsToken) {
  // The request the gateway peer received last, deciphered.
  const auto lastSent = [] {
    zarn::io::HttpRequest request;
    request.url = fmt::format("https://127.0.0.1:{}/_peer/last", gateway_->Port());
    const auto result = zarn::io::HttpClient::Fetch(request, {zarn::io::testing::ReadText(*folder_ / "ca.pem")});
    const auto last = zarn::io::ParseJson(zarn::io::AsText(result.body)).value_or(Json::object());
    const Json* plain = zarn::io::JsonMember(last, "plain");
    return std::make_pair(last.value("path", std::string()),
                          plain && plain->is_string() ? zarn::io::ParseJson(plain->get<std::string>()).value_or(Json()) : Json());
  };
  net->Channel = "web";
  net->InitPlarformInfo("api/enter_game", "1001", 1001);
  EXPECT_TRUE(log.Contains(zarn::engine::LogLevel::Error, "no channel token to sign in at \"api/enter_game\""));

  net->Token = "zid.the-channels-token";
  net->InitPlarformInfo("api/enter_game", "1001", 1001);
  ASSERT_TRUE(RunUntil([&] { return lastSent().first == "/api/enter_game"; }));
  EXPECT_EQ(lastSent().second.value("token", std::string()), "zid.the-channels-token");
  EXPECT_EQ(lastSent().second.value("userid", std::string()), "1001");

  net->InitPlarformInfo("api/enter_game_debug", "tester", uid);
  ASSERT_TRUE(RunUntil([&] { return lastSent().first == "/api/enter_game_debug"; }));
  EXPECT_EQ(lastSent().second.value("token", std::string()), kDeveloperToken);
}

TEST_F(NetWorkConnectionTest, RedirectsAreFollowedToBareHostsAtMostThreeTimes) {
  // One redirect: the request goes again to the new host and its reply counts.
  SetMode(R"({"mode":"code","code":200,"data":{"redirect_url":"127.0.0.1"},"times":1})");
  net->InitGame();
  ASSERT_TRUE(RunUntil([&] { return !host->updatePanels.empty(); })) << Shown();
  EXPECT_TRUE(log.Contains("gateway redirected to 127.0.0.1"));
  EXPECT_EQ(NetWorkConnection::GATE_WAY_URL, "127.0.0.1");

  // Redirects without end stop after three, with the retry dialog.
  MakeConnection();  // a new start-up counts its redirects afresh
  SetMode(R"({"mode":"code","code":200,"data":{"redirect_url":"127.0.0.1"}})");
  const auto panels = host->updatePanels.size();
  net->InitGame();
  ASSERT_TRUE(RunUntil([&] { return log.Contains("redirected more than 3 times"); })) << Shown();
  EXPECT_EQ(host->updatePanels.size(), panels);
  EXPECT_NE(Shown().find("ui_reconnect_network"), std::string::npos);

  // A redirect that is more than a host is refused.
  SetMode(R"({"mode":"code","code":200,"data":{"redirect_url":"https://evil.example/x"},"times":1})");
  net->InitGame();
  ASSERT_TRUE(RunUntil([&] { return log.Contains("not a bare host"); }));
}

// The start-up's local files: the locale version and text and the shipped
// tables, from streaming assets of the test's into a persistent-data folder of
// its own, and the locale text downloaded from the gateway when it is missing.
class NetWorkStartUpFilesTest : public NetWorkConnectionTest {
protected:
  void SetUp() override {
    zarn::engine::EngineConfig config;
    config.application.persistentDataPath = persistent.Path().string();
    config.application.streamingAssetsPath = streaming.Path().string();
    engine = std::make_unique<zarn::engine::Engine>(config);
    NetWorkConnectionTest::SetUp();
    net->Locale = "kr";
    net->Channel = "web";
    net->SetHttpSettings({zarn::io::testing::ReadText(*folder_ / "ca.pem")});
  }
  void TearDown() override {
    NetWorkConnectionTest::TearDown();
    engine.reset();
  }

  static std::string LocaleText(const std::string& hello) { return RegionTextFileBuilder().Add("ui_hello", hello).Bytes(); }
  static std::string Hello() { return RegionTextLoader::Instance().GetDescripton("ui_hello"); }
  // The files the application ships, each marked with mark.
  void Ship(const std::string& mark, bool withLocaleText = true) {
    zarn::io::testing::WriteText(streaming / "Configs/locale.json", mark);
    if (withLocaleText) zarn::io::testing::WriteText(streaming / "Configs/kr.bbb", LocaleText(mark));
    auto zip = zarn::io::ZipWriter::Create(streaming / "Configs/StaticConfigs.zip");
    ASSERT_TRUE(zip);
    ASSERT_TRUE(zip->AddBytes("version.json", zarn::io::AsBytes(mark)));
    ASSERT_TRUE(zip->AddBytes("skill_base.bytes", zarn::io::AsBytes(mark)));
    ASSERT_TRUE(zip->Close());
  }
  // The local-file steps, then the start-up request until its update panel.
  bool StartUp() {
    const auto panels = host->updatePanels.size();
    net->InitGameNetWork();
    return RunUntil([&] { return host->updatePanels.size() > panels; });
  }
  std::string Persistent(const std::string& rest) const { return zarn::io::testing::ReadText(persistent / rest); }
  bool Exists(const std::string& rest) const { return std::filesystem::exists(persistent / rest); }
  static std::optional<bool> Downloaded() {
    const auto flag = ::DiskManager::ReadTempDataFromDisk("isLanguageDownLoaded");
    return flag && flag->is_boolean() ? std::optional<bool>(flag->get<bool>()) : std::nullopt;
  }
  // The locale downloads the gateway peer was asked for, by every test so far.
  static int LocaleDownloads() {
    zarn::io::HttpRequest request;
    request.url = fmt::format("https://127.0.0.1:{}/_peer/last", gateway_->Port());
    const auto result = zarn::io::HttpClient::Fetch(request, {zarn::io::testing::ReadText(*folder_ / "ca.pem")});
    EXPECT_TRUE(result.ok) << result.error;
    return result.ok ? zarn::io::ParseJson(zarn::io::AsText(result.body))->value("locale_gets", -1) : -1;
  }

  zarn::io::testing::TempFolder persistent, streaming;
  std::unique_ptr<zarn::engine::Engine> engine;
};

TEST_F(NetWorkStartUpFilesTest, TheShippedFilesAreCopiedOnceAndTheLocaleTextAgainOnlyWhenIncomplete) {
  const int downloads = LocaleDownloads();
  // A first start copies both locale files and extracts the tables, whose
  // version file goes beside the locale version.
  Ship("first");
  ASSERT_TRUE(StartUp()) << Shown();
  EXPECT_EQ(Persistent("Configures/locale.json"), "first");
  EXPECT_EQ(Persistent("Locales/kr.bbb"), LocaleText("first"));
  EXPECT_EQ(Downloaded(), true);
  EXPECT_EQ(Hello(), "first");
  EXPECT_EQ(Persistent("Binaries/skill_base.bytes"), "first");
  EXPECT_EQ(Persistent("Configures/version.json"), "first");
  EXPECT_FALSE(Exists("Binaries/version.json"));
  EXPECT_FALSE(Exists("tempExtract/StaticConfigs.zip"));

  // With every file in place and the text complete nothing is copied or
  // extracted, and the start-up request goes out at once.
  Ship("second");
  zarn::io::testing::WriteText(persistent / "Binaries/version.json", "stale");
  log.Clear();
  net->InitGameNetWork();
  EXPECT_TRUE(log.Contains("----InitGame----"));
  ASSERT_TRUE(RunUntil([&] { return host->updatePanels.size() == 2; })) << Shown();
  EXPECT_EQ(Persistent("Configures/locale.json"), "first");
  EXPECT_EQ(Persistent("Locales/kr.bbb"), LocaleText("first"));
  EXPECT_EQ(Persistent("Binaries/skill_base.bytes"), "first");
  EXPECT_EQ(Persistent("Configures/version.json"), "first");
  EXPECT_FALSE(Exists("Binaries/version.json")) << "a stale tables version is deleted";

  // A locale text marked incomplete is copied again; the version file stays.
  ASSERT_TRUE(::DiskManager::WriteTempDataToDisk("isLanguageDownLoaded", false));
  ASSERT_TRUE(StartUp()) << Shown();
  EXPECT_EQ(Persistent("Locales/kr.bbb"), LocaleText("second"));
  EXPECT_EQ(Downloaded(), true);
  EXPECT_EQ(Hello(), "second");
  EXPECT_EQ(Persistent("Configures/locale.json"), "first");
  EXPECT_EQ(LocaleDownloads(), downloads);
  EXPECT_TRUE(dialogs->dialogs.empty()) << Shown();
}

// A copy that fails (here a folder stands where the text belongs) leaves the
// text marked as not downloaded: the start-up goes on to the download, whose
// failure asks for the retry dialog, instead of loading a text that is not there.
TEST_F(NetWorkStartUpFilesTest, ALocaleTextThatCannotBeCopiedIsNotMarkedDownloaded) {
  Ship("shipped");
  std::filesystem::create_directories(persistent / "Locales/kr.bbb/inside");
  net->InitGameNetWork();
  ASSERT_TRUE(RunUntil([&] { return !dialogs->dialogs.empty(); })) << Shown();
  EXPECT_EQ(Downloaded(), false);
  EXPECT_TRUE(log.Contains("network start-up: cannot copy")) << Shown();
  EXPECT_TRUE(host->updatePanels.empty());
}

TEST_F(NetWorkStartUpFilesTest, AMissingLocaleTextIsDownloadedAndAFailedDownloadRetriedFromItsDialog) {
  const int downloads = LocaleDownloads();
  Ship("shipped", false);
  zarn::io::testing::WriteText(*folder_ / "locales" / "kr.bbb", LocaleText("downloaded"));
  SetMode(R"({"mode":"status-500","times":1})");
  net->InitGameNetWork();
  ASSERT_TRUE(RunUntil([&] { return !dialogs->dialogs.empty(); })) << Shown();
  EXPECT_EQ(LocaleDownloads(), downloads + 1);
  EXPECT_FALSE(Exists("Locales/kr.bbb"));
  EXPECT_EQ(Downloaded(), false);
  EXPECT_TRUE(host->updatePanels.empty()) << "nothing goes on until the text is there";
  ASSERT_GE(dialogs->shown.size(), 2u);
  EXPECT_EQ(dialogs->shown.end()[-2], "circle hidden");
  EXPECT_EQ(dialogs->shown.back(), "dialog ui_reconnect_network: \"<ui_reconnect_network>\" [<ui_button_retry>|] one button");

  // The retry downloads the same file again; this time it arrives.
  dialogs->dialogs.back().confirm();
  ASSERT_TRUE(RunUntil([&] { return !host->updatePanels.empty(); })) << Shown();
  EXPECT_EQ(LocaleDownloads(), downloads + 2);
  EXPECT_EQ(Persistent("Locales/kr.bbb"), LocaleText("downloaded"));
  EXPECT_EQ(Downloaded(), true);
  EXPECT_EQ(Hello(), "downloaded");
  EXPECT_EQ(dialogs->dialogs.size(), 1u);
}

TEST_F(NetWorkConnectionTest, SignInEntersTheGameFillsTheStoreAndLoadsTheMainScene) {
  Calls first, second;
  // Asked before entering: both wait.
  net->Request("connector.playerHandler.getInfo", Json{{"n", 1}}, first.Callback());
  net->Request("connector.playerHandler.getInfo", Json{{"n", 2}}, second.Callback());
  EXPECT_EQ(net->QueuedRequestCount(), 2u);
  EnterTheGame();
  EXPECT_EQ(host->mainSceneLoads, 1);
  EXPECT_EQ(host->battleChecks, std::vector<bool>{false}) << "a first entry asks for the open battle room as one";
  // The presets load when the after-enter goes out, the music plays on its reply.
  EXPECT_EQ(host->steps, (std::vector<std::string>{"LoadMaterialPresets", "PlayBgMusic"}));
  EXPECT_EQ(net->CurrentGameServerState(), State::Connected);
  EXPECT_FALSE(net->IsRelogin());
  auto& store = ZarnGamePlay::DataCenterManager::GetInstance();
  EXPECT_EQ(store.GetUserDataByKey("player_info&&uid").AsInt(), uid);
  EXPECT_EQ(store.GetUserDataByKey("user_task").Size(), 201u);
  EXPECT_EQ(store.GetUserDataByKey("user_stone").Size(), 40u);  // sent in row-array form
  EXPECT_EQ(store.LastHolyStoneId, 539);

  ASSERT_TRUE(RunUntil([&] { return first.got.size() + second.got.size() == 2; }));
  ASSERT_TRUE(first.got[0].first);
  ASSERT_TRUE(second.got[0].first);
  // One at a time: the second went out only after the first's reply.
  EXPECT_LT(first.got[0].second["seen"].get<int>(), second.got[0].second["seen"].get<int>());
  EXPECT_LT(first.got[0].second["body"]["transId"].get<int>(), second.got[0].second["body"]["transId"].get<int>());
  const Json peer = PeerLog();
  EXPECT_EQ(Entries(peer, 1), 1);
  EXPECT_EQ(Entries(peer, 0), 0);
  // The token never reached the log.
  EXPECT_FALSE(log.Contains(kAuthToken));
  EXPECT_FALSE(log.Contains(kDeveloperToken));
}

TEST_F(NetWorkConnectionTest, ALateReplyAfterATimeOutAndItsRepeatNeverSkipAnotherRequest) {
  EnterTheGame();
  SetFault("getInfo", "delay", 1500, 1);
  Calls a, b;
  net->Request("connector.playerHandler.getInfo", Json{{"n", "a"}}, a.Callback());
  net->RequestTimeOut();  // as the waiting panel does
  EXPECT_EQ(net->CurrentGameServerState(), State::Disconnect);
  EXPECT_EQ(net->QueuedRequestCount(), 1u);  // the head stays for sending again

  // The next request sends the head again with its own id on the same
  // connection; the quick reply answers it, the late first one answers
  // nothing, and b is answered once, by its own reply.
  net->Request("connector.playerHandler.getInfo", Json{{"n", "b"}}, b.Callback());
  ASSERT_TRUE(RunUntil([&] { return !b.got.empty(); })) << Shown();
  ASSERT_TRUE(RunUntil([&] { return log.Contains("answers no waiting request"); }));
  ASSERT_EQ(a.got.size(), 1u);
  ASSERT_EQ(b.got.size(), 1u);
  EXPECT_EQ(a.got[0].second["body"]["n"], "a");
  EXPECT_EQ(b.got[0].second["body"]["n"], "b");
  EXPECT_EQ(net->QueuedRequestCount(), 0u);
}

TEST_F(NetWorkConnectionTest, ALateReplyWhileAnotherRequestWaitsLeavesThatRequestAtTheHead) {
  EnterTheGame();
  SetFault("getInfo", "delay", 1500, 1);
  SetFault("levelUp", "delay", 4000, 1);
  Calls a, b;
  net->Request("connector.playerHandler.getInfo", Json{{"n", "a"}}, a.Callback());
  net->RequestTimeOut();
  // a is sent again and answered at once; b then waits 4 s, and a's first
  // reply comes in while b is the head.
  net->Request("connector.playerHandler.levelUp", Json::object(), b.Callback());
  ASSERT_TRUE(RunUntil([&] { return log.Contains("answers no waiting request"); })) << Shown();
  EXPECT_EQ(a.got.size(), 1u);
  EXPECT_TRUE(b.got.empty());
  EXPECT_EQ(net->QueuedRequestCount(), 1u) << "b still waits for its own reply";
  ASSERT_TRUE(RunUntil([&] { return !b.got.empty(); })) << Shown();
  EXPECT_TRUE(b.got[0].first);
  EXPECT_EQ(net->QueuedRequestCount(), 0u);
}

TEST_F(NetWorkConnectionTest, AReplyThatArrivesForAClosedConnectionIsNotDispatched) {
  EnterTheGame();
  ASSERT_EQ(ZarnDaemon::DoOnMainThread::PendingCount(), 0u);
  Calls a;
  net->Request("connector.playerHandler.getInfo", Json{{"n", "a"}}, a.Callback());
  // The reply is in the main thread's queue before the connection closes.
  const auto until = std::chrono::steady_clock::now() + 30s;  // a generous bound for a loaded machine
  while (ZarnDaemon::DoOnMainThread::PendingCount() == 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(2ms);
  ASSERT_GT(ZarnDaemon::DoOnMainThread::PendingCount(), 0u);
  net->DisConnectNetWork();
  ZarnDaemon::DoOnMainThread::RunQueuedActions();
  EXPECT_TRUE(log.Contains("from a closed connection ignored"));
  EXPECT_TRUE(a.got.empty());
  EXPECT_EQ(net->QueuedRequestCount(), 1u) << "the request waits for the next connection";
}

TEST_F(NetWorkConnectionTest, EveryMergedKeyOfAReplyReachesItsHolderInTheFixedOrder) {
  // The daily score moves the camp score once mission 100 and level 5 are reached.
  records_test::LoadTables({{"module_list", Json::array({Json{{"id", 78}, {"level", 5}, {"missionId", 100}}})}});
  EnterTheGame();
  auto& store = ZarnGamePlay::DataCenterManager::GetInstance();
  auto& instances = ZarnGamePlay::InstanceDataManager::GetInstance();
  // Whether hero 901 of the reply has been taken in as a new hero.
  const auto NewHero = [](const ZarnGamePlay::InstanceDataManager& heroes) {
    return std::find(heroes.TempNewHeros.begin(), heroes.TempNewHeros.end(), 901) != heroes.TempNewHeros.end();
  };
  // What the player-info step sees of the heroes step: the hero is not in yet.
  std::optional<bool> heroBeforePlayerInfo;
  const ZarnNotification::EventHandler header({&heroBeforePlayerInfo, nullptr}, [&](const std::any*, auto*) {
    if (!heroBeforePlayerInfo) heroBeforePlayerInfo = NewHero(instances);
  });
  auto& bus = ZarnNotification::NotificationCenter::GetInstance();
  bus.AddEventHandler(ZarnNotification::Events::REFRESH_HEADER_ASSETS, header);
  // Every merged key.
  const Json reply{
      {"new_data", {{"player_info", {{"coin", 1}, {"diamond", 7}}}}},
      {"ts", 1'900'000'000},
      {"items", Json::array({{{"itemId", 1000}, {"count", 5}}})},
      {"player_info", {{"coin", 2}}},
      {"heros", Json::array({{{"_id", 9001}, {"cid", 901}, {"level", 3}, {"star", 1}, {"quality", 1}, {"exp", 0},
                              {"skills", Json::array()}, {"equips", Json::object()}, {"skin", 0}}})},
      {"dailyScore", 45},
      {"task", {{"3", {{"progress", 6}}}}},
      {"heroBattleAttributes", {{"9001", 1}}},
      {"suit", {{"update", {{"s1", {{"id", 1}}}}}}},
      {"alliance", {{"name", "A"}}},
      {"darkAreaTime", 99},
      {"stone", {{"update", {{"600", {{"id", 600}, {"level", 1}}}}}}},
      {"luckyHouse", {{"7", 123}}},
      {"camp", {{"energy", 8}, {"weeklyEnergyConsume", 2}}},
      {"avatarFrame", {{"1", {{"avatarFrame", 3}, {"time", 50}}}}},
      {"heroCard", {{"update", {{"c", 1}}}}},
  };
  Calls a;
  net->Request("connector.playerHandler.getInfo", Json{{"reply", reply}}, a.Callback());
  ASSERT_TRUE(RunUntil([&] { return !a.got.empty(); })) << Shown();
  bus.RemoveEventHandler(ZarnNotification::Events::REFRESH_HEADER_ASSETS, header);
  ASSERT_TRUE(a.got[0].first);
  EXPECT_FALSE(log.Contains("merging the reply"));

  const auto at = [&](const char* path) { return store.GetUserDataByKey(path).ToJson(); };
  struct Row {
    const char* key;
    Json actual;
    Json expected;
  };
  const Row rows[] = {
      {"new_data first, so player_info wins", at("player_info&&coin"), 2},
      {"new_data", at("player_info&&diamond"), 7},
      {"ts", Json(timeManager.GetServerTimeStamp()), 1'900'000'000},
      {"items", Json(instances.GetInventoryCount(1000)), 5},
      {"player_info before heros", Json(heroBeforePlayerInfo.value_or(true)), false},
      {"heros", Json(NewHero(instances)), true},
      {"dailyScore", at("user_task&&dailyScore"), 45},
      {"dailyScore moves the camp score by new - old", at("user_camp&&score"), 10 + 45 - 30},
      {"task", at("user_task&&3&&progress"), 6},
      {"heroBattleAttributes", host->heroBattleAttributes.empty() ? Json() : host->heroBattleAttributes[0], {{"9001", 1}}},
      {"suit", at("user_suit&&s1&&id"), 1},
      {"alliance", at("user_alliance&&name"), "A"},
      {"darkAreaTime", at("user_mission&&darkAreaTime"), 99},
      {"darkAreaTime resets the mission", at("user_mission&&darkAreaMission"), 0},
      {"darkAreaTime is coming", Json(store.IsDarkAreaComing), 1},
      {"stone", at("user_stone&&600&&level"), 1},
      {"stone's last id", Json(store.LastHolyStoneId), 600},
      {"luckyHouse", at("extra_data&&luckyHouse&&7&&startTime"), 123},
      {"camp", at("user_camp&&energy"), 8},
      {"camp", at("user_camp&&weeklyEnergyConsume"), 2},
      {"avatarFrame", at("extra_data&&avatarFrame&&3"), 50},
      {"heroCard", at("user_hero_card&&c"), 1},
  };
  for (const Row& row : rows) EXPECT_EQ(row.actual, row.expected) << row.key;
}

TEST_F(NetWorkConnectionTest, ThirtySecondsWithoutAReplyTimeOutOnceWhileNoReconnectionMayRun) {
  EnterTheGame();
  SetFault("getInfo", "drop", 0, 1);
  host->battleType = 1;  // a battle the client runs alone: no reconnection meanwhile
  Calls a;
  net->Request("connector.playerHandler.getInfo", Json{{"n", "a"}}, a.Callback());
  Advance(29.5);
  EXPECT_TRUE(net->IsRequesting());
  EXPECT_EQ(net->CurrentGameServerState(), State::StartConnect);  // asked for at 10 s, held by the battle
  Advance(1.0);
  EXPECT_FALSE(net->IsRequesting());
  EXPECT_EQ(net->CurrentGameServerState(), State::Disconnect);
  EXPECT_EQ(std::count(dialogs->shown.begin(), dialogs->shown.end(),
                       "dialog ui_reconnect_network: \"<ui_reconnect_network>\" [<ui_button_retry>|] one button"),
            1);
  EXPECT_TRUE(a.got.empty());
  EXPECT_EQ(net->QueuedRequestCount(), 1u);
}

TEST_F(NetWorkConnectionTest, TenSecondsOfSilenceReconnectOnceAndTheRequestIsAnsweredAfterReEntry) {
  EnterTheGame();
  SetFault("getInfo", "drop", 0, 1);
  Calls a;
  net->Request("connector.playerHandler.getInfo", Json{{"n", "a"}}, a.Callback());
  Advance(9.5);
  EXPECT_EQ(net->CurrentGameServerState(), State::Connected);
  Advance(1.0);
  // The reconnection enters again outside the login scene as a re-entry, and
  // the head goes out again once in the game.
  ASSERT_TRUE(RunUntil([&] { return !a.got.empty(); }, 10s)) << Shown();
  EXPECT_TRUE(a.got[0].first);
  EXPECT_TRUE(net->IsRelogin());
  EXPECT_EQ(host->mainSceneLoads, 1);  // a re-entry loads no scene
  Advance(25.0);  // well past the time-out: nothing more is on the wire
  const Json peer = PeerLog();
  EXPECT_EQ(Entries(peer, 0), 1);
}

// The link drops while the main scene of a first entry loads: the
// reconnection enters again and sends its own after-enter request, and the
// main scene's arrival sends none for the closed connection, whether it comes
// before the new connection is up or after its entry.
TEST_F(NetWorkConnectionTest, ALinkLostWhileTheMainSceneLoadsSendsOneAfterEnterRequest) {
  for (const bool sceneFirst : {false, true}) {
    SCOPED_TRACE(sceneFirst ? "the main scene comes in before the reconnection" : "the main scene comes in after the re-entry");
    net.reset();
    host->scene = "LoginScene";
    host->mainSceneLoads = 0;
    host->battleChecks.clear();
    MakeConnection();
    const int player = ++lastUid_;
    host->holdMainScene = true;
    net->Channel = "web";
    net->Zone = 1002;
    net->InitPlarformInfo("api/enter_game_debug", "tester", player);
    ASSERT_TRUE(RunUntil([&] { return static_cast<bool>(host->heldMainScene); })) << Shown();
    const auto first = net->GetPomeloClient();
    first->disconnect();
    ASSERT_TRUE(RunUntil([&] { return net->GetPomeloClient() != first; })) << Shown();
    if (sceneFirst) host->MainSceneLoaded();
    ASSERT_TRUE(RunUntil([&] { return net->IsInGame; })) << Shown();
    EXPECT_TRUE(net->IsRelogin());
    if (!sceneFirst) host->MainSceneLoaded();
    Advance(1.0);
    EXPECT_TRUE(log.Contains("the next entry sends the after-enter request"));
    // What the peer received since this player's first entry.
    const Json peer = PeerLog();
    const auto entry = std::find_if(peer.begin(), peer.end(), [&](const Json& e) {
      return e["route"] == "enterGame" && e["uid"] == player && e["relogin"] == 1;
    });
    ASSERT_NE(entry, peer.end()) << peer.dump();
    EXPECT_EQ(std::count_if(entry, peer.end(), [](const Json& e) { return e["route"] == "afterEnterGame"; }), 1) << peer.dump();
    EXPECT_EQ(std::count_if(entry, peer.end(), [&](const Json& e) { return e["route"] == "enterGame" && e["relogin"] == 0; }), 1);
    EXPECT_EQ(host->mainSceneLoads, 1);
    EXPECT_EQ(host->battleChecks, std::vector<bool>{true}) << "only the re-entry's after-enter was answered";
    host->holdMainScene = false;
  }
}

TEST_F(NetWorkConnectionTest, AFailedMergeStillReleasesTheHeldEventsAndTheQueueGoesOn) {
  EnterTheGame();
  Calls a, b;
  // A "new_data" key too long for a key path makes the merge throw.
  net->Request("connector.playerHandler.getInfo",
               Json{{"reply", Json{{"new_data", Json{{std::string(200, 'k'), 1}}}}}}, a.Callback());
  net->Request("connector.playerHandler.getInfo", Json{{"n", "b"}}, b.Callback());
  ASSERT_TRUE(RunUntil([&] { return !b.got.empty(); })) << Shown();
  EXPECT_EQ(a.got.size(), 1u);
  EXPECT_FALSE(ZarnNotification::NotificationCenter::GetInstance().IsIGBBlocking);
  EXPECT_TRUE(log.Contains("merging the reply"));
}

TEST_F(NetWorkConnectionTest, InTheLoginSceneAReconnectionIsAFirstEntry) {
  EnterTheGame();
  host->scene = "LoginScene";
  net->OnNetWorkStateChanged(ZarnGamePlay::NetWorkState::CONNECTED);
  EXPECT_EQ(net->CurrentGameServerState(), State::Connected);
  net->OnNetWorkStateChanged(ZarnGamePlay::NetWorkState::DISCONNECTED);
  EXPECT_EQ(net->CurrentGameServerState(), State::StartConnect);
  ASSERT_TRUE(RunUntil([&] { return net->IsInGame && net->CurrentGameServerState() == State::Connected; }));
  EXPECT_FALSE(net->IsRelogin());
  EXPECT_EQ(host->mainSceneLoads, 2);
  // With the state None nothing reconnects in the login scene.
  host->scene = "LoginScene";
  net->DisConnectNetWork();
  net->ReConnectNetWork();
  EXPECT_EQ(net->CurrentGameServerState(), State::None);
  EXPECT_EQ(net->GetPomeloClient(), nullptr);
}

TEST_F(NetWorkConnectionTest, NotifiesCarryTheNotifyIdAndShowNoWaitingCircle) {
  EnterTheGame();
  PeerLog();  // from here on the peer's record holds only what follows
  const auto circles = dialogs->shown.size();
  ZarnGamePlay::ConnectionPlayerDataServices services;
  services.Notify("connector.playerHandler.getInfo", Json{{"n", "note"}});
  const Json peer = PeerLog();
  ASSERT_FALSE(peer.empty());
  EXPECT_EQ(peer[0]["route"], "getInfo") << peer.dump();
  EXPECT_EQ(peer[0]["transId"], NetWorkConnection::NOTIFY_TRANSID);
  // Only the log request itself showed and hid the circle.
  EXPECT_EQ(dialogs->shown.size(), circles + 2);
}

TEST_F(NetWorkConnectionTest, TwentyNineSecondsInTheBackgroundKeepTheConnectionThirtyDropItAndTheReturnReEnters) {
  EnterTheGame();
  const auto first = net->GetPomeloClient();
  ASSERT_NE(first, nullptr);
  const auto connected = [&first] {
    const auto transporter = first->GetTransporter();
    return transporter && transporter->netWorkState() == ZarnGamePlay::NetWorkState::CONNECTED;
  };

  // 29 s away: the connection stays, and the stay is measured.
  net->OnApplicationPause(true);
  background.Advance(29s);
  Advance(29.0);
  net->OnApplicationPause(false);
  EXPECT_TRUE(connected());
  EXPECT_EQ(background.Started(), 0);  // the return stopped the timer
  EXPECT_EQ(net->GetPomeloClient(), first);
  EXPECT_EQ(net->CurrentGameServerState(), State::Connected);
  EXPECT_NEAR(net->GameInBackendDuration, 29.0, 1e-3);
  EXPECT_FALSE(log.Contains("in the background"));
  EXPECT_EQ(std::count(host->steps.begin(), host->steps.end(), "ResumeBattleEnterForeground"), 1);

  // 30 s away: dropped while away; the return reconnects as a re-entry.
  net->OnApplicationPause(true);
  background.Advance(30s);
  ASSERT_TRUE(RunUntil([&] { return !connected(); }));
  EXPECT_TRUE(log.Contains("dropped after 30000 ms in the background"));
  EXPECT_EQ(net->CurrentGameServerState(), State::Connected);  // nothing reconnects while away
  clock->AdvanceSeconds(30.0);  // no frames run while away: only the clock moves
  net->OnApplicationPause(false);
  EXPECT_NEAR(net->GameInBackendDuration, 30.0, 1e-3);
  EXPECT_EQ(net->CurrentGameServerState(), State::StartConnect);
  ASSERT_TRUE(RunUntil([&] { return net->GetPomeloClient() != first && net->IsInGame && net->IsRelogin(); })) << Shown();
  EXPECT_EQ(host->mainSceneLoads, 1);
  const Json peer = PeerLog();
  EXPECT_EQ(Entries(peer, 1), 1);
  EXPECT_EQ(Entries(peer, 0), 1);
}

TEST_F(NetWorkConnectionTest, SigningOutLeavesOrRestartsTheLoginSceneAndStopsTheMusic) {
  EnterTheGame();
  host->steps.clear();
  auto& bus = ZarnNotification::NotificationCenter::GetInstance();
  int logouts = 0;
  const ZarnNotification::EventHandler counter({&logouts, nullptr}, [&](const std::any*, auto*) { ++logouts; });
  bus.AddEventHandler(ZarnNotification::Events::LOG_OUT_GAME, counter);
  ZarnDaemon::LoadingScenePanel::IsLogOut = false;
  net->LogoutGame();
  bus.RemoveEventHandler(ZarnNotification::Events::LOG_OUT_GAME, counter);
  EXPECT_EQ(logouts, 1);
  EXPECT_TRUE(ZarnDaemon::LoadingScenePanel::IsLogOut);
  EXPECT_EQ(host->steps, (std::vector<std::string>{"LoadLoginScene", "StopBgMusic"}));
  EXPECT_EQ(net->GetPomeloClient(), nullptr);
  EXPECT_FALSE(net->IsInGame);
  ZarnDaemon::LoadingScenePanel::IsLogOut = false;

  // In the login scene: the panels go and the start-up runs again, music first.
  host->scene = "LoginScene";
  host->steps.clear();
  net->LogoutGame();
  EXPECT_EQ(host->steps, (std::vector<std::string>{"ClearCameraUI", "PlayBgMusic", "StopBgMusic"}));
  EXPECT_FALSE(ZarnDaemon::LoadingScenePanel::IsLogOut);
}

TEST_F(NetWorkConnectionTest, TheSessionsOwnEnterGameIsWatchedLikeAQueuedRequest) {
  EnterTheGame();
  // The next enter-game goes unanswered: after 10 s one reconnection, whose
  // enter-game is answered.
  SetFault("enterGame", "drop", 0, 1);
  net->OnNetWorkStateChanged(ZarnGamePlay::NetWorkState::DISCONNECTED);
  ASSERT_TRUE(RunUntil([&] { return net->CurrentGameServerState() == State::Connected && !net->IsInGame; }));
  Advance(9.5);
  EXPECT_FALSE(net->IsInGame);
  EXPECT_EQ(net->CurrentGameServerState(), State::Connected);
  Advance(1.0);
  ASSERT_TRUE(RunUntil([&] { return net->IsInGame; }, 10s)) << Shown();
  EXPECT_TRUE(log.Contains("no answer for 10 s, reconnecting"));

  // Unanswered while no reconnection may run: the time-out at 30 s.
  SetFault("enterGame", "drop", 0, 1);
  net->OnNetWorkStateChanged(ZarnGamePlay::NetWorkState::DISCONNECTED);
  ASSERT_TRUE(RunUntil([&] { return net->CurrentGameServerState() == State::Connected && !net->IsInGame; }));
  host->battleType = 1;
  const auto shownBefore = dialogs->shown.size();
  Advance(29.5);
  EXPECT_EQ(net->CurrentGameServerState(), State::StartConnect);
  Advance(1.0);
  EXPECT_EQ(net->CurrentGameServerState(), State::Disconnect);
  EXPECT_FALSE(net->IsInGame);
  EXPECT_EQ(std::count(dialogs->shown.begin() + static_cast<std::ptrdiff_t>(shownBefore), dialogs->shown.end(),
                       "dialog ui_reconnect_network: \"<ui_reconnect_network>\" [<ui_button_retry>|] one button"),
            1);
}

#endif  // ZARN_NODE

// A host whose battle the client runs alone, so a wanted connection waits in
// StartConnect and the waits show in the state.
struct BattleHost : ZarnGamePlay::NetWorkHost {
  int CurrentBattleType() override { return 1; }
};

// The component on an engine whose frames pass at their own pace, and the
// session's clock moved by the test.
class NetWorkConnectionClock : public ::testing::Test {
protected:
  void SetUp() override {
    auto& object = zarn::engine::SceneObject::Create("daemon");
    net = object.AddComponent<NetWorkConnection>();
    net->SetHost(std::make_shared<BattleHost>());
    net->SetClock(clock);
    engine.Frame(0.02);
  }
  // Frames of frameTime each while the clock moves clockStep per frame, for
  // clockSeconds on the clock.
  void Frames(double clockSeconds, double clockStep = 0.25, double frameTime = 0.02) {
    for (double t = 0; t < clockSeconds - 1e-9; t += clockStep) {
      clock->AdvanceSeconds(clockStep);
      engine.Frame(frameTime);
    }
  }
  // A request on the wire of a session in the game (no client: nothing answers).
  void RequestOnTheWire() {
    net->SetCurrentGameServerState(State::Connected);
    net->IsInGame = true;
    net->Request("connector.playerHandler.getInfo", Json::object(), nullptr);
    ASSERT_TRUE(net->IsRequesting());
  }
  zarn::engine::LogCapture log;
  zarn::engine::Engine engine;
  std::shared_ptr<zarn::test::TimeManagerClockFake> clock = std::make_shared<zarn::test::TimeManagerClockFake>();
  NetWorkConnection* net = nullptr;
};

// Reads and drops what a client sends until it closes.
void Drain(const std::shared_ptr<asio::ip::tcp::socket>& socket, const std::shared_ptr<std::array<char, 4096>>& sink) {
  socket->async_read_some(asio::buffer(*sink), [socket, sink](asio::error_code error, std::size_t) {
    if (!error) Drain(socket, sink);
  });
}

TEST_F(NetWorkConnectionClock, TheWaitsCountTheSessionsClockNotFrameTimeOrTheTimeScale) {
  for (const float scale : {0.0F, 1.0F, 2.0F}) {
    SCOPED_TRACE(scale);
    zarn::engine::Time::SetTimeScale(scale);
    net->SetCurrentGameServerState(State::None);
    // Frames racing ahead of the clock (a fixed-step run) do not end the
    // 5 s wait of an attempt without a game-server address.
    net->DoInitPomeloClientJob(true);
    for (int i = 0; i < 1000; ++i) engine.Frame(0.25);
    EXPECT_EQ(net->CurrentGameServerState(), State::Connecting);
    // Slow frames (a frame time of 0.5 s per 0.25 s on the clock) do not hurry it.
    Frames(4.75, 0.25, 0.5);
    EXPECT_EQ(net->CurrentGameServerState(), State::Connecting);
    Frames(0.25, 0.25, 0.5);
    EXPECT_EQ(net->CurrentGameServerState(), State::StartConnect);

    // A request without an answer: one reconnection after 10 s, the
    // time-out after 30 s (each seen on the frame after).
    RequestOnTheWire();
    Frames(10.0, 0.25, 0.001);
    EXPECT_EQ(net->CurrentGameServerState(), State::Connected);
    Frames(0.25, 0.25, 0.001);
    EXPECT_EQ(net->CurrentGameServerState(), State::StartConnect);
    EXPECT_TRUE(log.Contains("no answer for 10 s, reconnecting"));
    Frames(19.75, 0.25, 0.001);
    EXPECT_TRUE(net->IsRequesting());
    Frames(0.25, 0.25, 0.001);
    EXPECT_FALSE(net->IsRequesting());
    EXPECT_EQ(net->CurrentGameServerState(), State::Disconnect);
    net->ClearRequestQueue();
  }
  zarn::engine::Time::SetTimeScale(1.0F);
}

TEST(NetWorkConnectionReplies, AReplyIsGoodOnlyWithCode200AndTheTransIdItAnswers) {
  struct Case {
    const char* name;
    Json reply;
    bool ok;
    const char* shown;  // "" when nothing is shown
  };
  const Case cases[] = {
      {"its own id", Json{{"code", 200}, {"transId", 7}}, true, ""},
      {"numbers as text or floats", Json{{"code", "200"}, {"transId", 7.0}}, true, ""},
      {"another request's id", Json{{"code", 200}, {"transId", 8}, {"data", "late"}}, false,
       "tip RequestErrorPanel [200,\"late\"]"},
      {"no id", Json{{"code", 200}}, false, "tip RequestErrorPanel [200,\"\"]"},
      {"stopped service", Json{{"code", 1024}, {"transId", 7}, {"data", "maintenance"}}, false,
       "stop service \"maintenance\""},
      {"an error code", Json{{"code", 500}, {"transId", 7}}, false, "tip RequestErrorPanel [500,\"\"]"},
  };
  zarn::engine::Engine engine;
  auto dialogs = std::make_shared<RecordingDialogs>();
  NetWorkConnection net;
  net.SetDialogs(dialogs);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs->shown.clear();
    EXPECT_EQ(net.CheckRequestCallBackState(zarn::io::JsonNode::FromJson(c.reply), 7), c.ok);
    ZarnDaemon::DoOnMainThread::RunQueuedActions();
    EXPECT_EQ(dialogs->shown.empty() ? "" : dialogs->shown.front(), std::string(c.shown));
  }
}

TEST_F(NetWorkConnectionClock, ARequestWhoseCallerTakesItBackLeavesTheQueueAtItsTimeOut) {
  net->SetCurrentGameServerState(State::Connected);
  net->IsInGame = true;
  int timedOut = 0, answered = 0;
  net->RequestOrTakeBack("connector.battleHandler.endMissionBattle", Json::object(),
                         [&](bool, const Json&) { ++answered; }, [&] { ++timedOut; });
  net->Request("connector.playerHandler.getInfo", Json::object(), nullptr);
  ASSERT_TRUE(net->IsRequesting());
  Frames(30.0);
  EXPECT_EQ(timedOut, 0);
  Frames(0.25);
  EXPECT_EQ(timedOut, 1);
  EXPECT_EQ(answered, 0);
  // The other request stays for sending again.
  EXPECT_EQ(net->QueuedRequestCount(), 1u);
  net->ClearRequestQueue();
}

TEST_F(NetWorkConnectionClock, AStalledFrameCountsAsOneSecond) {
  RequestOnTheWire();
  Frames(31.0, 31.0);  // one frame 31 s after the last
  Frames(0.25);
  EXPECT_TRUE(net->IsRequesting());
  EXPECT_EQ(net->CurrentGameServerState(), State::Connected);
  EXPECT_NEAR(net->GameTime(), 1.25, 1e-6);
  EXPECT_EQ(net->WaitingCircle().CountDownText(), "Waiting for ( 29s )");
  net->ClearRequestQueue();
}

TEST_F(NetWorkConnectionClock, TimeInTheBackgroundDoesNotCountTowardTheWaits) {
  RequestOnTheWire();
  Frames(10.0);
  net->OnApplicationPause(true);
  clock->AdvanceSeconds(60);
  net->OnApplicationPause(false);
  Frames(0.5);  // the first frame back counts nothing, the second its 0.25 s
  EXPECT_NEAR(net->GameTime(), 10.25, 1e-6);
  EXPECT_TRUE(net->IsRequesting());
  net->ClearRequestQueue();
}

TEST_F(NetWorkConnectionClock, AnotherPartsWaitShowsTheCircleWithoutTimingItUntilItIsHidden) {
  net->SetCurrentGameServerState(State::Connected);
  net->IsInGame = true;
  net->SetPanelLoadingCircle(true);
  EXPECT_TRUE(net->WaitingCircle().IsActive());
  Frames(31.0);
  EXPECT_TRUE(net->WaitingCircle().IsCircleVisible());
  EXPECT_FALSE(net->WaitingCircle().IsCountDownVisible()) << "no request is timed";
  EXPECT_EQ(net->CurrentGameServerState(), State::Connected);
  net->SetPanelLoadingCircle(false);
  EXPECT_FALSE(net->WaitingCircle().IsActive());
}

TEST_F(NetWorkConnectionClock, AReplyArrivingSlowlyIsWaitedForFromItsLastByte) {
  namespace pomelo = ZarnGamePlay::pomelo;
  // A server that shakes hands and then answers the enter-game only as the
  // test lets it, piece by piece.
  std::mutex lock;
  std::shared_ptr<asio::ip::tcp::socket> server;
  zarn::test::RawPeer peer([&](std::shared_ptr<asio::ip::tcp::socket> socket) {
    const auto hello = std::make_shared<zarn::io::Bytes>(
        pomelo::EncodePackage(pomelo::PackageType::Handshake, zarn::io::AsBytes(R"({"code":200,"sys":{"heartbeat":0}})")));
    asio::async_write(*socket, asio::buffer(*hello), [hello](asio::error_code, std::size_t) {});
    Drain(socket, std::make_shared<std::array<char, 4096>>());
    std::lock_guard guard(lock);
    server = socket;
  });
  // The server's socket is let go before the peer's I/O context ends, on every
  // way out of the test.
  struct DropServer {
    std::function<void()> drop;
    ~DropServer() { drop(); }
  } dropServer{[&] {
    std::lock_guard guard(lock);
    server.reset();
  }};
  zarn::io::NetService service{[](std::function<void()> action) { action(); }};
  net->SetPomeloClientFactory([&service] { return std::make_shared<ZarnGamePlay::PomeloClient>(service); });
  net->Connector = Json{{"host", "127.0.0.1"}, {"port", peer.Port()}};
  net->DoInitPomeloClientJob(true);
  const auto frame = [this] {
    ZarnDaemon::DoOnMainThread::RunQueuedActions();
    engine.Frame(0.02);
    return net->CurrentGameServerState() == State::Connected;
  };
  ASSERT_TRUE(zarn::test::WaitFor(frame, 20s));
  const auto client = net->GetPomeloClient();
  ASSERT_NE(client, nullptr);

  zarn::io::Bytes message;
  const Json reply{{"code", 500}, {"transId", 1}, {"data", std::string(8000, 'x')}};
  pomelo::AppendMessage(message, pomelo::MessageType::Response, client->NextRequestId() - 1, {},
                        zarn::io::AsBytes(reply.dump()));
  const zarn::io::Bytes package = pomelo::EncodePackage(pomelo::PackageType::Data, message);
  const auto send = [&](std::size_t from, std::size_t to) {
    const auto piece = std::make_shared<zarn::io::Bytes>(package.begin() + static_cast<std::ptrdiff_t>(from),
                                                         package.begin() + static_cast<std::ptrdiff_t>(to));
    std::lock_guard guard(lock);
    asio::post(server->get_executor(), [socket = server, piece] {
      asio::async_write(*socket, asio::buffer(*piece), [piece](asio::error_code, std::size_t) {});
    });
  };
  // Eight pieces, 5 s apart on the session's clock: 40 s in all, with never
  // 10 s without a byte.
  const std::size_t piece = package.size() / 9;
  for (std::size_t i = 0; i < 8; ++i) {
    send(i * piece, (i + 1) * piece);
    const std::uint64_t body = (i + 1) * piece - 4;
    ASSERT_TRUE(zarn::test::WaitFor([&] { return client->GetTransporter()->DataBytesReceived() >= body; }, 20s));
    Frames(5.0);
  }
  EXPECT_EQ(net->CurrentGameServerState(), State::Connected);
  EXPECT_FALSE(log.Contains("no answer for 10 s"));
  send(8 * piece, package.size());
  EXPECT_TRUE(zarn::test::WaitFor([&] {
    frame();
    return log.Contains("CallBack: connector.playerHandler.enterGame");
  }, 20s));
}

TEST_F(NetWorkConnectionClock, SigningOutDuringAReconnectWaitCancelsIt) {
  const std::vector<std::pair<const char*, std::function<void(NetWorkConnection&)>>> cases = {
      {"LogoutGame", [](NetWorkConnection& n) { n.LogoutGame(); }},
      {"DisConnectNetWork", [](NetWorkConnection& n) { n.DisConnectNetWork(); }},
  };
  for (const auto& [name, signOut] : cases) {
    net->SetCurrentGameServerState(State::None);
    net->DoInitPomeloClientJob(true);  // no address: the 5 s wait
    ASSERT_TRUE(net->IsReconnectWaiting()) << name;
    signOut(*net);
    EXPECT_FALSE(net->IsReconnectWaiting()) << name;
    Frames(10.0);
    EXPECT_EQ(net->CurrentGameServerState(), State::None) << name;
  }
}

}  // namespace

/*
 * Connects the headless client to the gateway named in its options. ArmNetworkStartup checks the
 * options, fills the file-wide boot state and installs a login hand-over. When the login flow
 * calls that hand-over, the shipped bundles are loaded first, and then StartOnLoginScene adds the
 * connection component, wires it up and sets it going. ClientNetWorkHost answers what the
 * connection asks of the game and signs in the developer user. StopNetwork takes it all down, with
 * the I/O service last because the other parts use it.
 */
#include "apps/client/NetworkBoot.h"

#include "battle/flow/BattleManager.h"
#include "net/push/NetWorkEventsListener.h"
#include "shell/AsyncLoadSceneManager.h"
#include "shell/LoginHandOver.h"
#include "startup/ClientGatewayDialogs.h"
#include "startup/OfflineSignIn.h"
#include "startup/ServerBattleRoomConnection.h"

#include "config/GlobalConstants.h"
#include "net/connection/NetWorkConnection.h"
#include "net/connection/NetWorkHost.h"
#include "net/connection/StartupReply.h"
#include "net/gateway/OvixHttpRequest.h"
#include "net/pomelo/PomeloClient.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/io/NetService.h"
#include "serverbattle/ServerBattleUDPClient.h"
#include "shell/Audio.h"
#include "shell/TimeManager.h"
#include "ui/UIManager.h"
#include "startup/Daemon.h"

#include <charconv>
#include <fstream>
#include <memory>
#include <sstream>

namespace zarn::client {
namespace {

using ZarnGamePlay::NetWorkConnection;
using zarn::engine::SceneManager;

class ClientNetWorkHost : public ZarnGamePlay::NetWorkHost {
public:
  explicit ClientNetWorkHost(std::string developerUser) : developerUser_(std::move(developerUser)) {
    // The handler captures this, so the subscription must not outlive the object; the destructor
    // ends it.
    token_ = SceneManager::SubscribeSceneLoaded([this](const std::string& scene) {
      // The callback is moved out before it runs, so it fires once per LoadMainScene: a later
      // return to "MainScene" finds it empty. It may also ask for another load without its new
      // callback being wiped afterwards.
      if (scene == "MainScene" && mainSceneLoaded_) std::exchange(mainSceneLoaded_, {})();
    });
  }
  ~ClientNetWorkHost() override { SceneManager::UnsubscribeSceneLoaded(token_); }

  std::string CurrentScene() override { return SceneManager::ActiveSceneName(); }
  void LoadMainScene(std::function<void()> loaded) override {
    // Stored before the scene change is requested, so that it is in place however soon the scene
    // arrives. A second request replaces a callback that is still waiting.
    mainSceneLoaded_ = std::move(loaded);
    // Through the loading scene, like every scene change.
    if (auto* scenes = ZarnDaemon::AsyncLoadSceneManager::Instance.Get()) scenes->AsyncLoadScene("MainScene");
    else zarn::engine::Log::Error("network: no scene change to load \"MainScene\" with");
  }
  int ResourceVersion() override { return ZarnDaemon::Daemon::ResourceVersion; }
  int CurrentBattleType() override {
    const auto* battle = ZarnGamePlay::BattleManager::Instance.Get();
    return battle ? static_cast<int>(battle->CurrentBattleType()) : 0;
  }
  void SetHeroBattleAttributes(const zarn::io::Json& value) override {
    if (auto* battle = ZarnGamePlay::BattleManager::Instance.Get())
      battle->SetHeroBattleAttributes(zarn::io::JsonNode::FromJson(value));
  }
  void ConfigFixClientButton(bool canFixClient) override { ZarnDaemon::Daemon::CanFixClient = canFixClient; }
  void ShowUpdatePanel(const std::string&, const std::string&, const std::string&, const std::string&,
                       const zarn::io::Json&, const zarn::io::Json&) override {
    // Instead of showing a panel, this signs in as the developer user; without one, nothing
    // happens here. The user ID and zone are set before InitPlarformInfo is called.
    auto* net = NetWorkConnection::Instance();
    if (developerUser_.empty() || !net) return;
    int uid = 0;
    // The ID goes on both as text and as a number, so "42" is passed as "42" and 42. from_chars
    // leaves uid untouched when it finds no number, hence the 0 it starts with.
    std::from_chars(developerUser_.data(), developerUser_.data() + developerUser_.size(), uid);
    net->UserId = developerUser_;
    // Takes the first key in the container's order; with no recommended zone, Zone keeps what it
    // had.
    if (!net->RecommendZones.empty()) net->Zone = net->RecommendZones.begin()->first;
    net->InitPlarformInfo("api/enter_game_debug", developerUser_, uid);
  }
  void PlayBgMusic() override {
    if (auto* audio = ZarnDaemon::Daemon::Audio.Get()) audio->PlayBgMusic();
  }
  void StopBgMusic() override {
    if (auto* audio = ZarnDaemon::Daemon::Audio.Get()) audio->StopBgMusic();
  }
  void ClearCameraUI() override { ZarnGameUI::UIManager::ClearCameraUI(false); }
  void ShowVersionCheckPanel(const std::string&, const std::string&, const std::string&) override {
    // With no panel to show, an error is logged, which by the usage text also makes the run exit
    // with 1.
    zarn::engine::Log::Error("network: this client is older than the gateway's minimum version");
  }

private:
  std::string developerUser_;
  std::function<void()> mainSceneLoaded_;
  zarn::engine::SceneLoadedToken token_{};
};

// What has to live from arming to stopping. The connection's client factory and the battle room
// client both use the service held here, so it has to outlast them.
struct Boot {
  ClientOptions options;
  std::string caText;
  std::unique_ptr<zarn::io::NetService> service;
  zarn::engine::SceneLoadedToken token{};
  bool started = false;
};
// Null while no network start-up is armed, which is how StopNetwork knows that there is nothing to
// stop.
std::unique_ptr<Boot> boot;

// Needs boot to be filled. Everything the connection depends on is set before the closing
// ShowSwitchNetworkPanel call, so new wiring belongs above that call.
void StartOnLoginScene() {
  auto* daemon = zarn::engine::SceneObject::Find(ZarnAux::GlobalConstants::DaemonObjectName);
  if (!daemon) {
    zarn::engine::Log::Error("network: no start-up object \"{}\"", ZarnAux::GlobalConstants::DaemonObjectName);
    return;
  }
  auto* net = daemon->AddComponent<NetWorkConnection>();
  ZarnDaemon::Daemon::NetWorkConnection = zarn::engine::Handle<NetWorkConnection>(net);
  net->SetHost(std::make_shared<ClientNetWorkHost>(boot->options.developerUser));
  net->SetTimeManager(ZarnDaemon::Daemon::TimeManager.Get());
  net->Locale = "en_us";
  zarn::io::HttpSettings http{boot->caText};
  net->SetHttpSettings(http);
  // The battle room shares the I/O thread, and closes when the game connection ends.
  ZarnServerBattle::ServerBattleUDPClient::Instance().SetNetService(boot->service.get());
  // The factory captures nothing and reads boot each time it runs, so boot must still exist
  // whenever a client is made.
  net->SetPomeloClientFactory([] {
    return std::make_shared<ZarnGamePlay::PomeloClient>(*boot->service, ZarnGamePlay::PomeloSettings{}, ZarnDaemon::ServerBattleRoom());
  });
  // Every new connection gets the push routes.
  net->SetOnConnected([](ZarnGamePlay::PomeloClient& client) { ZarnGamePlay::NetWorkEventsListener::RegisterListener(client); });
  ZarnGamePlay::OvixHttpRequestSetup setup;
  // The addresses are passed as functions, so a change to these statics after the set-up is still
  // picked up.
  setup.httpUrl = [] { return NetWorkConnection::HTTP_URL; };
  setup.accountUrl = [] { return NetWorkConnection::HTTP_ACCOUNT_URL; };
  setup.http = http;
  setup.dialogs = std::make_shared<ZarnDaemon::ClientGatewayDialogs>();
  ZarnGamePlay::OvixHttpRequest::Setup(std::move(setup));
  net->ShowSwitchNetworkPanel();
}

// The login scene's hand-over: the shipped bundles first (as the hot update
// leaves them), then the network start-up.
class NetworkHandOver : public ZarnDaemon::LoginHandOver {
public:
  void ShowSwitchNetworkPanel() override {
    if (boot->started) return;
    // The flag is tested before loading and again in the callback: two calls made before the
    // loader finishes give two callbacks, and only the first may start. A failed load leaves the
    // flag unset, so a later call can try again.
    ZarnDaemon::OfflineSignIn::StartAssetLoader([](bool ok) {
      if (!ok || boot->started) return;
      boot->started = true;
      StartOnLoginScene();
    });
  }
  void InitGameAgain() override {
    // Runs the start-up again on the existing component, without repeating the wiring of
    // StartOnLoginScene.
    if (auto* net = NetWorkConnection::Instance()) net->ShowSwitchNetworkPanel();
  }
};

}  // namespace

bool ArmNetworkStartup(const ClientOptions& options, std::string& error) {
  if (options.gateway.empty()) return true;
  GatewayAddress address;
  if (!ParseGatewayAddress(options.gateway, address, error)) return false;
  // Plain HTTP only when asked for by name: the bodies are still enciphered,
  // but the transport is not authenticated.
  if (address.scheme == "http") zarn::engine::Log::Warning("network: the gateway {} is plain HTTP, without TLS", options.gateway);
  boot = std::make_unique<Boot>();
  boot->options = options;
  if (!options.caFile.empty()) {
    std::ifstream in(options.caFile);
    std::stringstream text;
    text << in.rdbuf();
    // An empty file is refused like an unreadable one. Dropping boot again leaves the state as if
    // nothing had been armed.
    if (!in || text.str().empty()) {
      error = "--ca-file: cannot read \"" + options.caFile + "\"";
      boot.reset();
      return false;
    }
    boot->caText = text.str();
  }
  NetWorkConnection::GatewayHost = address.host;
  NetWorkConnection::GatewayPort = address.port;
  NetWorkConnection::GatewayScheme = address.scheme;
  // The function given to the service runs each action on the spot instead of queueing it.
  boot->service = std::make_unique<zarn::io::NetService>([](std::function<void()> action) { action(); });
  // Installed last, because the hand-over reads boot without testing it.
  ZarnDaemon::LoginHandOver::Install(std::make_shared<NetworkHandOver>());
  return true;
}

void StopNetwork() {
  if (!boot) return;
  SceneManager::UnsubscribeSceneLoaded(boot->token);
  if (auto* net = NetWorkConnection::Instance()) net->DisConnectNetWork();
  ZarnGamePlay::OvixHttpRequest::Shutdown();
  // The room's socket lives on the service that goes now.
  ZarnServerBattle::ServerBattleUDPClient::Instance().DisConnect();
  // The battle room client is a shared instance that outlives boot, so its plain pointer to the
  // service is cleared before boot.reset() destroys the service.
  ZarnServerBattle::ServerBattleUDPClient::Instance().SetNetService(nullptr);
  boot.reset();
}

}  // namespace zarn::client

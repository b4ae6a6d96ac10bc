/*
 * Brings the client online: Make checks the settings and builds the I/O service,
 * ShowSwitchNetworkPanel waits for the asset loader, and StartOnLoginScene adds the connection to
 * the start-up object and wires its collaborators before showing the connection's own panel. Stop
 * undoes the wiring and releases the service last. The object must be owned by a shared_ptr, since
 * its callbacks hold weak references to it. The same certificate text goes to the channel,
 * gateway, download and publisher requests.
 */
#include "startup/NetworkStartup.h"

#include "battle/heroes/HeroInstanceFactory.h"
#include "channel/DeviceStatusMonitor.h"
#include "channel/GameChannels.h"
#include "channel/IdentityService.h"
#include "channel/TRONDALE.h"
#include "config/GlobalConstants.h"
#include "net/connection/NetWorkConnection.h"
#include "net/data/InstanceDataManager.h"
#include "net/data/Player.h"
#include "net/gateway/OvixHttpRequest.h"
#include "net/pomelo/PomeloClient.h"
#include "net/push/NetWorkEventsListener.h"
#include "platform/device/DeviceInfo.h"
#include "platform/device/HeadlessPublisherSdk.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/io/Files.h"
#include "platform/io/NetService.h"
#include "serverbattle/ServerBattleUDPClient.h"
#include "shell/DoOnMainThread.h"
#include "shell/SeamRegistry.h"
#include "startup/ClientComposition.h"
#include "startup/ClientGatewayDialogs.h"
#include "startup/ClientNetWorkHost.h"
#include "startup/ClientPushHost.h"
#include "startup/CountedHeroInstances.h"
#include "startup/Daemon.h"
#include "startup/OfflineSignIn.h"
#include "startup/ServerBattleRoomConnection.h"
#include "update/AddonManager.h"
#include "update/UpdateManager.h"


namespace ZarnDaemon {

using ZarnGamePlay::NetWorkConnection;
using zarn::engine::Log;

// Returns null and fills error when a setting is unusable. Those checks come before the static
// gateway settings are written, so a failed call leaves the earlier host, port and scheme in
// place.
std::shared_ptr<NetworkStartup> NetworkStartup::Make(const ClientSetup& setup, std::string& error) {
  // Only when asked for by name: the bodies are still enciphered, but the
  // transport is not authenticated.
  if (setup.gatewayScheme == "http") Log::Warning("network: the gateway {} is plain HTTP, without TLS", setup.gatewayHost);
  std::shared_ptr<NetworkStartup> startup(new NetworkStartup());
  startup->developerUser_ = setup.developerUser;
  startup->fail_ = setup.fail;
  if (!setup.caFile.empty()) {
    auto text = zarn::io::Files::ReadText(setup.caFile, kMaxSettingsFileBytes);
    // A file that cannot be read and an empty one are both errors, with separate messages; going
    // on with an empty text would look the same as having no authority file at all.
    if (!text || text->empty()) {
      error = "--ca-file: " + (text ? "\"" + setup.caFile + "\" is empty" : text.error().message);
      return nullptr;
    }
    startup->caText_ = std::move(*text);
  }
  if (!setup.identityUrl.empty()) {
    if (!PellumarChannel::IdentityService::IsHttps(setup.identityUrl)) {
      error = "the identity service \"" + setup.identityUrl + "\" is not HTTPS";
      return nullptr;
    }
    zarn::device::PublisherSdkSettings sdk;
    sdk.identityUrl = setup.identityUrl;
    sdk.account = zarn::device::DeviceInfo::Facts().uniqueIdentifier;
    sdk.http = {startup->caText_};
    // The publisher SDK's actions are queued for the main thread, whatever thread they come from.
    startup->publisherSdk_ = std::make_unique<zarn::device::HeadlessPublisherSdk>(
        std::move(sdk), [](std::function<void()> action) { DoOnMainThread::EnqueueToMainThread(std::move(action)); });
  }
  PellumarChannel::TRONDALE::SetHttpSettings({startup->caText_});
  NetWorkConnection::GatewayHost = setup.gatewayHost;
  NetWorkConnection::GatewayPort = setup.gatewayPort;
  NetWorkConnection::GatewayScheme = setup.gatewayScheme;
  // A port of 0 or below becomes 3001 for the ping, while 8080, for example, is used as given.
  ZarnAux::DeviceStatusMonitor::PingPort = static_cast<std::uint16_t>(setup.gatewayPort > 0 ? setup.gatewayPort : 3001);
  // Actions handed over by the service run at once on the calling thread; unlike the SDK's above,
  // they are not queued for the main thread here.
  startup->service_ = std::make_unique<zarn::io::NetService>([](std::function<void()> action) { action(); });
  return startup;
}

NetworkStartup::~NetworkStartup() { Stop(); }

void NetworkStartup::ShowSwitchNetworkPanel() {
  if (started_) return;
  std::weak_ptr<NetworkStartup> weak = weak_from_this();
  OfflineSignIn::StartAssetLoader(
      [weak](bool ok) {
        auto self = weak.lock();
        // Tested again because several calls can be waiting for the asset loader before the first
        // one finishes; the first successful one sets started_ and the others stop here. The weak
        // reference lets a start-up that was dropped meanwhile end quietly.
        if (!ok || !self || self->started_) return;
        self->started_ = true;
        self->StartOnLoginScene();
      },
      fail_);
}

// An existing connection is kept and its InitGame runs again. Without one, started_ has to be
// cleared first, because ShowSwitchNetworkPanel returns at once while it is set.
void NetworkStartup::InitGameAgain() {
  auto* net = NetWorkConnection::Instance();
  if (!net) {
    // The repair came before the start-up reached the connection: start it.
    started_ = false;
    ShowSwitchNetworkPanel();
    return;
  }
  net->ForgetCheckUpdatePanel();
  net->InitGame();
}

// The order matters: host, dialogs, player, HTTP settings, client factory and push host are set
// before the last line shows the panel, since connecting from there relies on them.
void NetworkStartup::StartOnLoginScene() {
  auto* daemon = zarn::engine::SceneObject::Find(ZarnAux::GlobalConstants::DaemonObjectName);
  if (!daemon) {
    Log::Error("network: no start-up object \"{}\"", ZarnAux::GlobalConstants::DaemonObjectName);
    return;
  }
  auto* net = daemon->AddComponent<NetWorkConnection>();
  Daemon::NetWorkConnection = zarn::engine::Handle<NetWorkConnection>(net);
  auto* player = daemon->GetComponent<ZarnGamePlay::Player>();
  // A Player component already on the start-up object is reused, so its data is kept and no second
  // one is added.
  if (!player) player = daemon->AddComponent<ZarnGamePlay::Player>();
  Daemon::Player = zarn::engine::Handle<ZarnGamePlay::Player>(player);
  auto dialogs = std::make_shared<ClientGatewayDialogs>();
  // The player's heroes are made through a factory that counts them, so that
  // a sign-in none of whose heroes could be made ends the run.
  auto heroes = std::make_shared<CountedHeroInstances>(std::make_shared<ZarnGamePlay::HeroInstanceFactory>());
  ZarnGamePlay::InstanceDataManager::GetInstance().SetHeroInstances(heroes);
  // The host gets the same counting factory as the instance manager, so the counts it sees are
  // those of the heroes really made.
  net->SetHost(std::make_shared<ClientNetWorkHost>(developerUser_, publisherSdk_ != nullptr, fail_, heroes));
  net->SetDialogs(dialogs);
  net->SetPlayer(player);
  net->SetTimeManager(Daemon::TimeManager.Get());
  PellumarChannel::GameChannels::SetConnectionLocale = [](const std::string& locale) {
    if (auto* connection = NetWorkConnection::Instance()) connection->Locale = locale;
  };
  zarn::io::HttpSettings http{caText_};
  net->SetHttpSettings(http);
  // The update's downloads trust the same authorities.
  if (auto* update = daemon->GetComponent<ZarnAux::UpdateManager>()) {
    ZarnAux::UpdateManagerSettings settings;
    settings.download.http = http;
    ZarnDaemon::AddonManager::GetInstance().SetDownloadSettings(settings.download);
    update->SetSettings(std::move(settings));
  }
  // The battle room shares the I/O thread, and closes when the game connection ends.
  ZarnServerBattle::ServerBattleUDPClient::Instance().SetNetService(service_.get());
  std::weak_ptr<NetworkStartup> weak = weak_from_this();
  net->SetPomeloClientFactory([weak]() -> std::shared_ptr<ZarnGamePlay::PomeloClient> {
    auto self = weak.lock();
    if (!self) return nullptr;
    // The client borrows the service by reference. Stop takes this factory away before it releases
    // service_, so the dereference needs no null test here.
    return std::make_shared<ZarnGamePlay::PomeloClient>(*self->service_, ZarnGamePlay::PomeloSettings{}, ServerBattleRoom());
  });
  // Every new connection gets the push routes.
  net->SetOnConnected([](ZarnGamePlay::PomeloClient& client) { ZarnGamePlay::NetWorkEventsListener::RegisterListener(client); });
  ZarnGamePlay::NetWorkEventsListener::SetHost(std::make_shared<ClientPushHost>());
  ZarnGamePlay::OvixHttpRequestSetup setup;
  // The addresses are read through callbacks, so requests use the values current at that time and
  // not those of this moment.
  setup.httpUrl = [] { return NetWorkConnection::HTTP_URL; };
  setup.accountUrl = [] { return NetWorkConnection::HTTP_ACCOUNT_URL; };
  setup.http = http;
  setup.dialogs = dialogs;
  ZarnGamePlay::OvixHttpRequest::Setup(std::move(setup));
  for (Seam seam : {Seam::NetWorkHost, Seam::ConnectionDialogs, Seam::ConnectionPlayer, Seam::GatewayDialogs, Seam::PushHost,
                    Seam::PomeloBattleRoom, Seam::ChannelLocale}) {
    SeamRegistry::Connect(seam);
  }
  net->ShowSwitchNetworkPanel();
}

void NetworkStartup::Stop() {
  // An empty service_ means that Make failed before building it or that Stop has already run. The
  // destructor can therefore call Stop again without disturbing the shared connection and static
  // hooks.
  if (!service_) return;
  if (auto* net = NetWorkConnection::Instance()) {
    // Disconnecting comes first, while the push host, the gateway requests and the service are
    // still there; the service goes last because the game client and the battle room use it.
    net->DisConnectNetWork();
    net->SetPomeloClientFactory(nullptr);
  }
  ZarnGamePlay::NetWorkEventsListener::SetHost(nullptr);
  ZarnGamePlay::OvixHttpRequest::Shutdown();
  PellumarChannel::GameChannels::SetConnectionLocale = nullptr;
  publisherSdk_.reset();
  // The room's socket lives on the service that goes now.
  ZarnServerBattle::ServerBattleUDPClient::Instance().DisConnect();
  ZarnServerBattle::ServerBattleUDPClient::Instance().SetNetService(nullptr);
  service_.reset();
}

}  // namespace ZarnDaemon

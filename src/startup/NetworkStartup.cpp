#include "startup/NetworkStartup.h"

#include "config/GlobalConstants.h"
#include "net/connection/NetWorkConnection.h"
#include "net/connection/StartupReply.h"
#include "net/data/Player.h"
#include "net/gateway/OvixHttpRequest.h"
#include "net/pomelo/PomeloClient.h"
#include "net/push/NetWorkEventsListener.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/io/NetService.h"
#include "serverbattle/ServerBattleUDPClient.h"
#include "shell/SeamRegistry.h"
#include "startup/ClientComposition.h"
#include "startup/ClientGatewayDialogs.h"
#include "startup/ClientNetWorkHost.h"
#include "startup/ClientPushHost.h"
#include "startup/Daemon.h"
#include "startup/OfflineSignIn.h"
#include "startup/ServerBattleRoomConnection.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <string_view>

namespace ZarnDaemon {

using ZarnGamePlay::NetWorkConnection;
using zarn::engine::Log;

std::shared_ptr<NetworkStartup> NetworkStartup::Make(const ClientSetup& setup, std::string& error) {
  std::string_view rest = setup.gateway;
  std::string scheme = "https";
  if (rest.rfind("https://", 0) == 0) {
    rest.remove_prefix(8);
  } else if (rest.rfind("http://", 0) == 0) {
    // Only when asked for by name: the bodies are still enciphered, but the
    // transport is not authenticated.
    rest.remove_prefix(7);
    scheme = "http";
    Log::Warning("network: the gateway {} is plain HTTP, without TLS", setup.gateway);
  }
  if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  int port = 0;
  if (const auto colon = rest.rfind(':'); colon != std::string_view::npos) {
    const auto digits = rest.substr(colon + 1);
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    if (ec != std::errc() || end != digits.data() + digits.size() || port <= 0 || port > 65535) {
      error = "--gateway: \"" + setup.gateway + "\" has no usable port";
      return nullptr;
    }
    rest = rest.substr(0, colon);
  }
  if (!ZarnGamePlay::IsBareHost(rest)) {
    error = "--gateway: \"" + setup.gateway + "\" is not a host or https://host[:port] (or http://host[:port])";
    return nullptr;
  }
  std::shared_ptr<NetworkStartup> startup(new NetworkStartup());
  startup->developerUser_ = setup.developerUser;
  if (!setup.caFile.empty()) {
    std::ifstream in(setup.caFile);
    std::stringstream text;
    text << in.rdbuf();
    if (!in || text.str().empty()) {
      error = "--ca-file: cannot read \"" + setup.caFile + "\"";
      return nullptr;
    }
    startup->caText_ = text.str();
  }
  NetWorkConnection::GatewayHost = std::string(rest);
  NetWorkConnection::GatewayPort = port;
  NetWorkConnection::GatewayScheme = scheme;
  startup->service_ = std::make_unique<zarn::io::NetService>([](std::function<void()> action) { action(); });
  return startup;
}

NetworkStartup::~NetworkStartup() { Stop(); }

void NetworkStartup::ShowSwitchNetworkPanel() {
  if (started_) return;
  std::weak_ptr<NetworkStartup> weak = weak_from_this();
  OfflineSignIn::StartAssetLoader([weak](bool ok) {
    auto self = weak.lock();
    if (!ok || !self || self->started_) return;
    self->started_ = true;
    self->StartOnLoginScene();
  });
}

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

void NetworkStartup::StartOnLoginScene() {
  auto* daemon = zarn::engine::SceneObject::Find(ZarnAux::GlobalConstants::DaemonObjectName);
  if (!daemon) {
    Log::Error("network: no start-up object \"{}\"", ZarnAux::GlobalConstants::DaemonObjectName);
    return;
  }
  auto* net = daemon->AddComponent<NetWorkConnection>();
  Daemon::NetWorkConnection = zarn::engine::Handle<NetWorkConnection>(net);
  auto* player = daemon->GetComponent<ZarnGamePlay::Player>();
  if (!player) player = daemon->AddComponent<ZarnGamePlay::Player>();
  Daemon::Player = zarn::engine::Handle<ZarnGamePlay::Player>(player);
  auto dialogs = std::make_shared<ClientGatewayDialogs>();
  net->SetHost(std::make_shared<ClientNetWorkHost>(developerUser_));
  net->SetDialogs(dialogs);
  net->SetPlayer(player);
  net->SetTimeManager(Daemon::TimeManager.Get());
  net->Locale = "en_us";
  zarn::io::HttpSettings http{caText_};
  net->SetHttpSettings(http);
  // The battle room shares the I/O thread, and closes when the game connection ends.
  ZarnServerBattle::ServerBattleUDPClient::Instance().SetNetService(service_.get());
  std::weak_ptr<NetworkStartup> weak = weak_from_this();
  net->SetPomeloClientFactory([weak]() -> std::shared_ptr<ZarnGamePlay::PomeloClient> {
    auto self = weak.lock();
    if (!self) return nullptr;
    return std::make_shared<ZarnGamePlay::PomeloClient>(*self->service_, ZarnGamePlay::PomeloSettings{}, ServerBattleRoom());
  });
  // Every new connection gets the push routes.
  net->SetOnConnected([](ZarnGamePlay::PomeloClient& client) { ZarnGamePlay::NetWorkEventsListener::RegisterListener(client); });
  ZarnGamePlay::NetWorkEventsListener::SetHost(std::make_shared<ClientPushHost>());
  ZarnGamePlay::OvixHttpRequestSetup setup;
  setup.httpUrl = [] { return NetWorkConnection::HTTP_URL; };
  setup.accountUrl = [] { return NetWorkConnection::HTTP_ACCOUNT_URL; };
  setup.http = http;
  setup.dialogs = dialogs;
  ZarnGamePlay::OvixHttpRequest::Setup(std::move(setup));
  for (Seam seam : {Seam::NetWorkHost, Seam::ConnectionDialogs, Seam::ConnectionPlayer, Seam::GatewayDialogs, Seam::PushHost,
                    Seam::PomeloBattleRoom}) {
    SeamRegistry::Connect(seam);
  }
  net->ShowSwitchNetworkPanel();
}

void NetworkStartup::Stop() {
  if (!service_) return;
  if (auto* net = NetWorkConnection::Instance()) {
    net->DisConnectNetWork();
    net->SetPomeloClientFactory(nullptr);
  }
  ZarnGamePlay::NetWorkEventsListener::SetHost(nullptr);
  ZarnGamePlay::OvixHttpRequest::Shutdown();
  // The room's socket lives on the service that goes now.
  ZarnServerBattle::ServerBattleUDPClient::Instance().DisConnect();
  ZarnServerBattle::ServerBattleUDPClient::Instance().SetNetService(nullptr);
  service_.reset();
}

}  // namespace ZarnDaemon

#include "startup/ClientNetWorkHost.h"

#include "battle/flow/BattleManager.h"
#include "net/connection/NetWorkConnection.h"
#include "platform/io/JsonNode.h"
#include "platform/engine/Log.h"
#include "shell/AsyncLoadSceneManager.h"
#include "shell/Audio.h"
#include "shell/SceneFlowSeams.h"
#include "startup/Daemon.h"
#include "startup/LuaHostConnection.h"
#include "startup/ShippedTables.h"
#include "ui/HostBindLua.h"
#include "ui/UIManager.h"

#include <charconv>
#include <utility>

namespace ZarnDaemon {

using ZarnGamePlay::NetWorkConnection;
using zarn::engine::SceneManager;

namespace {

// Through the loading scene, like every scene change.
void ChangeScene(const std::string& scene) {
  if (auto* scenes = AsyncLoadSceneManager::Instance.Get()) scenes->AsyncLoadScene(scene);
  else zarn::engine::Log::Error("network: no scene change to load \"{}\" with", scene);
}

}  // namespace

ClientNetWorkHost::ClientNetWorkHost(std::string developerUser) : developerUser_(std::move(developerUser)) {
  token_ = SceneManager::SubscribeSceneLoaded([this](const std::string& scene) {
    if (scene == "MainScene" && mainSceneLoaded_) std::exchange(mainSceneLoaded_, {})();
  });
}

ClientNetWorkHost::~ClientNetWorkHost() { SceneManager::UnsubscribeSceneLoaded(token_); }

std::string ClientNetWorkHost::CurrentScene() { return SceneManager::ActiveSceneName(); }

void ClientNetWorkHost::LoadMainScene(std::function<void()> loaded) {
  mainSceneLoaded_ = std::move(loaded);
  ChangeScene("MainScene");
}

void ClientNetWorkHost::LoadLoginScene() { ChangeScene("LoginScene"); }

int ClientNetWorkHost::CurrentBattleType() {
  const auto* battle = ZarnGamePlay::BattleManager::Instance.Get();
  return battle ? static_cast<int>(battle->CurrentBattleType()) : 0;
}

bool ClientNetWorkHost::IsLuaStartupSuccess() { return ZarnGameUI::HostBindLua::GetInstance().IsLuaStartupSuccess; }

void ClientNetWorkHost::CallScript(const std::string& function) { ZarnGameUI::HostBindLua::GetInstance().CallByName(function); }

bool ClientNetWorkHost::CallScriptBool(const std::string& function) {
  auto& host = ZarnGameUI::HostBindLua::GetInstance();
  if (function == "IsInFirstBattleGuide") return host.IsInFirstBattleGuide();
  if (function == "IsInGuide") return host.IsInGuide();
  if (function == "IsInConstraintGuide") return host.IsInConstraintGuide();
  if (function == "CheckEndBattleGuide") return host.CheckEndBattleGuide();
  zarn::engine::Log::Warning("network: \"{}\" is no guide query of the scripts", function);
  return false;
}

void ClientNetWorkHost::SetHeroBattleAttributes(const zarn::io::Json& value) {
  if (auto* battle = ZarnGamePlay::BattleManager::Instance.Get())
    battle->SetHeroBattleAttributes(zarn::io::JsonNode::FromJson(value));
}

void ClientNetWorkHost::CheckLastBattleState(int roomId, bool isRelogin) {
  if (auto* battle = ZarnGamePlay::BattleManager::Instance.Get()) battle->CheckLastBattleState(roomId, isRelogin);
}

void ClientNetWorkHost::ResumeBattleEnterForeground() {
  if (auto* battle = ZarnGamePlay::BattleManager::Instance.Get()) battle->ResumeBattleEnterForeground();
}

int ClientNetWorkHost::ResourceVersion() { return Daemon::ResourceVersion; }

void ClientNetWorkHost::PlayBgMusic() {
  if (auto* audio = Daemon::Audio.Get()) audio->PlayBgMusic();
}

void ClientNetWorkHost::StopBgMusic() {
  if (auto* audio = Daemon::Audio.Get()) audio->StopBgMusic();
}

void ClientNetWorkHost::ClearCameraUI() { ZarnGameUI::UIManager::ClearCameraUI(false); }

void ClientNetWorkHost::ConfigFixClientButton(bool canFixClient) {
  Daemon::CanFixClient = canFixClient;
  Daemon::ConfigFixClientButton();
  SceneFlowSeams::TraceStep(canFixClient ? "repair button shown" : "repair button hidden");
}

void ClientNetWorkHost::ShowUpdatePanel(const std::string&, const std::string&, const std::string&, const std::string&,
                                        const zarn::io::Json&, const zarn::io::Json&) {
  auto* net = NetWorkConnection::Instance();
  // The update's last steps, for the tables the start-up extracted: the
  // tables, then the scripts.
  if (!net || !LoadTables()) return;
  net->StaticConfigLoaded = true;
  StartScripts();
  if (developerUser_.empty()) return;
  int uid = 0;
  std::from_chars(developerUser_.data(), developerUser_.data() + developerUser_.size(), uid);
  net->UserId = developerUser_;
  if (!net->RecommendZones.empty()) net->Zone = net->RecommendZones.begin()->first;
  net->InitPlarformInfo("api/enter_game_debug", developerUser_, uid);
}

void ClientNetWorkHost::ShowVersionCheckPanel(const std::string&, const std::string&, const std::string&) {
  zarn::engine::Log::Error("network: this client is older than the gateway's minimum version");
}

}  // namespace ZarnDaemon

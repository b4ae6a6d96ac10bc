/*
 * Carries out what the network connection asks of the client, mostly by forwarding to the battle,
 * audio, script, channel and panel singletons. Two paths span several calls: LoadMainScene stores
 * a callback that the scene subscription runs once "MainScene" is in, and ShowUpdatePanel leads
 * through the update's success callback to SignInAfterUpdate, which picks a sign-in route.
 * Failures that end the run meet in Fail, which traces them and tells the hook.
 */
#include "startup/ClientNetWorkHost.h"

#include "render/OvixMaterialConsole.h"

#include "battle/flow/BattleManager.h"
#include "channel/ChannelManager.h"
#include "channel/QXCrashReportController.h"
#include "net/connection/NetWorkConnection.h"
#include "platform/io/JsonNode.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "shell/AsyncLoadSceneManager.h"
#include "shell/Audio.h"
#include "shell/SceneFlowSeams.h"
#include "startup/ChannelSignIn.h"
#include "startup/CountedHeroInstances.h"
#include "startup/Daemon.h"
#include "startup/LuaHostConnection.h"
#include "startup/UpdateConnection.h"
#include "ui/HostBindLua.h"
#include "ui/UIManager.h"
#include "update/UpdateManager.h"

#include <fmt/core.h>

#include <charconv>
#include <utility>

namespace ZarnDaemon {

using ZarnGamePlay::NetWorkConnection;
using zarn::engine::SceneManager;

namespace {

// Through the loading scene, like every scene change.
void ChangeScene(const std::string& scene) {
  // Without a scene manager the request is logged and the present scene stays.
  if (auto* scenes = AsyncLoadSceneManager::Instance.Get()) scenes->AsyncLoadScene(scene);
  else zarn::engine::Log::Error("network: no scene change to load \"{}\" with", scene);
}

}  // namespace

ClientNetWorkHost::ClientNetWorkHost(std::string developerUser, bool channelSignIn, FailHook fail,
                                     std::shared_ptr<const CountedHeroInstances> heroes)
    : developerUser_(std::move(developerUser)), channelSignIn_(channelSignIn), fail_(std::move(fail)), heroes_(std::move(heroes)) {
  // The lambda holds this, so the subscription must not outlive the host; the token is kept for
  // the destructor to end it.
  token_ = SceneManager::SubscribeSceneLoaded([this](const std::string& scene) {
    // exchange empties the member before the callback runs. It therefore fires once per request,
    // and a callback that calls LoadMainScene itself can store a new one without losing it. The
    // test for an empty function matters because calling one would throw.
    if (scene == "MainScene" && mainSceneLoaded_) std::exchange(mainSceneLoaded_, {})();
  });
}

ClientNetWorkHost::~ClientNetWorkHost() { SceneManager::UnsubscribeSceneLoaded(token_); }

std::string ClientNetWorkHost::CurrentScene() { return SceneManager::ActiveSceneName(); }

void ClientNetWorkHost::Fail(const std::string& why) const {
  // The trace comes first, so the reason is told even when no hook was given.
  SceneFlowSeams::TraceStep("network: " + why);
  if (fail_) fail_(why);
}

void ClientNetWorkHost::LoadMainScene(std::function<void()> loaded) {
  // The player's data is in: a player without a single hero made has no team.
  if (heroes_ && heroes_->OwnAsked() > 0 && heroes_->OwnMade() == 0) {
    // With 5 heroes asked for and 0 made the run fails here, and loaded is dropped uncalled. With
    // 5 asked and 1 made, or with none asked for, the scene loads.
    return Fail(fmt::format("none of the player's {} heroes could be made from the tables", heroes_->OwnAsked()));
  }
  // Stored before the scene change is requested, so the load event finds it however soon it comes.
  // A second request replaces a callback still waiting.
  mainSceneLoaded_ = std::move(loaded);
  ChangeScene("MainScene");
}

void ClientNetWorkHost::LoadLoginScene() { ChangeScene("LoginScene"); }

int ClientNetWorkHost::CurrentBattleType() {
  const auto* battle = ZarnGamePlay::BattleManager::Instance.Get();
  // 0 is the answer while there is no battle manager.
  return battle ? static_cast<int>(battle->CurrentBattleType()) : 0;
}

bool ClientNetWorkHost::IsLuaStartupSuccess() { return ZarnGameUI::HostBindLua::GetInstance().IsLuaStartupSuccess; }

void ClientNetWorkHost::CallScript(const std::string& function) { ZarnGameUI::HostBindLua::GetInstance().CallByName(function); }

bool ClientNetWorkHost::CallScriptBool(const std::string& function) {
  auto& host = ZarnGameUI::HostBindLua::GetInstance();
  // Each query is its own method on the Lua host, so the name is matched here by hand. A new query
  // needs a line of its own, or it ends in the warning and false.
  if (function == "IsInFirstBattleGuide") return host.IsInFirstBattleGuide();
  if (function == "IsInGuide") return host.IsInGuide();
  if (function == "IsInConstraintGuide") return host.IsInConstraintGuide();
  if (function == "CheckEndBattleGuide") return host.CheckEndBattleGuide();
  zarn::engine::Log::Warning("network: \"{}\" is no guide query of the scripts", function);
  return false;
}

void ClientNetWorkHost::SetHeroBattleAttributes(const zarn::io::Json& value) {
  // Without a battle manager the value is dropped; the two battle calls below do nothing in that
  // case either.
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

void ClientNetWorkHost::LoadMaterialPresets() { ZarnRender::OvixMaterialConsole::LoadAssets(); }

void ClientNetWorkHost::PlayBgMusic() {
  if (auto* audio = Daemon::Audio.Get()) audio->PlayBgMusic();
}

void ClientNetWorkHost::StopBgMusic() {
  if (auto* audio = Daemon::Audio.Get()) audio->StopBgMusic();
}

void ClientNetWorkHost::ClearCameraUI() { ZarnGameUI::UIManager::ClearCameraUI(false); }

void ClientNetWorkHost::ConfigFixClientButton(bool canFixClient) {
  // The flag is set first because the button call takes no argument.
  Daemon::CanFixClient = canFixClient;
  Daemon::ConfigFixClientButton();
  SceneFlowSeams::TraceStep(canFixClient ? "repair button shown" : "repair button hidden");
}

void ClientNetWorkHost::ShowUpdatePanel(const std::string& addonList, const std::string& assetsList, const std::string& patchUrl,
                                        const std::string& localeVer, const zarn::io::Json& configures,
                                        const zarn::io::Json& configureSizes) {
  auto* net = NetWorkConnection::Instance();
  // The file digests come from the connection, so without one no update is opened at all.
  if (!net) return;
  // The digests every download of the update is checked against.
  if (auto* update = zarn::engine::SceneObject::FindObjectOfType<ZarnAux::UpdateManager>()) update->SetFileDigests(net->FileDigests);
  // The update panel brings the locale, the tables and the assets up to date
  // and starts the scripts; then the headless sign-in.
  OpenUpdatePanel({addonList, assetsList, patchUrl, localeVer, configures, configureSizes},
                  [this, life = std::weak_ptr<int>(life_)] {
                    // life_ belongs to the host and is held here only weakly. If the panel
                    // finishes after the host is gone, lock gives null and this is not touched, so
                    // the check has to come before any use of a member. The failure callback below
                    // follows the same rule.
                    if (life.lock()) SignInAfterUpdate();
                  },
                  [this, life = std::weak_ptr<int>(life_)](const std::string& why) {
                    if (life.lock()) Fail(why);
                  });
}

void ClientNetWorkHost::SignInAfterUpdate() {
  auto* net = NetWorkConnection::Instance();
  if (!net) return;
  // A developer user takes precedence over the channel. With neither, the method returns without
  // signing in and without reporting a failure.
  if (developerUser_.empty()) {
    if (channelSignIn_) SignInThroughChannel();
    return;
  }
#if ZARN_DEVTOOLS
  int uid = 0;
  // Reads the leading number of the text: "1234" gives 1234, and text that does not begin with a
  // number leaves uid at 0. The full text still goes out as the user id.
  std::from_chars(developerUser_.data(), developerUser_.data() + developerUser_.size(), uid);
  net->UserId = developerUser_;
  // The same choice of zone as in the channel sign-in. UserId and Zone are set before
  // InitPlarformInfo starts the request.
  if (!net->RecommendZones.empty()) net->Zone = net->RecommendZones.begin()->first;
  net->InitPlarformInfo("api/enter_game_debug", developerUser_, uid);
#else
  // Builds without ZARN_DEVTOOLS treat a developer user as a failure and do not fall back to the
  // channel.
  Fail("this build has no developer sign-in");
#endif
}

void ClientNetWorkHost::SendChannelCustomEvent(int customEventCode) {
  PellumarChannel::ChannelManager::GetInstance().SendChannelCustomEventToLua(customEventCode);
}

void ClientNetWorkHost::SetIsSDKTest(bool isSDKTest) { PellumarChannel::ChannelManager::GetInstance().IsSDKTest = isSDKTest; }

void ClientNetWorkHost::SetCrashReportUser(int uid) { QXCrashReportController::SetUserId(std::to_string(uid)); }

void ClientNetWorkHost::ShowCheckUpdatePanel() {
  // The handle is kept so that the close request, which names no panel, knows which one is meant.
  checkUpdatePanel_ = zarn::engine::Handle<ZarnGameUI::TemplatePanel>(ZarnGameUI::UIManager::ShowCheckUpdatePanel({}));
}

void ClientNetWorkHost::CloseCheckUpdatePanel() {
  // Does nothing when no notice was shown or it has been forgotten.
  if (auto* panel = checkUpdatePanel_.Get()) panel->Close(false);
}

// Only drops the handle; the panel itself is not closed here.
void ClientNetWorkHost::ForgetCheckUpdatePanel() { checkUpdatePanel_ = {}; }

void ClientNetWorkHost::ShowVersionCheckPanel(const std::string& updateText, const std::string& updatePicLink,
                                             const std::string& clientUrl) {
  zarn::engine::Log::Error("network: this client is older than the gateway's minimum version");
  // The forced update's panel, which waits for the store or the quit button:
  // the headless run has nothing to go on with.
  ZarnGameUI::UIManager::ShowVersionCheckPanel({updateText, updatePicLink, clientUrl});
  // Comes after the panel call, so the panel has been asked for by the time the hook hears of the
  // failure.
  Fail("the gateway asks for a newer client");
}

}  // namespace ZarnDaemon

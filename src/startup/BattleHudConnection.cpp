/*
 * Gives the battle screen its services and makes the panel itself. RegistryHudServices turns the
 * panel's requests into calls on the audio component, the panel manager, the client battle and the
 * server battle, looking each one up when asked. BattleHudPanel keeps two things in step: a handle
 * that tells whether the panel still lives, and the link handed to the coordinator. Show creates
 * both through MakePanel when there is no live panel, Find drops the link once the panel is gone,
 * and Destroy clears both.
 */
#include "startup/BattleHudConnection.h"

#include "battle/flow/ClientBattleManager.h"
#include "battle/hud/BattleHudServices.h"
#include "battle/hud/BattleMainUI.h"
#include "battle/hud/BattlePanelLink.h"
#include "channel/DeviceStatusMonitor.h"
#include "platform/engine/Asset.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "serverbattle/ServerBattleManager.h"
#include "shell/Audio.h"
#include "shell/SceneFlowSeams.h"
#include "startup/Daemon.h"
#include "ui/UIManager.h"

#include <type_traits>
#include <variant>

namespace ZarnDaemon {

namespace {

using zarn::engine::Log;
using zarn::engine::SceneObject;
using ZarnGameUI::BattleMainUI;
using ZarnServerBattle::ServerBattleManager;

// Requests to a component that is not there are dropped. Questions get a neutral answer, or the
// base class's as in BountySubStage.
class RegistryHudServices final : public ZarnGameUI::BattleHudServices {
public:
  void StopBgMusic() override {
    if (ZarnGamePlay::Audio* audio = Daemon::Audio.Get()) audio->StopBgMusic();
  }
  void PlayBgMusic() override {
    if (ZarnGamePlay::Audio* audio = Daemon::Audio.Get()) audio->PlayBgMusic();
  }
  [[nodiscard]] int PingValue() const override {
    const auto* monitor = ZarnAux::DeviceStatusMonitor::Instance();
    return monitor ? monitor->PingValue : 0;
  }
  void ShowTipPanel(const std::string& name, const std::vector<PanelArg>& args) override {
    ZarnGameUI::PanelParams params;
    for (const PanelArg& arg : args) {
      std::visit(
          [&params](const auto& v) {
            // An int is widened to 64 bits and the other types pass unchanged, so an int 7 reaches
            // the panel as a 64-bit 7. The decay is needed because `v` is a const reference, which
            // would not compare equal to plain int.
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, int>) params.emplace_back(static_cast<std::int64_t>(v));
            else params.emplace_back(v);
          },
          arg);
    }
    ZarnGameUI::UIManager::ShowTipPanel(name, std::move(params));
  }
  void CloseTipPanel(const std::string& name) override { ZarnGameUI::UIManager::CloseTipPanel(name); }
  // Open means that the name is a key of the panel manager's dictionary; the panel's own state is
  // not asked.
  bool IsTipPanelOpen(const std::string& name) const override { return ZarnGameUI::UIManager::TipPanelDic.contains(name); }
  void ShowScriptPanel(const std::string& name) override { ZarnGameUI::UIManager::ShowUIPanel(name, true, {}); }
  bool IsInLoadingPanel() const override { return ZarnGameUI::UIManager::IsInLoadingPanel; }
  void ShowConfirmPanel(const std::string& text, std::function<void()> confirm) override {
    ZarnGameUI::UIManager::ShowConfirCancelPanel({text, ZarnGameUI::PanelAction(std::move(confirm))});
  }
  void SetPlayerTeamStrategyMoving(int strategy) override {
    if (ZarnGamePlay::ClientBattleManager* client = ZarnGamePlay::ClientBattleManager::Instance.Get()) {
      client->SetPlayerTeamStrategyMoving(strategy);
    }
  }
  [[nodiscard]] int BountySubStage() const override {
    const ServerBattleManager* server = ServerBattleManager::Instance.Get();
    return server ? server->SubStage : BattleHudServices::BountySubStage();
  }
  void QuitAllianceBossBattle(bool isForce) override {
    if (ServerBattleManager* server = ServerBattleManager::Instance.Get()) server->QuitAllianceBossBattle(isForce);
  }
  void SkipPVPBattle() override {
    if (ServerBattleManager* server = ServerBattleManager::Instance.Get()) server->SkipPVPBattle();
  }
  void ChangeAutoBattle(bool isAuto) override {
    if (ServerBattleManager* server = ServerBattleManager::Instance.Get()) server->ChangeAutoBattle(isAuto);
  }
};

BattleMainUI* MakePanel() {
  // The cast gives null both when nothing was loaded and when the asset is of another type, so the
  // one test below covers both.
  auto asset = std::dynamic_pointer_cast<zarn::engine::TemplateAsset>(zarn::engine::Resources::Load(BattleMainUI::kTemplatePath));
  if (!asset || !asset->Value()) {
    Log::Error("battle panel: the template \"{}\" is not among the built-in resources", BattleMainUI::kTemplatePath);
    return nullptr;
  }
  const auto& container = SceneFlowSeams::Daemon.DestroyableContainer;
  // The container callback may not be installed; the panel is then instantiated with a null
  // parent.
  SceneObject* parent = container ? container() : nullptr;
  SceneObject* object = zarn::engine::SceneManager::Instantiate(asset->Value(), parent);
  BattleMainUI* panel = object ? object->GetComponent<BattleMainUI>() : nullptr;
  if (!panel) {
    Log::Error("battle panel: the template \"{}\" carries no battle panel", BattleMainUI::kTemplatePath);
    // The object already exists at this point, so it is destroyed here; otherwise a failed attempt
    // would leave a stray copy of the template in the scene.
    if (object) SceneObject::Destroy(object);
  }
  return panel;
}

}  // namespace

void ConnectBattleHud() { ZarnGameUI::BattleHudServices::Install(std::make_shared<RegistryHudServices>()); }

void DisconnectBattleHud() { ZarnGameUI::BattleHudServices::Install(nullptr); }

bool BattleHudPanel::Show(const std::function<void()>& shown) {
  BattleMainUI* panel = panel_.Get();
  // True the first time and again after the panel has been destroyed, so a later battle gets a new
  // panel while a living one is reused. The members are set only after MakePanel has succeeded.
  if (!panel) {
    panel = MakePanel();
    if (!panel) return false;
    panel_ = zarn::engine::Handle<BattleMainUI>(panel);
    link_ = std::make_shared<ZarnGameUI::BattlePanelLink>(panel);
  }
  // Runs at each Show, for a reused panel as well, and before `shown`, so the callback meets a
  // panel that is already set up.
  panel->OnShowCompleted();
  if (shown) shown();
  return true;
}

std::shared_ptr<ZarnGamePlay::BattleMainUI> BattleHudPanel::Find() {
  // The panel can go without Destroy being called, for instance with its container. The stale link
  // is let go here, so null is returned from then on.
  if (!panel_.Get()) link_.reset();
  return link_;
}

void BattleHudPanel::Destroy() {
  // With no live panel this only clears the members, so calling it twice does no harm.
  if (BattleMainUI* panel = panel_.Get()) SceneObject::Destroy(&panel->Object());
  panel_ = {};
  link_.reset();
}

}  // namespace ZarnDaemon

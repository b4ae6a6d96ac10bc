#include "ui/UIManager.h"

#include "platform/engine/Asset.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "shell/AssetLoader.h"
#include "shell/SceneFlowSeams.h"
#include "ui/TemplatePanel.h"

#include <array>
#include <string_view>

namespace ZarnGameUI {

using AssetBundleManagement::AssetLoader;
using AssetBundleManagement::AssetUnloadMode;
using zarn::engine::Handle;
using zarn::engine::Log;
using zarn::engine::SceneObject;
using ZarnDaemon::SceneFlowSeams;

namespace {

constexpr std::string_view kSwitchNetworkPanel = "SwitchNetworkPanel";

SceneObject* Container(bool resident) {
  const auto& hook = resident ? SceneFlowSeams::Daemon.ResidentContainer : SceneFlowSeams::Daemon.DestroyableContainer;
  return hook ? hook() : nullptr;
}

SceneObject* Registered(std::string_view name) {
  auto it = UIManager::InstantiatedPanelDic.find(name);
  if (it == UIManager::InstantiatedPanelDic.end()) return nullptr;
  if (SceneObject* panel = it->second.Get()) return panel;
  UIManager::InstantiatedPanelDic.erase(it);  // destroyed behind the manager's back
  return nullptr;
}

void DestroyPanel(SceneObject& panel) {
  UIManager::InstantiatedPanelDic.erase(panel.Name());
  SceneObject::Destroy(&panel);
}

}  // namespace

void UIManager::ShowRegistered(SceneObject& panel, const PanelParams& param) {
  auto* template_ = panel.GetComponent<TemplatePanel>();
  if (!template_) {
    Log::Error("panel \"{}\" has no template panel component", panel.Name());
    return;
  }
  template_->Show(AssetUnloadMode::Normal, param);
}

void UIManager::ShowSwitchNetworkPanel(SwitchNetworkPanel::Mode mode) {
  const PanelParams param{static_cast<std::int64_t>(mode)};
  if (SceneObject* panel = Registered(kSwitchNetworkPanel)) {
    panel->SetActive(true);
    ShowRegistered(*panel, param);
    return;
  }
  try {
    AssetLoader::Instance().LoadResourcesAsync(SwitchNetworkPanel::kTemplatePath, [param](const AssetLoader::AssetPtr& asset) {
      auto description = std::dynamic_pointer_cast<zarn::engine::TemplateAsset>(asset);
      if (!description || !description->Value()) {
        Log::Error("the region panel \"{}\" is not among the built-in resources", SwitchNetworkPanel::kTemplatePath);
        return;
      }
      // A show requested twice before the template arrived shows the first copy.
      if (SceneObject* panel = Registered(kSwitchNetworkPanel)) {
        ShowRegistered(*panel, param);
        return;
      }
      SceneObject* panel = zarn::engine::SceneManager::Instantiate(description->Value(), Container(false));
      if (!panel) return;
      panel->SetName(std::string(kSwitchNetworkPanel));
      InstantiatedPanelDic[std::string(kSwitchNetworkPanel)] = Handle<SceneObject>(panel);
      ShowRegistered(*panel, param);
    });
  } catch (const std::exception& e) {
    Log::Error("the region panel cannot be loaded: {}", e.what());
  }
}

void UIManager::ClearCameraUI(bool isForceDestroy) {
  if (SceneObject* destroyable = Container(false)) {
    const std::vector<SceneObject*> children = destroyable->Children();
    for (SceneObject* child : children) DestroyPanel(*child);
  }
  if (SceneObject* resident = Container(true)) {
    const bool inBattle = SceneFlowSeams::Battle().CurrentBattleType != ZarnDaemon::BattleTypes::None;
    const std::vector<SceneObject*> children = resident->Children();
    for (SceneObject* child : children) {
      const std::string& name = child->Name();
      if (name == "LoadingScenePanel") continue;
      if (isForceDestroy) DestroyPanel(*child);
      else if (!(inBattle && (name == "MultiPlayersLoadingPanel" || name == "RankingBattleLoadingPanel"))) child->SetActive(false);
    }
  }
}

TemplatePanel* UIManager::GetUI(PanelName name) {
  SceneObject* panel = Registered(NameOf(name));
  return panel ? panel->GetComponent<TemplatePanel>() : nullptr;
}

}  // namespace ZarnGameUI

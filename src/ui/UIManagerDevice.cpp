// The panel manager's device back key and quit flow, the tap effect, the
// loading circle, the 3D scene behind full-screen panels, the panel sounds
// and the assets registered for panels.
#include "config/DescriptionFormatter.h"
#include "config/GlobalConstants.h"
#include "platform/engine/Application.h"
#include "platform/engine/Asset.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/ui/UICamera.h"
#include "records/panels/PanelRecords.h"
#include "shell/AssetLoader.h"
#include "shell/SceneFlowSeams.h"
#include "ui/HostBindLua.h"
#include "ui/UIManager.h"
#include "ui/UIManagerInternal.h"

#include <algorithm>

namespace ZarnGameUI {

using AssetBundleManagement::AssetLoader;
using zarn::engine::Handle;
using zarn::engine::Log;
using zarn::engine::SceneObject;
using zarn::engine::Vector3;
using ZarnDaemon::SceneFlowSeams;
using ZarnGamePlay::PanelItemData;
using namespace detail;

namespace {

// Asked anew at every call: the back key, ResumeGame and the tap effect each take another path
// while a battle type is set.
bool InBattle() { return SceneFlowSeams::Battle().CurrentBattleType != ZarnDaemon::BattleTypes::None; }

void Play(int audioId) { UIManager::Services().PlayAudio(audioId); }

// Releases every listed asset's bundle, with its assets, and drops the list.
void UnloadAll(std::map<std::string, std::vector<std::string>, std::less<>>& lists, const std::string& panelName) {
  // A panel with no registered assets has no entry, and the call then does nothing.
  auto it = lists.find(panelName);
  if (it == lists.end()) return;
  // The list is moved out and its entry erased before the first unload, so the loop runs on its
  // own copy and the map is already up to date while bundles go.
  const std::vector<std::string> paths = std::move(it->second);
  lists.erase(it);
  for (const std::string& path : paths) AssetLoader::UnloadAssetBundle(path, true);
}

// Takes one path off a panel's list and unloads its bundle. Nothing happens for a panel without a
// list; a list that becomes empty keeps its entry until UnloadAll removes it.
void UnloadOne(std::map<std::string, std::vector<std::string>, std::less<>>& lists, const std::string& panelName,
               const std::string& assetPath) {
  auto it = lists.find(panelName);
  if (it == lists.end()) return;
  // Removes every equal entry, so a path registered twice leaves the list in one call.
  std::erase(it->second, assetPath);
  AssetLoader::UnloadAssetBundle(assetPath, true);
}

}  // namespace

// ---- the device back key and the quit flow

void UIManager::ClosePanelByDevice() {
  // One key press takes one branch, and the order of the tests is the priority: guide, open quit
  // dialog, battle, tip panels, panel stack, and last the quit dialog.
  HostBindLua& host = Host();
  // The start-up flag is tested first, so the guide state is asked for only once the scripts have
  // started.
  if (host.IsLuaStartupSuccess && host.IsInGuide()) {
    ShowTipPanel(kTextTipsPanel, {DescriptionFormatter::Instance().DescFormat("panel_can_not_back")});
    return;
  }
  // A second press takes the quit dialog back. CloseQuitGamePanel ends in ResumeGame, which clears
  // the flag, so the press after that starts from the top again.
  if (IsExitingByDevice) {
    CloseQuitGamePanel();
    return;
  }
  // The battle panel is offered the key first; only when it does not take it does the quit dialog
  // open. Tips and the stack are not reached in battle.
  if (InBattle()) {
    if (!Services().BackKeyToBattlePanel()) ExitGameByDevice();
    return;
  }
  // One press closes all tips together and leaves the stack for the next press.
  if (!TipPanelDic.empty()) {
    CloseAllTipPanels();
    return;
  }
  if (ShowingPanelStack.Count() > 0) {
    // The top name is only peeked at, not popped here; the scripts get the name and carry on with
    // the close.
    host.OnClosePanelByDevice(ShowingPanelStack.Peek());
    return;
  }
  ExitGameByDevice();
}

void UIManager::ExitGameByDevice() {
  // Marks the quit dialog as opened by this route, which is what lets the next back key close it.
  // ShowQuitGamePanel alone does not set the mark.
  IsExitingByDevice = true;
  ShowQuitGamePanel({});
}

void UIManager::ResumeGame() {
  // Cleared ahead of the battle test, so the back key state is reset in battle too, where time
  // scale and audio are left as they are.
  IsExitingByDevice = false;
  if (InBattle()) return;
  zarn::engine::Time::SetTimeScale(1.0f);
  Services().ResumeAudio();
}

void UIManager::ExitGame() {
  IsExitingByDevice = false;
  zarn::engine::Application::Quit();
}

// ---- the tap effect

void UIManager::HandleOnFingerDown(int /*fingerIndex*/, zarn::engine::Vector2 fingerPos) {
  if (InBattle()) return;
  const auto* camera = zarn::ui::UICamera::Main();
  // Without a UI camera the effect is placed at the origin.
  const Vector3 at = camera ? camera->ScreenToWorldPoint(Vector3(fingerPos.x, fingerPos.y, 0.0f)) : Vector3(0, 0, 0);
  // One effect object serves all taps; the template is loaded only while the handle yields no
  // object.
  if (SceneObject* effect = _uiTapEffect.Get()) {
    // Deactivated and activated again, which restarts it.
    effect->SetActive(false);
    effect->GetTransform().SetPosition(at);
    effect->SetActive(true);
    return;
  }
  // Taps during the load are dropped, so the first effect appears where the tap that started the
  // load was.
  if (_tapEffectLoading) return;
  // Set before the load is asked for, so that a callback running at once would still have the last
  // word on the flag.
  _tapEffectLoading = true;
  TryLoad("the tap effect", [&](AssetLoader& loader) {
    // The callback may run after this method has returned: the position is copied and the manager
    // held by handle, so a manager destroyed meanwhile ends the callback early.
    loader.LoadResourcesAsync(kTapEffectTemplate, [self = Handle<UIManager>(this), at](const AssetLoader::AssetPtr& asset) {
      UIManager* manager = self.Get();
      if (!manager) return;
      // Cleared before the copy is made, so after a failed copy the next tap tries again.
      manager->_tapEffectLoading = false;
      SceneObject* root = SceneObject::Find(ZarnAux::GlobalConstants::UICameraObjectName);
      SceneObject* effect = InstantiateTemplate(asset, root);
      if (!effect) {
        Log::Error("the tap effect \"{}\" is not among the built-in templates", kTapEffectTemplate);
        return;
      }
      effect->GetTransform().SetLocalScale(Vector3(1.0f, 1.0f, 1.0f));
      effect->GetTransform().SetPosition(at);
      manager->_uiTapEffect = Handle<SceneObject>(effect);
    });
  });
}

// ---- the loading circle and the 3D scene

void UIManager::ShowPanelLoadingCircle(bool isRequest) { LoadingCircle().Show(isRequest); }

void UIManager::HidePanelLoadingCircle() {
  // With a counter of 1 or more the circle stays up; at 0 it is hidden. The counter is only read
  // here, not lowered.
  if (LoadingCircleCounter >= 1) return;
  LoadingCircle().Hide();
}

// The record is ignored, so a caller without one can pass an empty record.
void UIManager::DisableSceneContentRendering(const PanelItemData& /*panel*/) { SceneFlowSeams::Render().SetSceneRendering(false); }

void UIManager::EnableSceneContentRendering() { SceneFlowSeams::Render().SetSceneRendering(true); }

// ---- sounds

void UIManager::PlayShowAudio(const PanelItemData& panel) {
  if (panel.NeedShowAudio) Play(panel.ShowAudioId);
}

void UIManager::PlayCloseAudio(const PanelItemData& panel) {
  if (panel.NeedCloseAudio) Play(panel.CloseAudioId);
}

// ---- assets loaded for panels

void UIManager::RegisterUIDynamicAssets(const std::string& panelName, const std::string& assetPath) {
  // The first registration creates the panel's list. Duplicates are kept, and UnloadAll then
  // unloads the path once per entry.
  UIDynamicAssets[panelName].push_back(assetPath);
}

void UIManager::RegisterUIAvatarAssets(const std::string& panelName, const std::string& assetPath) {
  UIAvatarAssets[panelName].push_back(assetPath);
}

void UIManager::UnloadUIAssetBundleByName(const std::string& panelName) { UnloadAll(UIDynamicAssets, panelName); }
void UIManager::UnloadUIAvtarAssets(const std::string& panelName) { UnloadAll(UIAvatarAssets, panelName); }

void UIManager::UnloadSingleUIAssetBundle(const std::string& panelName, const std::string& assetPath) {
  UnloadOne(UIDynamicAssets, panelName, assetPath);
}

void UIManager::UnloadSingleUIAvatar(const std::string& panelName, const std::string& assetPath) {
  UnloadOne(UIAvatarAssets, panelName, assetPath);
}

void UIManager::UIAssetsGC() { zarn::engine::Resources::CollectGarbage(); }

}  // namespace ZarnGameUI

#include "shell/SceneFlowSeams.h"

#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/DialogRecorder.h"
#include "shell/AsyncLoadSceneManager.h"
#include "shell/LevelFinishedLoading.h"
#include "shell/LoadingScenePanel.h"
#include "shell/SeamRegistry.h"

#include <utility>

namespace ZarnDaemon {

using zarn::engine::Log;
using zarn::engine::SceneObject;

namespace {

// The installed seam, else the stand-in (its first use logged once).
template <class T, Seam Id> struct Slot {
  std::shared_ptr<T> installed;
  T standIn;
  T& Get() {
    if (installed) return *installed;
    SeamRegistry::DefaultUsed(Id);
    return standIn;
  }
};

struct Slots {
  Slot<BattleFlowSeam, Seam::SceneFlowBattle> battle;
  Slot<PanelManagerSeam, Seam::SceneFlowPanels> panels;
  Slot<ScriptHostSeam, Seam::SceneFlowScriptHost> scriptHost;
  Slot<AudioSeam, Seam::SceneFlowAudio> audio;
  Slot<PlayerDataSeam, Seam::SceneFlowPlayerData> playerData;
  Slot<RenderSeam, Seam::SceneFlowRender> render;
};

// Built on first use, so a seam can be installed before main without depending on the order of
// static initialisation.
Slots& S() {
  static Slots slots;
  return slots;
}

// An unset hook reads as no container, and ClearCameraUI then skips that part.
SceneObject* Container(const std::function<SceneObject*()>& hook) { return hook ? hook() : nullptr; }

}  // namespace

std::string BattleFlowSeam::SetCurrentMapLevel(int levelId) {
  Log::Error("map level {} is unknown: no battle flow is installed", levelId);
  return {};
}

void BattleFlowSeam::StartBattle() {
  if (auto* manager = AsyncLoadSceneManager::Instance.Get()) manager->EndingResourcesLoaded();
}

void PanelManagerSeam::ShowLoadingScenePanel() { StartLoadingSceneWithoutPanel(); }

// The sign-out flag is copied first and cleared last, so it applies to one change only and still
// reads true during the steps between. The clearing goes through Panels(), so an installed
// manager's override runs although this function is static.
void PanelManagerSeam::StartLoadingSceneWithoutPanel() {
  const bool logOut = LoadingScenePanel::IsLogOut;
  SceneFlowSeams::Panels().ClearCameraUI(logOut);
  auto& scripts = SceneFlowSeams::ScriptHost();
  if (scripts.NeedDisposeLuaState) scripts.DisposetLuaState();
  if (auto* manager = AsyncLoadSceneManager::Instance.Get()) manager->LoadLoadingScene(logOut);
  LoadingScenePanel::IsLogOut = false;
}

void PanelManagerSeam::ShowUIPanel(const std::string& name, bool, const PanelParams&) {
  Log::Message("screen \"{}\" requested (no panel manager yet)", name);
  // The flag drops before the report, so a screen opened from within EndingSceneLoaded does not
  // report the milestone a second time.
  if (LevelFinishedLoading::IsWaitingPanelLoading) {
    LevelFinishedLoading::IsWaitingPanelLoading = false;
    if (auto* manager = AsyncLoadSceneManager::Instance.Get()) manager->EndingSceneLoaded();
  }
}

void PanelManagerSeam::ShowConfirCancelPanel(const std::string& text, std::function<void()> onConfirm) {
  zarn::ui::DialogRecorder::Shown({"", text, {"Confirm", "Cancel"}});
  // Only one action is kept: a second dialog replaces the first one's action, which then never
  // runs.
  pendingConfirm_ = std::move(onConfirm);
}

void PanelManagerSeam::Confirm() {
  zarn::ui::DialogRecorder::Closed();
  // The member is emptied before the call, so the action may open another dialog whose own action
  // survives, and a repeated Confirm runs nothing.
  if (auto action = std::exchange(pendingConfirm_, nullptr)) action();
}

void PanelManagerSeam::ClearCameraUI(bool isForceDestroy) {
  if (SceneObject* destroyable = Container(SceneFlowSeams::Daemon.DestroyableContainer)) {
    const auto children = destroyable->Children();
    for (SceneObject* child : children) SceneObject::Destroy(child);
  }
  if (SceneObject* resident = Container(SceneFlowSeams::Daemon.ResidentContainer)) {
    const auto children = resident->Children();
    for (SceneObject* child : children) {
      // Tested before isForceDestroy, so the loading panel survives a sign-out too, when the other
      // resident panels are destroyed and not just hidden.
      if (child->Name() == LoadingScenePanel::kObjectName) continue;
      if (isForceDestroy) {
        SceneObject::Destroy(child);
      } else {
        child->SetActive(false);
      }
    }
  }
}

void RenderSeam::SwitchMainCameraToStatic(SceneObject& anchor) {
  // Copies the pose once; the camera does not follow the anchor afterwards. Without an object
  // named camera_main nothing happens.
  if (SceneObject* camera = SceneObject::Find("camera_main")) {
    camera->GetTransform().SetPosition(anchor.GetTransform().Position());
    camera->GetTransform().SetRotation(anchor.GetTransform().Rotation());
  }
}

BattleFlowSeam& SceneFlowSeams::Battle() { return S().battle.Get(); }
PanelManagerSeam& SceneFlowSeams::Panels() { return S().panels.Get(); }
ScriptHostSeam& SceneFlowSeams::ScriptHost() { return S().scriptHost.Get(); }
AudioSeam& SceneFlowSeams::Audio() { return S().audio.Get(); }
PlayerDataSeam& SceneFlowSeams::PlayerData() { return S().playerData.Get(); }
RenderSeam& SceneFlowSeams::Render() { return S().render.Get(); }

void SceneFlowSeams::InstallBattle(std::shared_ptr<BattleFlowSeam> seam) { S().battle.installed = std::move(seam); }
void SceneFlowSeams::InstallPanels(std::shared_ptr<PanelManagerSeam> seam) { S().panels.installed = std::move(seam); }
void SceneFlowSeams::InstallScriptHost(std::shared_ptr<ScriptHostSeam> seam) { S().scriptHost.installed = std::move(seam); }
void SceneFlowSeams::InstallAudio(std::shared_ptr<AudioSeam> seam) { S().audio.installed = std::move(seam); }
void SceneFlowSeams::InstallPlayerData(std::shared_ptr<PlayerDataSeam> seam) { S().playerData.installed = std::move(seam); }
void SceneFlowSeams::InstallRender(std::shared_ptr<RenderSeam> seam) { S().render.installed = std::move(seam); }

void SceneFlowSeams::Reset() {
  S() = Slots{};
  Daemon = {};
  Trace = nullptr;
  ChangeFailed = nullptr;
}

}  // namespace ZarnDaemon

/*
 * Reaches the render pipeline through components on the main camera, and gives the asset loader
 * and the scene parameters the functions they call back. ConnectRender fills the stored facade and
 * these hooks, DisconnectRender empties them, and the device graphics configuration looks for the
 * facade again when none is stored. The facade is found at connection time only if
 * Daemon::MainCamera is already set.
 */
#include "startup/RenderConnections.h"

#include "battle/flow/BattleManager.h"
#include "battle/flow/TeamCircling.h"
#include "render/OvixMaterialConsole.h"
#include "render/ParticleScaler.h"
#include "render/PellumarL6RenderMasterControl.h"
#include "render/PellumarRenderMasterControlAgent.h"
#include "render/SceneRenderParams.h"
#include "shell/AssetLoader.h"
#include "shell/SeamRegistry.h"
#include "startup/Daemon.h"

#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"

#include <memory>

namespace ZarnDaemon {

using ZarnRender::PellumarRenderMasterControlAgent;

ZarnRender::PellumarL6RenderMasterControl* MainRenderPipeline() {
  zarn::engine::SceneObject* camera = Daemon::MainCamera.Get();
  return camera ? camera->GetComponent<ZarnRender::PellumarL6RenderMasterControl>() : nullptr;
}

// The pipeline is checked before the facade is looked up, so a camera without a pipeline gets no
// facade added, and one it already carries is not returned either.
PellumarRenderMasterControlAgent* MainRenderFacade() {
  zarn::engine::SceneObject* camera = Daemon::MainCamera.Get();
  if (!camera || !MainRenderPipeline()) return nullptr;
  auto* facade = camera->GetComponent<PellumarRenderMasterControlAgent>();
  return facade ? facade : camera->AddComponent<PellumarRenderMasterControlAgent>();
}

void ConnectRender() {
  Daemon::RenderMasterControlAgent = MainRenderFacade();
  AssetBundleManagement::AssetLoader::UnloadMaterialPresets = &ZarnRender::OvixMaterialConsole::UnloadAssets;
  // The battle manager is looked up at each call, not captured, so the hook can be set before a
  // manager exists; until then the centre has no value.
  ZarnRender::SceneRenderParams::BattleTeamCenterPosition = []() -> std::optional<zarn::engine::Vector3> {
    const ZarnGamePlay::BattleManager* manager = ZarnGamePlay::BattleManager::Instance.Get();
    if (!manager) return std::nullopt;
    return manager->Circling().GetBattleTeamCenterPosition();
  };
  SeamRegistry::Connect(Seam::UnloadMaterialPresets);
  SeamRegistry::Connect(Seam::RenderBattleTeamCenter);
}

void DisconnectRender() {
  Daemon::RenderMasterControlAgent.Reset();
  AssetBundleManagement::AssetLoader::UnloadMaterialPresets = nullptr;
  ZarnRender::SceneRenderParams::BattleTeamCenterPosition = nullptr;
  PellumarRenderMasterControlAgent::Reset();
}

void SetParticleScaleOf(zarn::engine::SceneObject& object, float scale) {
  auto* scaler = object.GetComponent<ParticleScaler>();
  if (!scaler) scaler = object.AddComponent<ParticleScaler>();
  if (scaler) scaler->SetParticleScale(scale);
}

zarn::io::Json DeviceGraphicsPlayerDataServices::ApplyDeviceSpecificGraphicsConfig(
    const std::optional<std::vector<int>>& overrideSettings) {
  PellumarRenderMasterControlAgent* facade = Daemon::RenderMasterControlAgent.Get();
  // The stored facade is empty when the camera had no pipeline at connection time. The one found
  // here is used for this call and not stored.
  if (!facade) facade = MainRenderFacade();
  if (!facade) {
    zarn::engine::Log::Warning("no render pipeline on the main camera; the device graphics configuration is not applied");
    return zarn::io::Json::object();
  }
  // An absent override and an empty list both arrive as an empty span. The span only views the
  // caller's vector, so it must not be kept beyond that vector's life.
  return facade->ApplyDeviceSpecificGraphicsConfig(overrideSettings ? std::span<const int>(*overrideSettings)
                                                                    : std::span<const int>());
}

}  // namespace ZarnDaemon

/*
 * Forwards the requests of the map code to the client's managers. The battle manager, scene loader
 * and pool are looked up at the time of the call; when one is absent the request is logged and
 * dropped. A single shared holder keeps the services object that Current hands out and Install
 * replaces.
 */
#include "world/maps/MapServices.h"

#include "battle/flow/ClientBattleManager.h"
#include "shell/AsyncLoadSceneManager.h"
#include "shell/PoolManager.h"
#include "shell/SceneFlowSeams.h"
#include "ui/UIManager.h"

#include "platform/engine/Asset.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Template.h"

namespace ZarnAux {

using zarn::engine::Log;
using zarn::engine::SceneObject;

namespace {

// The local static is built on first use, so Current works however early it is called.
std::shared_ptr<MapServices>& Installed() {
  static std::shared_ptr<MapServices> services = std::make_shared<MapServices>();
  return services;
}

}  // namespace

MapServices& MapServices::Current() { return *Installed(); }

void MapServices::Install(std::shared_ptr<MapServices> services) {
  // The old services lose this owner here, so a reference taken from Current earlier must not be
  // kept across an Install unless someone else owns that object.
  Installed() = services ? std::move(services) : std::make_shared<MapServices>();
}

void MapServices::ShowLuaPanel(const std::string& name, bool canBeDestroyed, const ZarnGameUI::PanelParams& params) {
  ZarnGameUI::UIManager::ShowUIPanel(name, canBeDestroyed, params);
}

void MapServices::CloseTopPanel(bool clearStack, bool waitingNextPanel) {
  ZarnGameUI::UIManager::CloseUIPanel(clearStack, waitingNextPanel);
}

void MapServices::SetCurrentMapLevel(int levelId) {
  if (auto* battle = ZarnGamePlay::ClientBattleManager::Instance.Get()) {
    battle->InitMapLevelInfo(levelId);
  } else {
    Log::Error("map level {}: there is no client battle manager to take it", levelId);
  }
}

void MapServices::LoadScene(const std::string& sceneName) {
  if (auto* loader = ZarnDaemon::AsyncLoadSceneManager::Instance.Get()) {
    loader->AsyncLoadScene(sceneName);
  } else {
    Log::Error("scene \"{}\": there is no scene loader", sceneName);
  }
}

void MapServices::StoreToPool(SceneObject& object) {
  if (auto* pool = ZarnGamePlay::PoolManager::Instance.Get()) {
    pool->Store(&object, 0.0f);
  } else {
    Log::Error("{}: there is no object pool to take it", object.Name());
  }
}

zarn::engine::Camera* MapServices::MainCamera() {
  // The tag is searched again on each call, so a camera that was replaced is picked up; callers
  // need to handle null.
  SceneObject* camera = SceneObject::FindWithTag("MainCamera");
  return camera ? camera->GetComponent<zarn::engine::Camera>() : nullptr;
}

void MapServices::SwitchCameraToStatic(SceneObject& anchor) { ZarnDaemon::SceneFlowSeams::Render().SwitchMainCameraToStatic(anchor); }

void MapServices::SetCutSceneCamera(SceneObject* camera) {
  // The hook is optional: with none set the call does nothing and logs nothing.
  if (const auto& hook = ZarnDaemon::SceneFlowSeams::Daemon.SetCutSceneCamera) hook(camera);
}

zarn::engine::Template MapServices::LoadTemplate(const std::string& path) {
  const auto asset = zarn::engine::AssetAs<zarn::engine::TemplateAsset>(zarn::engine::Resources::Load(path));
  // A null asset is turned into an empty template, so callers get a value to test instead of a
  // pointer.
  if (!asset) {
    Log::Error("{} is not a template", path);
    return {};
  }
  return asset->Value();
}

}  // namespace ZarnAux

/*
 * Answers the main city's requests by passing them to the registry, the player data, the asset
 * loader, the object pool and the render objects. A hero goes from its id in the formation to a
 * skin, model path and scale, then to a model instance; its relax object comes from the pool, is
 * prepared with the model, played, stopped and returned. Absent data gives an empty result or a
 * default, so the city can be shown before everything is loaded.
 */
#include "startup/MainCityConnection.h"

#include "battle/actors/SkillBehaviour.h"
#include "battle/heroes/Hero.h"
#include "battle/heroes/HeroJson.h"
#include "battle/heroes/PlayerDataReads.h"
#include "channel/ChannelManager.h"
#include "config/GlobalSetting.h"
#include "net/data/DataCenterManager.h"
#include "net/data/InstanceDataManager.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Template.h"
#include "platform/engine/Transform.h"
#include "platform/io/Json.h"
#include "render/MainCameraController.h"
#include "render/PellumarRenderMasterControlAgent.h"
#include "shell/AssetLoader.h"
#include "shell/CtrlUtilities.h"
#include "shell/DiskManager.h"
#include "shell/PoolManager.h"
#include "shell/SeamRegistry.h"
#include "shell/TimeManager.h"
#include "startup/Daemon.h"
#include "ui/city/MainSceneUI.h"

#include <memory>

namespace ZarnDaemon {

using zarn::engine::Log;
using zarn::engine::SceneObject;

namespace {

constexpr const char* kFormationKey = "user_formation&&d1&&heros";
constexpr const char* kSettingsEntry = "Settings";
constexpr const char* kSceneStateMember = "sceneState";

// Null both when the id has no instance and when the instance is not a Hero, so callers need one
// test for the two cases.
std::shared_ptr<ZarnGamePlay::Hero> PlayerHero(int cid) {
  return std::dynamic_pointer_cast<ZarnGamePlay::Hero>(ZarnGamePlay::InstanceDataManager::GetInstance().GetHeroByInstanceID(cid));
}

// Logs an error when the relax object lacks its performer and returns null; PrepareRelax and
// PlayRelax then skip their step.
ZarnGamePlay::SkillBehaviour* PerformerOf(SceneObject& relax) {
  auto* performer = relax.GetComponent<ZarnGamePlay::SkillBehaviour>();
  if (!performer) Log::Error("main city: the relax skill \"{}\" has no skill performer", relax.Name());
  return performer;
}

}  // namespace

void ClientMainCityServices::SetMainSceneRoot(SceneObject* root) { Daemon::MainScene = root; }

void ClientMainCityServices::ShowFloatingMenu() { PellumarChannel::ChannelManager::GetInstance().ToggleFloatingMenu(true); }

// Separates "nothing stored" from a stored number: a missing entry, a missing member or one that
// is not an integer, such as the text "2", gives no value, while a stored 0 is returned as 0.
std::optional<int> ClientMainCityServices::StoredSceneTheme() {
  const auto settings = DiskManager::ReadTempDataFromDisk(kSettingsEntry);
  if (!settings || !settings->is_object()) return std::nullopt;
  const auto member = settings->find(kSceneStateMember);
  if (member == settings->end() || !member->is_number_integer()) return std::nullopt;
  return member->get<int>();
}

int ClientMainCityServices::ServerHourOfDay() {
  const ZarnGamePlay::TimeManager* clock = Daemon::TimeManager.Get();
  // Without a clock in the registry the base class supplies the hour.
  return clock ? clock->GetDayOfHour() : MainCityServices::ServerHourOfDay();
}

float ClientMainCityServices::GlobalSettingValue(std::string_view name) { return ZarnAux::GlobalSetting::GetValueByName(name); }

std::vector<int> ClientMainCityServices::FormationHeroIds() {
  std::vector<int> ids;
  const auto formation = ZarnGamePlay::DataCenterManager::GetInstance().GetUserDataByKey(kFormationKey);
  for (const zarn::io::JsonNode& entry : ZarnGamePlay::JsonEntries(formation)) {
    // Entries that do not read as an integer are left out, so the result can be shorter than the
    // formation: 101, an unreadable entry and 103 give two ids, with 103 at index 1. An index here
    // is therefore not a formation slot.
    if (const auto cid = ZarnGamePlay::JsonInt(entry)) ids.push_back(*cid);
  }
  return ids;
}

std::optional<ZarnGameUI::MainCityHero> ClientMainCityServices::HeroOf(int cid) {
  const auto hero = PlayerHero(cid);
  if (!hero) return std::nullopt;
  ZarnGameUI::MainCityHero shown;
  shown.skinId = hero->SkinId();
  shown.modelPath = hero->CharacterItem.HighTemplateURLBySkin(shown.skinId);
  const float size = hero->Item->ScalingSize;
  // A ScalingSize of 0 counts as not set and becomes 1, since scaling by 0 would shrink the model
  // to nothing; 1.5 stays 1.5.
  shown.scalingSize = size == 0.0f ? 1.0f : size;
  return shown;
}

// Makes the model without a parent. A failed load and a failed instantiation both end in the same
// log line and a null result, which the caller must test.
SceneObject* ClientMainCityServices::InstantiateModel(const std::string& path) {
  const auto asset = AssetBundleManagement::AssetLoader::LoadAsset<zarn::engine::TemplateAsset>(path);
  SceneObject* model = asset ? zarn::engine::SceneManager::Instantiate(asset->Value(), nullptr) : nullptr;
  if (!model) Log::Error("main city: the hero model \"{}\" could not be made", path);
  return model;
}

void ClientMainCityServices::ReleaseModelBundle(const std::string& path) {
  AssetBundleManagement::AssetLoader::UnloadAssetBundle(path, true);
}

void ClientMainCityServices::ScaleModel(SceneObject& model, float scale) {
  ZarnAux::CtrlUtilities::ChangeSceneObjectScale(model, scale);
}

// The callback is called with null at once, before this method returns, when there is no pool, no
// such hero or no relax path. A caller must therefore have its own state ready before asking.
// Otherwise the pool receives the callback.
void ClientMainCityServices::RequestRelaxObject(int cid, std::function<void(SceneObject*)> arrived) {
  const auto hero = PlayerHero(cid);
  ZarnGamePlay::PoolManager* pool = ZarnGamePlay::PoolManager::Instance.Get();
  const std::string path = hero ? hero->CharacterItem.RelaxActionPathBySkin(hero->SkinId()) : std::string();
  if (!pool || path.empty()) {
    arrived(nullptr);
    return;
  }
  pool->InstantiateTemplate(std::move(arrived), path, zarn::engine::Vector3(), zarn::engine::Quaternion::Identity(), nullptr, true);
}

void ClientMainCityServices::ReturnToPool(SceneObject& object) {
  // Without a pool the object is destroyed, so it does not stay behind in the scene.
  if (ZarnGamePlay::PoolManager* pool = ZarnGamePlay::PoolManager::Instance.Get()) pool->Store(&object, 0.0f);
  else SceneObject::Destroy(&object);
}

void ClientMainCityServices::PrepareRelax(SceneObject& relax, SceneObject& model) {
  if (auto* performer = PerformerOf(relax)) performer->InitActorDataForRelax(model);
}

void ClientMainCityServices::PlayRelax(SceneObject& relax) {
  if (auto* performer = PerformerOf(relax)) performer->StartPerformingForRelax();
}

void ClientMainCityServices::StopRelax(SceneObject& relax) {
  // Looks the performer up directly instead of through PerformerOf, so stopping an object without
  // one stays quiet.
  if (auto* performer = relax.GetComponent<ZarnGamePlay::SkillBehaviour>()) performer->StopSkillAttack();
}

void ClientMainCityServices::SetSceneContentRendering(bool on) {
  if (auto* facade = Daemon::RenderMasterControlAgent.Get()) facade->ToggleSceneContentRendering(on);
}

// The field of view belongs to the camera component and the pose to its controller, so either is
// applied even if the other is absent. Immediate mode is asked for so that the camera takes the
// pose without a blend.
void ClientMainCityServices::ResetCamera(const zarn::engine::Transform& pose, float fieldOfView) {
  if (zarn::engine::Camera* camera = Daemon::MainCameraComponent.Get()) camera->fieldOfView = fieldOfView;
  if (auto* controller = Daemon::MainCameraController.Get()) {
    controller->SwitchToStatic(pose.Position(), pose.Rotation(), ZarnRender::CameraUpdateMode::Immediate);
  }
}

bool ClientMainCityServices::IsPointerOverUI() { return Daemon::IsRaycastOnWidgets(); }

void ConnectMainCity() {
  ZarnGameUI::MainSceneUI::SetServices(std::make_shared<ClientMainCityServices>());
  SeamRegistry::Connect(Seam::MainCityServices);
}

void DisconnectMainCity() { ZarnGameUI::MainSceneUI::SetServices(nullptr); }

}  // namespace ZarnDaemon

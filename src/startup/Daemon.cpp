#include "startup/Daemon.h"

#include "battle/heroes/HeroInstanceFactory.h"
#include "config/ClientBuildingConfigs.h"
#include "config/GlobalSetting.h"
#include "config/GlobalConstants.h"
#include "net/data/DataCenterManager.h"
#include "net/data/InstanceDataManager.h"
#include "platform/device/CrashReporter.h"
#include "platform/device/Vibrator.h"
#include "platform/engine/Application.h"
#include "platform/engine/Camera.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/TimeManager.h"
#include "shell/TimingActionManager.h"

namespace ZarnDaemon {

using zarn::engine::Application;
using zarn::engine::SceneObject;
using ZarnAux::GlobalConstants;
using ZarnRender::CameraType;

ZARN_COMPONENT(Daemon);

namespace {

constexpr const char* kFixClientPanelPath = "camera_ui/FixClientPanel";
constexpr const char* kWidgetCameraPath = "camera_ui/Camera";

void SetActive(const Daemon::SceneObjectRef& ref, bool active) {
  if (SceneObject* object = ref.Get()) object->SetActive(active);
}

zarn::engine::Camera* CameraOf(SceneObject* object) {
  return object ? object->GetComponent<zarn::engine::Camera>() : nullptr;
}

}  // namespace

void Daemon::OnCreated() {
  SceneObject::DontDestroyOnLoad(Object());
  zarn::device::CrashReporter::Init(ClientBuildingConfigs::CrashReportAppId(), ClientBuildingConfigs::CrashReportAppKey());

  MainCamera = SceneObject::Find(GlobalConstants::MainCameraObjectName);
  MainCameraComponent = CameraOf(MainCamera.Get());
  UiCamera = SceneObject::Find(GlobalConstants::UICameraObjectName);
  WidgetCamera = CameraOf(SceneObject::FindByPath(kWidgetCameraPath));
  TimeManager = GetComponent<ZarnGamePlay::TimeManager>();
  UIDoNotDestroyedContainer = SceneObject::Find(GlobalConstants::UIDoNotDestroyed);
  UICanBeDestroyedContainer = SceneObject::Find(GlobalConstants::UICanBeDestroyed);
  TimingActionManager = GetComponent<ZarnGamePlay::TimingActionManager>();
  if (auto* timing = TimingActionManager.Get()) {
    // The server connection joins later and hands its seam over then.
    timing->Connect(TimeManager.Get(), nullptr, &ZarnAux::GlobalSetting::GetValueByName);
  }
  FixClientButton = SceneObject::FindByPath(kFixClientPanelPath);
  // The player data store's caches make their heroes through the hero core,
  // and its team-attribute calls reach the team attribute manager.
  ZarnGamePlay::InstanceDataManager::GetInstance().SetHeroInstances(std::make_shared<ZarnGamePlay::HeroInstanceFactory>());
  ZarnGamePlay::DataCenterManager::GetInstance().SetServices(std::make_shared<ZarnGamePlay::HeroTeamAttributeServices>(nullptr));

  SetActive(FixClientButton, false);
  SetDeviceMemoryState();
  ScreenWidth = static_cast<float>(Application::ScreenWidth());
  ScreenHeight = static_cast<float>(Application::ScreenHeight());
  Disable60FPSMode();
  Application::SetBackgroundLoadingPriority(zarn::engine::ThreadPriority::High);
}

void Daemon::OnFirstFrame() {
  Application::SetLogEnabled(false);
  Application::SetAutoSimulation2D(false);
  Application::SetAutoSimulation3D(false);
  Application::SetScreenSleepTimeout(zarn::engine::kSleepTimeoutNeverSleep);
  zarn::engine::SceneManager::LoadScene("LoginScene");
}

void Daemon::OnQuit() {
  ZarnNotification::NotificationCenter::GetInstance().PostNotification(ZarnNotification::Events::APPLICATION_QUIT);
}

void Daemon::SetDeviceMemoryState() { IsLowMemoryDevice = Application::SystemMemoryMB() <= 1024; }

void Daemon::Enable60FPSMode() {
  Application::SetSwapInterval(1);
  Application::SetTargetFrameRate(60);
}

void Daemon::Disable60FPSMode() {
  Application::SetSwapInterval(2);
  Application::SetTargetFrameRate(60);
}

void Daemon::SetCutSceneCamera(SceneObject* camera) { cutScenesCamera_ = camera; }

void Daemon::EnableCamera(CameraType bits) {
  currentActiveCameras_ = currentActiveCameras_ | bits;
  if (bits == CameraType::None) {
    SetActive(MainCamera, false);
    SetActive(UiCamera, false);
    SetActive(cutScenesCamera_, false);
    return;
  }
  if (HasBits(bits, CameraType::Main)) SetActive(MainCamera, true);
  if (HasBits(bits, CameraType::UI)) SetActive(UiCamera, true);
  if (HasBits(bits, CameraType::CutScenes)) SetActive(cutScenesCamera_, true);
}

void Daemon::DisableCamera(CameraType bits) {
  currentActiveCameras_ = currentActiveCameras_ & ~bits;
  if (bits == CameraType::None) {
    SetActive(MainCamera, true);
    SetActive(UiCamera, true);
    SetActive(cutScenesCamera_, true);
    return;
  }
  if (HasBits(bits, CameraType::Main)) SetActive(MainCamera, false);
  if (HasBits(bits, CameraType::UI)) SetActive(UiCamera, false);
  if (HasBits(bits, CameraType::CutScenes)) SetActive(cutScenesCamera_, false);
}

void Daemon::SetActiveCameras(CameraType bits) {
  currentActiveCameras_ = bits;
  SetActive(cutScenesCamera_, false);
  if (HasBits(bits, CameraType::Main)) SetActive(MainCamera, true);
  if (HasBits(bits, CameraType::UI)) SetActive(UiCamera, true);
  if (HasBits(bits, CameraType::CutScenes)) SetActive(cutScenesCamera_, true);
}

bool Daemon::IsRaycastOnWidgets() {
  SceneObject* hit = WidgetHitTest ? WidgetHitTest() : nullptr;
  return hit != nullptr && hit->Name() != GlobalConstants::UICameraObjectName;
}

std::string Daemon::ClientVersion() { return Application::Version() + "." + ClientBuildingConfigs::BuildVersion; }

std::string Daemon::GameResVersion() { return ClientVersion() + "." + std::to_string(ResourceVersion); }

void Daemon::QuitGame() { Application::Quit(); }

void Daemon::Vibrate() { zarn::device::Vibrator::Vibrate(); }

void Daemon::ResetRegistry() {
  MainCamera.Reset();
  MainCameraComponent.Reset();
  UiCamera.Reset();
  WidgetCamera.Reset();
  TimeManager.Reset();
  UIDoNotDestroyedContainer.Reset();
  UICanBeDestroyedContainer.Reset();
  MainScene.Reset();
  TimingActionManager.Reset();
  FixClientButton.Reset();
  cutScenesCamera_.Reset();
  currentActiveCameras_ = CameraType::None;
  GraphicsQualityTiers = ZarnRender::OvixGraphicsQualityTiers::TierBest;
  IsLowMemoryDevice = false;
  ResourceVersion = 0;
  CanFixClient = true;
  IsClientFixing = false;
}

}  // namespace ZarnDaemon

#include "startup/Daemon.h"

#include "battle/heroes/HeroInstanceFactory.h"
#include "battle/heroes/buffs/BuffManager.h"
#include "battle/skills/HeroSkills.h"
#include "config/ClientBuildingConfigs.h"
#include "config/DescriptionFormatter.h"
#include "config/GlobalConstants.h"
#include "config/GlobalSetting.h"
#include "net/data/DataCenterManager.h"
#include "net/data/InstanceDataManager.h"
#include "net/connection/NetWorkConnection.h"
#include "net/data/Player.h"
#include "platform/device/CrashReporter.h"
#include "platform/device/Vibrator.h"
#include "platform/engine/Application.h"
#include "platform/engine/Camera.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/UICamera.h"
#include "platform/ui/UIEvents.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIRoot.h"
#include "render/PellumarRenderMasterControlAgent.h"
#include "render/CameraViewManager.h"
#include "render/MainCameraController.h"
#include "render/PellumarL6RenderMasterControl.h"
#include "render/RenderControlPanel.h"
#include "shell/AsyncLoadSceneManager.h"
#include "shell/Audio.h"
#include "shell/DiskManager.h"
#include "shell/DoOnMainThread.h"
#include "shell/Events.h"
#include "shell/LoginHandOver.h"
#include "shell/NotificationCenter.h"
#include "shell/SceneFlowSeams.h"
#include "shell/SeamRegistry.h"
#include "shell/TimeManager.h"
#include "shell/TimingActionManager.h"
#include "startup/BattleConnections.h"
#include "startup/CameraConnections.h"
#include "startup/ChannelConnections.h"
#include "startup/HudConnections.h"
#include "startup/ClientBuffBattleServices.h"
#include "startup/DevToolsConnection.h"
#include "startup/LowerFloorConnections.h"
#include "startup/LuaHostConnection.h"
#include "startup/RenderConnections.h"
#include "startup/SceneFlowConnections.h"
#include "startup/ServerBattleConnection.h"
#include "startup/ServerBattleRoomConnection.h"
#include "startup/StoryConnection.h"
#include "startup/UpdateConnection.h"
#include "startup/ShowcaseConnection.h"
#include "startup/UIManagerConnection.h"

namespace ZarnDaemon {

using zarn::engine::Application;
using zarn::engine::SceneObject;
using ZarnAux::GlobalConstants;
using ZarnRender::CameraType;

ZARN_COMPONENT(Daemon);

namespace {

constexpr const char* kFixClientPanelPath = "camera_ui/FixClientPanel";
constexpr const char* kWidgetCameraPath = "camera_ui/Camera";
constexpr const char* kFixClientButtonPath = "camera_ui/FixClientPanel/FixClientButton";
constexpr const char* kFixLabelPath = "camera_ui/FixClientPanel/FixClientButton/FixLabel";

void SetActive(const Daemon::SceneObjectRef& ref, bool active) {
  if (SceneObject* object = ref.Get()) object->SetActive(active);
}

zarn::engine::Camera* CameraOf(SceneObject* object) {
  return object ? object->GetComponent<zarn::engine::Camera>() : nullptr;
}

// The registry operations the scene flow of the shell calls.
void ConnectSceneFlow() {
  auto& hooks = ZarnDaemon::SceneFlowSeams::Daemon;
  hooks.SetCutSceneCamera = &Daemon::SetCutSceneCamera;
  hooks.ActivateMainCamera = [] { Daemon::SetActiveCameras(CameraType::Main); };
  hooks.Enable60FPSMode = &Daemon::Enable60FPSMode;
  hooks.Disable60FPSMode = &Daemon::Disable60FPSMode;
  hooks.ResidentContainer = [] { return Daemon::UIDoNotDestroyedContainer.Get(); };
  hooks.DestroyableContainer = [] { return Daemon::UICanBeDestroyedContainer.Get(); };
}

}  // namespace

void Daemon::OnCreated() {
  SceneObject::DontDestroyOnLoad(Object());
  zarn::device::CrashReporter::Init(ClientBuildingConfigs::CrashReportAppId(), ClientBuildingConfigs::CrashReportAppKey());

  MainCamera = SceneObject::Find(GlobalConstants::MainCameraObjectName);
  MainCameraComponent = CameraOf(MainCamera.Get());
  if (SceneObject* main = MainCamera.Get()) MainCameraController = main->GetComponent<ZarnRender::MainCameraController>();
  RenderControlPanel = GetComponent<ZarnRender::RenderControlPanel>();
  CameraViewManager = GetComponent<::CameraViewManager>();
  UiCamera = SceneObject::Find(GlobalConstants::UICameraObjectName);
  if (SceneObject* ui = UiCamera.Get()) UIRoot = ui->GetComponent<zarn::ui::UIRoot>();
  WidgetCamera = CameraOf(SceneObject::FindByPath(kWidgetCameraPath));
  ConnectRender();
  if (SceneObject* audio = SceneObject::Find("audio")) Audio = audio->GetComponent<ZarnGamePlay::Audio>();
  TimeManager = GetComponent<ZarnGamePlay::TimeManager>();
  UIDoNotDestroyedContainer = SceneObject::Find(GlobalConstants::UIDoNotDestroyed);
  UICanBeDestroyedContainer = SceneObject::Find(GlobalConstants::UICanBeDestroyed);
  TimingActionManager = GetComponent<ZarnGamePlay::TimingActionManager>();
  if (auto* timing = TimingActionManager.Get()) {
    timing->Connect(TimeManager.Get(), std::make_shared<LiveServerConnection>(), &ZarnAux::GlobalSetting::GetValueByName);
  }
  FixClientButton = SceneObject::FindByPath(kFixClientPanelPath);
  if (SceneObject* label = SceneObject::FindByPath(kFixLabelPath)) fixBtnLabel_ = label->GetComponent<zarn::ui::UILabel>();
  if (SceneObject* button = SceneObject::FindByPath(kFixClientButtonPath)) {
    if (auto* click = button->GetComponent<zarn::ui::UIButton>()) click->onClick.emplace_back(&Daemon::FixClient);
  }
  WidgetHitTest = &zarn::ui::UICamera::HoveredObject;
  ConnectSceneFlow();
  ConnectSceneFlowSeams();
  ConnectUIManager();
  ConnectShowcase();
  // The scripts' host; the scripts themselves start once the content is up to date.
  ConnectLuaHost();
  // The hot update's manager, reached by the update step and the scripts.
  ConnectUpdate(Object());
  // The on-device debug window (developer builds).
  ConnectDevTools(Object());

  // The UI root, with the resident panels and the loading panel, and the main
  // camera with the render pipeline live through every scene change like the
  // start-up object.
  if (SceneObject* ui = UiCamera.Get()) SceneObject::DontDestroyOnLoad(*ui);
  if (SceneObject* main = MainCamera.Get(); main && !main->Parent()) SceneObject::DontDestroyOnLoad(*main);
  // The player data store's caches make their heroes through the hero core,
  // and its team-attribute calls reach the team attribute manager.
  ZarnGamePlay::InstallHeroSkillSets();  // every hero made from here on owns its skill set
  ZarnGamePlay::InstanceDataManager::GetInstance().SetHeroInstances(std::make_shared<ZarnGamePlay::HeroInstanceFactory>());
  // The store's notifies go through the connection's request queue; its device
  // graphics configuration through the main camera's render pipeline.
  ZarnGamePlay::DataCenterManager::GetInstance().SetServices(
      std::make_shared<ZarnGamePlay::HeroTeamAttributeServices>(std::make_shared<DeviceGraphicsPlayerDataServices>()));
  // Buff instances and their effect objects come from the object pool, their
  // sounds from the audio component; buff conditions are the actors' skill
  // conditions.
  ZarnGamePlay::BuffManager::SetBattleServices(std::make_shared<ClientBuffBattleServices>());
  for (Seam seam : {Seam::TimedActionsConnection, Seam::WidgetHitTest, Seam::HeroSkillSets, Seam::HeroInstances,
                    Seam::PlayerDataServices, Seam::BuffBattleServices}) {
    SeamRegistry::Connect(seam);
  }
  // The battle coordinator, and the battle core's seams answered by it (its
  // buff services take the place of the ones above).
  ConnectBattle(Object());
  // The battle camera's view of the battle and the scene flow's camera calls.
  ConnectCameras();
  // The story player, on which the battle's stories play.
  ConnectStoryPlayer();
  ConnectPlotManager(Object());
  SeamRegistry::Connect(Seam::SceneFlowBattle);
  SeamRegistry::Connect(Seam::SkillBattleServices);
  SeamRegistry::Connect(Seam::MapHeroBattle);
  SeamRegistry::Connect(Seam::BattleHudServices);
  // The widgets over the actors and the HUD's own services.
  ConnectHud();
  SeamRegistry::Connect(Seam::ActorHud);
  SeamRegistry::Connect(Seam::HudServices);

  SetActive(FixClientButton, false);
  SetDeviceMemoryState();
  ConnectLowerFloors(TimeManager, IsLowMemoryDevice);
  ConnectServerBattleRoom();
  ConnectChannel();
  ConnectServerBattle(Object());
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
  // The load completes on a later frame: the dispatcher then finds the name set.
  if (auto* manager = AsyncLoadSceneManager::Instance.Get()) manager->CurrentAsyncLoadScene = "LoginScene";
  // Until the player's device configuration is applied (after entering the
  // game) the pipeline draws straight to the screen.
  if (auto* facade = RenderMasterControlAgent.Get()) facade->ToggleGraphicsPipelineSafeMode(true);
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

void Daemon::ConfigFixClientButton() {
  if (!CanFixClient) {
    SetActive(FixClientButton, false);
    return;
  }
  SetActive(FixClientButton, true);
  if (auto* label = fixBtnLabel_.Get()) label->SetText(DescriptionFormatter::Instance().DescFormat("fix_client_btn"));
}

void Daemon::FixClient() {
  SceneFlowSeams::Panels().ShowConfirCancelPanel(DescriptionFormatter::Instance().DescFormat("fix_client"),
                                                 &Daemon::DoFixClientJob);
}

void Daemon::DoFixClientJob() {
  // Completions that transport, download, extraction or merge threads queued
  // before the repair, or will queue for work begun before it, are dropped.
  DoOnMainThread::ClearThread();
  DoOnMainThread::BeginNewGeneration();
  auto& scripts = SceneFlowSeams::ScriptHost();
  scripts.DisposetLuaState();
  scripts.NeedDisposeLuaState = true;
  ZarnNotification::NotificationCenter::GetInstance().PostNotification(ZarnNotification::Events::FIX_CLIENT);
  SceneFlowSeams::Panels().ClearCameraUI(false);
  DiskManager::ClearPersistentData();
  CanFixClient = false;
  IsClientFixing = true;
  ConfigFixClientButton();
  if (auto* startUp = LoginHandOver::Installed()) {
    startUp->InitGameAgain();
  } else {
    zarn::engine::Log::Warning("the client was repaired but no network start-up is installed to run again");
  }
}

void Daemon::QuitGame() { Application::Quit(); }

void Daemon::Vibrate() { zarn::device::Vibrator::Vibrate(); }

void Daemon::ResetRegistry() {
  MainCamera.Reset();
  MainCameraComponent.Reset();
  DisconnectRender();
  MainCameraController.Reset();
  RenderControlPanel.Reset();
  CameraViewManager.Reset();
  UiCamera.Reset();
  UIRoot.Reset();
  fixBtnLabel_.Reset();
  WidgetCamera.Reset();
  Audio.Reset();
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
  NetWorkConnection = {};
  Player = {};
  DisconnectLowerFloors();
  DisconnectHud();
  DisconnectServerBattle();
  DisconnectBattle();
  DisconnectCameras();
  DisconnectServerBattleRoom();
  DisconnectChannel();
  DisconnectLuaHost();
  DisconnectUpdate();
  DisconnectUIManager();
  DisconnectShowcase();
  ZarnGamePlay::BuffManager::SetBattleServices(nullptr);
  ZarnGamePlay::Audio::Situation = nullptr;
  ZarnGamePlay::Audio::GameLanguageType = nullptr;
  ZarnGamePlay::Audio::FollowedCamera.Reset();
  SeamRegistry::Reset();
}

}  // namespace ZarnDaemon

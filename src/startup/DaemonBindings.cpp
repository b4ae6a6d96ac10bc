// The start-up object's registry and operations for the scripts. Every
// registry field is read-write for them except CurrentActiveCameras, which
// only the camera operations change; the cut-scene camera stays private.
#include "startup/DaemonBindings.h"

#include "render/PellumarRenderMasterControlAgent.h"

#include "battle/flow/BattleManager.h"
#include "battle/flow/ClientBattleManager.h"
#include "net/data/Player.h"
#include "render/MainCameraController.h"
#include "platform/engine/Camera.h"
#include "platform/engine/SceneObject.h"
#include "platform/script/Class.h"
#include "platform/script/EngineHandlePolicy.h"
#include "platform/script/Enum.h"
#include "shell/Audio.h"
#include "shell/TimeManager.h"
#include "shell/TimingActionManager.h"
#include "startup/Daemon.h"

namespace ZarnDaemon {

using zarn::script::Class;

// Publishes the registry, the camera, frame rate and repair operations and the two enums to the
// scripts. The fields are static members of Daemon, so a script reads and writes the same values
// as the C++ code, and no Daemon instance has to exist when this runs. The strings are the names
// scripts use, so renaming one breaks the scripts that read it.
void RegisterDaemonBindings(lua_State* L) {
  // The numbers repeat the C++ enum by hand and must change with it. They are bits: Main and UI
  // together are 1 + 4 = 5.
  zarn::script::Enum(L, "ZarnRender", "CameraType", {{"None", 0}, {"Main", 1}, {"CutScenes", 2}, {"UI", 4}});
  // TierBest is 0, so the named tiers are shifted by one: Tier0 is 1 and Tier2 is 3.
  zarn::script::Enum(L, "ZarnRender", "OvixGraphicsQualityTiers",
                     {{"TierBest", 0}, {"Tier0", 1}, {"Tier1", 2}, {"Tier2", 3}});

  // A StaticField is bound by the member's address, a StaticProperty by a getter, so the battle
  // managers and the player are fetched when read and may be null. ClientVersion is read as a
  // value, while GameResVersion has to be called. Writing a field runs no other step: after a
  // script changes CanFixClient, the button follows only once ConfigFixClientButton is called,
  // whereas a new ResourceVersion shows in the next GameResVersion call.
  Class<Daemon>(L, "ZarnDaemon", "Daemon")
      .StaticField("FirstSceneIndex", &Daemon::FirstSceneIndex)
      .StaticProperty("CurrentActiveCameras", &Daemon::CurrentActiveCameras)
      .StaticField("MainCamera", &Daemon::MainCamera)
      .StaticProperty("BattleManager", [] { return ZarnGamePlay::BattleManager::Instance.Get(); })
      .StaticProperty("BattleManagerClient", [] { return ZarnGamePlay::ClientBattleManager::Instance.Get(); })
      // The signed-in player (nil before the game is entered): the team panel sets its team.
      .StaticProperty("Player", [] { return Daemon::Player.Get(); })
      .StaticField("MainCameraComponent", &Daemon::MainCameraComponent)
      .StaticField("RenderMasterControlAgent", &Daemon::RenderMasterControlAgent)
      .StaticField("MainCameraController", &Daemon::MainCameraController)
      .StaticField("UiCamera", &Daemon::UiCamera)
      .StaticField("WidgetCamera", &Daemon::WidgetCamera)
      .StaticField("Audio", &Daemon::Audio)
      .StaticField("TimeManager", &Daemon::TimeManager)
      .StaticField("UIDoNotDestroyedContainer", &Daemon::UIDoNotDestroyedContainer)
      .StaticField("UICanBeDestroyedContainer", &Daemon::UICanBeDestroyedContainer)
      .StaticField("MainScene", &Daemon::MainScene)
      .StaticField("TimingActionManager", &Daemon::TimingActionManager)
      .StaticField("GraphicsQualityTiers", &Daemon::GraphicsQualityTiers)
      .StaticField("IsLowMemoryDevice", &Daemon::IsLowMemoryDevice)
      .StaticField("ScreenWidth", &Daemon::ScreenWidth)
      .StaticField("ScreenHeight", &Daemon::ScreenHeight)
      .StaticField("ResourceVersion", &Daemon::ResourceVersion)
      .StaticField("FixClientButton", &Daemon::FixClientButton)
      .StaticField("CanFixClient", &Daemon::CanFixClient)
      .StaticField("IsClientFixing", &Daemon::IsClientFixing)
      .StaticMethod("EnableCamera", &Daemon::EnableCamera)
      .StaticMethod("DisableCamera", &Daemon::DisableCamera)
      .StaticMethod("SetActiveCameras", &Daemon::SetActiveCameras)
      .StaticMethod("Enable60FPSMode", &Daemon::Enable60FPSMode)
      .StaticMethod("Disable60FPSMode", &Daemon::Disable60FPSMode)
      .StaticProperty("ClientVersion", &Daemon::ClientVersion)
      .StaticMethod("GameResVersion", &Daemon::GameResVersion)
      .StaticMethod("QuitGame", &Daemon::QuitGame)
      .StaticMethod("Vibrate", &Daemon::Vibrate)
      .StaticMethod("ConfigFixClientButton", &Daemon::ConfigFixClientButton)
      .StaticMethod("FixClient", &Daemon::FixClient)
      .StaticMethod("DoFixClientJob", &Daemon::DoFixClientJob);
}

}  // namespace ZarnDaemon

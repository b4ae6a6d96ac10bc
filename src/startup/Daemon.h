#pragma once
// The start-up component on the persistent object "daemon" of the first scene.
// When created it makes its object persistent, starts the crash reporter,
// fills the static registry through which every part reaches the scene
// managers, cameras and UI containers, classifies the device's memory and sets
// the frame pacing; the main camera, which carries the render pipeline, lives
// through every scene change like it. On its first frame it quiets the engine,
// stops automatic physics, keeps the screen awake, loads "LoginScene" and puts
// the render pipeline into safe mode, which the device graphics configuration
// ends once the player is in the game.
//
// The start-up library stands above every module, so only it and the programs
// include this header; a lower module that needs a manager of another takes it
// through a narrow hook of its own that the start-up steps connect (as
// OnCreated connects the timed actions to the clock and the settings). Registry
// fields and start-up steps whose module is not part of the client yet are
// added with their module:
//   BattleManagerServer                      serverbattle
// The battle coordinator is a component of the start-up object, reached as
// BattleManager::Instance (Daemon.BattleManager for the scripts); its start-up
// step is ConnectBattle (startup/BattleConnections.h), which also adds the
// client battle, ClientBattleManager::Instance (Daemon.BattleManagerClient).
// The scene flow's seams (shell/SceneFlowSeams.h) reach the registry through
// the hooks OnCreated connects; the network start-up takes the login scene's
// hand-over and the repair's restart through shell/LoginHandOver.h.
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "render/RenderEnums.h"

#include <functional>
#include <string>

namespace zarn::engine {
class Camera;
class SceneObject;
}  // namespace zarn::engine
namespace zarn::ui {
class UILabel;
class UIRoot;
}  // namespace zarn::ui
namespace ZarnGamePlay {
class Audio;
class NetWorkConnection;
class Player;
class TimeManager;
class TimingActionManager;
}  // namespace ZarnGamePlay
class CameraViewManager;

namespace ZarnRender {
class MainCameraController;
class RenderControlPanel;

class PellumarRenderMasterControlAgent;

// Bit set of the cameras the start-up object switches.
enum class CameraType : int { None = 0, Main = 1, CutScenes = 2, UI = 4 };

[[nodiscard]] constexpr CameraType operator|(CameraType a, CameraType b) noexcept {
  return static_cast<CameraType>(static_cast<int>(a) | static_cast<int>(b));
}
[[nodiscard]] constexpr CameraType operator&(CameraType a, CameraType b) noexcept {
  return static_cast<CameraType>(static_cast<int>(a) & static_cast<int>(b));
}
[[nodiscard]] constexpr CameraType operator~(CameraType a) noexcept {
  return static_cast<CameraType>(~static_cast<int>(a) & 7);
}
[[nodiscard]] constexpr bool HasBits(CameraType set, CameraType bits) noexcept {
  return (static_cast<int>(set) & static_cast<int>(bits)) != 0;
}

}  // namespace ZarnRender

namespace ZarnDaemon {

class Daemon : public zarn::engine::Component {
public:
  using SceneObjectRef = zarn::engine::Handle<zarn::engine::SceneObject>;
  using CameraRef = zarn::engine::Handle<zarn::engine::Camera>;

  // The registry, in declaration order.
  static inline int FirstSceneIndex = 1;
  static ZarnRender::CameraType CurrentActiveCameras() noexcept { return currentActiveCameras_; }
  static inline SceneObjectRef MainCamera;
  static inline CameraRef MainCameraComponent;  // the camera of MainCamera
  // The render facade on MainCamera, through which everything steers the pipeline.
  static inline zarn::engine::Handle<ZarnRender::PellumarRenderMasterControlAgent> RenderMasterControlAgent;
  static inline SceneObjectRef UiCamera;
  static inline zarn::engine::Handle<zarn::ui::UIRoot> UIRoot;
  static inline zarn::engine::Handle<ZarnRender::MainCameraController> MainCameraController;  // on MainCamera
  static inline zarn::engine::Handle<ZarnRender::RenderControlPanel> RenderControlPanel;      // on the own object
  static inline zarn::engine::Handle<::CameraViewManager> CameraViewManager;                 // on the own object
  static inline CameraRef WidgetCamera;  // the camera of "camera_ui/Camera", which draws the widgets
  static inline zarn::engine::Handle<ZarnGamePlay::Audio> Audio;  // the music and sound of the object "audio"
  static inline zarn::engine::Handle<ZarnGamePlay::TimeManager> TimeManager;
  static inline SceneObjectRef UIDoNotDestroyedContainer;
  static inline SceneObjectRef UICanBeDestroyedContainer;
  static inline SceneObjectRef MainScene;  // set by the main scene's UI when it is created
  static inline zarn::engine::Handle<ZarnGamePlay::TimingActionManager> TimingActionManager;
  // Graphics quality tier in use; chosen by the scripts.
  static inline ZarnRender::OvixGraphicsQualityTiers GraphicsQualityTiers = ZarnRender::OvixGraphicsQualityTiers::TierBest;
  static inline bool IsLowMemoryDevice = false;
  static inline float ScreenWidth = 0.0f;   // set from the screen at start-up
  static inline float ScreenHeight = 0.0f;
  static inline int ResourceVersion = 0;
  static inline SceneObjectRef FixClientButton;
  static inline bool CanFixClient = true;
  static inline bool IsClientFixing = false;
  static inline zarn::engine::Handle<ZarnGamePlay::NetWorkConnection> NetWorkConnection;
  static inline zarn::engine::Handle<ZarnGamePlay::Player> Player;

  // The client repair: the button shows only while CanFixClient is true, a
  // click asks for confirmation, and the repair empties the main-thread queue
  // (work begun before it can no longer complete), disposes the script state,
  // clears the UI and the persistent data and runs the network start-up again.
  static void ConfigFixClientButton();
  static void FixClient();
  static void DoFixClientJob();
  // The repair button's caption (read-only; for the tools and tests).
  [[nodiscard]] static const zarn::ui::UILabel* FixButtonLabel() { return fixBtnLabel_.Get(); }

  static void SetDeviceMemoryState();
  static void Enable60FPSMode();
  static void Disable60FPSMode();
  static void SetCutSceneCamera(zarn::engine::SceneObject* camera);
  static void EnableCamera(ZarnRender::CameraType bits);
  static void DisableCamera(ZarnRender::CameraType bits);
  static void SetActiveCameras(ZarnRender::CameraType bits);
  // Whether the pointer is over a UI widget (an object other than the UI root).
  [[nodiscard]] static bool IsRaycastOnWidgets();
  // The widget toolkit installs its hit test here: the object under the
  // pointer, or null.
  static inline std::function<zarn::engine::SceneObject*()> WidgetHitTest;

  // The application's version, ".", and the build number.
  [[nodiscard]] static std::string ClientVersion();
  // ClientVersion, ".", and ResourceVersion.
  [[nodiscard]] static std::string GameResVersion();
  static void QuitGame();
  static void Vibrate();

  // Empties the registry (the process-wide state outlives engines in tests).
  static void ResetRegistry();

protected:
  void OnCreated() override;
  void OnFirstFrame() override;
  void OnQuit() override;

private:
  static inline ZarnRender::CameraType currentActiveCameras_ = ZarnRender::CameraType::None;
  static inline SceneObjectRef cutScenesCamera_;
  static inline zarn::engine::Handle<zarn::ui::UILabel> fixBtnLabel_;
};

}  // namespace ZarnDaemon

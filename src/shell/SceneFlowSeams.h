#pragma once
// What the scene flow (the scene change, the scene-loaded dispatcher, the
// start-up screen and the client repair) needs of the modules above the shell:
// the battle flow and server battles, the battle HUD, the panel manager, the
// script host, the story, audio, the player data and rendering. Each is a small
// interface whose default methods are the stand-in behaviour that keeps the
// flow going while the module is not built; the module derives from it and the
// start-up object installs its instance with SceneFlowSeams::Install*.
//
// Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace zarn::engine {
class SceneObject;
}

namespace ZarnDaemon {

// The battle types the scene flow tells apart.
enum class BattleTypes : int { None = 0, PVE = 1, MPVE = 2, PVP = 3, RPVP = 4, PLOT = 5 };
// The running mini-game.
enum class FunGameTypes : int { None = 0, RunningHero = 1 };

// Game modes (BattleModules) named by the scene flow; the after-battle screens
// use the rest by number.
namespace BattleModules {
inline constexpr int None = 0;
inline constexpr int MPVE_ALLIANCEBOSS = 12;
inline constexpr int MPVP_Ten = 31;
}  // namespace BattleModules

// The battle coordinator, the client and server battle runners and the HUD.
class BattleFlowSeam {
public:
  virtual ~BattleFlowSeam() = default;

  BattleTypes CurrentBattleType = BattleTypes::None;
  int CurrentBattleModule = BattleModules::None;
  int CurrentMapLevelItemID = 0;  // ItemID of the running battle's map level
  FunGameTypes CurrentFunGameType = FunGameTypes::None;
  bool IsReconnecting = false;    // the server battle is being re-entered

  // Stores the map level of `levelId` as the current one and returns its
  // scene; "" (logged) when there is no such level.
  virtual std::string SetCurrentMapLevel(int levelId);
  // Why the battle set here cannot start (checked before its scene change
  // begins); empty when it can, as the stand-in always answers.
  [[nodiscard]] virtual std::string BattleStartRefusal() { return {}; }
  // Starts the battle of the scene just loaded. The stand-in has no resources
  // to preload and reports the resource milestone at once.
  virtual void StartBattle();
  // The scene change of the battle was given up: whatever the battle's start
  // made is cleared as the end of a battle clears it, and the player told;
  // the scene change itself goes back to where it began.
  virtual void AbandonBattleStart(const std::string& reason) { (void)reason; }
  virtual void ReadyToBattle() {}          // client battle: land the team and start
  virtual void ReadyToPVPBattle() {}       // server battle
  virtual void StartBattleImmediate() {}   // reconnected server battle
  virtual void RefreshBattleHudContainers() {}
};

// One parameter of a screen: booleans as booleans, numbers as 32-bit integers.
using PanelParam = std::variant<bool, int>;
using PanelParams = std::vector<PanelParam>;

// The panel manager.
class PanelManagerSeam {
public:
  virtual ~PanelManagerSeam() = default;
  // Opens the standard loading panel (resident, never unloaded), which clears
  // the UI and starts the loading scene. The stand-in, without a panel, does
  // both at once.
  virtual void ShowLoadingScenePanel();
  // What the loading panel does before the loading scene, at once: the UI
  // cleared (every panel destroyed on a sign-out), the script modules dropped
  // when a reload is due, the loading scene started.
  static void StartLoadingSceneWithoutPanel();
  // Opens a screen by its configuration name. Once it has shown, a bar waiting
  // for it gets the scene milestone; the stand-in has nothing to show and
  // reports at once.
  virtual void ShowUIPanel(const std::string& name, bool canBeDestroyed, const PanelParams& params);
  // The confirm-cancel dialog. The stand-in records it as shown
  // (zarn::ui::DialogRecorder) and keeps the action until Confirm() is called.
  virtual void ShowConfirCancelPanel(const std::string& text, std::function<void()> onConfirm);
  // Destroys the destroyable panels and hides the resident ones except the
  // loading panel.
  virtual void ClearCameraUI(bool isForceDestroy);

  // Runs the action of the dialog that is showing (stand-in only).
  void Confirm();

protected:
  std::function<void()> pendingConfirm_;
};

// The script host.
class ScriptHostSeam {
public:
  virtual ~ScriptHostSeam() = default;
  bool NeedDisposeLuaState = false;
  virtual void LuaGC() {}                                    // runs "OnLevelWasLoaded"
  [[nodiscard]] virtual bool IsInConstraintGuide() { return false; }
  virtual void DisposetLuaState() {}
};

// Music and sound.
class AudioSeam {
public:
  virtual ~AudioSeam() = default;
  virtual void StopBgMusic() {}
  virtual void StopSoundEffect() {}
  virtual void ClearAudioSource() {}
  virtual void ClearAudioClipPool() {}
  virtual void InitSceneAudio() {}
  // The background music and scene audio, when the loading panel closes.
  virtual void PlaySceneMusic() {}
};

// The player data store.
class PlayerDataSeam {
public:
  virtual ~PlayerDataSeam() = default;
  [[nodiscard]] virtual bool HasTeamInfo() { return false; }  // "team&&info" is held
  virtual void ClearRoomInfo() {}                              // "instance_zone&&room_info" = null
};

// Rendering, cameras and the story camera.
class RenderSeam {
public:
  virtual ~RenderSeam() = default;
  virtual void ConnectWithScene() {}
  // The main camera's static view at the object's world pose, applied at once.
  virtual void SwitchMainCameraToStatic(zarn::engine::SceneObject& anchor);
  virtual void EnableGyroscope() {}
  virtual void SetPlotCameraState() {}  // the story's camera set-up
  virtual void SetSceneRendering(bool on) { (void)on; }
};

// The start-up object's registry operations, connected by the start-up object.
struct DaemonHooks {
  std::function<void(zarn::engine::SceneObject*)> SetCutSceneCamera;
  std::function<void()> ActivateMainCamera;  // SetActiveCameras(Main)
  std::function<void()> Enable60FPSMode;
  std::function<void()> Disable60FPSMode;
  std::function<zarn::engine::SceneObject*()> ResidentContainer;    // UIDoNotDestroyedContainer
  std::function<zarn::engine::SceneObject*()> DestroyableContainer;  // UICanBeDestroyedContainer
};

class SceneFlowSeams {
public:
  // Never null: the stand-in unless a module installed its own.
  [[nodiscard]] static BattleFlowSeam& Battle();
  [[nodiscard]] static PanelManagerSeam& Panels();
  [[nodiscard]] static ScriptHostSeam& ScriptHost();
  [[nodiscard]] static AudioSeam& Audio();
  [[nodiscard]] static PlayerDataSeam& PlayerData();
  [[nodiscard]] static RenderSeam& Render();
  static inline DaemonHooks Daemon;
  // Told each step of the scene flow in words ("LevelFinishedLoading MainScene:
  // scene milestone"); the client prints them, the scenario test compares them.
  static inline std::function<void(const std::string&)> Trace;
  static void TraceStep(const std::string& step) {
    if (Trace) Trace(step);
  }
  // Told when a scene change is given up (the scene that did not come, and
  // why); the running client ends its run on it.
  static inline std::function<void(const std::string& scene, const std::string& reason)> ChangeFailed;

  static void InstallBattle(std::shared_ptr<BattleFlowSeam> seam);
  static void InstallPanels(std::shared_ptr<PanelManagerSeam> seam);
  static void InstallScriptHost(std::shared_ptr<ScriptHostSeam> seam);
  static void InstallAudio(std::shared_ptr<AudioSeam> seam);
  static void InstallPlayerData(std::shared_ptr<PlayerDataSeam> seam);
  static void InstallRender(std::shared_ptr<RenderSeam> seam);
  // Back to the stand-ins, hooks emptied (tests).
  static void Reset();
};

}  // namespace ZarnDaemon

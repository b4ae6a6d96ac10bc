#pragma once
// The panel manager: opens, stacks, hides, caches and destroys the game's
// panels. Panels live under the game shell's two UI containers, the
// destroyable one for ordinary panels and the resident one for the rest;
// InstantiatedPanelDic keeps every panel the manager made, by panel name.
//
// Lua panels are opened by name, described by the panel table, loaded from
// their bundles (with their 3D part, if any) on a later frame, pushed on the
// panel stack and announced to the scripts ("ShowPanelByName" and the rest,
// through the Lua host). A panel becomes visible only once it is ready and
// the header has finished hiding, in whichever order. The recently used
// cacheable panels (PANEL_LIMIT_COUNT: 5, or 3 on a low-memory device) stay
// instantiated; the oldest beyond that is evicted: its bundles released, the
// scripts told ("OnClosePanelByName", "UnloadPanelByName"), its object
// destroyed. Tip and foreground panels are Lua panels shown beside the stack;
// the header "MainScenePanel" shows over the main city. Template panels
// (TemplatePanel) are opened by PanelName; the standard dialogs and the
// start-up panels by their own operations, from the built-in templates.
//
// A script callback that fails (the host logs it and reports false) leaves
// the manager consistent: a show whose "ShowPanelByName" or
// "RefreshPanelByName" failed is taken back (the panel hidden, the stack as
// before, a new object destroyed), a header whose "HideHeader" failed is
// hidden at once; closes, evictions and clearings go through.
//
// Every panel the player is shown (Lua, tip and foreground panels and the
// standard dialogs) is recorded with zarn::ui::DialogRecorder, which the
// client prints. All state is static and survives scene changes; the one
// component (on the start-up object) carries the loading circle's clock and
// the tap effect. Main thread only.
#include "platform/device/GestureRecognizer.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "shell/ABManager.h"
#include "shell/PellumarStack.h"
#include "ui/PanelName.h"
#include "ui/PanelParam.h"
#include "ui/SwitchNetworkPanel.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ZarnGamePlay {
struct PanelItemData;
}

namespace ZarnGameUI {

class PanelLoadingCircle;
class TemplatePanel;
class UIManagerServices;

class UIManager : public zarn::engine::Component {
public:
  using AssetUnloadMode = AssetBundleManagement::AssetUnloadMode;
  using PanelRef = zarn::engine::Handle<zarn::engine::SceneObject>;
  using PanelMap = std::map<std::string, PanelRef, std::less<>>;

  static constexpr const char* kHeaderName = "MainScenePanel";
  static constexpr const char* kTextTipsPanel = "TextTipsPanel";
  static constexpr const char* kLoadingScenePanel = "LoadingScenePanel";
  static constexpr const char* kQuitGamePanel = "QuitGamePanel";
  static constexpr const char* kConfirmCancelTemplate = "ZarnTemplates/UI/Windows/Generic/ConfirmCancelPanel";
  static constexpr const char* kQuitGameTemplate = "ZarnTemplates/UI/Windows/QuitGamePanel/QuitGamePanel";
  static constexpr const char* kStopServicesTemplate = "ZarnTemplates/UI/Windows/Update/StopServicesPanel";
  static constexpr const char* kCheckUpdateTemplate = "ZarnTemplates/UI/Windows/Update/CheckUpdatePanel";
  static constexpr const char* kUpdateTemplate = "ZarnTemplates/UI/Windows/Update/UpdatePanel";
  static constexpr const char* kVersionCheckTemplate = "ZarnTemplates/UI/Windows/Update/VersionCheckPanel";
  static constexpr const char* kTapEffectTemplate = "ZarnTemplates/UI/Effect/UITapEffect";
  static constexpr int kPanelLimit = 5;
  static constexpr int kLowMemoryPanelLimit = 3;

  // --- state (the scripts read and write these)
  static inline zarn::engine::Handle<UIManager> Instance;
  static inline PanelMap InstantiatedPanelDic;
  static inline PanelMap TipPanelDic;
  static inline PanelMap ForegroundPanelDic;
  // A Lua panel is wanted on screen: from the request to show until it is closed.
  static inline std::map<std::string, bool, std::less<>> PanelShowingState;
  static inline PanelMap Scene3DPanels;
  static inline ZarnAux::PellumarStack<std::string> ShowingPanelStack;
  static inline std::map<std::string, std::vector<std::string>, std::less<>> UIDynamicAssets;
  static inline std::map<std::string, std::vector<std::string>, std::less<>> UIAvatarAssets;
  static inline std::string DarkAreaDesc;
  static inline int PANEL_LIMIT_COUNT = kPanelLimit;
  // Pending requests that keep the loading circle up (the server connection's).
  static inline int LoadingCircleCounter = 0;
  static inline bool IsExitingByDevice = false;
  static inline bool IsInLoadingPanel = false;
  // The ping-signal panel, when the start-up object carries one.
  zarn::engine::SceneObject* CheckPingSignalPanel = nullptr;

  // The manager's neighbours; null restores the defaults.
  static void SetServices(std::shared_ptr<UIManagerServices> services);
  [[nodiscard]] static UIManagerServices& Services();
  // The waiting circle shown while a panel loads.
  [[nodiscard]] static PanelLoadingCircle& LoadingCircle();
  // Forgets every panel and all state, back to the start (tests, a new engine).
  static void Reset();

  // --- Lua panels
  static void ShowUIPanel(const std::string& name, bool canBeDestroyed, PanelParams param);
  static void ShowUIPanelNotPushStack(const std::string& name, bool canBeDestroyed, bool needPushStack, PanelParams param);
  static void BackUIPanel();
  static void BackUIPanelForNotInStack();
  static void CloseUIPanel(bool clearStack, bool waitingNextPanel);
  static void CloseUIPanelByName(const std::string& name, bool clearStack, bool waitingNextPanel);
  static void CheckWaitingClosedPanel();
  static void ClearPanelStack();
  static void ShowTipPanel(const std::string& name, PanelParams param);
  static void ShowForegroundPanel(const std::string& name, PanelParams param);
  static void CloseTipPanel(const std::string& name);
  static void CloseForegroundPanel(const std::string& name);
  static void CloseAllTipPanels();
  static void ShowHeader();
  static void HideHeader();
  static void OnHeaderHideCompleted();
  static void DoCloseLuaPanelJob(const std::string& panelName);
  static void ClearCameraUI(bool isForceDestroy);
  // Loads the panel's template (and its 3D part) and hands the object over
  // once both are in; null, with the error in the log, when the panel has no
  // record or its template cannot be loaded.
  static void InstantiatePanel(const std::string& name, AssetUnloadMode unloadMode,
                               std::function<void(zarn::engine::SceneObject*)> callBack);

  // --- template panels and the standard dialogs
  // callBack runs once the panel has shown; onFailed when it cannot be made
  // (no record, no template; logged).
  static void ShowUIPanel(PanelName uiName, std::function<void()> callBack, AssetUnloadMode unloadMode, PanelParams param,
                          std::function<void()> onFailed = nullptr);
  [[nodiscard]] static TemplatePanel* GetUI(PanelName name);
  // Destroys an instantiated panel and forgets it, telling the scripts nothing.
  static void DestroyPanelByName(const std::string& panelName);
  static void ShowConfirCancelPanel(PanelParams param);
  static void CloseConfirmCancelPanel();
  static void ShowQuitGamePanel(PanelParams param);
  static void CloseQuitGamePanel();
  static void ShowSwitchNetworkPanel(SwitchNetworkPanel::Mode mode);
  static void ShowStopServicePanel(const std::string& info);
  static TemplatePanel* ShowCheckUpdatePanel(PanelParams param);
  static void ShowUpdatePanel(PanelParams param);
  static void ShowVersionCheckPanel(PanelParams param);
  static void ResumeGame();
  static void ExitGame();
  static void ExitGameByDevice();
  static void ClosePanelByDevice();

  // --- the loading circle, the 3D scene behind full-screen panels, panel assets
  static void ShowPanelLoadingCircle(bool isRequest);
  static void HidePanelLoadingCircle();
  static void DisableSceneContentRendering(const ZarnGamePlay::PanelItemData& panel);
  static void EnableSceneContentRendering();
  static void RegisterUIDynamicAssets(const std::string& panelName, const std::string& assetPath);
  static void RegisterUIAvatarAssets(const std::string& panelName, const std::string& assetPath);
  static void UnloadUIAssetBundleByName(const std::string& panelName);
  static void UnloadUIAvtarAssets(const std::string& panelName);
  static void UnloadSingleUIAssetBundle(const std::string& panelName, const std::string& assetPath);
  static void UnloadSingleUIAvatar(const std::string& panelName, const std::string& assetPath);
  static void UIAssetsGC();
  static void ShowDock() {}
  static void HideDock() {}

  // --- views of the internal state (the scripts' surface and tests)
  // The recently used cache, oldest first.
  [[nodiscard]] static const std::vector<std::string>& PanelLimitContainer() noexcept;
  // Names of the panels ever instantiated as resident.
  [[nodiscard]] static const std::vector<std::string>& NotDestroyPanelNames() noexcept;
  // The header object, once it has arrived.
  [[nodiscard]] static zarn::engine::SceneObject* MainHeader();
  // The last Lua panel whose show completed; null after a close.
  [[nodiscard]] static zarn::engine::SceneObject* LastShowingPanel();
  // The registered panel of that name, or null (a destroyed one is forgotten).
  [[nodiscard]] static zarn::engine::SceneObject* Registered(std::string_view name);
  // The panel table's record of the panel, or none (logged).
  [[nodiscard]] static std::optional<ZarnGamePlay::PanelItemData> PanelRecord(const std::string& name);

  // The finger went down at a screen position: the tap effect plays there
  // (outside battles).
  void HandleOnFingerDown(int fingerIndex, zarn::engine::Vector2 fingerPos);
  // The tap effect, once made.
  [[nodiscard]] zarn::engine::SceneObject* TapEffect() const noexcept { return _uiTapEffect.Get(); }

protected:
  void OnCreated() override;
  void OnFirstFrame() override;
  void OnActivated() override;
  void OnDeactivated() override;
  void OnFrame() override;
  void OnDestroyed() override;

private:
  static void CloseWeakGuideHint();
  static void RefreshPanelLimitState(const std::string& panelName);
  static void EvictPanel(const std::string& panelName);
  static void OnPanelShowCompleted();
  static void DoPanelShowCompletedJob();
  static void DoClosePaneljob(const std::string& name, bool clearStack);
  static void ShowHeaderAfterClose(bool clearStack);
  static void PlayShowAudio(const ZarnGamePlay::PanelItemData& panel);
  static void PlayCloseAudio(const ZarnGamePlay::PanelItemData& panel);
  static void ShowSidePanel(const std::string& name, PanelParams param, bool tip);
  static void CloseSidePanel(const std::string& name, bool tip);
  static void LoadedLuaPanel(const std::string& name, zarn::engine::SceneObject* panel);
  static bool ShowTemplatePanel(zarn::engine::SceneObject& panel, PanelName uiName, AssetUnloadMode unloadMode,
                                const PanelParams& param, const std::optional<ZarnGamePlay::PanelItemData>& record);
  static zarn::engine::SceneObject* StandardPanel(const char* name, const char* templatePath, bool resident);
  static void ShowBuiltInAsync(const char* name, const char* templatePath, PanelParams param);

  zarn::engine::Handle<zarn::engine::SceneObject> _uiTapEffect;
  bool _tapEffectLoading = false;
  std::unique_ptr<zarn::device::GestureRecognizer> _gestures;
  zarn::device::GestureRecognizer::Subscription _fingerDown;
};

}  // namespace ZarnGameUI

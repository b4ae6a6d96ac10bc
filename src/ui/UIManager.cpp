// The panel manager's state, its component, the Lua panels (show, complete,
// close, back, the waiting closes), the recently used cache and its
// eviction, instantiation, the header and the clearing of the UI.
#include "ui/UIManager.h"

#include "config/TableErrors.h"
#include "net/panels/PanelLoadingCircle.h"
#include "platform/engine/Asset.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/ui/DialogRecorder.h"
#include "records/StaticConfigManager.h"
#include "records/panels/PanelRecords.h"
#include "shell/AssetLoader.h"
#include "shell/AsyncLoadSceneManager.h"
#include "shell/LevelFinishedLoading.h"
#include "shell/SceneFlowSeams.h"
#include "ui/HostBindLua.h"
#include "ui/UIManagerInternal.h"
#include "ui/UIManagerServices.h"

#include <algorithm>
#include <array>

namespace ZarnGameUI {

using AssetBundleManagement::AssetLoader;
using AssetBundleManagement::AssetUnloadMode;
using zarn::engine::Handle;
using zarn::engine::Log;
using zarn::engine::SceneObject;
using zarn::engine::Vector3;
using ZarnDaemon::SceneFlowSeams;
using ZarnGamePlay::PanelItemData;

// Drives a Lua panel from request to screen and back. A show marks the panel as wanted, updates
// the recently used cache, starts hiding the header where needed, then reuses the registered
// object or loads a new one. The load's callback and the end of the header's hide both lead to
// DoPanelShowCompletedJob, which first carries out any close that was waiting for the next panel.
// Closing only hides a panel, while eviction and clearing destroy it. The steps hand over through
// the single ManagerState behind S() and the static maps, so the order in which flags are set and
// cleared matters throughout.
ZARN_COMPONENT(UIManager);

namespace detail {

// Built on the first call, so it is ready whatever the order of static initialisation. Reset
// assigns into the same object, so a reference taken from S() still points at the live state
// afterwards.
ManagerState& S() {
  static ManagerState state;
  return state;
}

HostBindLua& Host() { return HostBindLua::GetInstance(); }

// Null when the shell has not installed the hook; callers then leave the object where it is or
// skip that container.
SceneObject* Container(bool resident) {
  const auto& hook = resident ? SceneFlowSeams::Daemon.ResidentContainer : SceneFlowSeams::Daemon.DestroyableContainer;
  return hook ? hook() : nullptr;
}

// Detaching changes the parent's list of children, so a loop over a container has to walk a copy
// of it, as ClearCameraUI does.
void Discard(SceneObject& object) {
  // Out of its container at once, so that nothing in this frame finds it
  // again; the engine destroys it at the frame's end.
  object.SetActive(false);
  object.SetParent(nullptr, false);
  SceneObject::Destroy(&object);
}

// Gives a fresh object the name under which the rest of the manager finds it:
// DoPanelShowCompletedJob and ClearCameraUI read the name back from the object. Any mode but
// Normal counts as resident.
void Place(SceneObject& object, const std::string& name, AssetUnloadMode mode) {
  object.SetName(name);
  const bool resident = mode != AssetUnloadMode::Normal;
  if (resident) {
    // BackUIPanel reads this list to decide whether a panel it reopens may enter the cache, so a
    // name stays here once added, and is added once however often the panel is made.
    auto& names = S().notDestroyPanelNames;
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  if (SceneObject* parent = Container(resident)) object.SetParent(parent, false);
  object.GetTransform().SetLocalScale(Vector3(1.0f, 1.0f, 1.0f));
}

// Null when the asset is missing, is not a template or holds no description, so load callbacks can
// pass on whatever they were given and test only the result.
SceneObject* InstantiateTemplate(const AssetLoader::AssetPtr& asset, SceneObject* parent) {
  auto description = std::dynamic_pointer_cast<zarn::engine::TemplateAsset>(asset);
  if (!description || !description->Value()) return nullptr;
  return zarn::engine::SceneManager::Instantiate(description->Value(), parent);
}

// These panels are loaded through LoadResourcesAsync instead of LoadAssetAsync in
// InstantiatePanel. The match is exact, so a new built-in panel has to be added here by its full
// name.
bool IsBuiltInByName(std::string_view name) {
  constexpr std::array<std::string_view, 4> kBuiltIn{"UpdatePanel", "ConfirmCancelPanel", "VersionCheckPanel",
                                                     "StopServicesPanel"};
  return std::find(kBuiltIn.begin(), kBuiltIn.end(), name) != kBuiltIn.end();
}

void Record(const std::string& name, const PanelParams& params) {
  zarn::ui::DialogRecorder::Shown({name, DescribeParams(params), {}});
}

void Unrecord(const std::string& key) { zarn::ui::DialogRecorder::Closed(key); }

// True means only that the load was started. A load that fails later shows up in its callback, as
// an asset InstantiateTemplate cannot use. Fetching the loader sits inside the try as well, so a
// failure there is reported the same way.
bool TryLoad(const char* what, const std::function<void(AssetLoader&)>& load) {
  try {
    load(AssetLoader::Instance());
    return true;
  } catch (const std::exception& e) {
    Log::Error("{} cannot be loaded: {}", what, e.what());
    return false;
  }
}

}  // namespace detail

using namespace detail;

// ---- the component and the manager's neighbours

void UIManager::SetServices(std::shared_ptr<UIManagerServices> services) {
  // Must not end up null, because Services() dereferences the pointer without a check.
  S().services = services ? std::move(services) : std::make_shared<UIManagerServices>();
}

UIManagerServices& UIManager::Services() { return *S().services; }

PanelLoadingCircle& UIManager::LoadingCircle() { return *S().circle; }

void UIManager::Reset() {
  // The services outlive the reset: they are held aside while the state is replaced, then put
  // back. Panel objects are not destroyed here; the manager merely drops its handles to them.
  auto services = S().services;
  S() = ManagerState{};
  S().services = std::move(services);
  InstantiatedPanelDic.clear();
  TipPanelDic.clear();
  ForegroundPanelDic.clear();
  PanelShowingState.clear();
  Scene3DPanels.clear();
  ShowingPanelStack.Clear();
  UIDynamicAssets.clear();
  UIAvatarAssets.clear();
  DarkAreaDesc.clear();
  PANEL_LIMIT_COUNT = kPanelLimit;
  LoadingCircleCounter = 0;
  IsExitingByDevice = false;
  IsInLoadingPanel = false;
}

void UIManager::OnCreated() { Instance = Handle<UIManager>(this); }

void UIManager::OnFirstFrame() {
  // Read on the first frame, so services that answer for the device have to be set before then.
  // Reset puts the limit back to 5, and it stays there until another component has its first
  // frame.
  if (Services().IsLowMemoryDevice()) PANEL_LIMIT_COUNT = kLowMemoryPanelLimit;
}

void UIManager::OnActivated() {
  try {
    _gestures = std::make_unique<zarn::device::GestureRecognizer>();
  } catch (const std::exception& e) {
    Log::Warning("panel manager: no touch gestures, so no tap effect: {}", e.what());
    return;
  }
  // Holds a handle instead of the bare pointer, so a touch reported after the component is gone
  // finds null and does nothing.
  _fingerDown = _gestures->AddFingerDownHandler([self = Handle<UIManager>(this)](int finger, zarn::engine::Vector2 at) {
    if (UIManager* manager = self.Get()) manager->HandleOnFingerDown(finger, at);
  });
}

void UIManager::OnDeactivated() {
  // The recogniser is null when OnActivated could not create it, and then there is no handler to
  // remove.
  if (_gestures) _gestures->RemoveHandler(_fingerDown);
  _gestures.reset();
}

// Unscaled time keeps the circle moving while game time is slowed or stopped.
void UIManager::OnFrame() { LoadingCircle().Tick(zarn::engine::Time::UnscaledDeltaTime()); }

void UIManager::OnDestroyed() {
  // OnCreated overwrites Instance, so a component destroyed after a newer one took over must leave
  // the newer one's handle alone.
  if (Instance.Get() == this) Instance.Reset();
}

// ---- look-ups

SceneObject* UIManager::Registered(std::string_view name) {
  // A look-up that can also erase: an entry whose object has been destroyed is dropped on the way.
  // Do not hold an iterator to that entry of InstantiatedPanelDic across a call.
  auto it = InstantiatedPanelDic.find(name);
  if (it == InstantiatedPanelDic.end()) return nullptr;
  if (SceneObject* panel = it->second.Get()) return panel;
  InstantiatedPanelDic.erase(it);  // destroyed behind the manager's back
  return nullptr;
}

std::optional<PanelItemData> UIManager::PanelRecord(const std::string& name) {
  try {
    // Copies the record out, so callers do not depend on the table's own storage. Both kinds of
    // failure end in an empty optional, which callers treat as a panel without audio, bundles or
    // full-screen handling.
    return *ZarnGamePlay::StaticConfigManager::GetInstance().GetPanelItemByName(name);
  } catch (const TableKeyNotFound&) {
    Log::Error("panel \"{}\" is not in the panel table", name);
  } catch (const std::exception& e) {
    Log::Error("panel \"{}\": its record cannot be read: {}", name, e.what());
  }
  return std::nullopt;
}

const std::vector<std::string>& UIManager::PanelLimitContainer() noexcept { return S().panelLimitContainer; }
const std::vector<std::string>& UIManager::NotDestroyPanelNames() noexcept { return S().notDestroyPanelNames; }
SceneObject* UIManager::MainHeader() { return S().mainHeader.Get(); }
SceneObject* UIManager::LastShowingPanel() { return S().lastShowingPanel.Get(); }

// ---- the weak guide and the recently used cache

void UIManager::CloseWeakGuideHint() {
  HostBindLua& host = Host();
  // Checked first, so the guide is not queried before the scripts are running. The hint closes
  // only during a guide that is not a constraint guide, and only outside battle.
  if (!host.IsLuaStartupSuccess) return;
  if (!host.IsInGuide() || host.IsInConstraintGuide()) return;
  if (SceneFlowSeams::Battle().CurrentBattleType != ZarnDaemon::BattleTypes::None) return;
  host.CloseGuidePanel();
}

void UIManager::RefreshPanelLimitState(const std::string& panelName) {
  auto& cache = S().panelLimitContainer;
  // A known name moves to the newest end: with A, B, C cached, showing A again gives B, C, A.
  // Nothing is evicted, as the size has not changed.
  if (auto it = std::find(cache.begin(), cache.end(), panelName); it != cache.end()) {
    std::rotate(it, it + 1, cache.end());
    return;
  }
  cache.push_back(panelName);
  // With a limit of 5, a sixth name makes the size 6 and the front one goes. It is a loop because
  // the limit can drop while the cache is full: going from 5 to 3, the next new name evicts three.
  while (static_cast<int>(cache.size()) > PANEL_LIMIT_COUNT) {
    // Copied, because the erase below destroys the string that front() refers to.
    const std::string oldest = cache.front();
    cache.erase(cache.begin());
    EvictPanel(oldest);
  }
}

// Also works for a panel whose object has not arrived yet; the steps that need the object are then
// skipped. The name stays on ShowingPanelStack, so going back to an evicted panel loads it afresh.
void UIManager::EvictPanel(const std::string& panelName) {
  UnloadUIAssetBundleByName(panelName);
  const auto record = PanelRecord(panelName);
  if (auto it = Scene3DPanels.find(panelName); it != Scene3DPanels.end()) {
    if (SceneObject* part = it->second.Get()) Discard(*part);
    Scene3DPanels.erase(it);
    if (record && !record->ScenePath.empty()) AssetLoader::UnloadAssetBundle(record->ScenePath, true);
  }
  if (record) AssetLoader::UnloadAssetBundle(record->Path, true);
  // The scripts hear of the close and the unload while the object still exists; only then is it
  // discarded and unregistered.
  Host().OnClosePanelByName(panelName);
  Host().UnloadPanelByName(panelName);
  if (SceneObject* panel = Registered(panelName)) {
    Discard(*panel);
    InstantiatedPanelDic.erase(panelName);
  }
  // Told closed: a load of it still under way leaves its copy hidden rather
  // than showing a panel the cache no longer counts.
  if (auto it = PanelShowingState.find(panelName); it != PanelShowingState.end()) it->second = false;
  Unrecord(panelName);
}

// ---- instantiation

void UIManager::InstantiatePanel(const std::string& name, AssetUnloadMode unloadMode,
                                 std::function<void(SceneObject*)> callBack) {
  const auto record = PanelRecord(name);
  if (!record || record->Path.empty()) {
    if (record) Log::Error("panel \"{}\" has no template path in the panel table", name);
    if (callBack) callBack(nullptr);
    return;
  }
  const bool resident = unloadMode != AssetUnloadMode::Normal;
  if (IsBuiltInByName(name)) {
    const bool started = TryLoad("the built-in panel", [&](AssetLoader& loader) {
      // The lambda takes a copy of callBack because the line after the attempt still needs it if
      // the load could not be started. Unlike the bundle path below, a built-in panel is not
      // deactivated before it is handed over.
      loader.LoadResourcesAsync(record->Path, [name, unloadMode, path = record->Path, callBack](const AssetLoader::AssetPtr& asset) {
        SceneObject* panel = InstantiateTemplate(asset, Container(unloadMode != AssetUnloadMode::Normal));
        if (!panel) Log::Error("panel \"{}\": \"{}\" is not among the built-in templates", name, path);
        else Place(*panel, name, unloadMode);
        if (callBack) callBack(panel);
      });
    });
    if (!started && callBack) callBack(nullptr);
    return;
  }

  // The callback runs once, when the template and the 3D part (if one is
  // loaded) have both arrived.
  struct Pending {
    int count = 1;
    bool failed = false;
    // A handle, since the panel may be destroyed while the 3D part is still loading; the callback
    // then receives null.
    Handle<SceneObject> panel;
    std::function<void(SceneObject*)> callBack;
  };
  auto pending = std::make_shared<Pending>();
  pending->callBack = std::move(callBack);
  // Each load calls this once when it ends, well or badly. With a 3D part the count starts at 2:
  // the first arrival lowers it to 1 and returns, the second reaches 0 and runs the callback. A
  // failed template is therefore also reported only after the 3D part has ended.
  auto arrived = [pending] {
    if (--pending->count > 0) return;
    auto done = std::exchange(pending->callBack, nullptr);
    SceneObject* panel = pending->failed ? nullptr : pending->panel.Get();
    if (!panel && !pending->failed) Log::Error("a panel was destroyed before its 3D part arrived");
    if (done) done(panel);
  };

  if (!record->ScenePath.empty() && !Scene3DPanels.contains(name) ) {
    // Raised before the load starts, so that a callback running at once cannot bring the count to
    // 0 ahead of the template.
    ++pending->count;
    const bool started = TryLoad("a panel's 3D part", [&](AssetLoader& loader) {
      loader.LoadAssetAsync(
          record->ScenePath,
          [name, resident, path = record->ScenePath, arrived](const AssetLoader::AssetPtr& asset) {
            if (SceneObject* part = InstantiateTemplate(asset, nullptr)) {
              part->SetActive(false);
              Scene3DPanels[name] = Handle<SceneObject>(part);
              // A resident panel gives up its bundle as soon as the copy exists, while a Normal
              // one keeps it until EvictPanel unloads it. The template below follows the same
              // rule.
              if (resident) AssetLoader::UnloadAssetBundle(path, false);
            } else {
              Log::Error("panel \"{}\": its 3D part \"{}\" cannot be loaded", name, path);
            }
            arrived();
          },
          unloadMode);
    });
    // A 3D part that could not be started is no longer waited for, and the panel is handed over
    // without it.
    if (!started) --pending->count;
  } else if (auto it = Scene3DPanels.find(name); it != Scene3DPanels.end() && !it->second.Get()) {
    // The 3D part went with its scene: loaded again next time.
    Scene3DPanels.erase(it);
  }

  const bool started = TryLoad("a panel", [&](AssetLoader& loader) {
    loader.LoadAssetAsync(
        record->Path,
        [name, unloadMode, resident, path = record->Path, pending, arrived](const AssetLoader::AssetPtr& asset) {
          if (SceneObject* panel = InstantiateTemplate(asset, Container(resident))) {
            Place(*panel, name, unloadMode);
            // Kept hidden until DoPanelShowCompletedJob activates it, which may be later if the
            // header is still hiding.
            panel->SetActive(false);
            pending->panel = Handle<SceneObject>(panel);
            if (resident) AssetLoader::UnloadAssetBundle(path, false);
          } else {
            Log::Error("panel \"{}\": its template \"{}\" cannot be loaded", name, path);
            pending->failed = true;
          }
          arrived();
        },
        unloadMode);
  });
  if (!started) {
    pending->failed = true;
    arrived();
  }
}

// ---- Lua panels

void UIManager::ShowUIPanel(const std::string& name, bool canBeDestroyed, PanelParams param) {
  ShowUIPanelNotPushStack(name, canBeDestroyed, true, std::move(param));
}

void UIManager::ShowUIPanelNotPushStack(const std::string& name, bool canBeDestroyed, bool needPushStack, PanelParams param) {
  ManagerState& s = S();
  // Set before anything is loaded: LoadedLuaPanel looks at this flag to tell whether the panel was
  // closed or evicted while its load was under way.
  PanelShowingState[name] = true;
  CloseWeakGuideHint();
  // The name takes its cache slot at the request, not on arrival. Being the newest, it is not the
  // one evicted to make room.
  if (canBeDestroyed) RefreshPanelLimitState(name);
  const auto record = PanelRecord(name);
  DarkAreaDesc = record ? record->DarkAreaDesc : std::string();
  s.needPushStack = needPushStack;
  // Kept by name until the show, because the load's callback carries only the name and the object.
  s.currentParams[name] = std::move(param);
  // Both flags are set before HideHeader runs. If the header hides at once, OnHeaderHideCompleted
  // is called from inside HideHeader and must find no completed panel to show yet; if it animates,
  // HideHeader sets isHeaderHidden back to false.
  s.isPanelShowCompleted = false;
  s.isHeaderHidden = true;
  if (record && (record->IsFullScreen || !record->ScenePath.empty() || name == "HeroDisplayPanel" || name == "HeroInfoPanelNew"))
    HideHeader();
  ShowPanelLoadingCircle(false);
  // An instantiated panel skips the load and goes straight to completion, within this call.
  if (SceneObject* panel = Registered(name)) {
    LoadingCircle().HideCircling();
    s.isNewPanel = false;
    s.currentShowingPanel = Handle<SceneObject>(panel);
    OnPanelShowCompleted();
    return;
  }
  InstantiatePanel(name, canBeDestroyed ? AssetUnloadMode::Normal : AssetUnloadMode::Resident,
                   [name](SceneObject* panel) { LoadedLuaPanel(name, panel); });
}

void UIManager::LoadedLuaPanel(const std::string& name, SceneObject* panel) {
  ManagerState& s = S();
  LoadingCircle().HideCircling();
  if (!panel) {
    // Nothing will appear: the request ends here instead of keeping the
    // circle up, the panel wanted and a scene change waiting for it.
    HidePanelLoadingCircle();
    if (auto it = PanelShowingState.find(name); it != PanelShowingState.end()) it->second = false;
    // A panel that failed to load must not hold a cache slot, or it would push out a panel that
    // does exist.
    std::erase(s.panelLimitContainer, name);
    if (ZarnDaemon::LevelFinishedLoading::IsWaitingPanelLoading) {
      // Cleared before the loader is told, so the waiting scene change is ended once.
      ZarnDaemon::LevelFinishedLoading::IsWaitingPanelLoading = false;
      if (auto* loader = ZarnDaemon::AsyncLoadSceneManager::Instance.Get()) loader->EndingSceneLoaded();
    }
    return;
  }
  const auto wanted = PanelShowingState.find(name);
  if (wanted == PanelShowingState.end() || !wanted->second) return;  // closed meanwhile: left hidden
  // Two requests made before the first load arrives start two loads. The first copy shown is
  // registered; the later one is thrown away and the show is repeated on the registered object.
  if (SceneObject* registered = Registered(name)) {
    // Another load of the same panel finished first.
    Discard(*panel);
    s.isNewPanel = false;
    s.currentShowingPanel = Handle<SceneObject>(registered);
  } else {
    s.isNewPanel = true;
    s.currentShowingPanel = Handle<SceneObject>(panel);
  }
  OnPanelShowCompleted();
}

void UIManager::OnPanelShowCompleted() {
  ManagerState& s = S();
  s.isPanelShowCompleted = true;
  // Waits only for a hide of the header that is under way: a load that
  // arrives after another show has completed shows too.
  if (s.isHeaderHidden || !s.headerHiding) DoPanelShowCompletedJob();
}

// Reached from whichever comes last, the panel or the end of the header's hide. Carries out a
// waiting close, activates and registers the panel, tells the scripts, and either settles the show
// or takes it back.
void UIManager::DoPanelShowCompletedJob() {
  ManagerState& s = S();
  SceneObject* panel = s.currentShowingPanel.Get();
  if (!panel) return;  // destroyed before it could show
  const std::string name = panel->Name();
  const SceneObject* last = s.lastShowingPanel.Get();
  const bool sameAsLast = last && last->Name() == name;
  CheckWaitingClosedPanel();
  // The waiting close may just have closed this very panel. If A is asked to close when the next
  // panel comes and that next panel is A again, the close sets its flag to false and the check
  // below would drop the show.
  if (sameAsLast) PanelShowingState[name] = true;
  if (auto it = PanelShowingState.find(name); it == PanelShowingState.end() || !it->second) return;
  HidePanelLoadingCircle();
  s.isPanelShowCompleted = false;
  s.isHeaderHidden = false;

  // What a failed script call takes back.
  const std::vector<std::string> stackBefore = ShowingPanelStack.Items();
  const Handle<SceneObject> lastBefore = s.lastShowingPanel;
  const bool wasActive = panel->ActiveSelf();
  const bool isNew = s.isNewPanel;
  // Consumed here, so it covers one show: a panel reached by going back plays no show sound, the
  // next ordinary one does.
  const bool isBack = std::exchange(s.isBackUI, false);

  if (!wasActive) panel->SetActive(true);
  s.lastShowingPanel = Handle<SceneObject>(panel);
  if (s.needPushStack) ShowingPanelStack.Push(name);
  bool told = true;
  // A new panel is registered before the scripts are told to show it, so a look-up by name from
  // there already finds it. A reused one is refreshed first, and a failed refresh skips the show
  // call.
  if (isNew) InstantiatedPanelDic[name] = Handle<SceneObject>(panel);
  else told = Host().RefreshPanelByName(name);
  if (told) told = Host().ShowPanelByName(name, panel, isNew, s.currentParams[name]);
  if (!told) {
    Log::Error("panel \"{}\": its script failed to show it; the show is taken back", name);
    ShowingPanelStack.Clear();
    // Pushes from the end of the saved list to its start, which gives the old order back because
    // Items lists the top first.
    for (auto it = stackBefore.rbegin(); it != stackBefore.rend(); ++it) ShowingPanelStack.Push(*it);
    s.lastShowingPanel = lastBefore;
    // A panel that was already visible stays up and wanted; one activated by this attempt goes
    // back to hidden.
    PanelShowingState[name] = wasActive;
    if (isNew) {
      InstantiatedPanelDic.erase(name);
      std::erase(s.panelLimitContainer, name);
      Discard(*panel);
    } else if (!wasActive) {
      panel->SetActive(false);
    }
    return;
  }

  const auto record = PanelRecord(name);
  if (record && !isBack) PlayShowAudio(*record);
  Record(name, s.currentParams[name]);
  // Has to come after the waiting close, because DoClosePaneljob turns scene rendering back on.
  if (record && record->IsFullScreen) {
    DisableSceneContentRendering(*record);
    if (Services().HasMainCity()) Services().SetMainCityEnvironment(false);
  }
  if (ZarnDaemon::LevelFinishedLoading::IsWaitingPanelLoading) {
    ZarnDaemon::LevelFinishedLoading::IsWaitingPanelLoading = false;
    if (auto* loader = ZarnDaemon::AsyncLoadSceneManager::Instance.Get()) loader->EndingSceneLoaded();
  }
}

// Runs the closes put off by waitingNextPanel, just before the next panel appears. Passing false
// clears the waiting flag, so each runs once. With needShowHeader off, the header does not return
// between the two panels unless the stack is being cleared.
void UIManager::CheckWaitingClosedPanel() {
  ManagerState& s = S();
  if (s.needWaitingNextPanel) {
    s.needShowHeader = false;
    CloseUIPanel(s.needClearStack, false);
  }
  if (s.needWaitingNextPanelByName) {
    s.needShowHeader = false;
    // Copied, because CloseUIPanelByName writes waitingClosePanelName while its name argument is
    // still in use.
    const std::string name = s.waitingClosePanelName;
    CloseUIPanelByName(name, s.needClearStack, false);
  }
}

// Hides the panel and marks it closed but leaves it registered, so the next show can reuse it.
// Destroying it is left to the cache or to a clearing.
void UIManager::DoClosePaneljob(const std::string& name, bool clearStack) {
  if (SceneObject* panel = Registered(name)) panel->SetActive(false);
  if (clearStack) ShowingPanelStack.Clear();
  const auto record = PanelRecord(name);
  if (record) PlayCloseAudio(*record);
  EnableSceneContentRendering();
  // A failing close hook still closes: the panel is hidden, as the player asked.
  Host().OnClosePanelByName(name);
  if (auto it = PanelShowingState.find(name); it != PanelShowingState.end()) it->second = false;
  S().lastShowingPanel.Reset();
  Unrecord(name);
}

// Tells the scripts only: the object stays visible, and neither the stack nor the showing state
// changes.
void UIManager::DoCloseLuaPanelJob(const std::string& panelName) { Host().OnClosePanelByName(panelName); }

void UIManager::ShowHeaderAfterClose(bool clearStack) {
  ManagerState& s = S();
  // The header belongs to the main city, so without one nothing happens. Clearing the stack brings
  // it back even when needShowHeader is off.
  if (!Services().HasMainCity() || !(s.needShowHeader || clearStack)) return;
  s.needShowHeader = true;
  Services().SetMainCityEnvironment(true);
  ShowHeader();
}

void UIManager::CloseUIPanel(bool clearStack, bool waitingNextPanel) {
  ManagerState& s = S();
  CloseWeakGuideHint();
  s.needClearStack = clearStack;
  s.needWaitingNextPanel = waitingNextPanel;
  // Only noted for now; CheckWaitingClosedPanel does the work once the next panel is ready.
  if (waitingNextPanel) return;
  std::string closed;
  // A panel shown without being pushed is closed first. With A on the stack and B shown beside it,
  // B closes; otherwise the top of the stack does. Peek leaves that name on the stack unless
  // clearStack empties it.
  if (const SceneObject* last = s.lastShowingPanel.Get(); last && !ShowingPanelStack.IsInStack(last->Name())) {
    closed = last->Name();
  } else if (ShowingPanelStack.Count() > 0) {
    closed = ShowingPanelStack.Peek();
  }
  if (!closed.empty()) {
    DoClosePaneljob(closed, clearStack);
    if (auto it = Scene3DPanels.find(closed); it != Scene3DPanels.end()) {
      if (SceneObject* part = it->second.Get()) part->SetActive(false);
    }
  }
  ShowHeaderAfterClose(clearStack);
}

void UIManager::CloseUIPanelByName(const std::string& name, bool clearStack, bool waitingNextPanel) {
  // An unregistered name is ignored before any flag changes, so it cannot replace a close that is
  // already waiting.
  if (!Registered(name)) return;
  ManagerState& s = S();
  CloseWeakGuideHint();
  s.needClearStack = clearStack;
  s.waitingClosePanelName = name;
  s.needWaitingNextPanelByName = waitingNextPanel;
  if (waitingNextPanel) return;
  DoClosePaneljob(name, clearStack);
  ShowHeaderAfterClose(clearStack);
}

void UIManager::BackUIPanel() {
  if (ShowingPanelStack.Count() == 0) {
    BackUIPanelForNotInStack();
    return;
  }
  CloseWeakGuideHint();
  // With A below B, B is popped and closed, then A is popped and shown, and its show pushes it
  // again, leaving just A. Without the second pop, A would be pushed while still on the stack.
  DoClosePaneljob(ShowingPanelStack.Pop(), false);
  if (ShowingPanelStack.Count() > 0) {
    S().isBackUI = true;
    const std::string next = ShowingPanelStack.Pop();
    const auto& resident = S().notDestroyPanelNames;
    // A panel once made resident must be asked for as resident again, or it would enter the cache
    // and could be evicted.
    const bool canBeDestroyed = std::find(resident.begin(), resident.end(), next) == resident.end();
    ShowUIPanel(next, canBeDestroyed, {});
  } else if (Services().HasMainCity()) {
    Services().SetMainCityEnvironment(true);
    ShowHeader();
  }
}

void UIManager::BackUIPanelForNotInStack() {
  CloseWeakGuideHint();
  if (ShowingPanelStack.Count() > 0) {
    ShowUIPanel(ShowingPanelStack.Peek(), true, {});
  } else if (Services().HasMainCity()) {
    Services().SetMainCityEnvironment(true);
    ShowHeader();
  }
}

void UIManager::ClearPanelStack() { ShowingPanelStack.Clear(); }

// ---- the header

void UIManager::ShowHeader() {
  ManagerState& s = S();
  if (!s.isHeaderInstantiated) {
    // Set when the load starts, not when it ends, so a second call in the meantime does not load
    // another header. Until the first arrives, such a call does nothing.
    s.isHeaderInstantiated = true;
    InstantiatePanel(kHeaderName, AssetUnloadMode::Resident, [](SceneObject* header) {
      if (!header) {
        S().isHeaderInstantiated = false;  // asked for again on the next show
        return;
      }
      S().mainHeader = Handle<SceneObject>(header);
      header->SetActive(true);
      if (SceneObject* resident = Container(true)) header->SetParent(resident, false);
      header->GetTransform().SetLocalScale(Vector3(1.0f, 1.0f, 1.0f));
      Host().ShowPanelByName(kHeaderName, header, true);
    });
    return;
  }
  if (SceneObject* header = s.mainHeader.Get()) {
    header->SetActive(true);
    Host().ShowPanelByName(kHeaderName, header, false);
  }
}

void UIManager::HideHeader() {
  ManagerState& s = S();
  SceneObject* header = s.mainHeader.Get();
  if (!header || !header->ActiveSelf()) return;
  // Both flags are set before the scripts are called, so a hide that finishes inside that call is
  // not overwritten afterwards.
  s.isHeaderHidden = false;
  s.headerHiding = true;
  // Without the scripts' animation (it failed) the header hides at once.
  if (!Host().HideHeader()) OnHeaderHideCompleted();
}

void UIManager::OnHeaderHideCompleted() {
  ManagerState& s = S();
  s.isHeaderHidden = true;
  s.headerHiding = false;
  if (SceneObject* header = s.mainHeader.Get()) header->SetActive(false);
  // The panel was ready first and has been waiting for the header; if it is still loading, its own
  // arrival will show it.
  if (s.isPanelShowCompleted) DoPanelShowCompletedJob();
}

// ---- clearing

void UIManager::ClearCameraUI(bool isForceDestroy) {
  const bool scriptsUp = Host().IsLuaStartupSuccess;
  auto destroy = [scriptsUp](SceneObject& child) {
    // A copy, since the name is still needed after the scripts have run and the entry is erased.
    const std::string name = child.Name();
    if (scriptsUp) {
      if (child.ActiveSelf()) Host().OnClosePanelByName(name);
      Host().UnloadPanelByName(name);
    }
    // Erased only when the entry refers to this very object; another object registered under the
    // same name keeps its entry.
    if (auto it = InstantiatedPanelDic.find(name); it != InstantiatedPanelDic.end() && it->second.Get() == &child)
      InstantiatedPanelDic.erase(it);
    Unrecord(name);
    Discard(child);
  };
  if (SceneObject* destroyable = Container(false)) {
    // A copy of the list, because Discard takes each child out of the container during the loop.
    const std::vector<SceneObject*> children = destroyable->Children();
    for (SceneObject* child : children) destroy(*child);
  }
  if (SceneObject* resident = Container(true)) {
    const bool inBattle = SceneFlowSeams::Battle().CurrentBattleType != ZarnDaemon::BattleTypes::None;
    const std::vector<SceneObject*> children = resident->Children();
    for (SceneObject* child : children) {
      const std::string& name = child->Name();
      if (name == kLoadingScenePanel) continue;
      // Without force, resident panels are only hidden and stay registered for reuse; in battle
      // the two battle loading panels even stay visible. The loading scene panel is left alone in
      // both cases.
      if (isForceDestroy) {
        destroy(*child);
      } else if (!(inBattle && (name == "MultiPlayersLoadingPanel" || name == "RankingBattleLoadingPanel"))) {
        child->SetActive(false);
        Unrecord(name);
      }
    }
  }
  ManagerState& s = S();
  if (isForceDestroy) {
    // Lets the next ShowHeader load the header again, now that the old one has been destroyed with
    // the other resident panels.
    s.isHeaderInstantiated = false;
    s.headerHiding = false;
  }
  TipPanelDic.clear();
  ForegroundPanelDic.clear();
  Scene3DPanels.clear();
  PanelShowingState.clear();
  UIDynamicAssets.clear();
  UIAvatarAssets.clear();
  ShowingPanelStack.Clear();
  s.panelLimitContainer.clear();
  s.currentParams.clear();
  HideHeader();
}

}  // namespace ZarnGameUI

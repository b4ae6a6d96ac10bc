// The panel manager's template panels, standard dialogs and start-up panels,
// and the tip and foreground panels beside the stack.
#include "platform/engine/Asset.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/ui/DialogRecorder.h"
#include "records/panels/PanelRecords.h"
#include "ui/HostBindLua.h"
#include "ui/TemplatePanel.h"
#include "ui/UIManager.h"
#include "ui/UIManagerInternal.h"

namespace ZarnGameUI {

using AssetBundleManagement::AssetLoader;
using AssetBundleManagement::AssetUnloadMode;
using zarn::engine::Handle;
using zarn::engine::Log;
using zarn::engine::SceneObject;
using zarn::engine::Vector3;
using ZarnGamePlay::PanelItemData;
using namespace detail;

namespace {

// Each name is both the object's name and its key in InstantiatedPanelDic, so showing and closing
// a dialog must use the same constant.
constexpr const char* kConfirmCancelPanel = "ConfirmCancelPanel";
constexpr const char* kSwitchNetworkPanel = "SwitchNetworkPanel";
constexpr const char* kStopServicesPanel = "StopServicesPanel";
constexpr const char* kCheckUpdatePanel = "CheckUpdatePanel";

// Logs the missing component itself, so callers only have to test for null.
TemplatePanel* PanelOf(SceneObject& panel) {
  auto* component = panel.GetComponent<TemplatePanel>();
  if (!component) Log::Error("panel \"{}\" has no template panel component", panel.Name());
  return component;
}

void ShowOn(SceneObject& panel, AssetUnloadMode mode, const PanelParams& param) {
  if (TemplatePanel* component = PanelOf(panel)) component->Show(mode, param);
}

// A new copy of a built-in template under the container, at position zero
// and scale one, named; null (logged) when the template is not there.
SceneObject* MakeBuiltIn(const char* name, const char* templatePath, bool resident) {
  // A failed load and an asset of another type both leave the cast as null, so one test covers
  // both.
  auto asset = std::dynamic_pointer_cast<zarn::engine::TemplateAsset>(zarn::engine::Resources::Load(templatePath));
  if (!asset || !asset->Value()) {
    Log::Error("panel \"{}\": \"{}\" is not among the built-in templates", name, templatePath);
    return nullptr;
  }
  SceneObject* panel = zarn::engine::SceneManager::Instantiate(asset->Value(), Container(resident));
  if (!panel) return nullptr;
  panel->SetName(name);
  panel->GetTransform().SetLocalPosition(Vector3(0.0f, 0.0f, 0.0f));
  panel->GetTransform().SetLocalScale(Vector3(1.0f, 1.0f, 1.0f));
  return panel;
}

}  // namespace

// ---- template panels by enumeration

bool UIManager::ShowTemplatePanel(SceneObject& panel, PanelName uiName, AssetUnloadMode unloadMode, const PanelParams& param,
                                  const std::optional<PanelItemData>& record) {
  // Runs before the component is looked up, so a panel waiting to be closed is dealt with even
  // when this show then fails.
  CheckWaitingClosedPanel();
  TemplatePanel* component = PanelOf(panel);
  if (!component) return false;
  // The name is set before Show, so Show already finds it on the component.
  component->SetPanelName(uiName);
  component->Show(unloadMode, param);
  // Sound and scene switch follow a successful Show and need a record; a panel without one is
  // shown silently, with the scene left rendering.
  if (record) {
    PlayShowAudio(*record);
    if (record->IsFullScreen) DisableSceneContentRendering(*record);
  }
  return true;
}

void UIManager::ShowUIPanel(PanelName uiName, std::function<void()> callBack, AssetUnloadMode unloadMode, PanelParams param,
                            std::function<void()> onFailed) {
  // An empty name means the enumeration value has no panel. The failure is reported before the
  // hint, the header or the limit is touched.
  const std::string name(NameOf(uiName));
  if (name.empty()) {
    Log::Error("no template panel {}", static_cast<int>(uiName));
    if (onFailed) onFailed();
    return;
  }
  CloseWeakGuideHint();
  // Only panels shown as Normal go through the panel limit; the other unload modes skip it.
  if (unloadMode == AssetUnloadMode::Normal) RefreshPanelLimitState(name);
  const auto record = PanelRecord(name);
  // Either condition is enough: a panel that is not full-screen but has a scene path hides the
  // header as well. It is hidden before the load, so a failed load does not undo it here.
  if (record && (record->IsFullScreen || !record->ScenePath.empty())) HideHeader();
  // A registered panel is shown at once, and the callbacks run before this method returns. On this
  // path and the loading one, at most one of callBack and onFailed runs.
  if (SceneObject* panel = Registered(name)) {
    if (!ShowTemplatePanel(*panel, uiName, unloadMode, param, record)) {
      if (onFailed) onFailed();
    } else if (callBack) {
      callBack();
    }
    return;
  }
  // The circle covers only the load. The callback takes it down first, before looking at the
  // result, so a failed load does not keep it up; HidePanelLoadingCircle still respects the
  // counter.
  ShowPanelLoadingCircle(false);
  // All that the callback needs is copied or moved into it, since it may run after this method's
  // arguments are gone.
  InstantiatePanel(name, unloadMode, [name, uiName, unloadMode, param = std::move(param), record,
                                      callBack = std::move(callBack), onFailed = std::move(onFailed)](SceneObject* panel) {
    HidePanelLoadingCircle();
    if (!panel) {
      if (onFailed) onFailed();
      return;
    }
    if (SceneObject* registered = Registered(name)) {
      // Asked for twice before the first copy arrived: the first one serves.
      Discard(*panel);
      // If two requests A and B both found nothing registered, A's copy arrives and is registered;
      // B's copy is discarded and B's parameters and callbacks are applied to A's copy.
      panel = registered;
    } else {
      // The key is the object's own name while lookups use the requested name, so the two must be
      // equal for the next show to find this copy.
      InstantiatedPanelDic[panel->Name()] = Handle<SceneObject>(panel);
    }
    if (!ShowTemplatePanel(*panel, uiName, unloadMode, param, record)) {
      if (onFailed) onFailed();
    } else if (callBack) {
      callBack();
    }
  });
}

TemplatePanel* UIManager::GetUI(PanelName name) {
  // Only looks up: nothing is loaded or logged. Null stands both for a panel that is not
  // registered and for one without the component.
  SceneObject* panel = Registered(NameOf(name));
  return panel ? panel->GetComponent<TemplatePanel>() : nullptr;
}

void UIManager::DestroyPanelByName(const std::string& panelName) {
  SceneObject* panel = Registered(panelName);
  if (!panel) return;
  // The entry and the record go before the object, so a lookup made during Discard no longer finds
  // a panel that is being destroyed.
  InstantiatedPanelDic.erase(panelName);
  Unrecord(panelName);
  Discard(*panel);
}

// ---- the standard dialogs

SceneObject* UIManager::StandardPanel(const char* name, const char* templatePath, bool resident) {
  // An earlier copy is only switched on again; the caller runs Show afterwards to give it the new
  // parameters.
  if (SceneObject* panel = Registered(name)) {
    panel->SetActive(true);
    return panel;
  }
  SceneObject* panel = MakeBuiltIn(name, templatePath, resident);
  // Registered under the constant, so the close methods find it. A failed copy is not registered,
  // and the next show tries the template again.
  if (panel) InstantiatedPanelDic[name] = Handle<SceneObject>(panel);
  return panel;
}

void UIManager::ShowConfirCancelPanel(PanelParams param) {
  if (SceneObject* panel = StandardPanel(kConfirmCancelPanel, kConfirmCancelTemplate, false))
    ShowOn(*panel, AssetUnloadMode::Normal, param);
}

void UIManager::ShowQuitGamePanel(PanelParams param) {
  // The quit dialog lives in the resident container and is shown as Resident, while the other
  // standard dialogs go into the destroyable one.
  if (SceneObject* panel = StandardPanel(kQuitGamePanel, kQuitGameTemplate, true)) ShowOn(*panel, AssetUnloadMode::Resident, param);
}

TemplatePanel* UIManager::ShowCheckUpdatePanel(PanelParams param) {
  SceneObject* panel = StandardPanel(kCheckUpdatePanel, kCheckUpdateTemplate, false);
  if (!panel) return nullptr;
  ShowOn(*panel, AssetUnloadMode::Normal, param);
  // Null here means that the panel has no template panel component; ShowOn has then already logged
  // it.
  return panel->GetComponent<TemplatePanel>();
}

void UIManager::ShowUpdatePanel(PanelParams param) {
  // Built directly and not through StandardPanel, so each call makes a new copy and leaves
  // InstantiatedPanelDic unchanged. The version check panel below works the same way.
  if (SceneObject* panel = MakeBuiltIn("UpdatePanel", kUpdateTemplate, false)) ShowOn(*panel, AssetUnloadMode::Normal, param);
}

void UIManager::ShowVersionCheckPanel(PanelParams param) {
  if (SceneObject* panel = MakeBuiltIn("VersionCheckPanel", kVersionCheckTemplate, false))
    ShowOn(*panel, AssetUnloadMode::Normal, param);
}

void UIManager::CloseConfirmCancelPanel() {
  // Closing only deactivates: the copy stays registered and the next show reuses it.
  if (SceneObject* panel = Registered(kConfirmCancelPanel)) panel->SetActive(false);
  ResumeGame();
}

void UIManager::CloseQuitGamePanel() {
  if (SceneObject* panel = Registered(kQuitGamePanel)) panel->SetActive(false);
  // Runs even when no dialog was registered. It clears IsExitingByDevice, without which the next
  // back key would again take the branch that closes the quit dialog.
  ResumeGame();
}

// Works like StandardPanel followed by ShowOn, but loads the template asynchronously: on a first
// show the panel does not exist yet when this returns.
void UIManager::ShowBuiltInAsync(const char* name, const char* templatePath, PanelParams param) {
  if (SceneObject* panel = Registered(name)) {
    panel->SetActive(true);
    ShowOn(*panel, AssetUnloadMode::Normal, param);
    return;
  }
  TryLoad("a built-in panel", [&](AssetLoader& loader) {
    // The name is copied into a string, but templatePath is kept as a bare pointer, so callers
    // must pass text that outlives the load, such as a constant.
    loader.LoadResourcesAsync(templatePath, [name = std::string(name), templatePath, param](const AssetLoader::AssetPtr& asset) {
      // A show asked for twice before the template arrived shows the first copy.
      if (SceneObject* panel = Registered(name)) {
        ShowOn(*panel, AssetUnloadMode::Normal, param);
        return;
      }
      SceneObject* panel = InstantiateTemplate(asset, Container(false));
      if (!panel) {
        Log::Error("panel \"{}\": \"{}\" is not among the built-in templates", name, templatePath);
        return;
      }
      panel->SetName(name);
      // Registered before it is shown, so code reached from Show already finds the panel by name.
      InstantiatedPanelDic[name] = Handle<SceneObject>(panel);
      ShowOn(*panel, AssetUnloadMode::Normal, param);
    });
  });
}

void UIManager::ShowSwitchNetworkPanel(SwitchNetworkPanel::Mode mode) {
  // The mode travels as the first panel parameter, widened to a 64-bit integer.
  ShowBuiltInAsync(kSwitchNetworkPanel, SwitchNetworkPanel::kTemplatePath, {static_cast<std::int64_t>(mode)});
}

void UIManager::ShowStopServicePanel(const std::string& info) {
  // Recorded before the load starts, so the record exists even when the template cannot be shown.
  zarn::ui::DialogRecorder::Shown({kStopServicesPanel, info, {}});
  ShowBuiltInAsync(kStopServicesPanel, kStopServicesTemplate, {info});
}

// ---- tip and foreground panels

void UIManager::ShowTipPanel(const std::string& name, PanelParams param) { ShowSidePanel(name, std::move(param), true); }
void UIManager::ShowForegroundPanel(const std::string& name, PanelParams param) { ShowSidePanel(name, std::move(param), false); }
void UIManager::CloseTipPanel(const std::string& name) { CloseSidePanel(name, true); }
void UIManager::CloseForegroundPanel(const std::string& name) { CloseSidePanel(name, false); }

void UIManager::ShowSidePanel(const std::string& name, PanelParams param, bool tip) {
  // The plain text tip leaves the guide hint alone. The back key shows that very tip during a
  // guide, so its refusal does not remove the hint.
  if (tip && name != kTextTipsPanel) CloseWeakGuideHint();
  // The last step for both a registered and a freshly loaded panel. It captures by value because a
  // copy of it waits inside the load callback. isNew tells the scripts whether they meet this
  // object for the first time, and decides below what a failed show removes.
  auto shown = [name, tip](SceneObject& panel, bool isNew, const PanelParams& param) {
    PanelMap& dic = tip ? TipPanelDic : ForegroundPanelDic;
    // The scripts are asked first; the sound, the entry among the shown panels and the record
    // follow only when they succeed.
    if (!Host().ShowPanelByName(name, &panel, isNew, param)) {
      // The scripts could not show it: it is not shown.
      Log::Error("panel \"{}\": its script failed to show it; the show is taken back", name);
      panel.SetActive(false);
      dic.erase(name);
      // A new copy is unregistered and destroyed, while one that was registered before stays in
      // InstantiatedPanelDic, inactive, for a later show.
      if (isNew) {
        InstantiatedPanelDic.erase(name);
        Discard(panel);
      }
      return;
    }
    if (const auto record = PanelRecord(name)) PlayShowAudio(*record);
    // A panel that is shown again keeps its present entry.
    dic.try_emplace(name, Handle<SceneObject>(&panel));
    Record(name, param);
  };
  if (SceneObject* panel = Registered(name)) {
    panel->SetActive(true);
    shown(*panel, false, param);
    return;
  }
  // Only tips put up the circle; the callback tests the same flag, so a foreground panel neither
  // shows nor hides it.
  if (tip) ShowPanelLoadingCircle(false);
  InstantiatePanel(name, AssetUnloadMode::Normal, [name, tip, param = std::move(param), shown](SceneObject* panel) {
    if (tip) HidePanelLoadingCircle();
    if (!panel) return;
    panel->SetActive(true);
    bool isNew = true;
    // Another request registered its copy during the load. That one is used, and isNew turns
    // false, so a failed show will not destroy an object the earlier request still owns.
    if (SceneObject* registered = Registered(name)) {
      Discard(*panel);
      panel = registered;
      panel->SetActive(true);
      isNew = false;
    } else {
      // Parented first, because the local position and scale set next are relative to the new
      // parent.
      if (SceneObject* parent = Container(false)) panel->SetParent(parent, false);
      panel->GetTransform().SetLocalPosition(Vector3(0.0f, 0.0f, 0.0f));
      panel->GetTransform().SetLocalScale(Vector3(1.0f, 1.0f, 1.0f));
      InstantiatedPanelDic[name] = Handle<SceneObject>(panel);
    }
    shown(*panel, isNew, param);
  });
}

void UIManager::CloseSidePanel(const std::string& name, bool tip) {
  // The panel is found through InstantiatedPanelDic and keeps its entry there; the close only
  // removes it from the shown panels, so the next show reuses the object.
  SceneObject* panel = Registered(name);
  if (!panel) return;
  panel->SetActive(false);
  if (const auto record = PanelRecord(name)) PlayCloseAudio(*record);
  Host().OnClosePanelByName(name);
  (tip ? TipPanelDic : ForegroundPanelDic).erase(name);
  Unrecord(name);
}

void UIManager::CloseAllTipPanels() {
  // Unlike CloseTipPanel this plays no close sounds. A tip whose object is already gone is still
  // reported to the scripts and taken off the record.
  for (const auto& [name, ref] : TipPanelDic) {
    if (SceneObject* panel = ref.Get()) panel->SetActive(false);
    Host().OnClosePanelByName(name);
    Unrecord(name);
  }
  // Cleared in one go after the loop, since erasing entries while iterating would invalidate the
  // loop's position.
  TipPanelDic.clear();
}

}  // namespace ZarnGameUI

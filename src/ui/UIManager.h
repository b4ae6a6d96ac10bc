#pragma once
// The panel manager's operations built so far: the region panel, the look-up
// of an instantiated template panel, and the clearing of every panel. All
// state is static and survives scene changes. Main thread.
//
// Panels live under the game shell's UI containers (the destroyable one for
// ordinary panels, the resident one for the rest); InstantiatedPanelDic keeps
// the panels the manager made, by panel name.
#include "ui/PanelName.h"
#include "ui/SwitchNetworkPanel.h"

#include "platform/engine/Handle.h"

#include <map>
#include <string>

namespace ZarnGameUI {

class TemplatePanel;

class UIManager {
public:
  static inline std::map<std::string, zarn::engine::Handle<zarn::engine::SceneObject>, std::less<>> InstantiatedPanelDic;

  // Shows "SwitchNetworkPanel": the registered one (activated), else the
  // built-in template loaded once, instantiated, named and registered; then
  // Show(Normal, {mode}).
  static void ShowSwitchNetworkPanel(SwitchNetworkPanel::Mode mode);
  // Destroys every panel under the destroyable container; under the resident
  // one destroys (isForceDestroy) or hides every panel but "LoadingScenePanel"
  // (during a battle also leaving the battle loading panels as they are); and
  // forgets the destroyed panels.
  static void ClearCameraUI(bool isForceDestroy);
  // The template panel of that name if it is instantiated, else null.
  [[nodiscard]] static TemplatePanel* GetUI(PanelName name);

private:
  static void ShowRegistered(zarn::engine::SceneObject& panel, const PanelParams& param);
};

}  // namespace ZarnGameUI

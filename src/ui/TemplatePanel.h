#pragma once
// The base of the panels written in this system (not in the scripts). The
// panel manager instantiates a panel from its template and calls Show, which
// parents the panel under its UI container, places it and hands the
// parameters to OnShowCompleted, where a panel fills itself. The base only
// remembers which panel it is and activates or deactivates its own object;
// destroying it is the panel manager's business.
#include "shell/ABManager.h"
#include "ui/PanelName.h"
#include "ui/PanelParam.h"

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace ZarnGameUI {

class TemplatePanel : public zarn::engine::Component {
public:
  // Sets the panel's own object, parents it under the resident container
  // (any mode but Normal) or the destroyable one, at local position zero and
  // scale one, and calls OnShowCompleted(param). May run many times.
  void Show(AssetBundleManagement::AssetUnloadMode unloadMode, const PanelParams& param);

  // Deactivates the panel's object once Show has set it; closeAll is for the
  // panels that close more than themselves.
  virtual void Close(bool closeAll);
  // The device back key reached the panel; nothing by default.
  virtual void OnClosePanelByDevice() {}
  // The panel was shown with these parameters; activates the panel's object.
  virtual void OnShowCompleted(const PanelParams& param);

  [[nodiscard]] PanelName GetPanelName() const noexcept { return _panelName; }
  void SetPanelName(PanelName name) noexcept { _panelName = name; }
  // The panel's object once shown, else null.
  [[nodiscard]] zarn::engine::SceneObject* CurrentPanel() const noexcept { return _currentPanel.Get(); }

private:
  PanelName _panelName = PanelName::LevelMap;
  zarn::engine::Handle<zarn::engine::SceneObject> _currentPanel;
};

}  // namespace ZarnGameUI

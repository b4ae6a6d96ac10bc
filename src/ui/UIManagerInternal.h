#pragma once
// The panel manager's private state and the helpers its source files share.
// Not for other users.
#include "net/panels/PanelLoadingCircle.h"
#include "shell/AssetLoader.h"
#include "ui/PanelParam.h"
#include "ui/UIManagerServices.h"

#include "platform/engine/Handle.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::engine {
class SceneObject;
}

namespace ZarnGameUI {

class HostBindLua;

namespace detail {

struct ManagerState {
  bool isHeaderInstantiated = false;
  bool needClearStack = false;
  bool needWaitingNextPanel = false;
  bool needWaitingNextPanelByName = false;
  std::string waitingClosePanelName;
  bool needShowHeader = true;
  zarn::engine::Handle<zarn::engine::SceneObject> currentShowingPanel;
  std::map<std::string, PanelParams, std::less<>> currentParams;
  bool isNewPanel = false;
  bool isHeaderHidden = false;
  bool headerHiding = false;  // the scripts animate the header away (HideHeader to OnHeaderHideCompleted)
  bool isPanelShowCompleted = false;
  bool needPushStack = false;
  bool isBackUI = false;
  zarn::engine::Handle<zarn::engine::SceneObject> lastShowingPanel;
  zarn::engine::Handle<zarn::engine::SceneObject> mainHeader;
  std::vector<std::string> panelLimitContainer;
  std::vector<std::string> notDestroyPanelNames;
  std::shared_ptr<UIManagerServices> services = std::make_shared<UIManagerServices>();
  std::unique_ptr<PanelLoadingCircle> circle = std::make_unique<PanelLoadingCircle>();
};

ManagerState& S();
HostBindLua& Host();
// The resident (true) or destroyable UI container, or null.
zarn::engine::SceneObject* Container(bool resident);
// Hides the object, takes it out of its container and destroys it.
void Discard(zarn::engine::SceneObject& object);
// Names the object, parents it under the container of the mode at scale one;
// a resident name is remembered.
void Place(zarn::engine::SceneObject& object, const std::string& name, AssetBundleManagement::AssetUnloadMode mode);
// A copy of the template asset under parent; null when it is none.
zarn::engine::SceneObject* InstantiateTemplate(const AssetBundleManagement::AssetLoader::AssetPtr& asset,
                                               zarn::engine::SceneObject* parent);
// Records the panel as shown to the player, its parameters as the text; and
// takes a record back.
void Record(const std::string& name, const PanelParams& params);
void Unrecord(const std::string& key);
// Runs the load on the asset loader; false (logged) when there is none.
bool TryLoad(const char* what, const std::function<void(AssetBundleManagement::AssetLoader&)>& load);

}  // namespace detail
}  // namespace ZarnGameUI

/*
 * Puts a panel on screen: Show records the panel's own object, hangs it under one of two
 * containers and ends in the virtual OnShowCompleted, which by default activates that object.
 * Close and the default OnShowCompleted act through the recorded handle, so before the first Show
 * both do nothing.
 */
#include "ui/TemplatePanel.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "shell/SceneFlowSeams.h"

namespace ZarnGameUI {

using AssetBundleManagement::AssetUnloadMode;
using zarn::engine::Log;
using zarn::engine::SceneObject;
using zarn::engine::Vector3;
using ZarnDaemon::SceneFlowSeams;

// Panels without behaviour of their own (story, black screen, developer
// panels) carry the base itself.
ZARN_COMPONENT(TemplatePanel);

void TemplatePanel::Show(AssetUnloadMode unloadMode, const PanelParams& param) {
  SceneObject& self = Object();
  _currentPanel = zarn::engine::Handle<SceneObject>(&self);
  const bool resident = unloadMode != AssetUnloadMode::Normal;
  const auto& container = resident ? SceneFlowSeams::Daemon.ResidentContainer : SceneFlowSeams::Daemon.DestroyableContainer;
  // The container hook may be unset or may return null; in both cases the panel keeps its present
  // parent, and is still placed and shown.
  if (SceneObject* parent = container ? container() : nullptr) self.SetParent(parent, false);
  else Log::Warning("{}: there is no {} UI container; the panel stays where it is", self.Name(), resident ? "resident" : "destroyable");
  self.GetTransform().SetLocalPosition(Vector3(0.0f, 0.0f, 0.0f));
  self.GetTransform().SetLocalScale(Vector3(1.0f, 1.0f, 1.0f));
  OnShowCompleted(param);
}

void TemplatePanel::Close(bool /*closeAll*/) {
  if (SceneObject* panel = _currentPanel.Get()) panel->SetActive(false);
}

void TemplatePanel::OnShowCompleted(const PanelParams& /*param*/) {
  if (SceneObject* panel = _currentPanel.Get()) panel->SetActive(true);
}

}  // namespace ZarnGameUI

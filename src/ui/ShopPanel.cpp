/*
 * Fills the shop's grid once the base panel has finished its own show step. The first grid found
 * among the panel's children is used, and a missing grid or template ends the work with an error
 * in the log. The cells are made first and laid out together at the end.
 */
#include "ui/ShopPanel.h"

#include "platform/engine/Asset.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/ui/UIGrid.h"
#include "platform/ui/UILabel.h"
#include "shell/AssetLoader.h"

#include <string>

namespace ZarnGameUI {

using zarn::engine::Log;
using zarn::engine::SceneObject;
using zarn::engine::Vector3;

ZARN_COMPONENT(ShopPanel);

namespace {

// A template without the child, or a child without a label, is passed over silently.
void SetLabel(SceneObject& item, const char* child, const std::string& text) {
  SceneObject* object = item.FindChild(child);
  auto* label = object ? object->GetComponent<zarn::ui::UILabel>() : nullptr;
  if (label) label->SetText(text);
}

}  // namespace

void ShopPanel::OnShowCompleted(const PanelParams& param) {
  TemplatePanel::OnShowCompleted(param);
  SceneObject* panel = CurrentPanel();
  if (!panel) return;
  const auto grids = panel->GetComponentsInChildren<zarn::ui::UIGrid>(true);
  _grid = grids.empty() ? nullptr : grids.front();
  if (!_grid) {
    Log::Error("shop panel: there is no grid among its children");
    return;
  }
  const auto item = AssetBundleManagement::AssetLoader::LoadAsset<zarn::engine::TemplateAsset>(kGridItemPath);
  if (!item || !item->Value()) {
    Log::Error("shop panel: the grid item \"{}\" cannot be loaded", kGridItemPath);
    return;
  }
  SceneObject& grid = _grid->Object();
  for (int i = 1; i <= kItemCount; ++i) {
    SceneObject* cell = zarn::engine::SceneManager::Instantiate(item->Value(), &grid);
    // A failed cell leaves a gap in the numbers: without the fourth, item5 follows item3.
    if (!cell) continue;
    SetLabel(*cell, "name", "item" + std::to_string(i));
    SetLabel(*cell, "count", "x " + std::to_string(i));
    cell->GetTransform().SetLocalPosition(Vector3(0.0f, 0.0f, 0.0f));
    cell->GetTransform().SetLocalScale(Vector3(1.0f, 1.0f, 1.0f));
  }
  // The cells all sit at the grid's origin until this call spreads them out.
  _grid->Reposition();
}

}  // namespace ZarnGameUI

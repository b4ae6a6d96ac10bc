#pragma once
// A sample shop: each show fills the grid among the panel's children with
// nine items (1 to 9) made from the bundle template
// "ZarnTemplates/UI/Windows/ShopPanel/GridItem.template"; an item's child
// label "name" reads "item" and its number, "count" reads "x " and its
// number. Main thread.
#include "ui/TemplatePanel.h"

namespace zarn::ui {
class UIGrid;
}

namespace ZarnGameUI {

class ShopPanel : public TemplatePanel {
public:
  static constexpr const char* kGridItemPath = "ZarnTemplates/UI/Windows/ShopPanel/GridItem.template";
  static constexpr int kItemCount = 9;

  void OnShowCompleted(const PanelParams& param) override;

private:
  zarn::ui::UIGrid* _grid = nullptr;
};

}  // namespace ZarnGameUI

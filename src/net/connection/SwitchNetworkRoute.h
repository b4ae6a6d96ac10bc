#pragma once
// A two-toggle route chooser placed on a screen by its template. Its toggles
// choose nothing that is kept: confirming prepares the network again with the
// current gateway addresses and removes the chooser.
#include "platform/engine/Component.h"

namespace zarn::ui {
class UIToggle;
}

namespace ZarnAux {

class SwitchNetworkRoute : public zarn::engine::Component {
public:
  zarn::ui::UIToggle* toggle1 = nullptr;
  zarn::ui::UIToggle* toggle2 = nullptr;

  void OnToggleChange();
  void OnConfirmed();
  [[nodiscard]] int ChangeCount() const noexcept { return _flag; }

protected:
  void OnActivated() override;

private:
  int _index = 0;
  int _flag = 0;
  bool hooked_ = false;
};

}  // namespace ZarnAux

#pragma once
// The main city's dock: switches the cut-scene camera's slide mode (sideways
// or turning) and takes the shop and inventory buttons.
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"

namespace ZarnRender {
class SlideCamera;
}

namespace ZarnGameUI {

class Dock : public zarn::engine::Component {
public:
  static constexpr const char* kCutSceneCamera = "camera_cutscenes";

  zarn::engine::Handle<ZarnRender::SlideCamera> slideCamera;
  zarn::engine::RoutineHandle c1, c2;

  void OnShopBtnClicked();
  void OnInventoryBtnClicked() {}
  void OnSwitchSlideMode();

protected:
  void OnFirstFrame() override;

private:
  static zarn::engine::Routine ShopRoutine();
};

}  // namespace ZarnGameUI

#pragma once
// Put on every hero model of the main city: points back to the city's
// controller.
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace ZarnGameUI {

class MainSceneUI;

class MainSceneActorEvent : public zarn::engine::Component {
public:
  zarn::engine::Handle<MainSceneUI> mainSceneUI;
};

}  // namespace ZarnGameUI

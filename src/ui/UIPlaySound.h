#pragma once
// The click sound of a button: once initialised, each tap on its object plays
// the sound `audioId` of the audio table through the panel manager's sound
// (the audio component, at volume 1, the music not paused). Before Init, or
// with no id, a tap plays nothing.
#include "platform/engine/Component.h"
#include "platform/ui/UIEvents.h"

namespace ZarnGameUI {

class UIPlaySound : public zarn::engine::Component, public zarn::ui::UIEventHandler {
public:
  int audioId = 0;

  void Init() { initialised_ = true; }
  void OnClick() override;

private:
  bool initialised_ = false;
};

}  // namespace ZarnGameUI

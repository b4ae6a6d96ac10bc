#pragma once
// Keeps the UI camera's object alive across scene changes.
#include "platform/engine/Component.h"

namespace ZarnRender {

class UICameraController : public zarn::engine::Component {
protected:
  void OnCreated() override;
};

}  // namespace ZarnRender

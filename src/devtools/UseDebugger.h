#pragma once
// A test driver of the debug window: each press of key A starts a routine
// that, waiting 2 s before each step, fills slots and writes sample lines
// through DeviceDebug::Instance().
#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"

namespace DeviceRuntimeDebug {

class UseDebugger final : public zarn::engine::Component {
protected:
  void OnFrame() override;

private:
  zarn::engine::Routine Drive();
};

}  // namespace DeviceRuntimeDebug

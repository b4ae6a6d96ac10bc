#pragma once
// The bus's script side over the Lua binding: hands numbered events to the
// scripts' "DistributeCSEvents" and IGB events to "DistributeIGBEvents", each
// with the id as a number and the arguments as one host array object
// (arr[1] .. arr[#arr], arr.Length), not as a table.
//
// The script host makes it with its state, looks the two functions up once
// the entrance script is loaded (or hands over the ones it cached), and
// switches it on when the scripts report a complete start-up (off again when
// the state is disposed). A script error is logged with its traceback by the
// binding and goes no further; a function the scripts do not define is logged
// and the event dropped.
//
// An element of ScriptArgs that is not JSON must hold a zarn::script::Any (a
// host object as the binding hands it over); anything else goes over as nil,
// with a warning.
#include "platform/script/Function.h"
#include "shell/ScriptEventSink.h"

namespace zarn::script {
class State;
}

namespace ZarnNotification {

class LuaScriptEventSink final : public ScriptEventSink {
public:
  // The entrance script has been loaded: looks the two functions up by name.
  void LookUpFunctions(zarn::script::State& state);
  // The host's own references to the two functions (empty: not defined).
  void SetFunctions(zarn::script::Function distributeCSEvents, zarn::script::Function distributeIGBEvents);
  // True when the scripts report a complete start-up, false when the state is
  // disposed.
  void SetLuaStartupSuccess(bool up) noexcept { up_ = up; }

  [[nodiscard]] bool IsLuaStartupSuccess() const override { return up_; }
  void DistributeCSEvents(int eventID, const ScriptArgs* param) override;
  void DistributeIGBEvents(int eventID, const ScriptArgs& param) override;

private:
  zarn::script::Function distributeCSEvents_;
  zarn::script::Function distributeIGBEvents_;
  bool up_ = false;
};

}  // namespace ZarnNotification

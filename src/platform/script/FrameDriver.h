#pragma once
// The frame driver: a component that forwards the engine's ticks into a
// state. Each frame it calls the scripts' global "OnFrame" with the frame's
// scaled and unscaled time, then, after every component's frame, "OnLateFrame";
// each physics step "OnPhysicsStep" with the fixed step's time.
//
// The three functions are looked up on the first tick after the driver is
// given its state, and again after Refresh (the host calls it when the scripts
// may have replaced them). A function the scripts do not define is skipped,
// noted once in the log; one whose body is empty (Function::DoesNothing) is
// not called either, its tick counting as done; an error is logged with its
// traceback and the next tick calls again. A closed state ends the calls.
//
// Main thread, like the state.
#include "platform/engine/Component.h"
#include "platform/script/Function.h"

#include <memory>

namespace zarn::script {

class State;

class FrameDriver : public engine::Component {
public:
  static constexpr const char* kFrame = "OnFrame";
  static constexpr const char* kLateFrame = "OnLateFrame";
  static constexpr const char* kPhysicsStep = "OnPhysicsStep";

  // The state whose functions the ticks call (null: none).
  void SetState(State* state);
  // Looks the three functions up again on the next tick.
  void Refresh() noexcept { lookedUp_ = false; }

  // One tick each, as the engine calls them; false when the call failed or
  // there was nothing to call.
  bool Frame(float deltaTime, float unscaledDeltaTime);
  bool LateFrame();
  bool PhysicsStep(float fixedDeltaTime);

protected:
  void OnFrame() override;
  void OnLateFrame() override;
  void OnPhysicsStep() override;

private:
  // A looked-up function and whether calling it does nothing.
  struct Tick {
    Function function;
    bool empty = false;
    [[nodiscard]] bool Run(const auto&... args) const { return function && (empty || function.Call(args...)); }
  };

  // True when the state is open; looks the functions up when asked to.
  bool Ready();
  static Tick LookupTick(State& state, const char* name);

  std::shared_ptr<detail::StateCore> core_;
  Tick frame_;
  Tick lateFrame_;
  Tick physicsStep_;
  bool lookedUp_ = false;
};

}  // namespace zarn::script

/*
 * Turns engine ticks into calls of script globals. The engine's hooks pass its times to the public
 * tick methods, which go through Ready before running their cached Tick. SetState drops the cached
 * functions, and the next tick fetches them.
 */
#include "platform/script/FrameDriver.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/script/State.h"
#include "platform/script/StackGuard.h"

namespace zarn::script {

ZARN_COMPONENT(FrameDriver);

namespace {

// The global function `name`, or an empty Function (noted) when there is none.
Function Lookup(State& state, const char* name) {
  lua_State* L = state.L();
  StackGuard guard(L);
  lua_getfield(L, LUA_GLOBALSINDEX, name);  // [value]
  Function f;
  // FromStack throws on a global holding, say, a number, so such values take the log branch and
  // leave f empty.
  if (lua_isfunction(L, -1)) f = Function::FromStack(L, -1);
  else engine::Log::Message("frame driver: the scripts define no {}; its tick is skipped", name);
  lua_pop(L, 1);
  return f;
}

}  // namespace

FrameDriver::Tick FrameDriver::LookupTick(State& state, const char* name) {
  Tick tick{Lookup(state, name)};
  // Inspecting the bytecode costs several Lua calls, so the answer is kept for Run to test on each
  // tick.
  tick.empty = tick.function.DoesNothing();
  return tick;
}

void FrameDriver::SetState(State* state) {
  core_ = state ? state->Core() : nullptr;
  frame_ = {};
  lateFrame_ = {};
  physicsStep_ = {};
  lookedUp_ = false;
}

bool FrameDriver::Ready() {
  if (!core_ || !core_->L) return false;
  if (!lookedUp_) {
    // Set before the lookups so that a missing function is logged once, not every tick.
    lookedUp_ = true;
    State* state = State::From(core_->L);
    if (!state) return false;
    frame_ = LookupTick(*state, kFrame);
    lateFrame_ = LookupTick(*state, kLateFrame);
    physicsStep_ = LookupTick(*state, kPhysicsStep);
  }
  return true;
}

bool FrameDriver::Frame(float deltaTime, float unscaledDeltaTime) {
  // Ready must run first, since it may replace frame_.
  return Ready() && frame_.Run(deltaTime, unscaledDeltaTime);
}

bool FrameDriver::LateFrame() { return Ready() && lateFrame_.Run(); }

bool FrameDriver::PhysicsStep(float fixedDeltaTime) { return Ready() && physicsStep_.Run(fixedDeltaTime); }

void FrameDriver::OnFrame() { Frame(engine::Time::DeltaTime(), engine::Time::UnscaledDeltaTime()); }

void FrameDriver::OnLateFrame() { LateFrame(); }

void FrameDriver::OnPhysicsStep() { PhysicsStep(engine::Time::FixedDeltaTime()); }

}  // namespace zarn::script

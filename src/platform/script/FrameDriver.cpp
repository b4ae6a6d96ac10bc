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
  if (lua_isfunction(L, -1)) f = Function::FromStack(L, -1);
  else engine::Log::Message("frame driver: the scripts define no {}; its tick is skipped", name);
  lua_pop(L, 1);
  return f;
}

}  // namespace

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
    lookedUp_ = true;
    State* state = State::From(core_->L);
    if (!state) return false;
    frame_ = Lookup(*state, kFrame);
    lateFrame_ = Lookup(*state, kLateFrame);
    physicsStep_ = Lookup(*state, kPhysicsStep);
  }
  return true;
}

bool FrameDriver::Frame(float deltaTime, float unscaledDeltaTime) {
  return Ready() && frame_ && frame_.Call(deltaTime, unscaledDeltaTime);
}

bool FrameDriver::LateFrame() { return Ready() && lateFrame_ && lateFrame_.Call(); }

bool FrameDriver::PhysicsStep(float fixedDeltaTime) { return Ready() && physicsStep_ && physicsStep_.Call(fixedDeltaTime); }

void FrameDriver::OnFrame() { Frame(engine::Time::DeltaTime(), engine::Time::UnscaledDeltaTime()); }

void FrameDriver::OnLateFrame() { LateFrame(); }

void FrameDriver::OnPhysicsStep() { PhysicsStep(engine::Time::FixedDeltaTime()); }

}  // namespace zarn::script

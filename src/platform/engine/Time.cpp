/*
 * Reads and adjusts the time state held by the current World. Every call looks the world up
 * afresh; without one, readers return neutral values (0, or 1 for the time scale) and the two
 * setters do nothing.
 */
#include "platform/engine/Time.h"

#include "platform/engine/detail/World.h"

#include <chrono>
#include <cmath>

namespace zarn::engine {
namespace {

const detail::TimeState* Clock() noexcept {
  auto* world = detail::World::TryGet();
  return world ? &world->time : nullptr;
}

}  // namespace

float Time::DeltaTime() noexcept {
  const auto* t = Clock();
  if (!t) return 0.0f;
  // The same call gives different answers inside and outside a physics step, so code shared by
  // both can scale by it.
  return t->inPhysicsStep ? kFixedDeltaTime : static_cast<float>(t->delta);
}

float Time::UnscaledDeltaTime() noexcept {
  const auto* t = Clock();
  return t ? static_cast<float>(t->unscaledDelta) : 0.0f;
}

float Time::TimeScale() noexcept {
  const auto* t = Clock();
  return t ? t->timeScale : 1.0f;
}

void Time::SetTimeScale(float scale) noexcept {
  auto* world = detail::World::TryGet();
  if (!world) return;
  // NaN and infinity also become 0: 0.5 is kept, -2 and NaN both pause.
  world->time.timeScale = std::isfinite(scale) && scale > 0.0f ? scale : 0.0f;
}

void Time::RestartFixedSteps() noexcept {
  if (auto* world = detail::World::TryGet()) world->time.fixedAccumulator = 0.0;
}

int Time::FrameCount() noexcept {
  const auto* t = Clock();
  return t ? t->frameCount : 0;
}

double Time::Now() noexcept {
  const auto* t = Clock();
  return t ? t->now : 0.0;
}

double Time::TimeSinceStartup() noexcept {
  const auto* t = Clock();
  return t ? t->unscaledNow : 0.0;
}

// Measured on the steady clock, so changes to the system time do not disturb it.
double Time::RealtimeSinceStartup() noexcept {
  const auto* t = Clock();
  if (!t) return 0.0;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t->start).count();
}

}  // namespace zarn::engine

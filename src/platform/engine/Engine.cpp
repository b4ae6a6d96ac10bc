/*
 * Owns the one running world and hands frames, pauses and in-frame queries to it. The pointer
 * behind Current() is set before the world exists and cleared after it is gone.
 */
#include "platform/engine/Engine.h"

#include "platform/engine/detail/World.h"

#include <stdexcept>

namespace zarn::engine {
namespace {

Engine* g_current = nullptr;

}  // namespace

Engine::Engine(EngineConfig config) {
  if (g_current) throw std::logic_error("an engine is already running; only one may exist at a time");
  g_current = this;
  try {
    world_ = std::make_unique<detail::World>(config);
  } catch (...) {
    // The destructor does not run after a throwing constructor, so the claim is undone here;
    // otherwise no later engine could start.
    g_current = nullptr;
    throw;
  }
}

Engine::~Engine() {
  world_->Shutdown();  // callbacks of dying objects still see this engine as current
  world_.reset();
  g_current = nullptr;
}

Engine* Engine::Current() noexcept { return g_current; }

void Engine::Frame(double dt) { world_->Frame(dt); }
void Engine::Pause(bool paused) { world_->Pause(paused); }
bool Engine::InFrame() const noexcept { return world_->InFrame(); }

}  // namespace zarn::engine

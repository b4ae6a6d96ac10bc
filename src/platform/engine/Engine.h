#pragma once
// The headless engine stand-in. One Engine exists at a time; constructing it
// makes it current (Engine::Current()), and the static facades (Time,
// Application, SceneManager, SceneObject lookups) work on the current one.
// Destroying it destroys every object (OnDeactivated, OnDestroyed) and drops
// every routine. Main thread only.
//
// Frame(dt) runs one frame, in this order:
//   1. time advances: unscaled dt, scaled dt = dt x time scale;
//   2. fixed physics steps (OnPhysicsStep), 0.02 s of scaled time each, as
//      many as the accumulated scaled time holds (none at time scale 0);
//   3. OnFirstFrame of components that became active since the last frame;
//   4. OnFrame, components in creation order;
//   4b. asynchronous bundle, asset and resource loads that are due complete;
//   5. routines whose waits have ended, in the order they were started;
//   6. OnLateFrame;
//   7. pending scene loads advance (and complete, with their notifications);
//   8. OnQuit, if the application was asked to quit during the frame;
//   9. objects and components destroyed during the frame are released.
//
// Subsystems that arrive later hook in here: a physics world steps with the
// fixed steps of 2; input is delivered before 3; animators, particles and audio
// advance after 6; cameras' render state and the widget toolkit are components.
#include "platform/engine/Application.h"

#include <memory>
#include <string>

namespace zarn::engine {

namespace detail {
class World;
}

struct EngineConfig {
  ApplicationFacts application;
  // Folder holding "scenes/<name>.json" and "templates/<name>.json"; empty for
  // none (sources can also be added through SceneManager::AddSource).
  std::string contentFolder;
  // Frames an asynchronous scene load takes to reach 0.9 (at least 1).
  int asyncLoadFrames = 2;
  // Frames after which an asynchronous bundle, asset or resource load is done
  // (at least 1).
  int asyncAssetFrames = 1;
  // Folder of the resources packed inside the application (see Resources.h);
  // empty for none.
  std::string resourcesFolder;
};

class Engine {
public:
  // Throws std::logic_error when another engine is current.
  explicit Engine(EngineConfig config = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  [[nodiscard]] static Engine* Current() noexcept;

  // Runs one frame of dt seconds (a negative or non-finite dt counts as 0).
  void Frame(double dt);
  // Sends OnPause(paused) to every active component, now.
  void Pause(bool paused);
  [[nodiscard]] bool InFrame() const noexcept;

  [[nodiscard]] detail::World& GetWorld() noexcept { return *world_; }

private:
  std::unique_ptr<detail::World> world_;
};

}  // namespace zarn::engine

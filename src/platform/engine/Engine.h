#pragma once
// The headless engine stand-in. One Engine exists at a time; constructing it
// makes it current (Engine::Current()), and the static facades (Time,
// Application, SceneManager, SceneObject lookups) work on the current one.
// Destroying it destroys every object (OnDeactivated, OnDestroyed) and drops
// every routine. Main thread only.
//
// Frame(dt) runs one frame, in this order:
//   1. time advances: unscaled dt, scaled dt = dt x time scale;
//   2. input queued since the last frame is applied (Input.h): touches and the
//      primary button change, and the input listeners (the gesture service)
//      hear each event, in the order queued;
//   3. fixed physics steps, 0.02 s of scaled time each, as many as the
//      accumulated scaled time holds (none at time scale 0); each step:
//      a. OnFirstFrame of components that became active since (so a
//         component's first frame comes before its first step as well);
//      b. OnPhysicsStep, components in creation order (units move here, their
//         character controllers at once);
//      c. the physics world takes the new poses of the contact volumes and
//         sends OnContactEntered / OnContactStaying (PhysicsWorld.h);
//   4. OnFirstFrame of components that became active since;
//   5. OnFrame, components in creation order;
//   5b. asynchronous bundle, asset and resource loads that are due complete;
//   6. routines whose waits have ended, in the order they were started;
//   7. animators advance, in the order they became active, and send their
//      animation events (Animator.h);
//   8. OnLateFrame;
//   8b. enabled cameras render, lower depth first (GraphicsDevice.h): each
//      render calls its object's camera hooks (CameraRenderHooks) and is
//      recorded in the frame log, which the frame's start emptied;
//   9. pending scene loads advance (and complete, with their notifications);
//      work that waits on a load or a request (such as a pool's hand-over of
//      a loaded template) resumes as a routine in a later frame's step 6;
//  10. OnQuit, if the application was asked to quit during the frame;
//  11. objects and components destroyed during the frame are released.
//
// Battles depend on this order: nothing in a frame reads the wall clock, and
// every list walked here is in creation, start or queue order, never address
// order. The random source (Random.h) is seeded per battle.
#include "platform/engine/Application.h"
#include "platform/engine/GraphicsCapabilities.h"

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
  // What the render device answers about the device's graphics.
  GraphicsCapabilities graphics;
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
  // Null while the engine is taken down: what goes with the world then finds
  // no engine to report to.
  [[nodiscard]] detail::World* TryGetWorld() noexcept { return world_.get(); }

private:
  std::unique_ptr<detail::World> world_;
};

}  // namespace zarn::engine

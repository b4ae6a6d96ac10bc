#pragma once
// The state of one engine: its objects and components, their lifecycle, the
// clock, the application facts, the routines and the scenes. The public
// classes (SceneObject, Component, Time, Application, SceneManager) are thin
// doors onto this.
//
// Lifecycle rules kept here:
// - A component is created (OnCreated) the first time its object is active in
//   the hierarchy; a batch (a scene, a template copy, an activated subtree) is
//   created as a whole before any of it is activated (OnActivated).
// - OnActivated / OnDeactivated pair up: `activated_` follows "created, enabled,
//   object active in hierarchy, not dying"; dropping out stops its routines.
// - Destroy only queues; at the end of the frame (or when a scene replaces the
//   objects) the doomed objects are killed (callbacks) and then released
//   (memory freed, handles report missing). Nothing is released while a frame
//   step iterates the component list.
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Random.h"
#include "platform/engine/detail/FrameList.h"
#include "platform/engine/detail/RoutineScheduler.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace zarn::engine {
class Component;
class GraphicsDevice;
class PhysicsWorld;
class SceneObject;
struct PresentationRecorders;
}

namespace zarn::engine::detail {

class AnimatorSystem;
class SceneLoader;
struct InputState;
class AssetState;

struct TimeState {
  double unscaledDelta = 0.0;
  double delta = 0.0;
  float timeScale = 1.0f;
  int frameCount = 0;
  double now = 0.0;          // scaled seconds since start-up
  double unscaledNow = 0.0;  // unscaled seconds since start-up
  double fixedAccumulator = 0.0;
  bool inPhysicsStep = false;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

struct AppState {
  ApplicationFacts facts;
  int swapInterval = 1;
  int targetFrameRate = -1;
  ThreadPriority backgroundLoadingPriority = ThreadPriority::BelowNormal;
  int screenSleepTimeout = kSleepTimeoutSystemSetting;
  bool autoSimulation2D = true;
  bool autoSimulation3D = true;
  bool logEnabled = true;  // the engine log's output switch, as this engine set it
  bool quitRequested = false;
  bool quitDelivered = false;
};

class World {
public:
  explicit World(const EngineConfig& config);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The current engine's world; throws std::logic_error when there is none.
  // Inline, as every facade call (the clock, a component's switch) starts here.
  static World& Get() {
    if (World* world = TryGet()) return *world;
    NoEngine();
  }
  // Grows with every component attached: a cache of an object's components
  // that saw the same count has seen no addition since.
  [[nodiscard]] std::uint64_t ComponentsAttached() const noexcept { return nextOrder_; }
  // Grows with every release of dead objects or components: a cache of an
  // object's components that saw the same count has seen no removal since.
  [[nodiscard]] std::uint64_t Releases() const noexcept { return releases_; }
  static World* TryGet() noexcept {
    Engine* engine = Engine::Current();
    return engine ? engine->TryGetWorld() : nullptr;
  }

  void Frame(double dt);
  void Pause(bool paused);
  void RequestQuit();
  [[nodiscard]] bool InFrame() const noexcept { return inFrame_; }
  // Destroys every object (with callbacks); the engine calls it while it is
  // still current, before the world itself goes.
  void Shutdown();

  // Objects and components.
  SceneObject& CreateObject(std::string name, SceneObject* parent);
  // Attaches; `deliver` runs the lifecycle at once (AddComponent), otherwise
  // the caller syncs a whole batch later (scene and template building).
  Component* Attach(SceneObject& object, std::unique_ptr<Component> component, bool deliver);
  void SetActive(SceneObject& object, bool active);
  void SetEnabled(Component& component, bool enabled);
  void SetParent(SceneObject& object, SceneObject* parent, bool keepWorldPose);
  void SetSiblingIndex(SceneObject& object, int index);
  void RequestDestroy(SceneObject& object);
  void RequestDestroy(Component& component);
  // Creates then activates a batch of components (hierarchy order).
  void Sync(const std::vector<Component*>& batch);
  // Kills every root that is not persistent and releases it (scene loads).
  void ReplaceNonPersistent();
  // Takes a component out of the OnFrame walk or puts it back (FrameWalk.h).
  void SetOnFrameWanted(Component& c, bool wanted) noexcept;
  // The same for the OnPhysicsStep walk.
  void SetOnPhysicsStepWanted(Component& c, bool wanted) noexcept;

  [[nodiscard]] const std::vector<SceneObject*>& Roots() const noexcept { return roots_; }
  [[nodiscard]] const std::vector<Component*>& Components() const noexcept { return components_; }

  TimeState time;
  AppState app;
  RoutineScheduler routines{time};
  std::unique_ptr<SceneLoader> scenes;
  std::unique_ptr<InputState> input;
  std::unique_ptr<PhysicsWorld> physics;
  std::unique_ptr<AnimatorSystem> animators;
  std::unique_ptr<PresentationRecorders> presentation;
  RandomStreams random;
  std::unique_ptr<AssetState> assets;
  std::unique_ptr<GraphicsDevice> graphics;

private:
  [[noreturn, gnu::cold]] static void NoEngine();
  void Refresh(Component& c);
  void Propagate(SceneObject& object, std::vector<Component*>& changed);
  // Propagates the object's activity to its subtree and calls back the
  // components whose activity changed.
  void PropagateAndSync(SceneObject& object);
  void RunPhysicsSteps();
  void RunFirstFrames();
  // Calls back every activated component of the list (only started ones if
  // asked), in creation order.
  template <class F>
  void ForEach(const std::vector<Component*>& list, bool startedOnly, const char* what, F&& callback);
  // The same for one of the frame callbacks' lists (started components only).
  template <class F>
  void ForEach(const FrameList& list, const char* what, F&& callback);
  void SetActivated(Component& c, bool activated) noexcept;
  void DeliverQuit();
  void DestroyRequested();
  void Kill(SceneObject& object);
  void Kill(Component& component);
  void ReleaseDead();
  // Takes a dead object out of objects_ and deletes it.
  void ReleaseObject(SceneObject& object);

  bool inFrame_ = false;
  int iterating_ = 0;  // > 0 while a frame step walks components_
  // Owns every object; each knows its place in the list (SceneObject's
  // worldIndex_), so that making one takes no node from the heap and releasing
  // one moves the last into its place.
  std::vector<std::unique_ptr<SceneObject>> objects_;
  std::vector<SceneObject*> roots_;
  std::vector<Component*> components_;  // creation order
  // The components whose type overrides each frame callback, creation order:
  // physics step, frame, late frame.
  FrameList frameLists_[3];
  std::uint64_t nextOrder_ = 1;
  std::uint64_t releases_ = 0;
  std::vector<Handle<Component>> pendingStart_;
  std::vector<Component*> startBatch_;  // RunFirstFrames' reused room
  std::vector<Handle<SceneObject>> destroyObjects_;
  std::vector<Handle<Component>> destroyComponents_;
  std::vector<SceneObject*> deadObjects_;
  std::vector<Component*> deadComponents_;  // destroyed alone, object lives on
  std::vector<Component*> changed_;  // PropagateAndSync's list, kept for reuse
};

// Calls a component callback; an exception is logged, never passed on.
void InvokeGuarded(Component& component, const char* what, void (*call)(Component&)) noexcept;

}  // namespace zarn::engine::detail

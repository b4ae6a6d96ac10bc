#include "platform/engine/detail/World.h"

#include "platform/engine/Component.h"
#include "platform/engine/FrameWalk.h"
#include "platform/engine/GraphicsDevice.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/PhysicsWorld.h"
#include "platform/engine/Presentation.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/detail/AnimatorSystem.h"
#include "platform/engine/detail/AssetState.h"
#include "platform/engine/detail/SceneLoader.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <exception>
#include <stdexcept>

namespace zarn::engine::detail {
namespace {

// More fixed steps than this in one frame means the frame was absurdly long;
// the rest of the accumulated time is dropped rather than stalling the client.
constexpr int kMaxPhysicsStepsPerFrame = 1000;
// Teardown passes: callbacks of dying objects may make new objects.
constexpr int kMaxTearDownPasses = 8;
// Tolerance of the fixed-step accumulator against rounding of dt x scale.
constexpr double kStepTolerance = 1e-9;
// The objects the list of all objects has room for from the start: a battle's
// field and HUD fit, so that making objects mid-battle does not grow it.
constexpr std::size_t kObjectRoom = 4096;

// Pre-order; subtrees already being destroyed are left out (they had their callbacks).
void CollectLiving(SceneObject& object, std::vector<SceneObject*>& out, bool (*dead)(const SceneObject&)) {
  if (dead(object)) return;
  out.push_back(&object);
  for (SceneObject* child : object.Children()) CollectLiving(*child, out, dead);
}

// Logs the exception being handled, which a callback of the component threw.
[[gnu::noinline, gnu::cold]] void LogCallbackThrow(Component& component, const char* what) noexcept {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error("{}.{} on '{}' threw: {}", component.TypeName(), what, component.Object().Name(), e.what());
  } catch (...) {
    Log::Error("{}.{} on '{}' threw an unknown exception", component.TypeName(), what, component.Object().Name());
  }
}

// Walks of at least this many components ask for each next one ahead of its
// call: a battle of some forty units a side has fewer, and its components
// and what their callbacks read stay in the caches; one of a hundred a side
// has more, and they do not.
constexpr std::size_t kPrefetchFrom = 768;

// Asks for the first two cache lines of a component (its own fields and, for
// most types, the first of the derived type's), which its callback reads first.
inline void PrefetchComponent(const Component* c) noexcept {
  const char* at = reinterpret_cast<const char*>(c);
  __builtin_prefetch(at);
  __builtin_prefetch(at + 64);
}

}  // namespace

void InvokeGuarded(Component& component, const char* what, void (*call)(Component&)) noexcept {
  try {
    call(component);
  } catch (...) {
    LogCallbackThrow(component, what);
  }
}

World::World(const EngineConfig& config)
    : scenes(std::make_unique<SceneLoader>(*this, config)),
      input(std::make_unique<InputState>()),
      physics(std::make_unique<PhysicsWorld>()),
      animators(std::make_unique<AnimatorSystem>()),
      presentation(std::make_unique<PresentationRecorders>()),
      assets(std::make_unique<AssetState>(config)),
      graphics(std::make_unique<GraphicsDevice>(config.graphics)) {
  app.facts = config.application;
  changed_.reserve(256);  // a unit's whole hierarchy, so that its first change allocates nothing
  objects_.reserve(kObjectRoom);
  scenes->AddSource(std::make_shared<OpenBundleScenes>());
}

World::~World() {
  Shutdown();
  if (!app.logEnabled) Log::SetEnabled(true);  // the log outlives the engine that silenced it
}

void World::NoEngine() { throw std::logic_error("no engine is running"); }

// ---------------------------------------------------------------- the frame

void World::Frame(double dt) {
  if (inFrame_) {
    Log::Error("Frame() called from inside a frame; ignored");
    return;
  }
  if (!std::isfinite(dt) || dt < 0.0) {
    Log::Warning("frame length {} is not a valid time; the frame counts as 0 s", dt);
    dt = 0.0;
  }
  inFrame_ = true;
  struct Leave {
    bool& flag;
    ~Leave() { flag = false; }
  } leave{inFrame_};

  time.frameCount += 1;
  time.unscaledDelta = dt;
  time.delta = dt * time.timeScale;
  time.unscaledNow += dt;
  time.now += time.delta;

  graphics->BeginFrame();
  input->BeginFrame();
  RunPhysicsSteps();
  RunFirstFrames();
  ForEach(frameLists_[1], "OnFrame", [](Component& c) { c.OnFrame(); });
  assets->Advance(time.frameCount);
  routines.ResumeDue();
  animators->Advance(time.delta, time.frameCount);
  ForEach(frameLists_[2], "OnLateFrame", [](Component& c) { c.OnLateFrame(); });
  graphics->RenderCameras();
  scenes->Advance();
  DeliverQuit();
  DestroyRequested();
}

template <class F>
void World::ForEach(const std::vector<Component*>& list, bool startedOnly, const char* what, F&& callback) {
  ++iterating_;
  // Components added meanwhile are appended (and not started yet): indexing
  // the growing list is safe.
  for (std::size_t i = 0; i < list.size(); ++i) {
    Component* c = list[i];
    if (c->activated_ && (c->started_ || !startedOnly)) InvokeGuarded(*c, what, callback);
  }
  --iterating_;
}

template <class F>
void World::ForEach(const FrameList& list, const char* what, F&& callback) {
  ++iterating_;
  // As above; the bits mirror activated_, so parked components are skipped
  // without being read. The word is read again after each call, which sees
  // what the call changed (a component it deactivated is not called).
  // A walk of many components asks for the next one while the current one
  // runs: a large battle's components do not stay in the caches from one
  // frame to the next, while a small one's do, and need no hints.
  auto walk = [&]<bool kAhead>() {
    for (std::size_t word = 0; word < list.Words(); ++word) {
      std::uint64_t passed = 0;  // the bits up to the last one called
      for (std::uint64_t bits = list.Word(word); bits != 0; bits = list.Word(word) & ~passed) {
        const int bit = std::countr_zero(bits);
        passed |= (std::uint64_t{2} << bit) - 1;  // bit 63 wraps to all ones, as it should
        Component* c = list.At(word * 64 + static_cast<std::size_t>(bit));
        if constexpr (kAhead) {
          // The next one of the walk as it stands; a hint only, the walk reads the bits again.
          if (const std::uint64_t rest = bits & ~passed; rest != 0) {
            PrefetchComponent(list.At(word * 64 + static_cast<std::size_t>(std::countr_zero(rest))));
          } else if (word + 1 < list.Words() && list.Word(word + 1) != 0) {
            PrefetchComponent(list.At((word + 1) * 64 + static_cast<std::size_t>(std::countr_zero(list.Word(word + 1)))));
          }
        }
        if (!c->started_) continue;
        // The guard of InvokeGuarded, with the callback called directly.
        try {
          callback(*c);
        } catch (...) {
          LogCallbackThrow(*c, what);
        }
      }
    }
  };
  if (list.Callable() >= kPrefetchFrom) {
    walk.template operator()<true>();
  } else {
    walk.template operator()<false>();
  }
  --iterating_;
}

void World::SetActivated(Component& c, bool activated) noexcept {
  c.activated_ = activated;
  for (FrameList& list : frameLists_) list.SetLive(c.order_, activated);
}

void World::SetOnFrameWanted(Component& c, bool wanted) noexcept { frameLists_[1].SetLeft(c.order_, !wanted); }

void World::SetOnPhysicsStepWanted(Component& c, bool wanted) noexcept { frameLists_[0].SetLeft(c.order_, !wanted); }

void World::RunPhysicsSteps() {
  time.fixedAccumulator += time.delta;
  int steps = 0;
  while (time.fixedAccumulator + kStepTolerance >= Time::kFixedDeltaTime) {
    if (++steps > kMaxPhysicsStepsPerFrame) {
      Log::Warning("frame of {} s holds more than {} physics steps; the rest is dropped", time.delta,
                   kMaxPhysicsStepsPerFrame);
      time.fixedAccumulator = 0.0;
      break;
    }
    time.fixedAccumulator -= Time::kFixedDeltaTime;
    RunFirstFrames();  // a component's first frame comes before its first step too
    time.inPhysicsStep = true;
    ForEach(frameLists_[0], "OnPhysicsStep", [](Component& c) { c.OnPhysicsStep(); });
    physics->Step();
    time.inPhysicsStep = false;
  }
  if (time.fixedAccumulator < 0.0) time.fixedAccumulator = 0.0;
}

void World::RunFirstFrames() {
  // Components activated by a first-frame callback get theirs in this same pass.
  if (pendingStart_.empty()) return;
  // The batch's room is reused from frame to frame; a call made from inside a
  // first-frame callback finds it taken and uses a fresh one.
  std::vector<Component*> batch;
  batch.swap(startBatch_);
  while (!pendingStart_.empty()) {
    batch.clear();
    for (auto& handle : pendingStart_) {
      Component* c = handle.Get();
      if (c && c->activated_ && !c->started_) batch.push_back(c);
    }
    pendingStart_.clear();
    std::sort(batch.begin(), batch.end(), [](const Component* a, const Component* b) { return a->order_ < b->order_; });
    batch.erase(std::unique(batch.begin(), batch.end()), batch.end());
    for (Component* c : batch) {
      if (!c->activated_ || c->started_) continue;
      c->started_ = true;
      InvokeGuarded(*c, "OnFirstFrame", [](Component& x) { x.OnFirstFrame(); });
    }
  }
  batch.clear();
  if (batch.capacity() > startBatch_.capacity()) startBatch_.swap(batch);
}

void World::Pause(bool paused) {
  if (paused) {
    ForEach(components_, false, "OnPause", [](Component& c) { c.OnPause(true); });
  } else {
    ForEach(components_, false, "OnPause", [](Component& c) { c.OnPause(false); });
  }
}

void World::RequestQuit() {
  app.quitRequested = true;
  if (!inFrame_) DeliverQuit();
}

void World::DeliverQuit() {
  if (!app.quitRequested || app.quitDelivered) return;
  app.quitDelivered = true;
  ForEach(components_, false, "OnQuit", [](Component& c) { c.OnQuit(); });
}

// ---------------------------------------------------------------- objects

SceneObject& World::CreateObject(std::string name, SceneObject* parent) {
  std::unique_ptr<SceneObject> owned(new SceneObject(std::move(name)));
  SceneObject& object = *owned;
  object.worldIndex_ = objects_.size();
  objects_.push_back(std::move(owned));
  if (parent && parent->dead_) {
    Log::Error("'{}' cannot be made under '{}', which is being destroyed; made as a root", object.name_, parent->name_);
    parent = nullptr;
  }
  object.parent_ = parent;
  if (parent) {
    parent->children_.push_back(&object);
    object.activeInHierarchy_ = parent->activeInHierarchy_;
  } else {
    roots_.push_back(&object);
  }
  return object;
}

Component* World::Attach(SceneObject& object, std::unique_ptr<Component> component, bool deliver) {
  if (!component) return nullptr;
  if (object.dead_) {
    Log::Error("cannot add {} to '{}', which is being destroyed", component->TypeName(), object.name_);
    return nullptr;
  }
  Component* c = component.get();
  c->object_ = &object;
  c->order_ = nextOrder_++;
  object.components_.push_back(std::move(component));
  components_.push_back(c);
  constexpr std::uint8_t kCallbacks[3] = {Component::kPhysicsStepCallback, Component::kFrameCallback, Component::kLateFrameCallback};
  for (int k = 0; k < 3; ++k) {
    if (c->frameCallbacks_ & kCallbacks[k]) frameLists_[k].Add(c, c->order_, c->activated_);
  }
  if (deliver) Sync({c});
  return c;
}

void World::Sync(const std::vector<Component*>& batch) {
  for (Component* c : batch) {
    if (!c->created_ && !c->dead_ && c->object_->activeInHierarchy_) {
      c->created_ = true;
      InvokeGuarded(*c, "OnCreated", [](Component& x) { x.OnCreated(); });
    }
  }
  for (Component* c : batch) Refresh(*c);
}

void World::Refresh(Component& c) {
  bool want = c.created_ && c.IsActiveAndEnabled();
  if (want && !c.activated_) {
    SetActivated(c, true);
    if (!c.started_) pendingStart_.emplace_back(&c);
    InvokeGuarded(c, "OnActivated", [](Component& x) { x.OnActivated(); });
  } else if (!want && c.activated_) {
    SetActivated(c, false);
    routines.StopAll(c);
    InvokeGuarded(c, "OnDeactivated", [](Component& x) { x.OnDeactivated(); });
  }
}

void World::Propagate(SceneObject& object, std::vector<Component*>& changed) {
  bool now = object.activeSelf_ && !object.dead_ && (!object.parent_ || object.parent_->activeInHierarchy_);
  if (now == object.activeInHierarchy_) return;
  object.activeInHierarchy_ = now;
  for (auto& c : object.components_) changed.push_back(c.get());
  for (SceneObject* child : object.children_) Propagate(*child, changed);
}

void World::PropagateAndSync(SceneObject& object) {
  // The list is kept between calls so that a change of activity (an object
  // stored in a pool, a unit's death) takes nothing from the heap. A call made
  // from inside a callback of this one finds it taken and uses a list of its own.
  std::vector<Component*> changed = std::move(changed_);
  changed.clear();
  Propagate(object, changed);
  Sync(changed);
  changed.clear();
  if (changed.capacity() > changed_.capacity()) changed_ = std::move(changed);
}

void World::SetActive(SceneObject& object, bool active) {
  if (object.activeSelf_ == active) return;
  object.activeSelf_ = active;
  PropagateAndSync(object);
}

void World::SetEnabled(Component& component, bool enabled) {
  if (component.enabled_ == enabled) return;
  component.enabled_ = enabled;
  Refresh(component);
}

void World::SetParent(SceneObject& object, SceneObject* parent, bool keepWorldPose) {
  if (parent == object.parent_) return;
  if (object.dead_ || (parent && parent->dead_)) {
    Log::Error("cannot move '{}': an object being destroyed takes no part in the hierarchy", object.name_);
    return;
  }
  for (SceneObject* p = parent; p; p = p->parent_) {
    if (p == &object) {
      Log::Error("cannot move '{}' under '{}': it would be its own ancestor", object.name_, parent->name_);
      return;
    }
  }
  Transform& t = object.transform_;
  Vector3 position = t.Position();
  Quaternion rotation = t.Rotation();
  Vector3 scale = t.LossyScale();

  auto& oldSiblings = object.parent_ ? object.parent_->children_ : roots_;
  std::erase(oldSiblings, &object);
  object.parent_ = parent;
  object.persistent_ = false;
  (parent ? parent->children_ : roots_).push_back(&object);

  if (keepWorldPose) {
    t.SetPosition(position);
    t.SetRotation(rotation);
    Vector3 parentScale = parent ? parent->transform_.LossyScale() : Vector3::One();
    auto divide = [](float a, float b) { return b == 0.0f ? a : a / b; };
    t.SetLocalScale({divide(scale.x, parentScale.x), divide(scale.y, parentScale.y), divide(scale.z, parentScale.z)});
  }
  ++t.changes_;  // a new parent is a new world pose, whatever the local one
  PropagateAndSync(object);
}

void World::SetSiblingIndex(SceneObject& object, int index) {
  auto& siblings = object.parent_ ? object.parent_->children_ : roots_;
  std::erase(siblings, &object);
  auto count = static_cast<int>(siblings.size());
  if (index < 0 || index > count) index = count;
  siblings.insert(siblings.begin() + index, &object);
}

// ---------------------------------------------------------------- destruction

void World::RequestDestroy(SceneObject& object) {
  if (object.dead_ || object.destroyRequested_) return;
  object.destroyRequested_ = true;
  destroyObjects_.emplace_back(&object);
}

void World::RequestDestroy(Component& component) {
  if (component.dead_ || component.destroyRequested_) return;
  component.destroyRequested_ = true;
  destroyComponents_.emplace_back(&component);
}

void World::DestroyRequested() {
  // One pass: what the OnDestroyed callbacks destroy goes at the end of the next frame.
  auto objects = std::move(destroyObjects_);
  auto components = std::move(destroyComponents_);
  destroyObjects_.clear();
  destroyComponents_.clear();
  for (auto& h : objects) {
    if (SceneObject* o = h.Get()) Kill(*o);
  }
  for (auto& h : components) {
    if (Component* c = h.Get()) Kill(*c);
  }
  ReleaseDead();
}

void World::Kill(SceneObject& object) {
  if (object.dead_) return;
  std::vector<SceneObject*> doomed;
  CollectLiving(object, doomed, [](const SceneObject& o) { return o.dead_; });
  std::vector<Component*> comps;
  for (SceneObject* o : doomed) {
    o->dead_ = true;
    o->activeInHierarchy_ = false;
    for (auto& c : o->components_) {
      if (!c->dead_) comps.push_back(c.get());
    }
  }
  for (Component* c : comps) c->dead_ = true;
  for (Component* c : comps) Refresh(*c);
  for (Component* c : comps) {
    if (c->created_) InvokeGuarded(*c, "OnDestroyed", [](Component& x) { x.OnDestroyed(); });
  }
  deadObjects_.insert(deadObjects_.end(), doomed.begin(), doomed.end());
}

void World::Kill(Component& component) {
  if (component.dead_) return;
  component.dead_ = true;
  Refresh(component);
  if (component.created_) InvokeGuarded(component, "OnDestroyed", [](Component& x) { x.OnDestroyed(); });
  deadComponents_.push_back(&component);
}

void World::ReleaseDead() {
  if (iterating_ > 0) {
    Log::Error("objects released while a frame step runs; release postponed");
    return;
  }
  if (deadObjects_.empty() && deadComponents_.empty()) return;
  ++releases_;
  auto dead = [](const Component* c) { return c->dead_; };
  std::erase_if(components_, dead);
  for (FrameList& list : frameLists_) list.EraseIf(dead);
  for (Component* c : deadComponents_) {
    routines.StopAll(*c);
    if (c->object_->dead_) continue;  // goes with its object below
    std::erase_if(c->object_->components_, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
  }
  deadComponents_.clear();
  auto objects = std::move(deadObjects_);
  deadObjects_.clear();
  for (SceneObject* o : objects) {
    for (auto& c : o->components_) routines.StopAll(*c);
    if (!o->parent_) {
      std::erase(roots_, o);
    } else if (!o->parent_->dead_) {
      std::erase(o->parent_->children_, o);
    }
  }
  for (SceneObject* o : objects) ReleaseObject(*o);
}

void World::ReleaseObject(SceneObject& object) {
  const std::size_t at = object.worldIndex_;
  std::unique_ptr<SceneObject> released = std::move(objects_[at]);
  if (at + 1 != objects_.size()) {
    objects_[at] = std::move(objects_.back());
    objects_[at]->worldIndex_ = at;
  }
  objects_.pop_back();
}

void World::ReplaceNonPersistent() {
  std::vector<SceneObject*> doomed;
  for (SceneObject* root : roots_) {
    if (!root->persistent_) doomed.push_back(root);
  }
  for (SceneObject* root : doomed) Kill(*root);
  ReleaseDead();
}

void World::Shutdown() {
  for (int pass = 0; pass < kMaxTearDownPasses && !roots_.empty(); ++pass) {
    std::vector<SceneObject*> doomed = roots_;
    for (SceneObject* root : doomed) Kill(*root);
    ReleaseDead();
  }
  if (!roots_.empty()) {
    Log::Error("objects kept being made while the engine shut down; {} released without callbacks", roots_.size());
    for (auto& object : objects_) {
      object->dead_ = true;
      for (auto& c : object->components_) {
        c->dead_ = true;
        SetActivated(*c, false);
        routines.StopAll(*c);
      }
    }
    components_.clear();
    for (FrameList& list : frameLists_) list.Clear();
    roots_.clear();
    objects_.clear();
  }
  destroyObjects_.clear();
  destroyComponents_.clear();
  pendingStart_.clear();
}

}  // namespace zarn::engine::detail

namespace zarn::engine {

void SetOnFrameWanted(Component& component, bool wanted) noexcept {
  if (detail::World* world = detail::World::TryGet()) world->SetOnFrameWanted(component, wanted);
}

void SetOnPhysicsStepWanted(Component& component, bool wanted) noexcept {
  if (detail::World* world = detail::World::TryGet()) world->SetOnPhysicsStepWanted(component, wanted);
}

}  // namespace zarn::engine

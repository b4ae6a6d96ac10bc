/*
 * Turns parsed scene descriptions into live objects in the World, in place of the non-persistent
 * ones there before. A load request parses its text at once and queues the result. The swap waits
 * for Advance, which World::Frame calls after the late callbacks and rendering, outside its walks
 * over components. Scenes and instantiated templates share Build, which only collects components;
 * the caller's World::Sync then runs their callbacks.
 */
#include "platform/engine/detail/SceneLoader.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/FolderSceneSource.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/detail/World.h"

#include <algorithm>

namespace zarn::engine::detail {

// Only keeps the reference to the World, which makes the loader in its own initializer list and is
// not complete yet. The floor of 1 gives an async load at least one counted step.
SceneLoader::SceneLoader(World& world, const EngineConfig& config)
    : world_(world), asyncLoadFrames_(std::max(1, config.asyncLoadFrames)) {
  // Goes in before World adds its OpenBundleScenes source, so the folder is asked first.
  if (!config.contentFolder.empty()) sources_.push_back(std::make_shared<FolderSceneSource>(config.contentFolder));
}

void SceneLoader::AddSource(std::shared_ptr<SceneSource> source) {
  if (!source) return;
  sources_.push_back(std::move(source));
  templates_.clear();
}

void SceneLoader::RemoveSource(const SceneSource* source) {
  std::erase_if(sources_, [source](const auto& s) { return s.get() == source; });
  // A cached template may have come from the removed source; the next LoadTemplate asks those that
  // are left.
  templates_.clear();
}

std::shared_ptr<const SceneDescription> SceneLoader::Describe(std::string_view name) const {
  for (const auto& source : sources_) {
    auto text = source->SceneText(name);
    if (!text) continue;
    std::string error;
    auto scene = ParseScene(*text, std::string(name), error);
    if (!scene) {
      // The file at fault by its path, where the source has one.
      const std::string file = source->SceneFile(name);
      if (file.empty()) Log::Error("scene '{}' cannot be loaded: {}", name, error);
      else Log::Error("scene '{}' cannot be loaded from \"{}\": {}", name, file, error);
    }
    // Null after a parse error: the first source that has the name decides, and later ones are not
    // tried.
    return scene;
  }
  Log::Error("scene '{}' cannot be loaded: no scene source has it", name);
  return nullptr;
}

bool SceneLoader::Load(std::string_view name) {
  auto description = Describe(name);
  if (!description) return false;
  // Asked for between frames 7 and 8, the load carries 7 and completes in frame 8; asked for
  // inside frame 8, it waits for frame 9.
  pending_.push_back({std::string(name), std::move(description), nullptr, world_.time.frameCount});
  return true;
}

std::shared_ptr<AsyncOperation> SceneLoader::LoadAsync(std::string_view name) {
  auto operation = std::make_shared<AsyncOperation>(std::string(name));
  auto description = Describe(name);
  if (!description) {
    operation->failed_ = true;
    return operation;
  }
  pending_.push_back({std::string(name), std::move(description), operation, world_.time.frameCount});
  return operation;
}

void SceneLoader::Advance() {
  if (pending_.empty()) return;
  const int frame = world_.time.frameCount;
  // Taken out of the member first, since Complete runs callbacks that may call Load and grow
  // pending_ during this loop.
  auto loads = std::move(pending_);
  pending_.clear();
  std::vector<PendingLoad> waiting;
  for (auto& load : loads) {
    if (load.requestFrame >= frame) {  // asked for during this frame: next one
      waiting.push_back(std::move(load));
      continue;
    }
    if (auto* op = load.operation.get()) {
      if (op->stepsDone_ < asyncLoadFrames_) {
        ++op->stepsDone_;
        // With asyncLoadFrames_ at 3 and a request in frame 10, frames 11, 12 and 13 give about
        // 0.3, 0.6 and 0.9; it then stays there until Complete.
        op->SetProgress(op->stepsDone_ == asyncLoadFrames_ ? 0.9f : 0.9f * op->stepsDone_ / asyncLoadFrames_);
      }
      // The last counted step can finish the load in the same frame, but only if allowedFrame_
      // lies before it.
      bool ready = op->stepsDone_ >= asyncLoadFrames_ && op->allowSceneActivation_ && op->allowedFrame_ < frame;
      if (!ready) {
        waiting.push_back(std::move(load));
        continue;
      }
    }
    Complete(load);
  }
  // Loads asked for by this step's callbacks come after the ones still waiting.
  waiting.insert(waiting.end(), std::make_move_iterator(pending_.begin()), std::make_move_iterator(pending_.end()));
  pending_ = std::move(waiting);
}

void SceneLoader::Complete(const PendingLoad& load) {
  // The old scene's OnDestroyed callbacks run in here and still read the old name from
  // ActiveScene().
  world_.ReplaceNonPersistent();
  activeScene_ = load.name;
  std::vector<Component*> batch;
  for (const auto& root : load.description->roots) Build(root, nullptr, batch);
  // Comes after the last root is built, so the first OnCreated already meets the whole scene.
  world_.Sync(batch);
  if (load.operation) load.operation->Complete();
  Notify(load.name);
}

// Appends components depth-first, an object's own before its children's, and Sync calls them in
// that order. No OnCreated or OnActivated runs in here.
SceneObject& SceneLoader::Build(const ObjectDescription& description, SceneObject* parent,
                                std::vector<Component*>& batch) {
  SceneObject& object = world_.CreateObject(description.name, parent);
  // Must precede the children, because CreateObject copies the parent's activeInHierarchy_ into
  // each new child.
  if (!description.active) world_.SetActive(object, false);
  object.SetTag(description.tag);
  object.SetLayer(description.layer);
  Transform& t = object.GetTransform();
  t.SetLocalPosition(description.position);
  t.SetLocalRotation(description.rotation);
  t.SetLocalScale(description.scale);
  for (const auto& spec : description.components) {
    auto made = ComponentRegistry::Instance().Create(spec.type);
    if (!made) {
      Log::Error("unknown component type '{}' on '{}'; left out", spec.type, description.name);
      continue;
    }
    Component* c = world_.Attach(object, std::move(made), false);
    if (!c) continue;
    if (!spec.enabled) world_.SetEnabled(*c, false);
    // Fields are read before Sync so that OnCreated finds them set. If reading throws, the
    // component stays and still joins the batch.
    try {
      c->Deserialize(spec.fields);
    } catch (const std::exception& e) {
      Log::Error("fields of {} on '{}' cannot be read: {}", spec.type, description.name, e.what());
    }
    batch.push_back(c);
  }
  for (const auto& child : description.children) Build(child, &object, batch);
  return object;
}

SceneObject* SceneLoader::Instantiate(const ObjectDescription& root, SceneObject* parent, const Vector3* position,
                                      const Quaternion* rotation) {
  std::vector<Component*> batch;
  SceneObject& object = Build(root, parent, batch);
  // The root is moved before Sync, so OnCreated and OnActivated already see the requested pose; a
  // null pointer keeps the description's local value.
  if (position) object.GetTransform().SetPosition(*position);
  if (rotation) object.GetTransform().SetRotation(*rotation);
  world_.Sync(batch);
  return &object;
}

Template SceneLoader::LoadTemplate(std::string_view name) {
  if (auto it = templates_.find(name); it != templates_.end()) return it->second;
  for (const auto& source : sources_) {
    auto text = source->TemplateText(name);
    if (!text) continue;
    Template loaded = Template::Parse(*text, std::string(name));
    // A failed parse is returned but not cached, so the next call reads the source again.
    if (loaded) templates_.emplace(std::string(name), loaded);
    return loaded;
  }
  Log::Error("template '{}' cannot be loaded: no scene source has it", name);
  return {};
}

SceneLoadedToken SceneLoader::Subscribe(SceneManager::SceneLoadedCallback callback) {
  if (!callback) return {};
  listeners_.push_back({nextListenerId_, std::move(callback)});
  return {nextListenerId_++};
}

void SceneLoader::Unsubscribe(SceneLoadedToken token) {
  std::erase_if(listeners_, [&](const Listener& l) { return l.id == token.id; });
}

void SceneLoader::Notify(const std::string& name) {
  // Works from a copy of the ids because a callback may change listeners_: one added during the
  // round waits for the next scene, one removed before its turn is skipped.
  std::vector<std::uint64_t> ids;
  for (const auto& l : listeners_) ids.push_back(l.id);
  for (std::uint64_t id : ids) {
    auto it = std::find_if(listeners_.begin(), listeners_.end(), [id](const Listener& l) { return l.id == id; });
    if (it == listeners_.end()) continue;
    auto callback = it->callback;  // the listener may unsubscribe itself
    try {
      callback(name);
    } catch (const std::exception& e) {
      Log::Error("scene-loaded listener for '{}' threw: {}", name, e.what());
    }
  }
}

}  // namespace zarn::engine::detail

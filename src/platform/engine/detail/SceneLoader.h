/*
 * Keeps a queue of parsed scenes and brings them into the World at the frame's scene step. Load
 * and LoadAsync fill pending_, and Advance passes each load that is due to Complete. Build makes
 * the objects both for scenes and for Instantiate.
 */
#pragma once
// Scene loads, scene-loaded listeners, templates and instantiation for one
// engine (the doors are SceneManager's statics).
#include "platform/engine/AsyncOperation.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/detail/SceneDescription.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::engine {
class Component;
class SceneObject;
struct EngineConfig;
}

namespace zarn::engine::detail {

class World;

class SceneLoader {
public:
  SceneLoader(World& world, const EngineConfig& config);

  void AddSource(std::shared_ptr<SceneSource> source);
  void RemoveSource(const SceneSource* source);

  // True only means queued: ActiveScene() keeps the old name until Advance completes the load.
  // False when no source has the scene or its text does not parse.
  bool Load(std::string_view name);
  std::shared_ptr<AsyncOperation> LoadAsync(std::string_view name);
  [[nodiscard]] const std::string& ActiveScene() const noexcept { return activeScene_; }

  SceneLoadedToken Subscribe(SceneManager::SceneLoadedCallback callback);
  void Unsubscribe(SceneLoadedToken token);

  Template LoadTemplate(std::string_view name);
  SceneObject* Instantiate(const ObjectDescription& root, SceneObject* parent, const Vector3* position,
                           const Quaternion* rotation);

  // The frame's scene step.
  void Advance();

private:
  struct PendingLoad {
    std::string name;
    std::shared_ptr<const SceneDescription> description;
    std::shared_ptr<AsyncOperation> operation;  // null for a synchronous load
    // The frame count at the request; Advance takes the load only in a later frame.
    int requestFrame = 0;
  };
  struct Listener {
    std::uint64_t id;
    SceneManager::SceneLoadedCallback callback;
  };

  std::shared_ptr<const SceneDescription> Describe(std::string_view name) const;
  void Complete(const PendingLoad& load);
  SceneObject& Build(const ObjectDescription& description, SceneObject* parent, std::vector<Component*>& batch);
  void Notify(const std::string& name);

  World& world_;
  int asyncLoadFrames_;
  std::vector<std::shared_ptr<SceneSource>> sources_;
  std::vector<PendingLoad> pending_;
  std::string activeScene_;
  std::vector<Listener> listeners_;
  // Rises with each subscription and is not reused, so an old token cannot remove a newer
  // listener.
  std::uint64_t nextListenerId_ = 1;
  // std::less<> lets LoadTemplate look up a string_view without making a string.
  std::map<std::string, Template, std::less<>> templates_;
};

}  // namespace zarn::engine::detail

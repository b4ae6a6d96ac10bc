#pragma once
// Scenes, templates and instantiation, on the current engine.
//
// A scene is an object tree described in JSON (see Template.h) and found by
// name in the scene sources. Loading a scene replaces every object whose root
// is not persistent. LoadScene completes on a later frame (in the scene step
// of the next frame that begins); LoadSceneAsync reports progress up to 0.9,
// holds there while activation is held, and completes on a frame after
// activation is allowed. When a scene completes, all of its components are
// created (OnCreated, OnActivated) and then every scene-loaded listener is
// called with the scene's name.
#include "platform/engine/AsyncOperation.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/SceneSource.h"
#include "platform/engine/Template.h"
#include "platform/engine/Vector3.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace zarn::engine {

class SceneObject;

struct SceneLoadedToken {
  std::uint64_t id = 0;
  [[nodiscard]] explicit operator bool() const noexcept { return id != 0; }
};

class SceneManager {
public:
  using SceneLoadedCallback = std::function<void(const std::string& sceneName)>;

  static void AddSource(std::shared_ptr<SceneSource> source);
  static void RemoveSource(const SceneSource* source);

  // False (error logged, nothing changes) when the scene is unknown or broken.
  static bool LoadScene(std::string_view name);
  // Never null; see AsyncOperation for a load that cannot start.
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
  // The last scene that completed loading ("" before the first).
  [[nodiscard]] static const std::string& ActiveSceneName() noexcept;

  // Listeners are called in the order they subscribed; one that unsubscribes
  // during a notification is not called after that.
  static SceneLoadedToken SubscribeSceneLoaded(SceneLoadedCallback callback);
  static void UnsubscribeSceneLoaded(SceneLoadedToken token);

  // A template from the scene sources (parsed once, then cached); an empty
  // one, with an error in the log, when none has it.
  [[nodiscard]] static Template LoadTemplate(std::string_view name);
  // A deep copy of the template at a world position and rotation, under
  // `parent` when given. Its components get OnCreated (and OnActivated)
  // before this returns. Null for an empty template.
  static SceneObject* Instantiate(const Template& original, const Vector3& position, const Quaternion& rotation,
                                  SceneObject* parent = nullptr);
  // A copy with the template's own local pose, under `parent` when given.
  static SceneObject* Instantiate(const Template& original, SceneObject* parent = nullptr);
};

}  // namespace zarn::engine

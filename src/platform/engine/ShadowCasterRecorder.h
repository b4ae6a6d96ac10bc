#pragma once
// The planar shadow casters registered with the renderer: ids from 1 up, the
// casters still registered, and a bounded log of registrations and removals.
#include "platform/engine/Handle.h"
#include "platform/engine/RecorderLog.h"

#include <vector>

namespace zarn::engine {

class SceneObject;
class Transform;

class ShadowCasterRecorder {
public:
  struct Caster {
    int id = 0;
    Handle<SceneObject> renderer;
    Handle<SceneObject> heightLocator;
    bool needClip = false;
    float radius = 0.0f;
    float height = 0.0f;
  };
  struct Change {
    bool added = true;  // false: removed
    int id = 0;
  };

  // Registers a caster; returns its id.
  int Add(SceneObject* renderer, SceneObject* heightLocator, bool needClip, float radius, float height);
  // False when no caster has the id.
  bool Delete(int id);
  void DeleteAll();

  [[nodiscard]] const std::vector<Caster>& Casters() const noexcept { return casters_; }
  [[nodiscard]] const Caster* Find(int id) const noexcept;
  [[nodiscard]] const RecorderLog<Change>& History() const noexcept { return log_; }

private:
  std::vector<Caster> casters_;  // registration order
  RecorderLog<Change> log_;
  int nextId_ = 1;
};

}  // namespace zarn::engine

/*
 * Fills marker components from JSON scene data and turns the object paths in it into handles. The
 * work has two steps: Deserialize only stores the paths, and OnCreated looks them up among the
 * loaded scenes, so the fields must be read before it runs. A path that finds nothing leaves an
 * empty handle, which users of these components must expect.
 */
#include "shell/SceneMarkers.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"

#include <nlohmann/json.hpp>

using zarn::engine::Handle;
using zarn::engine::Log;
using zarn::engine::SceneObject;

namespace {

// The object at a path of the loaded scenes; empty, with a warning, when the
// path names none. An empty path is an unset reference.
Handle<SceneObject> Resolve(const std::string& path, std::string_view field, const SceneObject& owner) {
  if (path.empty()) return {};
  SceneObject* found = SceneObject::FindByPath(path);
  if (!found) Log::Warning("{} of '{}': no scene object at \"{}\"; left empty", field, owner.Name(), path);
  return Handle<SceneObject>(found);
}

}  // namespace

namespace ZarnAux {

ZARN_COMPONENT(Layers);
ZARN_COMPONENT_NAMED(PropertiesEntry, "Properties");

// An absent key takes the default given here, but a key present with the wrong type, null
// included, makes value() throw.
void PropertiesEntry::Deserialize(const zarn::io::Json& fields) {
  value.TriggerName = fields.value("TriggerName", std::string());
  triggerPath_ = fields.value("TriggerGo", std::string());
  value.PositionName = fields.value("PositionName", std::string());
  positionPath_ = fields.value("PositionGo", std::string());
  value.ShowInInspector = fields.value("ShowInInspector", false);
}

void PropertiesEntry::OnCreated() {
  value.TriggerGo = Resolve(triggerPath_, "TriggerGo", Object());
  value.PositionGo = Resolve(positionPath_, "PositionGo", Object());
}

}  // namespace ZarnAux

ZARN_COMPONENT_NAMED(MinMaxRangeEntry, "MinMaxRangeAttribute");
ZARN_COMPONENT(SceneAudioBehaviour);
ZARN_COMPONENT(SceneElementsAudio);

void MinMaxRangeEntry::Deserialize(const zarn::io::Json& fields) {
  field = fields.value("field", std::string());
  range = MinMaxRangeAttribute(fields.value("minLimit", 0.0f), fields.value("maxLimit", 0.0f));
  // An absent limit reads as 0, so an entry giving only minLimit 1 is logged, 1 being above 0. The
  // range stays as read.
  if (range.minLimit > range.maxLimit) {
    Log::Error("range of \"{}\": minLimit {} is above maxLimit {}", field, range.minLimit, range.maxLimit);
  }
}

void SceneAudioBehaviour::Deserialize(const zarn::io::Json& fields) {
  paths_ = fields.value("SceneAudioList", std::vector<std::string>());
}

void SceneAudioBehaviour::OnCreated() {
  // Cleared first so that a repeated call does not double the list. Unresolved paths keep their
  // place: of three paths with the second unknown, entry 1 is empty and entry 2 still matches the
  // third.
  SceneAudioList.clear();
  for (const std::string& path : paths_) SceneAudioList.push_back(Resolve(path, "SceneAudioList", Object()));
}

void SceneElementsAudio::Deserialize(const zarn::io::Json& fields) {
  AudioId = fields.value("AudioId", 0);
  AudioName = fields.value("AudioName", std::string());
}

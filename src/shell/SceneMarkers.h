#pragma once
// Small types that only carry values set in the scenes; no operation of the
// client reads them at run time, but scenes carry them and must load.
//
// In a scene description a record or annotation stored with a scene is an
// entry of the object it belongs to, like a component, so each type here is
// registered under its own name: "Layers", "Properties",
// "MinMaxRangeAttribute", "SceneAudioBehaviour", "SceneElementsAudio". Scene
// objects are named by their path from a scene root ("camera_ui/Camera") and
// found when the entry is created; a path that finds nothing is logged and
// left empty.
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/io/JsonFwd.h"

#include <string>
#include <vector>

namespace zarn::engine {
class SceneObject;
}

namespace ZarnAux {

// A marker component with no fields and no behaviour.
class Layers : public zarn::engine::Component {};

// One trigger volume and camera position of the camera triggers. Its
// construction sets nothing.
struct Properties {
  std::string TriggerName;
  zarn::engine::Handle<zarn::engine::SceneObject> TriggerGo;
  std::string PositionName;
  zarn::engine::Handle<zarn::engine::SceneObject> PositionGo;
  bool ShowInInspector = false;
};

// The scene entry that holds one Properties record. Fields: "TriggerName",
// "TriggerGo" (path), "PositionName", "PositionGo" (path), "ShowInInspector".
class PropertiesEntry : public zarn::engine::Component {
public:
  Properties value;

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnCreated() override;

private:
  std::string triggerPath_;
  std::string positionPath_;
};

}  // namespace ZarnAux

// Marks a float field as a range between two limits, for the scene editor;
// it has no effect at run time.
struct MinMaxRangeAttribute {
  float minLimit;
  float maxLimit;
  MinMaxRangeAttribute(float min, float max) noexcept : minLimit(min), maxLimit(max) {}
};

// The scene entry that records a range annotation: "field" (the annotated
// field's name), "minLimit", "maxLimit". Limits in the wrong order are logged
// as an error of the scene and kept as written.
class MinMaxRangeEntry : public zarn::engine::Component {
public:
  std::string field;
  MinMaxRangeAttribute range{0.0f, 0.0f};

  void Deserialize(const zarn::io::Json& fields) override;
};

// The audio objects of a scene. Field: "SceneAudioList", paths; empty by default.
class SceneAudioBehaviour : public zarn::engine::Component {
public:
  std::vector<zarn::engine::Handle<zarn::engine::SceneObject>> SceneAudioList;

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnCreated() override;

private:
  std::vector<std::string> paths_;
};

// One sound of a scene element. Fields: "AudioId", "AudioName".
class SceneElementsAudio : public zarn::engine::Component {
public:
  int AudioId = 0;
  std::string AudioName;

  void Deserialize(const zarn::io::Json& fields) override;
};

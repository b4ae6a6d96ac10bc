#pragma once
// Parsed scene and template descriptions (format in Template.h).
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"
#include "platform/io/JsonFwd.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::engine::detail {

struct ComponentDescription {
  std::string type;
  bool enabled = true;
  zarn::io::Json fields = zarn::io::Json::object();
};

struct ObjectDescription {
  std::string name;
  std::string tag{"Untagged"};
  int layer = 0;
  bool active = true;
  Vector3 position;
  Quaternion rotation;
  Vector3 scale = Vector3::One();
  std::vector<ComponentDescription> components;
  std::vector<ObjectDescription> children;
};

struct SceneDescription {
  std::string name;
  std::vector<ObjectDescription> roots;
};

// Deepest object nesting a description may have.
inline constexpr int kMaxDescriptionDepth = 128;

// Null, with the reason in `error`, when the text is not a valid description.
std::shared_ptr<const SceneDescription> ParseScene(std::string_view json, std::string name, std::string& error);
std::shared_ptr<const ObjectDescription> ParseObject(std::string_view json, std::string& error);

}  // namespace zarn::engine::detail

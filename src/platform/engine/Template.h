#pragma once
// A template: the parsed description of an object tree (objects, components
// and their fields), from which SceneManager::Instantiate makes copies.
// Cheap to copy; copies share the one immutable description.
//
// Description format (scenes hold {"objects": [ ... ]} of these):
//   { "name": "daemon", "tag": "Untagged", "layer": 0, "active": true,
//     "position": [x, y, z], "rotation": [x, y, z] (Euler degrees) or
//     [x, y, z, w], "scale": [x, y, z],
//     "components": [ { "type": "Daemon", "enabled": true, "fields": { } } ],
//     "children": [ ... ] }
// Only "name" is required.
#include <memory>
#include <string>
#include <string_view>

namespace zarn::engine {

namespace detail {
struct ObjectDescription;
}

class Template {
public:
  Template() = default;
  // Parses a template's JSON text; an empty template (error logged) when the
  // text is not a valid description.
  [[nodiscard]] static Template Parse(std::string_view json, std::string name);

  [[nodiscard]] explicit operator bool() const noexcept { return root_ != nullptr; }
  [[nodiscard]] const std::string& Name() const noexcept { return name_; }
  [[nodiscard]] const detail::ObjectDescription* Root() const noexcept { return root_.get(); }

private:
  std::string name_;
  std::shared_ptr<const detail::ObjectDescription> root_;
};

}  // namespace zarn::engine

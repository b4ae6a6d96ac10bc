#pragma once
// Reading the battle-scene markers' fields from scene descriptions. Object
// references are paths seen from the marker's own object ("wp0" a child,
// "../enemy_0" a sibling, "/path_list/path_0" from a root; see
// zarn::ui::ResolvePath); they are resolved when the marker is created, and a
// path that finds nothing is logged and left empty. Absent fields keep their
// defaults.
#include "platform/engine/Handle.h"
#include "platform/io/JsonFwd.h"

#include <string>
#include <string_view>
#include <vector>

namespace zarn::engine {
class SceneObject;
}

namespace ZarnGamePlay::MarkerFields {

[[nodiscard]] std::string Path(const zarn::io::Json& fields, const char* key);
[[nodiscard]] std::vector<std::string> Paths(const zarn::io::Json& fields, const char* key);
// The object at `path` from `owner`; empty (warning naming the field) when none.
[[nodiscard]] zarn::engine::Handle<zarn::engine::SceneObject> Resolve(zarn::engine::SceneObject& owner,
                                                                      const std::string& path, std::string_view field);

// The component T on the object at `path`; empty (warning) when the object or
// its component is missing.
template <class T>
[[nodiscard]] zarn::engine::Handle<T> ResolveComponent(zarn::engine::SceneObject& owner, const std::string& path,
                                                       std::string_view field);

void WarnMissingComponent(const zarn::engine::SceneObject& owner, std::string_view field, const std::string& path);

}  // namespace ZarnGamePlay::MarkerFields

#include "platform/engine/SceneObject.h"

namespace ZarnGamePlay::MarkerFields {

template <class T>
zarn::engine::Handle<T> ResolveComponent(zarn::engine::SceneObject& owner, const std::string& path, std::string_view field) {
  zarn::engine::SceneObject* object = Resolve(owner, path, field).Get();
  if (!object) return {};
  T* component = object->GetComponent<T>();
  if (!component) WarnMissingComponent(owner, field, path);
  return zarn::engine::Handle<T>(component);
}

}  // namespace ZarnGamePlay::MarkerFields

/*
 * Reads object paths out of a marker's scene fields and turns them into handles. The two readers
 * only copy text and need no scene, while resolving searches from the owner and logs what it can't
 * find. Bad input ends as an empty value, not as an error.
 */
#include "battle/flow/MarkerFields.h"

#include "platform/engine/Log.h"
#include "platform/io/Json.h"
#include "platform/ui/UIFields.h"

namespace ZarnGamePlay::MarkerFields {

using zarn::engine::Log;
using zarn::engine::SceneObject;

std::string Path(const zarn::io::Json& fields, const char* key) {
  const auto found = fields.find(key);
  return found != fields.end() && found->is_string() ? found->get<std::string>() : std::string();
}

std::vector<std::string> Paths(const zarn::io::Json& fields, const char* key) {
  std::vector<std::string> paths;
  const auto found = fields.find(key);
  if (found == fields.end() || !found->is_array()) return paths;
  // An entry that is no string becomes an empty path instead of being dropped, so the positions
  // hold: ["a", 5, "b"] gives "a", "", "b".
  for (const auto& entry : *found) paths.push_back(entry.is_string() ? entry.get<std::string>() : std::string());
  return paths;
}

zarn::engine::Handle<SceneObject> Resolve(SceneObject& owner, const std::string& path, std::string_view field) {
  // An empty path stands for an absent field, so it gives an empty handle without a warning.
  if (path.empty()) return {};
  SceneObject* found = zarn::ui::ResolvePath(owner, path);
  if (!found) Log::Warning("{} of marker '{}': no scene object at \"{}\"; left empty", field, owner.Name(), path);
  return zarn::engine::Handle<SceneObject>(found);
}

void WarnMissingComponent(const SceneObject& owner, std::string_view field, const std::string& path) {
  Log::Warning("{} of marker '{}': the object at \"{}\" has no such marker; left empty", field, owner.Name(), path);
}

}  // namespace ZarnGamePlay::MarkerFields

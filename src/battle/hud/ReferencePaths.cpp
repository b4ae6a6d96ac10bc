/*
 * Keeps a component's string fields as name-to-path pairs and resolves them against the
 * component's object on request, so Read has to run before Target finds anything.
 */
#include "battle/hud/ReferencePaths.h"

#include "platform/io/Json.h"
#include "platform/ui/UIFields.h"

namespace ZarnGameUI {

void ReferencePaths::Read(const zarn::io::Json& fields) {
  if (!fields.is_object()) return;
  for (const auto& [name, value] : fields.items()) {
    // Fields that aren't strings are skipped; a name read again replaces its path.
    if (value.is_string()) paths_[name] = value.get<std::string>();
  }
}

zarn::engine::SceneObject* ReferencePaths::Target(zarn::engine::SceneObject& self, std::string_view name) const {
  auto it = paths_.find(name);
  return it == paths_.end() || it->second.empty() ? nullptr : zarn::ui::ResolvePath(self, it->second);
}

}  // namespace ZarnGameUI

#pragma once
// Finding a template panel's widgets by the paths its fields name.
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/UIFields.h"

#include <string>

namespace ZarnGameUI {

// The object at the path below the panel; null for an empty path, and
// (logged) for one that names nothing.
inline zarn::engine::SceneObject* WidgetObject(zarn::engine::SceneObject& panel, const std::string& path) {
  if (path.empty()) return nullptr;
  zarn::engine::SceneObject* found = zarn::ui::ResolvePath(panel, path);
  if (!found) zarn::engine::Log::Warning("{}: no widget at \"{}\"", panel.Name(), path);
  return found;
}

// Its component of type T, or null; a pointer already set is kept.
template <class T> void BindWidget(zarn::engine::SceneObject& panel, const std::string& path, T*& out) {
  if (out) return;
  if (zarn::engine::SceneObject* object = WidgetObject(panel, path)) out = object->GetComponent<T>();
}

}  // namespace ZarnGameUI

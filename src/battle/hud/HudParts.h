#pragma once
// The parts of a HUD template: the first descendant of that name (depth
// first, inactive ones included) and its component of type T.
#include "platform/engine/SceneObject.h"

#include <string_view>

namespace ZarnGameUI {

[[nodiscard]] inline zarn::engine::SceneObject* FindPart(const zarn::engine::SceneObject& root, std::string_view name) {
  for (zarn::engine::SceneObject* child : root.Children()) {
    if (child->Name() == name) return child;
    if (zarn::engine::SceneObject* found = FindPart(*child, name)) return found;
  }
  return nullptr;
}

template <class T>
[[nodiscard]] T* PartOf(const zarn::engine::SceneObject& root, std::string_view name) {
  zarn::engine::SceneObject* part = FindPart(root, name);
  return part ? part->GetComponent<T>() : nullptr;
}

}  // namespace ZarnGameUI

#pragma once
// The references of a widget's template: every string field of the
// component names an object by its path below the component's object
// (zarn::ui::ResolvePath). Read when the template is read, bound when the
// widget is created; an empty or unknown path binds nothing.
#include "platform/engine/SceneObject.h"
#include "platform/io/JsonFwd.h"

#include <map>
#include <string>
#include <string_view>
#include <type_traits>

namespace ZarnGameUI {

class ReferencePaths {
public:
  void Read(const zarn::io::Json& fields);
  // The object at the path of the field `name` below `self`, or null.
  [[nodiscard]] zarn::engine::SceneObject* Target(zarn::engine::SceneObject& self, std::string_view name) const;
  // The component T of that object (the object itself for SceneObject); a
  // member already set is kept.
  template <class T>
  void Bind(zarn::engine::SceneObject& self, std::string_view name, T*& member) const {
    if (member) return;
    zarn::engine::SceneObject* o = Target(self, name);
    if constexpr (std::is_same_v<T, zarn::engine::SceneObject>) member = o;
    else if (o) member = o->GetComponent<T>();
  }

private:
  std::map<std::string, std::string, std::less<>> paths_;
};

}  // namespace ZarnGameUI

#pragma once
// The developer tools' look is built-in resource content loaded by path; its
// buttons are wired in code.
#include "platform/engine/Asset.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Template.h"
#include "platform/ui/UIEvents.h"

#include <functional>

#include <string_view>

namespace DeviceRuntimeDebug {

// The built-in template at the path; empty when there is none or the
// resource is not a template.
[[nodiscard]] inline zarn::engine::Template LoadResourceTemplate(std::string_view path) {
  auto asset = zarn::engine::AssetAs<zarn::engine::TemplateAsset>(zarn::engine::Resources::Load(path));
  return asset ? asset->Value() : zarn::engine::Template{};
}

// A copy of the template under the parent at the local position, scale one.
inline zarn::engine::SceneObject* InstantiateUnder(const zarn::engine::Template& original, zarn::engine::SceneObject& parent,
                                                   const zarn::engine::Vector3& localPosition) {
  if (!original) return nullptr;
  auto* made = zarn::engine::SceneManager::Instantiate(original, &parent);
  if (!made) return nullptr;
  made->GetTransform().SetLocalPosition(localPosition);
  made->GetTransform().SetLocalScale({1, 1, 1});
  return made;
}

// A tap on the object runs the action (replacing the one set before); a null
// object is ignored.
inline void BindClick(zarn::engine::SceneObject* button, std::function<void()> action) {
  if (!button) return;
  zarn::ui::UIEventListener::Get(*button).onClick = [action = std::move(action)](zarn::engine::SceneObject&) { action(); };
}

}  // namespace DeviceRuntimeDebug

#pragma once
// Small helpers shared by the battle panel's source files: the running
// battle's kind, null-safe shows and hides, and texts.
#include "battle/flow/BattleManager.h"
#include "battle/hud/BattleHudServices.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIWidget.h"
#include "records/vocabulary/BattleModules.h"

#include <string>
#include <vector>

namespace ZarnGameUI::hud {

using ZarnGamePlay::BattleManager;
using ZarnGamePlay::BattleModules;
using ZarnGamePlay::BattleTypes;

[[nodiscard]] inline BattleManager* Manager() { return BattleManager::Instance.Get(); }
[[nodiscard]] inline BattleTypes Type() {
  const BattleManager* m = Manager();
  return m ? m->CurrentBattleType() : BattleTypes::None;
}
[[nodiscard]] inline BattleModules Mode() {
  const BattleManager* m = Manager();
  return m ? m->CurrentBattleModule() : BattleModules::None;
}
[[nodiscard]] inline BattleHudServices& Services() { return BattleHudServices::Get(); }

// A share of a whole for a bar; 0 for a whole of 0 or less, so a boss without
// a maximum or a path of no length shows an empty bar.
[[nodiscard]] inline float Share(float part, float whole) { return whole > 0 ? part / whole : 0.0f; }

inline void SetActive(zarn::engine::SceneObject* object, bool active) {
  if (object) object->SetActive(active);
}
template <class C>
  requires requires(C* c) { c->Object(); }
inline void SetActive(C* component, bool active) {
  if (component) component->Object().SetActive(active);
}
// Deactivated and at once reactivated, so that an effect plays from its start.
inline void Replay(zarn::engine::SceneObject* object) {
  if (!object) return;
  object->SetActive(false);
  object->SetActive(true);
}
inline void SetAlpha(zarn::ui::UIWidget* widget, float alpha) {
  if (widget) widget->SetAlpha(alpha);
}
inline void SetText(zarn::ui::UILabel* label, std::string text) {
  if (label) label->SetText(std::move(text));
}
[[nodiscard]] inline std::string Text(std::string_view key, const std::vector<std::string>& args = {}) {
  return Services().Text(key, args);
}
// The component T of the object at `path` below `from`, or null.
template <class T>
[[nodiscard]] T* Find(zarn::engine::SceneObject* from, std::string_view path) {
  zarn::engine::SceneObject* o = from ? from->FindChild(path) : nullptr;
  return o ? o->GetComponent<T>() : nullptr;
}
template <class T>
[[nodiscard]] T* Find(zarn::engine::Component* from, std::string_view path) {
  return from ? Find<T>(&from->Object(), path) : nullptr;
}
[[nodiscard]] inline zarn::engine::SceneObject* Child(zarn::engine::SceneObject* from, std::string_view path) {
  return from ? from->FindChild(path) : nullptr;
}

}  // namespace ZarnGameUI::hud

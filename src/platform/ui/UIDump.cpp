/*
 * Walks the scene roots recursively and appends a line of text for each object with dumpable
 * components. Components supply their kind and details through UIDumpable, while alpha and depth
 * are read from the widget or panel directly.
 */
#include "platform/ui/UIDump.h"

#include "platform/engine/SceneObject.h"
#include "platform/engine/detail/World.h"
#include "platform/ui/UIFields.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UIWidget.h"

#include <fmt/format.h>

#include <cmath>

namespace zarn::ui {

using engine::SceneObject;

std::string FormatForDump(float value) {
  // Small values are zeroed first, since -0.003 would otherwise print as "-0.00".
  if (std::fabs(value) < 0.005f) value = 0.0f;
  return fmt::format("{:.2f}", value);
}

namespace {

void DumpObject(const SceneObject& object, std::string& out) {
  std::string kinds, details;
  const UIWidget* widget = object.GetComponent<UIWidget>();
  const UIPanel* panel = object.GetComponent<UIPanel>();
  // Kinds and details are gathered in one pass but kept apart, because alpha and depth are printed
  // between them.
  for (const auto& c : object.Components()) {
    if (auto* d = dynamic_cast<const UIDumpable*>(c.get())) {
      if (!kinds.empty()) kinds += '+';
      kinds += d->Kind();
      d->DumpDetails(details);
    }
  }
  if (!kinds.empty()) {
    out += PathOf(object) + " " + kinds + " active=" + (object.ActiveInHierarchy() ? "1" : "0");
    if (widget) out += " alpha=" + FormatForDump(widget->Alpha()) + " depth=" + std::to_string(widget->Depth());
    else if (panel) out += " alpha=" + FormatForDump(panel->Alpha()) + " depth=" + std::to_string(panel->Depth());
    out += details + "\n";
  }
  if (!object.ActiveInHierarchy()) return;
  for (const SceneObject* child : object.Children()) DumpObject(*child, out);
}

}  // namespace

std::string DumpWidgetTree() {
  std::string out;
  auto* world = engine::detail::World::TryGet();
  if (!world) return out;
  for (const SceneObject* root : world->Roots()) DumpObject(*root, out);
  return out;
}

}  // namespace zarn::ui

/*
 * Works out a panel's clip rectangle, its visible size and whether a point can be seen, from a
 * region stored as centre and size plus a movable offset.
 */
#include "platform/ui/UIPanel.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/UIFields.h"
#include "platform/ui/UIRoot.h"

namespace zarn::ui {

ZARN_COMPONENT(UIPanel);

void UIPanel::SetAlpha(float alpha) noexcept { alpha_ = engine::Mathf::Clamp01(alpha); }

engine::Rect UIPanel::ClipRect() const noexcept {
  const auto& r = baseClipRegion;
  // Turns the centre into a corner: the default 300x200 region with offset (10, 0) starts at
  // (-140, -100).
  return {r.x + clipOffset.x - r.z / 2, r.y + clipOffset.y - r.w / 2, r.z, r.w};
}

engine::Vector2 UIPanel::ViewSize() const {
  // Tests the mode rather than Clips(), so a ConstrainButDontClip panel also reports its region
  // and not the screen.
  if (clipping != Clipping::None) return {baseClipRegion.z, baseClipRegion.w};
  const UIRoot* root = UIRoot::First();
  return root ? root->ScreenSize() : engine::Vector2();
}

bool UIPanel::IsVisible(const engine::Vector3& worldPoint) const {
  if (!Clips()) return true;
  // ClipRect is in local space, so the point is converted first; points on the edges count as
  // visible.
  const auto local = Object().GetTransform().InverseTransformPoint(worldPoint);
  const engine::Rect r = ClipRect();
  return local.x >= r.XMin() && local.x <= r.XMax() && local.y >= r.YMin() && local.y <= r.YMax();
}

void UIPanel::DumpDetails(std::string& out) const {
  if (clipping != Clipping::None) out += " clip=" + FormatForDump(baseClipRegion.z) + "x" + FormatForDump(baseClipRegion.w);
}

void UIPanel::Deserialize(const zarn::io::Json& json) {
  Fields f(json, "UIPanel");
  float alpha = alpha_;
  f.Read("alpha", alpha);
  // Goes through the setter so that the stored alpha stays within 0 to 1.
  SetAlpha(alpha);
  f.Read("depth", depth_);
  f.ReadEnum("clipping", clipping, {"None", "TextureMask", "SoftClip", "ConstrainButDontClip"});
  f.Read("baseClipRegion", baseClipRegion);
  f.Read("clipOffset", clipOffset);
  f.Read("clipSoftness", clipSoftness);
}

}  // namespace zarn::ui

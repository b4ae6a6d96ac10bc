#pragma once
// A panel: the group its widgets draw in. Its alpha multiplies theirs, its
// depth orders whole panels (a widget of a deeper panel is above every widget
// of a shallower one), and with clipping it shows, and lets pointers reach,
// only what lies inside its clip region.
//
// Fields: "alpha", "depth", "clipping" (None, TextureMask, SoftClip,
// ConstrainButDontClip), "baseClipRegion" ([centre x, centre y, width,
// height] in the panel's units), "clipOffset" ([x, y]), "clipSoftness".
#include "platform/engine/Component.h"
#include "platform/engine/Rect.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/engine/Vector4.h"
#include "platform/io/JsonFwd.h"
#include "platform/ui/UIDump.h"

#include <string>

namespace zarn::ui {

enum class Clipping { None, TextureMask, SoftClip, ConstrainButDontClip };

class UIPanel : public engine::Component, public UIDumpable {
public:
  [[nodiscard]] float Alpha() const noexcept { return alpha_; }
  void SetAlpha(float alpha) noexcept;
  [[nodiscard]] int Depth() const noexcept { return depth_; }
  void SetDepth(int depth) noexcept { depth_ = depth; }

  Clipping clipping = Clipping::None;
  engine::Vector4 baseClipRegion{0, 0, 300, 200};
  engine::Vector2 clipOffset;
  engine::Vector2 clipSoftness{4, 4};

  // Whether the panel cuts what lies outside its region (a constraining-only
  // panel does not).
  [[nodiscard]] bool Clips() const noexcept { return clipping == Clipping::TextureMask || clipping == Clipping::SoftClip; }
  // The clip region in the panel object's local space, offset included.
  [[nodiscard]] engine::Rect ClipRect() const noexcept;
  // The size of the region the panel shows: its clip region, or the screen in
  // UI units when it does not clip.
  [[nodiscard]] engine::Vector2 ViewSize() const;
  // Whether a world point lies inside the clip region (always, without clipping).
  [[nodiscard]] bool IsVisible(const engine::Vector3& worldPoint) const;

  [[nodiscard]] const char* Kind() const noexcept override { return "panel"; }
  // A clipping panel shows its region's size: " clip=300x200".
  void DumpDetails(std::string& out) const override;
  void Deserialize(const zarn::io::Json& fields) override;

private:
  float alpha_ = 1.0f;
  int depth_ = 0;
};

}  // namespace zarn::ui

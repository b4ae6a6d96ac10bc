/*
 * Sizes or shifts authored widgets once, at creation; nothing here follows a later change of the
 * screen's size. The filler stores the strip width in a static that the fillers share, then
 * derives its own position from it. The anchor shift stands apart: it uses its own Offset and does
 * not ask whether the screen is wide.
 */
#include "ui/ScreenFitting.h"

#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/ui/UIFields.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UIWidget.h"

#include <cmath>
#include <cstdlib>

namespace ZarnGameUI {

using zarn::engine::Application;

ZARN_COMPONENT(SetUIPanelFill);
ZARN_COMPONENT(AnchorOffsetController);

// Whole-number division decides: 2400 x 1080 gives 2 and so 88, while 2159 x 1080 gives 1 and so
// 0. A height of zero or less answers 0 before the division.
int SetUIPanelFill::OffsetFor(int screenWidth, int screenHeight) noexcept {
  return screenHeight > 0 && screenWidth / screenHeight >= 2 ? kWideOffset : 0;
}

int SetUIPanelFill::GetOffset() {
  IsPreview = false;
  return OffsetFor(Application::ScreenWidth(), Application::ScreenHeight());
}

void SetUIPanelFill::OnCreated() {
  if (!fillTexturePath_.empty() && !FillTexture.Get()) FillTexture = zarn::ui::ResolvePath(Object(), fillTexturePath_);
  Offset = GetOffset();
  if (Offset == 0) {
    if (auto* fill = FillTexture.Get()) fill->SetActive(false);
  }
  const zarn::ui::UIRoot* root = zarn::ui::UIRoot::First();
  const int screenHeight = Application::ScreenHeight();
  const int activeHeight = root ? root->ActiveHeight() : screenHeight;
  // At 2400 x 1080 with an active height of 640, the width is ceil(1422.2) = 1423 UI units and
  // half is 711, so a left strip of 88 sits at x = -623 and a right one at 623.
  const int width = screenHeight > 0
                        ? static_cast<int>(std::ceil(static_cast<double>(activeHeight) / screenHeight * Application::ScreenWidth()))
                        : 0;
  const int half = width / 2;
  const int x = Type == FillType::Left ? Offset - half : half - Offset;
  GetTransform().SetLocalPosition({static_cast<float>(x), 0.0f, 0.0f});
  if (auto* widget = GetComponent<zarn::ui::UIWidget>()) widget->SetWidth(Offset);
}

void SetUIPanelFill::Deserialize(const zarn::io::Json& json) {
  const zarn::ui::Fields f(json, "SetUIPanelFill");
  f.ReadEnum("Type", Type, {"Left", "Right"});
  f.Read("FillTexture", fillTexturePath_);
}

void AnchorOffsetController::OnCreated() {
  auto* widget = GetComponent<zarn::ui::UIWidget>();
  if (!widget) return;
  zarn::ui::AnchorPoint& left = widget->leftAnchor;
  zarn::ui::AnchorPoint& right = widget->rightAnchor;
  const int oldLeft = left.absolute;
  const int oldRight = right.absolute;
  if (Type == OffsetType::Left) {
    left.absolute += Offset;
    right.absolute = left.absolute + (oldRight - oldLeft);
  } else {
    right.absolute -= Offset;
    // From left -110 and right -10 with Offset 88, right becomes -98 and left -98 + 10 - 110 =
    // -198, still 100 apart.
    left.absolute = right.absolute + std::abs(oldRight) - std::abs(oldLeft);
  }
  widget->UpdateAnchors();
}

void AnchorOffsetController::Deserialize(const zarn::io::Json& json) {
  const zarn::ui::Fields f(json, "AnchorOffsetController");
  f.ReadEnum("Type", Type, {"Left", "Right"});
  f.Read("Offset", Offset);
}

}  // namespace ZarnGameUI

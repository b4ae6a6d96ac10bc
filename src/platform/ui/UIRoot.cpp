/*
 * Derives one number, the active height, from the screen size and the design settings, and builds
 * both the UI's size and the object's scale on it. Nothing is cached, so a changed field or window
 * size takes effect at the next UpdateScale.
 */
#include "platform/ui/UIRoot.h"

#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/UIFields.h"

#include <algorithm>
#include <cmath>

namespace zarn::ui {

using engine::Application;

ZARN_COMPONENT(UIRoot);

int UIRoot::ActiveHeight() const {
  // At least 1, so that a screen reported as zero pixels wide or high causes no division by zero.
  const int screenW = std::max(Application::ScreenWidth(), 1);
  const int screenH = std::max(Application::ScreenHeight(), 1);
  // std::clamp needs its lower bound not to exceed the upper one, so a maximum below the minimum
  // is raised to it.
  if (scalingStyle == Scaling::Flexible) return std::clamp(screenH, minimumHeight, std::max(minimumHeight, maximumHeight));
  const double aspect = static_cast<double>(screenW) / screenH;
  const double designAspect = static_cast<double>(manualWidth) / std::max(manualHeight, 1);
  const int widthFit = static_cast<int>(std::lround(manualWidth / aspect));
  if (fitWidth && !fitHeight) return std::max(widthFit, 1);
  // A 1280 x 720 design on a 1024 x 768 screen has aspect 1.333 against 1.778, so the height
  // becomes 1280 / 1.333 = 960. A wider screen keeps manualHeight.
  if (fitWidth && aspect < designAspect) return std::max(widthFit, 1);
  return std::max(manualHeight, 1);
}

engine::Vector2 UIRoot::ScreenSize() const {
  const float h = static_cast<float>(ActiveHeight());
  const float aspect = static_cast<float>(std::max(Application::ScreenWidth(), 1)) /
                       static_cast<float>(std::max(Application::ScreenHeight(), 1));
  return {h * aspect, h};
}

void UIRoot::UpdateScale() {
  const float s = 2.0f / static_cast<float>(ActiveHeight());
  GetTransform().SetLocalScale({s, s, s});
}

UIRoot* UIRoot::First() { return engine::SceneObject::FindObjectOfType<UIRoot>(); }

void UIRoot::Deserialize(const zarn::io::Json& json) {
  Fields f(json, "UIRoot");
  f.ReadEnum("scalingStyle", scalingStyle, {"Flexible", "Constrained", "ConstrainedOnMobiles"});
  f.Read("manualWidth", manualWidth);
  f.Read("manualHeight", manualHeight);
  f.Read("minimumHeight", minimumHeight);
  f.Read("maximumHeight", maximumHeight);
  f.Read("fitWidth", fitWidth);
  f.Read("fitHeight", fitHeight);
}

}  // namespace zarn::ui

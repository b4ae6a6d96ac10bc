#pragma once
// The engine's immediate-mode screen labels: plain text drawn in a screen
// rectangle (x, y from the top-left, in pixels) during a frame. The headless
// engine keeps the labels of the latest frame that drew any, so a caller can
// read what is on the screen. Main thread.
#include "platform/engine/Rect.h"

#include <string>
#include <vector>

namespace zarn::engine {

struct ScreenLabel {
  Rect rect;
  std::string text;
};

class ScreenGUI {
public:
  static void Label(const Rect& rect, std::string text);
  // The labels of the latest frame that drew any, in drawing order.
  [[nodiscard]] static const std::vector<ScreenLabel>& Labels();
  static void Clear();
};

}  // namespace zarn::engine

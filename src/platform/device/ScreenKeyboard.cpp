/*
 * Keeps the visible flag and the area height in one static record, so the height reads as 0 while
 * the keyboard is down and Hide restores both defaults at once.
 */
#include "platform/device/ScreenKeyboard.h"

namespace zarn::device {

namespace {
struct KeyboardState {
  bool visible = false;
  float areaHeight = 0.0f;
};
KeyboardState& State() noexcept {
  static KeyboardState state;
  return state;
}
}  // namespace

bool ScreenKeyboard::Visible() noexcept { return State().visible; }
float ScreenKeyboard::AreaHeight() noexcept { return State().visible ? State().areaHeight : 0.0f; }

void ScreenKeyboard::Show(float areaHeight) noexcept {
  State().visible = true;
  State().areaHeight = areaHeight;
}

void ScreenKeyboard::Hide() noexcept { State() = {}; }

}  // namespace zarn::device

#pragma once
// The screen target of an item that flies to the battle HUD.
#include <cstdint>

namespace ZarnGameUI {

enum class ScreenPosType : std::int32_t {
  None = 0,
  Boss_CKL = 1,
  Boss_BuffBubble = 2,
};

}  // namespace ZarnGameUI

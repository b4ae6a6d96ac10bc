#pragma once
// A fading text tip: PlayTextTips shows the panel on its object and plays its
// alpha and position tweens forward; when the alpha tween ends (OnFinish) the
// panel hides and both tweens go back to their beginning, ready for the next
// tip.
#include "platform/engine/Component.h"

namespace ZarnGameUI {

class TextTips : public zarn::engine::Component {
public:
  void PlayTextTips();
  void OnFinish();
};

}  // namespace ZarnGameUI

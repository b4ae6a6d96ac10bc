#pragma once
// One timer of a boss skill in the boss information: the skill's icon on the
// object's sprite and a fill that runs down from 1 to 0 over UseTime seconds.
// It starts itself when activated; ResetData starts it again.
#include "platform/engine/Component.h"

#include <string>

namespace ZarnGameUI {

class BossSkillsTimer : public zarn::engine::Component {
public:
  float UseTime = 0;
  std::string Icon;

  // Shows the icon and restarts the count from UseTime.
  void ResetData();
  [[nodiscard]] float LeftTime() const noexcept { return leftTime_; }

protected:
  void OnActivated() override { ResetData(); }
  void OnFrame() override;

private:
  float leftTime_ = 0;
};

}  // namespace ZarnGameUI

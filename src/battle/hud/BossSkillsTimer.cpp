#include "battle/hud/BossSkillsTimer.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Time.h"
#include "platform/ui/UISprite.h"

#include <algorithm>

namespace ZarnGameUI {

ZARN_COMPONENT(BossSkillsTimer);

void BossSkillsTimer::ResetData() {
  leftTime_ = std::max(UseTime, 0.0f);
  if (auto* sprite = Object().GetComponent<zarn::ui::UISprite>()) {
    if (!Icon.empty()) sprite->spriteName = Icon;
    sprite->SetFillAmount(1);
  }
}

void BossSkillsTimer::OnFrame() {
  if (leftTime_ <= 0) return;
  leftTime_ = std::max(leftTime_ - zarn::engine::Time::DeltaTime(), 0.0f);
  if (auto* sprite = Object().GetComponent<zarn::ui::UISprite>()) sprite->SetFillAmount(UseTime > 0 ? leftTime_ / UseTime : 0.0f);
}

}  // namespace ZarnGameUI

/*
 * Places one marker on a horizontal timeline from the time left in its run and updates its text
 * and colour tween. The run is not counted down: UseTime and the stored start time give the time
 * left anew each frame, so ResetData restarts it by storing a new start. Widgets and geometry are
 * looked up once and then reused.
 */
#include "battle/hud/BossSkillsTimer.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/ui/UIFields.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISprite.h"
#include "platform/ui/UITweener.h"

#include <cmath>

ZARN_COMPONENT(BossSkillsTimer);

namespace {
constexpr float kBlinkSeconds = 3;
}

void BossSkillsTimer::Deserialize(const zarn::io::Json& fields) {
  const zarn::ui::Fields f(fields, "BossSkillsTimer");
  f.Read("MaxTime", MaxTime);
  f.Read("CutTime", CutTime);
  f.Read("Icon", Icon);
}

void BossSkillsTimer::FindWidgets() {
  if (found_) return;
  // Set before the lookups, so a missing widget is not searched for again and the widths stay as
  // first read.
  found_ = true;
  zarn::engine::SceneObject& self = Object();
  _sprite = self.GetComponent<zarn::ui::UISprite>();
  _parentSprite = self.Parent() ? self.Parent()->GetComponent<zarn::ui::UISprite>() : nullptr;
  if (zarn::engine::SceneObject* label = self.FindChild("Label")) _label = label->GetComponent<zarn::ui::UILabel>();
  if (zarn::engine::SceneObject* texture = self.FindChild("Texture")) {
    _texture = texture->GetComponent<zarn::ui::UITexture>();
    _tweenColor = texture->GetComponent<zarn::ui::TweenColor>();
  }
  const float own = _sprite ? static_cast<float>(_sprite->Width()) : 0.0f;
  const float line = _parentSprite ? static_cast<float>(_parentSprite->Width()) : 0.0f;
  _cutPoint = (line - own) * 0.5f;
  _offset = static_cast<float>(static_cast<int>(own) / 2);
}

void BossSkillsTimer::OnFirstFrame() {
  FindWidgets();
  if (_texture) _texture->texture = Icon;
  _gameTime = zarn::engine::Time::Now();
}

void BossSkillsTimer::ResetData() {
  FindWidgets();
  if (_texture) _texture->texture = Icon;
  _gameTime = zarn::engine::Time::Now();
}

float BossSkillsTimer::Remaining() const {
  const auto elapsed = static_cast<float>(zarn::engine::Time::Now() - _gameTime);
  return UseTime > elapsed ? UseTime - elapsed : 0.0f;
}

float BossSkillsTimer::PositionFor(float remaining) const {
  // Remaining never exceeds UseTime as long as time moves forward, so in this branch the divisor
  // UseTime - CutTime is above zero.
  if (remaining > CutTime) {
    const float span = (remaining - CutTime) / (UseTime - CutTime);
    const float scale = MaxTime > 0 ? UseTime / MaxTime : 1.0f;
    return _offset + _cutPoint + _cutPoint * span * scale;
  }
  return CutTime > 0 ? _offset + _cutPoint * remaining / CutTime : _offset;
}

void BossSkillsTimer::OnFrame() {
  const float remaining = Remaining();
  if (remaining <= 0) {
    // ResetData leaves the tween alone; switching it off here lets the next run begin without
    // blinking.
    if (_tweenColor) _tweenColor->SetEnabled(false);
    Object().SetActive(false);
    return;
  }
  GetTransform().SetLocalPosition({PositionFor(remaining), -5, 0});
  if (_tweenColor && remaining < kBlinkSeconds && !_tweenColor->Enabled()) _tweenColor->SetEnabled(true);
  if (_label) _label->SetText(std::to_string(std::lrint(remaining)));
}

#pragma once
// The button of a click shield, shown over the shield's carrier: each tap
// takes one point off the shield, damages the carrier for the attacker and
// plays its "BeClicked" reaction; the tap that breaks the shield ends the
// buffs that wait for it, and later taps do nothing. The bar shows the points
// left. The button is a pooled template, bound to one shield by Init; the
// template's UIButton sends it the message "OnClickButton" on each tap.
#include "battle/heroes/Hero.h"
#include "platform/engine/Component.h"
#include "platform/ui/UIEvents.h"

#include <string>

namespace zarn::ui {
class UIProgressBar;
}

namespace ZarnGamePlay {

class Actor;

class ClickButtonSkillBehaviour : public zarn::engine::Component, public zarn::ui::UIEventHandler {
public:
  // Template value: the path of the shield bar under the button (empty: the
  // first bar found under it).
  std::string ProgressBarPath;

  void Init(Actor& actor, Actor* attacker);
  // One tap (the button's click in the template).
  void OnClickButton();

  [[nodiscard]] bool CanClick() const noexcept { return _canClick; }
  [[nodiscard]] const Hero::ShieldDataForClick& ShieldData() const noexcept { return shieldData; }
  [[nodiscard]] zarn::ui::UIProgressBar* ProgressBar();

  void Deserialize(const zarn::io::Json& fields) override;
  void OnMessage(std::string_view message) override;

private:
  void RefreshBar();

  bool _canClick = false;
  zarn::engine::Handle<Actor> _actor;
  zarn::engine::Handle<Actor> _attacker;
  Hero::ShieldDataForClick shieldData;
  zarn::ui::UIProgressBar* _progressBar = nullptr;
};

}  // namespace ZarnGamePlay

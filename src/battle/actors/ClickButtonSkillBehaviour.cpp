/*
 * Counts a click shield down on its own copy of the hero's shield values. Init takes the copy and
 * allows clicking; a tap, arriving as a message, then lowers the points, redraws the bar and
 * passes damage to the bound actor. Taps are ignored before Init and after the bound actor has
 * gone.
 */
#include "battle/actors/ClickButtonSkillBehaviour.h"

#include "battle/actors/Actor.h"
#include "battle/actors/ActorBuffCarrier.h"
#include "battle/heroes/buffs/BuffManager.h"
#include "platform/engine/Animator.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SceneObject.h"
#include "platform/io/Json.h"
#include "platform/ui/UIProgressBar.h"

namespace ZarnGamePlay {

ZARN_COMPONENT(ClickButtonSkillBehaviour);

zarn::ui::UIProgressBar* ClickButtonSkillBehaviour::ProgressBar() {
  // Only a hit is cached, so a bar that was not found is looked up again at the next call.
  if (_progressBar) return _progressBar;
  if (!ProgressBarPath.empty()) {
    if (zarn::engine::SceneObject* bar = Object().FindChild(ProgressBarPath)) _progressBar = bar->GetComponent<zarn::ui::UIProgressBar>();
  } else {
    const auto bars = Object().GetComponentsInChildren<zarn::ui::UIProgressBar>(true);
    if (!bars.empty()) _progressBar = bars.front();
  }
  return _progressBar;
}

void ClickButtonSkillBehaviour::Init(Actor& actor, Actor* attacker) {
  _canClick = true;
  _actor = &actor;
  _attacker = attacker;
  // A copy: taps leave the hero's own points as they were.
  shieldData = actor.GetHero() ? actor.GetHero()->ClickShieldData : Hero::ShieldDataForClick{};
  RefreshBar();
}

void ClickButtonSkillBehaviour::RefreshBar() {
  // A shield without points shows an empty bar rather than a division by 0.
  const float ratio = shieldData.MaxShieldValue > 0
                          ? static_cast<float>(shieldData.ShieldValue) / static_cast<float>(shieldData.MaxShieldValue)
                          : 0.0f;
  if (zarn::ui::UIProgressBar* bar = ProgressBar()) bar->SetValue(ratio);
}

void ClickButtonSkillBehaviour::OnClickButton() {
  if (!_canClick) return;
  Actor* actor = _actor.Get();
  if (!actor) return;
  shieldData.ShieldValue -= 1;
  // Clicking is closed before the buffs are interrupted, so a tap raised from inside that call is
  // ignored.
  if (shieldData.ShieldValue <= 0) {
    _canClick = false;
    if (ActorBuffCarrier* carrier = ActorBuffCarrier::Of(actor)) {
      carrier->GetBuffManager()->InterruptBuffsByType(InterruptBuffType::Interrupt_By_Click_Shield_Zero, nullptr, -1, 0);
    }
  }
  RefreshBar();
  // Read from the hero at each tap, not from the copy. A ClickDamage of 10 with a DamageGrow of
  // 0.5 deals 15.
  const float grow = actor->GetHero() ? actor->GetHero()->ClickShieldData.DamageGrow : 0.0f;
  float damage = shieldData.ClickDamage * (1 + grow);
  actor->GetDamage(damage, _attacker.Get(), DamageResultTypes::Normal, BuffEffectType::None);
  if (zarn::engine::Animator* animator = actor->ActorAnimator()) animator->SetTrigger("BeClicked");
}

void ClickButtonSkillBehaviour::OnMessage(std::string_view message) {
  if (message == "OnClickButton") OnClickButton();
}

void ClickButtonSkillBehaviour::Deserialize(const zarn::io::Json& fields) {
  ProgressBarPath = fields.value("ProgressBar", ProgressBarPath);
}

}  // namespace ZarnGamePlay

/*
 * Places and sizes one two-sided speech bubble. ShowChatBubble stores the target, the text and the
 * screen limit and hands over to UpdateChatBubble, which picks a side, lays out the label and its
 * background and moves the widget. While the limit is on, OnFrame repeats that pass.
 * ConfigPositionInfo has to run first, because the locator is looked up on the actor it records.
 */
#include "battle/hud/HeroChatBubble.h"

#include "battle/actors/Actor.h"
#include "battle/hud/HudParts.h"
#include "battle/hud/HudServices.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/UIFollowTarget.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UISprite.h"

#include <algorithm>

namespace ZarnGameUI {

ZARN_COMPONENT(HeroChatBubble);

using zarn::engine::Vector3;
using zarn::ui::UILabel;

// The pairs hold pointers to the two members, so the loop fills _left and _right in place, from
// names such as "RightChatBubbleBg".
void HeroChatBubble::OnCreated() {
  _uiFollowTarget = Object().GetComponent<zarn::ui::UIFollowTarget>();
  for (auto [bubble, side] : {std::pair{&_left, "Left"}, std::pair{&_right, "Right"}}) {
    const std::string name = std::string(side) + "ChatBubble";
    bubble->widget = PartOf<zarn::ui::UIWidget>(Object(), name);
    bubble->background = PartOf<zarn::ui::UISprite>(Object(), name + "Bg");
    bubble->label = PartOf<UILabel>(Object(), name + "Label");
  }
}

void HeroChatBubble::ConfigPositionInfo(ZarnGamePlay::Actor& actor, zarn::engine::SceneObject* followTarget) {
  Hud::Services().View->AttachOverActor(Object(), _uiFollowTarget.Get(), followTarget);
  _currentActor = &actor;
}

// Without an actor or the asked part the target is empty, and UpdateChatBubble returns before it
// draws.
void HeroChatBubble::ShowChatBubble(int locator, std::string_view text, bool restrictInScreen) {
  const ZarnGamePlay::Actor* actor = _currentActor.Get();
  zarn::engine::Transform* part = actor ? actor->GetActorPartByIndex(locator) : nullptr;
  _chatFollowTarget = part ? &part->Object() : nullptr;
  _chatText.assign(text);
  _restrictInScreen = restrictInScreen;
  UpdateChatBubble();
}

void HeroChatBubble::DisableChatBubble() {
  _restrictInScreen = false;
  _chatFollowTarget.Reset();
  _chatText.clear();
  // With the side forgotten, the next text picks one by the plain centre test, free of the
  // hysteresis.
  _side = Side::None;
  for (Bubble* bubble : {&_left, &_right})
    if (auto* bg = bubble->background.Get()) bg->SetAlpha(0);
}

void HeroChatBubble::OnFrame() {
  if (_restrictInScreen) UpdateChatBubble();
}

void HeroChatBubble::UpdateChatBubble() {
  const zarn::engine::SceneObject* target = _chatFollowTarget.Get();
  if (!target) return;
  const HudView& view = *Hud::Services().View;
  const zarn::ui::UIRoot* root = view.Root();
  const Vector3 anchor = view.SceneToWidgetWorld(target->GetTransform().Position());
  // Measured in the root's own space, so the 100-unit band does not depend on the root's scale.
  const float x = root ? root->GetTransform().InverseTransformPoint(anchor).x : anchor.x;

  Side side = _side;
  if (_side == Side::None) side = x > 0 ? Side::Left : Side::Right;
  else if (x > kSideHysteresis) side = Side::Left;
  else if (x < -kSideHysteresis) side = Side::Right;
  else return;  // inside the band: the bubble stays as it is
  _side = side;
  if (auto* other = Of(side == Side::Left ? Side::Right : Side::Left).background.Get()) other->SetAlpha(0);

  Bubble& bubble = Of(side);
  UILabel* label = bubble.label.Get();
  zarn::ui::UIWidget* widget = bubble.widget.Get();
  if (!label || !widget) return;
  // Free sizing comes first to measure the unwrapped width; a label still in ResizeHeight from a
  // longer text would not give it.
  label->SetOverflow(UILabel::Overflow::ResizeFreely);
  label->SetText(_chatText);
  if (label->Width() > kMaxLabelWidth) {
    label->SetOverflow(UILabel::Overflow::ResizeHeight);
    label->SetWidth(kMaxLabelWidth);
  }
  if (zarn::ui::UISprite* bg = bubble.background.Get()) {
    // A 200 by 40 label gets a 268 by 93 background.
    bg->SetDimensions(label->Width() + kBackgroundExtraWidth, label->Height() + kBackgroundExtraHeight);
    bg->SetAlpha(1);
  }
  zarn::engine::Transform& transform = widget->GetTransform();
  transform.SetPosition(anchor);
  Vector3 local = transform.LocalPosition();
  local.z = 0;
  transform.SetLocalPosition(local);

  if (!_restrictInScreen || !root) return;
  const zarn::engine::Bounds bounds = zarn::ui::UIWidget::RelativeBounds(transform, widget->Object());
  const zarn::engine::Vector2 screen = root->ScreenSize();
  Vector3 p = root->GetTransform().InverseTransformPoint(transform.Position());
  // On a screen 1000 wide, bounds from -100 to 100 keep x within -400 to 400. If the bubble is
  // wider than the screen, the upper limit wins.
  p.x = std::min(std::max(-screen.x / 2 - bounds.Min().x, p.x), screen.x / 2 - bounds.Max().x);
  p.y = std::min(std::max(-screen.y / 2 - bounds.Min().y, p.y), screen.y / 2 - bounds.Max().y);
  p.z = 0;
  transform.SetPosition(root->GetTransform().TransformPoint(p));
}

}  // namespace ZarnGameUI

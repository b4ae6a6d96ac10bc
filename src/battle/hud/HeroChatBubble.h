#pragma once
// A speech bubble over an actor's head. The bubble object follows the
// actor's Body locator; the text points at another locator (the Head) and is
// drawn on the left of that point when the actor stands right of the
// screen's centre, on the right otherwise. Once a side is chosen it changes
// only when the point passes 100 UI units beyond the centre on the other
// side, so a bubble does not flicker while its actor walks about the middle.
// A text wider than 325 wraps at 325; the background is the label's size
// plus (68, 53). With restrictInScreen the bubble is kept inside the screen,
// laid out again every frame.
//
// Parts: "LeftChatBubble" and "RightChatBubble" (widgets), each with its
// "LeftChatBubbleBg" / "RightChatBubbleBg" (sprite) and
// "LeftChatBubbleLabel" / "RightChatBubbleLabel" (label).
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

#include <string>
#include <string_view>

namespace ZarnGamePlay {
class Actor;
}
namespace zarn::ui {
class UIFollowTarget;
class UILabel;
class UISprite;
class UIWidget;
}  // namespace zarn::ui

namespace ZarnGameUI {

class HeroChatBubble : public zarn::engine::Component {
public:
  static constexpr float kSideHysteresis = 100;
  static constexpr int kMaxLabelWidth = 325;
  static constexpr int kBackgroundExtraWidth = 68;
  static constexpr int kBackgroundExtraHeight = 53;

  void ConfigPositionInfo(ZarnGamePlay::Actor& actor, zarn::engine::SceneObject* followTarget);
  // `locator` is an Actor::Locators value.
  void ShowChatBubble(int locator, std::string_view text, bool restrictInScreen);
  void DisableChatBubble();
  void UpdateChatBubble();

  enum class Side { None, Left, Right };
  [[nodiscard]] Side CurrentSide() const noexcept { return _side; }

protected:
  void OnCreated() override;
  void OnFrame() override;

private:
  struct Bubble {
    zarn::engine::Handle<zarn::ui::UIWidget> widget;
    zarn::engine::Handle<zarn::ui::UISprite> background;
    zarn::engine::Handle<zarn::ui::UILabel> label;
  };
  [[nodiscard]] Bubble& Of(Side side) { return side == Side::Left ? _left : _right; }

  zarn::engine::Handle<zarn::ui::UIFollowTarget> _uiFollowTarget;
  Bubble _left, _right;
  zarn::engine::Handle<ZarnGamePlay::Actor> _currentActor;
  zarn::engine::Handle<zarn::engine::SceneObject> _chatFollowTarget;
  bool _restrictInScreen = false;
  std::string _chatText;
  Side _side = Side::None;
};

}  // namespace ZarnGameUI

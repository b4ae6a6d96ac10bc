#pragma once
// The header bar of the main screens. When created it works out its slide
// (from 57 units above the top of the UI to 57 below it, at x -1), gives its
// child "Close_Button" the click sound 2001 and, when the panel manager holds
// a dark-area description, adds the rule-tip icon
// ("ZarnTemplates/UI/Header/DarkArea.template") to the sprite "Line/1". Each
// activation slides the bar in (0.05 s delay, 0.15 s, easing out); a tap on
// the icon shows the description for 3 seconds (a tap while it shows does
// nothing); deactivation hides it.
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Vector3.h"
#include "platform/ui/AnimationCurve.h"

#include <string>

namespace zarn::ui {
class TweenPosition;
class UILabel;
class UISprite;
}  // namespace zarn::ui

namespace ZarnGameUI {

class UIPlaySound;

class Header : public zarn::engine::Component {
public:
  static constexpr const char* kDarkAreaTemplate = "ZarnTemplates/UI/Header/DarkArea.template";
  static constexpr float kSlide = 57.0f;
  static constexpr double kTipSeconds = 3.0;
  static constexpr int kCloseSound = 2001;

  zarn::engine::Handle<zarn::ui::TweenPosition> tween;
  zarn::engine::Vector3 from;
  zarn::engine::Vector3 to;
  zarn::ui::AnimationCurve curve{{{0.0f, 0.0f, 2.0f, 2.0f}, {1.0f, 1.0f, 0.0f, 0.0f}}};
  zarn::engine::Handle<UIPlaySound> uiPlaySound;
  zarn::engine::Handle<zarn::engine::SceneObject> darkAreaIcon;
  zarn::engine::Handle<zarn::engine::SceneObject> darkAreaGroup;
  zarn::engine::Handle<zarn::ui::UILabel> darkAreaDescLabel;
  zarn::engine::Handle<zarn::ui::UISprite> darkAreaBorder;
  std::string darkAreaDesc;

  void OnClickDarkAreaIcon();

protected:
  void OnCreated() override;
  void OnActivated() override;
  void OnDeactivated() override;

private:
  zarn::engine::Routine CloseDarkAreaDesc();
  void MakeDarkAreaIcon();
};

}  // namespace ZarnGameUI

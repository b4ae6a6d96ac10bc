/*
 * Lays out a text button and routes taps on its label to a stored handler. Deserialize keeps the
 * widget paths, OnCreated turns them into handles and hooks the label's click, and SetLabel then
 * sets text, handler and layout. The two layout methods read _widgetWidth, which SetLabel measures
 * first.
 */
#include "ui/TextButton.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/ui/UIEvents.h"
#include "platform/ui/UIFields.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISprite.h"

namespace ZarnGameUI {

using zarn::engine::Handle;

ZARN_COMPONENT(TextButton);

void TextButton::Deserialize(const zarn::io::Json& json) {
  const zarn::ui::Fields f(json, "TextButton");
  f.Read("Buttonlabel", labelPath_);
  f.Read("UnderLine", underLinePath_);
}

void TextButton::OnCreated() {
  if (!Buttonlabel.Get() && !labelPath_.empty()) {
    if (auto* o = zarn::ui::ResolvePath(Object(), labelPath_)) Buttonlabel = o->GetComponent<zarn::ui::UILabel>();
  }
  if (!UnderLine.Get() && !underLinePath_.empty()) {
    if (auto* o = zarn::ui::ResolvePath(Object(), underLinePath_)) UnderLine = o->GetComponent<zarn::ui::UISprite>();
  }
  if (zarn::ui::UILabel* label = Buttonlabel.Get()) {
    // The listener captures a handle, so a tap after the button is gone does nothing. The handler
    // is looked up at tap time, so a later SetLabel needs no new hook.
    zarn::ui::UIEventListener::Get(label->Object()).onClick = [self = Handle<TextButton>(this)](zarn::engine::SceneObject&) {
      TextButton* button = self.Get();
      if (button && button->_clickHandler) button->_clickHandler();
    };
  }
}

void TextButton::SetLabel(const std::string& text, ClickHandler callBack) {
  const auto* own = GetComponent<zarn::ui::UIWidget>();
  _widgetWidth = own ? static_cast<float>(own->Width()) : 0.0f;
  if (zarn::ui::UILabel* label = Buttonlabel.Get()) label->SetText(text);
  _clickHandler = std::move(callBack);
  ConfigLabelPos();
  ConfigUnderLinePos();
}

void TextButton::ConfigLabelPos() {
  zarn::ui::UILabel* label = Buttonlabel.Get();
  if (!label) return;
  zarn::engine::Transform& t = label->GetTransform();
  zarn::engine::Vector3 p = t.LocalPosition();
  // With centred pivots, a 200 wide button and an 80 wide label give -(100 - 40) = -60, so the
  // text spans -100 to -20.
  p.x = -(_widgetWidth * 0.5f - static_cast<float>(label->Width()) * 0.5f);
  t.SetLocalPosition(p);
}

void TextButton::ConfigUnderLinePos() {
  zarn::ui::UISprite* line = UnderLine.Get();
  zarn::ui::UILabel* label = Buttonlabel.Get();
  if (!line || !label) return;
  line->SetWidth(label->Width() + 6);
  zarn::engine::Transform& t = line->GetTransform();
  zarn::engine::Vector3 p = t.LocalPosition();
  // For that 80 wide label the line is 86 wide: -(100 - 43 + 3) = -60, spanning -103 to -17.
  p.x = -(_widgetWidth * 0.5f - static_cast<float>(line->Width()) * 0.5f + 3.0f);
  t.SetLocalPosition(p);
}

}  // namespace ZarnGameUI

#pragma once
// An underlined text button: SetLabel puts the text at the left edge of the
// button's own widget, stretches the underline 3 units past the text on both
// sides and keeps the click handler, which a tap on the label's object calls
// (nothing before SetLabel).
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/io/JsonFwd.h"

#include <functional>
#include <string>

namespace zarn::ui {
class UILabel;
class UISprite;
}  // namespace zarn::ui

namespace ZarnGameUI {

class TextButton : public zarn::engine::Component {
public:
  using ClickHandler = std::function<void()>;

  zarn::engine::Handle<zarn::ui::UILabel> Buttonlabel;
  zarn::engine::Handle<zarn::ui::UISprite> UnderLine;

  void SetLabel(const std::string& text, ClickHandler callBack);
  void ConfigLabelPos();
  void ConfigUnderLinePos();

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnCreated() override;

private:
  float _widgetWidth = 0.0f;
  ClickHandler _clickHandler;
  std::string labelPath_, underLinePath_;
};

}  // namespace ZarnGameUI

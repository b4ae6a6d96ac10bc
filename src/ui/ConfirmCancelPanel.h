#pragma once
// The confirm dialog: a message, a confirm button and, in the two-button
// layout, a cancel button. Its parameters are positional (a shorter array
// keeps the rest at their defaults):
//   0 the message (a value that is not a text clears it)
//   1 the confirm action, 2 the cancel action (ignored when not an action)
//   3 the confirm caption, 4 the cancel caption: a text; the empty text (or
//     nil) keeps the localised "ui_button_ok" / "ui_button_cancel"
//   5 single button (a boolean): only the confirm button, centred
//   6 the message's text key, for the record of shown dialogs (a text)
// Every show starts from the defaults. Either button closes the dialog and
// then runs its action; neither resumes the game (UIManager::
// CloseConfirmCancelPanel does). A caption or flag of the wrong kind is
// logged and the default kept.
//
// Opened by UIManager::ShowConfirCancelPanel from the built-in template
// "ZarnTemplates/UI/Windows/Generic/ConfirmCancelPanel"; its fields name the
// widgets by path below the panel, and its buttons send "OnConfirmClicked"
// and "OnCancelClicked". The dialog is recorded as shown (key, message and
// button captions) until it is closed. Main thread.
#include "platform/ui/UIEvents.h"
#include "ui/TemplatePanel.h"

#include <string>

namespace zarn::ui {
class UILabel;
}

class ConfirmCancelPanel : public ZarnGameUI::TemplatePanel, public zarn::ui::UIEventHandler {
public:
  static constexpr float kOffsetX = 200.0f;

  zarn::engine::SceneObject* ConfirmBtn = nullptr;
  zarn::engine::SceneObject* CancelBtn = nullptr;
  zarn::ui::UILabel* PanelInfo = nullptr;
  zarn::ui::UILabel* ConfirmLabel = nullptr;
  zarn::ui::UILabel* CancelLabel = nullptr;

  void OnShowCompleted(const ZarnGameUI::PanelParams& param) override;
  void OnConfirmClicked();
  void OnCancelClicked();

  [[nodiscard]] bool NeedOnlyOneBtn() const noexcept { return _needOnlyOneBtn; }
  [[nodiscard]] bool HasConfirmAction() const noexcept { return static_cast<bool>(_confirmCallBack); }
  [[nodiscard]] bool HasCancelAction() const noexcept { return static_cast<bool>(_cancelCallBack); }

  void Deserialize(const zarn::io::Json& fields) override;
  void OnMessage(std::string_view message) override;

protected:
  void OnCreated() override;
  void OnDeactivated() override;

private:
  void BindWidgets();
  void LayOutButtons();

  ZarnGameUI::PanelAction _confirmCallBack;
  ZarnGameUI::PanelAction _cancelCallBack;
  bool _needOnlyOneBtn = false;
  float _offsetX = kOffsetX;
  std::string recordKey_;
  struct Paths {
    std::string confirm, cancel, info, confirmLabel, cancelLabel;
  } paths_;
};

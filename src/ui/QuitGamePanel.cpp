/*
 * Shows a two-button prompt and passes the choice on to UIManager. Deserialize stores the label
 * paths, BindWidgets turns them into labels, and the buttons come back as text messages that
 * OnMessage maps to the two handlers.
 */
#include "ui/QuitGamePanel.h"

#include "config/DescriptionFormatter.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/ui/DialogRecorder.h"
#include "platform/ui/UILabel.h"
#include "ui/PanelWidgets.h"
#include "ui/UIManager.h"

namespace ZarnGameUI {

ZARN_COMPONENT(QuitGamePanel);

void QuitGamePanel::Deserialize(const zarn::io::Json& fields) {
  const zarn::ui::Fields f(fields, "QuitGamePanel");
  f.Read("ConfirmLabel", confirmPath_);
  f.Read("CancelLabel", cancelPath_);
}

void QuitGamePanel::OnCreated() { BindWidgets(); }

void QuitGamePanel::BindWidgets() {
  BindWidget(Object(), confirmPath_, ConfirmLabel);
  BindWidget(Object(), cancelPath_, CancelLabel);
}

void QuitGamePanel::OnShowCompleted(const PanelParams& /*param*/) {
  // Binding again is cheap, since BindWidget keeps a pointer already set; only labels still
  // missing are looked up.
  BindWidgets();
  auto& texts = DescriptionFormatter::Instance();
  const std::string confirm = texts.DescFormat("ui_button_ok");
  const std::string cancel = texts.DescFormat("ui_button_cancel");
  if (ConfirmLabel) ConfirmLabel->SetText(confirm);
  if (CancelLabel) CancelLabel->SetText(cancel);
  // Both captions are recorded even when a label was not found.
  zarn::ui::DialogRecorder::Shown({kName, "", {confirm, cancel}});
}

void QuitGamePanel::OnConfirmClicked() {
  Close(false);
  UIManager::ExitGame();
}

void QuitGamePanel::OnCancelClicked() {
  Close(false);
  UIManager::ResumeGame();
}

void QuitGamePanel::OnMessage(std::string_view message) {
  if (message == "OnConfirmClicked") OnConfirmClicked();
  else if (message == "OnCancelClicked") OnCancelClicked();
}

// Ending the record here, not in the click handlers, covers every way the panel is deactivated.
void QuitGamePanel::OnDeactivated() { zarn::ui::DialogRecorder::Closed(kName); }

}  // namespace ZarnGameUI

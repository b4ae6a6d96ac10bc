#pragma once
// The quit prompt of the device back key: confirming quits the application
// (UIManager::ExitGame), cancelling resumes the game (UIManager::ResumeGame).
// Its captions are the localised "ui_button_ok" and "ui_button_cancel"; the
// parameters are not read, and the panel manager activates the panel.
//
// Opened by UIManager::ShowQuitGamePanel from the built-in template
// "ZarnTemplates/UI/Windows/QuitGamePanel/QuitGamePanel"; its buttons send
// "OnConfirmClicked" and "OnCancelClicked". Recorded as a shown dialog until
// it is closed. Main thread.
#include "platform/ui/UIEvents.h"
#include "ui/TemplatePanel.h"

#include <string>

namespace zarn::ui {
class UILabel;
}

namespace ZarnGameUI {

class QuitGamePanel : public TemplatePanel, public zarn::ui::UIEventHandler {
public:
  static constexpr const char* kName = "QuitGamePanel";

  zarn::ui::UILabel* ConfirmLabel = nullptr;
  zarn::ui::UILabel* CancelLabel = nullptr;

  void OnShowCompleted(const PanelParams& param) override;
  void OnConfirmClicked();
  void OnCancelClicked();

  void Deserialize(const zarn::io::Json& fields) override;
  void OnMessage(std::string_view message) override;

protected:
  void OnCreated() override;
  void OnDeactivated() override;

private:
  void BindWidgets();
  std::string confirmPath_, cancelPath_;
};

}  // namespace ZarnGameUI

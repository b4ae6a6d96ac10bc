#pragma once
// The notice that the servers are stopped (the game server's stop-service
// code): a title ("ui_version_check_stopServices"), the text the server sent
// (parameter 0) and one button ("ui_button_ok"). The button makes the next
// script start reload every script (HostBindLua::NeedDisposeLuaState), signs
// out of the game (back to the login scene) and hides the panel.
//
// Opened by UIManager::ShowStopServicePanel from the built-in template
// "ZarnTemplates/UI/Windows/Update/StopServicesPanel"; its fields name the
// labels and the button by path, and the button sends "OnButtonClicked".
// Main thread.
#include "platform/ui/UIEvents.h"
#include "ui/TemplatePanel.h"

#include <string>

namespace zarn::ui {
class UILabel;
}

namespace ZarnAux {

class StopServicesPanel final : public ZarnGameUI::TemplatePanel, public zarn::ui::UIEventHandler {
public:
  zarn::ui::UILabel* _title = nullptr;
  zarn::ui::UILabel* _buttonDesc = nullptr;
  zarn::ui::UILabel* _desc = nullptr;

  void Deserialize(const zarn::io::Json& fields) override;
  void OnShowCompleted(const ZarnGameUI::PanelParams& param) override;
  void OnButtonClicked();
  void OnMessage(std::string_view message) override;

protected:
  void OnCreated() override;

private:
  void BindWidgets();
  struct Paths {
    std::string title, buttonDesc, desc;
  } paths_;
  std::string _text;
};

}  // namespace ZarnAux

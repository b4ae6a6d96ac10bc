#pragma once
// The notice that the client is checking for updates, shown while the
// start-up request is on its way: the localised "ui_checkUpdate_tip" followed
// by a cycle of "", "..", "....", "......", one step every 0.3 s (the first
// text shows after 0.3 s). The parameters are not read.
//
// Opened by UIManager::ShowCheckUpdatePanel from the built-in template
// "ZarnTemplates/UI/Windows/Update/CheckUpdatePanel"; its field
// "descriptionText" names the label by path. Main thread.
#include "ui/TemplatePanel.h"

#include <array>
#include <string>

namespace zarn::ui {
class UILabel;
}

namespace ZarnAux {

class CheckUpdatePanel final : public ZarnGameUI::TemplatePanel {
public:
  static constexpr float _interval = 0.3f;
  static constexpr std::array<const char*, 4> pointStr{"", "..", "....", "......"};

  zarn::ui::UILabel* descriptionText = nullptr;

  void Deserialize(const zarn::io::Json& fields) override;
  void OnShowCompleted(const ZarnGameUI::PanelParams& param) override;

protected:
  void OnCreated() override;
  void OnFrame() override;

private:
  std::string path_;
  float _timer = 0;
  std::string info;
  int pointStrIndex = 0;
};

}  // namespace ZarnAux

/*
 * Fills a notice with a title, the server's text and a button label, and signs the player out when
 * the button is pressed. Deserialize keeps the widget paths, BindWidgets resolves them, and
 * OnShowCompleted writes the texts on each show; OnMessage leads the button's message to
 * OnButtonClicked.
 */
#include "update/StopServicesPanel.h"

#include "config/DescriptionFormatter.h"
#include "net/connection/NetWorkConnection.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/ui/UIFields.h"
#include "platform/ui/UILabel.h"
#include "ui/HostBindLua.h"
#include "ui/PanelWidgets.h"

namespace ZarnAux {

ZARN_COMPONENT(StopServicesPanel);

void StopServicesPanel::Deserialize(const zarn::io::Json& fields) {
  const zarn::ui::Fields f(fields, "StopServicesPanel");
  f.Read("_title", paths_.title);
  f.Read("_buttonDesc", paths_.buttonDesc);
  f.Read("_desc", paths_.desc);
}

void StopServicesPanel::OnCreated() { BindWidgets(); }

void StopServicesPanel::BindWidgets() {
  ZarnGameUI::BindWidget(Object(), paths_.title, _title);
  ZarnGameUI::BindWidget(Object(), paths_.buttonDesc, _buttonDesc);
  ZarnGameUI::BindWidget(Object(), paths_.desc, _desc);
}

void StopServicesPanel::OnShowCompleted(const ZarnGameUI::PanelParams& param) {
  TemplatePanel::OnShowCompleted(param);
  BindWidgets();
  // Emptied first, so a show without a string parameter gives a blank description instead of the
  // text of the last show.
  _text.clear();
  if (!param.empty()) {
    if (const auto* text = std::get_if<std::string>(&param[0])) _text = *text;
  }
  auto& texts = DescriptionFormatter::Instance();
  if (_title) _title->SetText(texts.DescFormat("ui_version_check_stopServices"));
  if (_buttonDesc) _buttonDesc->SetText(texts.DescFormat("ui_button_ok"));
  if (_desc) _desc->SetText(_text);
}

void StopServicesPanel::OnButtonClicked() {
  // Raised before LogoutGame, so the flag is already set for whatever the sign-out starts.
  ZarnGameUI::HostBindLua::GetInstance().NeedDisposeLuaState = true;
  if (auto* connection = ZarnGamePlay::NetWorkConnection::Instance()) connection->LogoutGame();
  else zarn::engine::Log::Warning("stop-service notice: no game connection to sign out of");
  Close(false);
}

void StopServicesPanel::OnMessage(std::string_view message) {
  if (message == "OnButtonClicked") OnButtonClicked();
}

}  // namespace ZarnAux

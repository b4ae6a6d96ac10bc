/*
 * Animates the update notice: showing the panel fetches the localised text and restarts the cycle,
 * and OnFrame then adds the next run of dots whenever the interval has passed.
 */
#include "update/CheckUpdatePanel.h"

#include "config/DescriptionFormatter.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Time.h"
#include "platform/ui/UIFields.h"
#include "platform/ui/UILabel.h"
#include "ui/PanelWidgets.h"

namespace ZarnAux {

ZARN_COMPONENT(CheckUpdatePanel);

void CheckUpdatePanel::Deserialize(const zarn::io::Json& fields) {
  zarn::ui::Fields(fields, "CheckUpdatePanel").Read("descriptionText", path_);
}

void CheckUpdatePanel::OnCreated() { ZarnGameUI::BindWidget(Object(), path_, descriptionText); }

void CheckUpdatePanel::OnShowCompleted(const ZarnGameUI::PanelParams& param) {
  TemplatePanel::OnShowCompleted(param);
  pointStrIndex = 0;
  info = DescriptionFormatter::Instance().DescFormat("ui_checkUpdate_tip");
}

void CheckUpdatePanel::OnFrame() {
  _timer += zarn::engine::Time::DeltaTime();
  if (_timer < _interval) return;
  if (pointStrIndex >= static_cast<int>(pointStr.size())) pointStrIndex = 0;
  // The excess is dropped, not carried over: with frames of 0.2 s, a step comes every 0.4 s.
  _timer = 0;
  if (descriptionText) descriptionText->SetText(info + pointStr[static_cast<std::size_t>(pointStrIndex)]);
  ++pointStrIndex;
}

}  // namespace ZarnAux

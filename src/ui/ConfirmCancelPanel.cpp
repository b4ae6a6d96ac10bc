/*
 * Fills a confirm dialog from a positional parameter array and runs the chosen button's action
 * once the dialog has been closed. Deserialize stores widget paths, BindWidgets resolves them at
 * creation and again at each show, and OnShowCompleted resets the state, reads the parameters,
 * writes the labels and lays out the buttons. Button taps come in as text through OnMessage. The
 * record key read by a show stays in a member, because OnDeactivated needs the same key to end the
 * record.
 */
#include "ui/ConfirmCancelPanel.h"

#include "config/DescriptionFormatter.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/ui/DialogRecorder.h"
#include "platform/ui/UILabel.h"
#include "ui/PanelWidgets.h"

#include <vector>

using zarn::engine::Log;
using zarn::engine::Vector3;
using ZarnGameUI::PanelAction;
using ZarnGameUI::PanelParam;
using ZarnGameUI::PanelParams;

ZARN_COMPONENT(ConfirmCancelPanel);

namespace {

void SetText(zarn::ui::UILabel* label, const std::string& text) {
  if (label) label->SetText(text);
}

// The caption at `index`: none for a missing, nil or empty text (the default
// stays); a value of another kind is logged and also keeps the default.
const std::string* Caption(const PanelParams& param, std::size_t index) {
  // The size is tested first, as a shorter array is legal and the index would otherwise run past
  // its end.
  if (param.size() <= index || std::holds_alternative<std::monostate>(param[index])) return nullptr;
  const auto* text = std::get_if<std::string>(&param[index]);
  if (!text) {
    Log::Warning("confirm dialog: parameter {} is a caption and must be a text; the default caption is kept", index);
    return nullptr;
  }
  // The pointer leads into the caller's array, so it must be copied before that array goes away.
  return text->empty() ? nullptr : text;
}

}  // namespace

void ConfirmCancelPanel::Deserialize(const zarn::io::Json& fields) {
  const zarn::ui::Fields f(fields, "ConfirmCancelPanel");
  f.Read("ConfirmBtn", paths_.confirm);
  f.Read("CancelBtn", paths_.cancel);
  f.Read("PanelInfo", paths_.info);
  f.Read("ConfirmLabel", paths_.confirmLabel);
  f.Read("CancelLabel", paths_.cancelLabel);
}

void ConfirmCancelPanel::OnCreated() { BindWidgets(); }

void ConfirmCancelPanel::BindWidgets() {
  zarn::engine::SceneObject& self = Object();
  // A button that is already set is kept; a lookup is made just for an empty pointer.
  if (!ConfirmBtn) ConfirmBtn = ZarnGameUI::WidgetObject(self, paths_.confirm);
  if (!CancelBtn) CancelBtn = ZarnGameUI::WidgetObject(self, paths_.cancel);
  ZarnGameUI::BindWidget(self, paths_.info, PanelInfo);
  ZarnGameUI::BindWidget(self, paths_.confirmLabel, ConfirmLabel);
  ZarnGameUI::BindWidget(self, paths_.cancelLabel, CancelLabel);
}

void ConfirmCancelPanel::OnShowCompleted(const PanelParams& param) {
  TemplatePanel::OnShowCompleted(param);
  BindWidgets();
  // Every show starts from the defaults.
  _needOnlyOneBtn = false;
  // The panel can be shown again, and a shorter array would otherwise leave the previous show's
  // actions on the buttons.
  _confirmCallBack = {};
  _cancelCallBack = {};
  auto& texts = DescriptionFormatter::Instance();
  std::string confirmCaption = texts.DescFormat("ui_button_ok");
  std::string cancelCaption = texts.DescFormat("ui_button_cancel");
  std::string message;
  recordKey_.clear();

  if (!param.empty()) {
    // For a value of another kind get_if gives null, and the message stays empty.
    if (const auto* text = std::get_if<std::string>(&param[0])) message = *text;
  }
  if (param.size() > 1) {
    if (const auto* action = std::get_if<PanelAction>(&param[1])) _confirmCallBack = *action;
  }
  if (param.size() > 2) {
    if (const auto* action = std::get_if<PanelAction>(&param[2])) _cancelCallBack = *action;
  }
  if (const std::string* caption = Caption(param, 3)) confirmCaption = *caption;
  if (const std::string* caption = Caption(param, 4)) cancelCaption = *caption;
  if (param.size() > 5 && !std::holds_alternative<std::monostate>(param[5])) {
    if (const auto* one = std::get_if<bool>(&param[5])) _needOnlyOneBtn = *one;
    else Log::Warning("confirm dialog: parameter 5 (single button) must be a boolean; both buttons are shown");
  }
  if (param.size() > 6) {
    if (const auto* key = std::get_if<std::string>(&param[6])) recordKey_ = *key;
  }

  SetText(PanelInfo, message);
  SetText(ConfirmLabel, confirmCaption);
  SetText(CancelLabel, cancelCaption);
  // Needs the single-button flag, so it comes after the parameters are read.
  LayOutButtons();

  // The record lists the buttons the player can see: with a single button the cancel caption is
  // left out.
  std::vector<std::string> buttons{confirmCaption};
  if (!_needOnlyOneBtn) buttons.push_back(cancelCaption);
  zarn::ui::DialogRecorder::Shown({recordKey_, message, std::move(buttons)});
}

void ConfirmCancelPanel::LayOutButtons() {
  if (ConfirmBtn) {
    auto& transform = ConfirmBtn->GetTransform();
    const Vector3 at = transform.LocalPosition();
    // Both layouts write x, since an earlier show may have used the other one: 0 for a single
    // button, else _offsetX, 200 by default. The template's y and z are kept.
    transform.SetLocalPosition(Vector3(_needOnlyOneBtn ? 0.0f : _offsetX, at.y, at.z));
  }
  if (CancelBtn) CancelBtn->SetActive(!_needOnlyOneBtn);
}

void ConfirmCancelPanel::OnConfirmClicked() {
  // Copied before closing: an action that shows this dialog again makes OnShowCompleted reset the
  // member while the action is still running, and the local copy is not touched by that.
  const PanelAction action = _confirmCallBack;
  Close(true);
  if (action) action();
}

void ConfirmCancelPanel::OnCancelClicked() {
  const PanelAction action = _cancelCallBack;
  Close(true);
  if (action) action();
}

void ConfirmCancelPanel::OnMessage(std::string_view message) {
  if (message == "OnConfirmClicked") OnConfirmClicked();
  else if (message == "OnCancelClicked") OnCancelClicked();
}

void ConfirmCancelPanel::OnDeactivated() { zarn::ui::DialogRecorder::Closed(recordKey_); }

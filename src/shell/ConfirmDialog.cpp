/*
 * Turns a confirm dialog's parameters into one recorder entry, filling in default captions and
 * adding the second button unless oneButton is set; neither action is run.
 */
#include "shell/ConfirmDialog.h"

#include "platform/ui/DialogRecorder.h"

#include <utility>
#include <vector>

namespace ZarnGamePlay {

void RecordConfirmDialog(ConfirmDialog dialog) {
  std::vector<std::string> buttons{dialog.confirmLabel.empty() ? "Confirm" : dialog.confirmLabel};
  if (!dialog.oneButton) buttons.push_back(dialog.cancelLabel.empty() ? "Cancel" : dialog.cancelLabel);
  zarn::ui::DialogRecorder::Shown({std::move(dialog.key), std::move(dialog.message), std::move(buttons)});
}

}  // namespace ZarnGamePlay

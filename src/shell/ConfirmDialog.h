#pragma once
// The parameters of the confirm dialog, in the panel's own order, as every
// module that asks for it passes them. An empty label keeps the dialog's
// default one; either button closes the dialog and then runs its action, if
// any.
#include <functional>
#include <string>

namespace ZarnGamePlay {

struct ConfirmDialog {
  std::string message;
  std::function<void()> confirm;
  std::function<void()> cancel;
  std::string confirmLabel;
  std::string cancelLabel;
  bool oneButton = false;
  std::string key;  // the message's text key; empty for a literal message
};

// Records the dialog as shown (zarn::ui::DialogRecorder), for a client whose
// panel manager cannot show it yet: its key, text and button captions (an
// empty one as "Confirm" or "Cancel").
void RecordConfirmDialog(ConfirmDialog dialog);

}  // namespace ZarnGamePlay

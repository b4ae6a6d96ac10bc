#pragma once
// The dialogs the game asks to show. A headless run draws nothing, so each
// dialog is recorded when shown: written to the log (message level) and told
// to the listener, which the client uses to print it; the last one shown stays
// open until it is closed, so a run that ends while a dialog waits for a
// button can say which. Main thread only.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::ui {

struct ShownDialog {
  std::string key;                   // the text key ("ui_reconnect_network"); empty for a literal text
  std::string text;                  // the text as shown; may be empty when the key is set
  std::vector<std::string> buttons;  // the button captions, in panel order
};

class DialogRecorder {
public:
  static void Shown(ShownDialog dialog);
  // The open dialog's button was pressed (or the panel was taken away).
  static void Closed();
  // The same, only when the open dialog's key is `key`.
  static void Closed(std::string_view key);
  [[nodiscard]] static const std::optional<ShownDialog>& Open();
  // dialog "key": "text" [Button] [Button] (without the key, or the text,
  // when it is empty)
  [[nodiscard]] static std::string Describe(const ShownDialog& dialog);
  // Told every dialog as it is shown; empty for none.
  static void SetListener(std::function<void(const ShownDialog&)> listener);
  // No open dialog, no listener (tests).
  static void Reset();
};

}  // namespace zarn::ui

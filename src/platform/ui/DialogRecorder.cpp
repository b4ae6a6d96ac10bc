/*
 * Keeps one shared record of the dialog now open. Showing a dialog logs it, replaces whatever was
 * still recorded and then tells the listener; closing empties the record, either always or only
 * when the key matches.
 */
#include "platform/ui/DialogRecorder.h"

#include "platform/engine/Log.h"

namespace zarn::ui {
namespace {

struct Recorder {
  std::optional<ShownDialog> open;
  std::function<void(const ShownDialog&)> listener;
};

Recorder& TheRecorder() {
  static Recorder recorder;
  return recorder;
}

}  // namespace

void DialogRecorder::Shown(ShownDialog dialog) {
  auto& recorder = TheRecorder();
  zarn::engine::Log::Message("{}", Describe(dialog));
  // Moved only after Describe has read it; the listener then sees the stored dialog, a reference
  // that holds until the record is closed or replaced.
  recorder.open = std::move(dialog);
  if (recorder.listener) recorder.listener(*recorder.open);
}

void DialogRecorder::Closed() { TheRecorder().open.reset(); }

void DialogRecorder::Closed(std::string_view key) {
  auto& open = TheRecorder().open;
  if (open && open->key == key) open.reset();
}

const std::optional<ShownDialog>& DialogRecorder::Open() { return TheRecorder().open; }

std::string DialogRecorder::Describe(const ShownDialog& dialog) {
  std::string out = "dialog";
  if (!dialog.key.empty()) out += " \"" + dialog.key + "\"" + (dialog.text.empty() ? "" : ":");
  // Also taken when key and text are both empty, which gives dialog "".
  if (!dialog.text.empty() || dialog.key.empty()) out += " \"" + dialog.text + "\"";
  for (const auto& button : dialog.buttons) out += " [" + button + "]";
  return out;
}

void DialogRecorder::SetListener(std::function<void(const ShownDialog&)> listener) {
  TheRecorder().listener = std::move(listener);
}

void DialogRecorder::Reset() { TheRecorder() = Recorder{}; }

}  // namespace zarn::ui

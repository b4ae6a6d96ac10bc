/*
 * Collects labels in one shared list. The first label of a new frame empties the list, so a frame
 * without labels leaves the earlier ones readable.
 */
#include "platform/engine/ScreenGUI.h"

#include "platform/engine/Time.h"

namespace zarn::engine {
namespace {

struct Drawn {
  // No frame drawn yet; Clear returns to this state.
  int frame = -1;
  std::vector<ScreenLabel> labels;
};

Drawn& State() {
  static Drawn drawn;
  return drawn;
}

}  // namespace

void ScreenGUI::Label(const Rect& rect, std::string text) {
  auto& drawn = State();
  if (drawn.frame != Time::FrameCount()) {
    drawn.frame = Time::FrameCount();
    drawn.labels.clear();
  }
  drawn.labels.push_back({rect, std::move(text)});
}

const std::vector<ScreenLabel>& ScreenGUI::Labels() { return State().labels; }

void ScreenGUI::Clear() { State() = {}; }

}  // namespace zarn::engine

/*
 * Holds the widget's state in one function-local static that the setters write and the getters
 * read, with no locking.
 */
#include "platform/device/CommunityWidget.h"

namespace zarn::device {
namespace {

struct Widget {
  bool shown = false;
  bool keepShown = false;
  int starts = 0;
  int stops = 0;
};

Widget& TheWidget() noexcept {
  static Widget widget;
  return widget;
}

}  // namespace

void CommunityWidget::StartWidget() noexcept {
  TheWidget().shown = true;
  // Counts calls, not changes of state: two starts followed by one stop leave the widget hidden
  // with counts of 2 and 1.
  ++TheWidget().starts;
}

void CommunityWidget::StopWidget() noexcept {
  TheWidget().shown = false;
  ++TheWidget().stops;
}

// Only stores the flag; StopWidget hides the widget whatever its value.
void CommunityWidget::SetKeepShownOnUnload(bool keep) noexcept { TheWidget().keepShown = keep; }
bool CommunityWidget::IsShown() noexcept { return TheWidget().shown; }
bool CommunityWidget::KeepsShownOnUnload() noexcept { return TheWidget().keepShown; }
int CommunityWidget::StartCount() noexcept { return TheWidget().starts; }
int CommunityWidget::StopCount() noexcept { return TheWidget().stops; }
void CommunityWidget::Reset() noexcept { TheWidget() = {}; }

}  // namespace zarn::device

#pragma once
// A text dump of the widget tree, for people and tests to see what the screens
// show. One line per scene object that carries toolkit components, walking
// the roots in creation order, each depth first in child order:
//
//   <path> <kinds> active=<0|1> [alpha=<a> depth=<d>]<details>
//
// `kinds` joins the dump kinds of the object's toolkit components with "+"
// in component order ("sprite+button"); alpha and depth are those of its
// widget, or of its panel when it has no widget; the details are each
// component's own (text="...", sprite="atlas/name", value=...). Numbers are
// printed with two decimals, an exact half going to the even digit. An
// inactive object gets its line (active=0) but its children are left out;
// objects without toolkit components get no line, their children still do.
// The same tree gives the same text on every run.
#include <string>

namespace zarn::ui {

// What a toolkit component shows in the dump.
class UIDumpable {
public:
  virtual ~UIDumpable() = default;
  [[nodiscard]] virtual const char* Kind() const noexcept = 0;
  virtual void DumpDetails(std::string& out) const {}
};

// The dump of every loaded object of the current engine ("" without one).
[[nodiscard]] std::string DumpWidgetTree();

// A number as the dump prints it: fixed, two decimals (an exact half to the
// even digit), never "-0.00".
[[nodiscard]] std::string FormatForDump(float value);

}  // namespace zarn::ui

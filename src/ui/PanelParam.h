#pragma once
// One element of a panel's parameter array, as the panel manager and the
// scripts pass them: nothing (nil), a boolean, an integer (enumeration values
// such as a panel's mode travel as their numbers), another number, a text, a
// table (a JSON value: a server reply, a list of numbers) or an action (a
// dialog's button).
#include "platform/io/Json.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ZarnGameUI {

// Something a panel runs, such as the confirm dialog's button. Copies run the
// same action and compare equal; an empty one runs nothing.
class PanelAction {
public:
  PanelAction() = default;
  explicit PanelAction(std::function<void()> run)
      : run_(run ? std::make_shared<const std::function<void()>>(std::move(run)) : nullptr) {}

  [[nodiscard]] explicit operator bool() const noexcept { return run_ != nullptr; }
  void operator()() const {
    if (run_) (*run_)();
  }
  friend bool operator==(const PanelAction&, const PanelAction&) = default;

private:
  std::shared_ptr<const std::function<void()>> run_;
};

using PanelParam = std::variant<std::monostate, bool, std::int64_t, double, std::string, zarn::io::Json, PanelAction>;
using PanelParams = std::vector<PanelParam>;

// The element as an integer: an integer, or another number cut toward zero;
// absent for anything else.
[[nodiscard]] inline std::optional<std::int64_t> AsInteger(const PanelParam& param) {
  if (const auto* i = std::get_if<std::int64_t>(&param)) return *i;
  if (const auto* d = std::get_if<double>(&param); d && *d > -9.2e18 && *d < 9.2e18) return static_cast<std::int64_t>(*d);
  return std::nullopt;
}

// A JSON value as a parameter: null as nothing, scalars as themselves, objects
// and arrays as a table.
[[nodiscard]] PanelParam ToPanelParam(const zarn::io::Json& value);
[[nodiscard]] PanelParams ToPanelParams(const std::vector<zarn::io::Json>& values);
// The parameters as one line of text for the record of shown panels: texts as
// they are, numbers and booleans written out, tables as JSON, actions as
// "(action)", nothing as "nil"; separated by spaces.
[[nodiscard]] std::string DescribeParams(const PanelParams& params);

}  // namespace ZarnGameUI

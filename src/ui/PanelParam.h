#pragma once
// One element of a panel's parameter array, as the panel manager and the
// scripts pass them: nothing (nil), a boolean, an integer (enumeration values
// such as a panel's mode travel as their numbers), another number or a text.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ZarnGameUI {

using PanelParam = std::variant<std::monostate, bool, std::int64_t, double, std::string>;
using PanelParams = std::vector<PanelParam>;

// The element as an integer: an integer, or another number cut toward zero;
// absent for anything else.
[[nodiscard]] inline std::optional<std::int64_t> AsInteger(const PanelParam& param) {
  if (const auto* i = std::get_if<std::int64_t>(&param)) return *i;
  if (const auto* d = std::get_if<double>(&param); d && *d > -9.2e18 && *d < 9.2e18) return static_cast<std::int64_t>(*d);
  return std::nullopt;
}

}  // namespace ZarnGameUI

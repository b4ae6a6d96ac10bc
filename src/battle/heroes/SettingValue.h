#pragma once
// A global setting read by name for a formula that cannot go on without it.
#include <optional>
#include <string_view>

namespace ZarnGamePlay {

// The setting's value; none, with a log line, when the settings table lacks it.
[[nodiscard]] std::optional<float> SettingValue(std::string_view name);

}  // namespace ZarnGamePlay

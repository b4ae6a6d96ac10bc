#pragma once
// The texts of the update panel's progress, size and speed labels. Sizes and
// speeds are localised keys whose placeholders {1} and {2} take the numbers
// (DescriptionFormatter).
#include "config/DescriptionFormatter.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace ZarnAux {

// The localised text of the key with {1} and {2} filled.
[[nodiscard]] std::string UpdateText(std::string_view key, FormatArg first = nullptr, FormatArg second = nullptr);

// value × 100 rounded to a whole number, at least two digits, then "%":
// 0.05 → "05%", 0.5 → "50%", 1 → "100%".
[[nodiscard]] std::string PercentText(double value);
// value × 100 with two decimals, then "%": 0.1234 → "12.34%".
[[nodiscard]] std::string PercentTextF2(double value);
// value × 100 cut to its whole part, then "%": 0.999 → "99%".
[[nodiscard]] std::string PercentTextWhole(double value);
// The share of table files done while more than one is fetched: stops at 0.99
// until the last file has completed.
[[nodiscard]] float TableFilesProgress(int fileIndex, int fileCount);

// Chosen by the total: up to 1000 bytes "ui_update_downloadSize2" with the
// numbers as they are; above 1048576 "ui_update_downloadSize1" in MB with two
// decimals; otherwise "ui_update_downloadSize2" in KB with two decimals.
[[nodiscard]] std::string GetTransferProgressString(double current, double total);
// Below 1001 bytes "ui_update_downloadSpeed3" with the whole number; above
// 1048576 "ui_update_downloadSpeed" in MB with two decimals; otherwise
// "ui_update_downloadSpeed2" in KB with two decimals.
[[nodiscard]] std::string GetTransferSpeedString(std::int64_t bytes);

}  // namespace ZarnAux

/*
 * Turns update progress, sizes and speeds into display text. Sizes and speeds first pick a unit by
 * threshold, then pass their numbers through UpdateText to the formatter singleton as localised
 * text. Percentages are formatted here directly, without a key.
 */
#include "update/UpdateTexts.h"

#include <fmt/core.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace ZarnAux {

namespace {

constexpr double kKilo = 1024.0;
constexpr double kMega = 1048576.0;

std::string F2(double value) { return fmt::format("{:.2f}", value); }

}  // namespace

std::string UpdateText(std::string_view key, FormatArg first, FormatArg second) {
  const std::array<FormatArg, 2> args{std::move(first), std::move(second)};
  return DescriptionFormatter::Instance().DescFormat(key, args);
}

std::string PercentText(double value) {
  // Halves round away from zero, as the percent format of the texts does.
  const double whole = std::round(value * 100.0);
  // Rounding -0.001 × 100 gives negative zero, which would print with a minus sign; comparing
  // equal to 0.0 replaces it with plain zero, so the text is "00%".
  return fmt::format("{:02.0f}%", whole == 0.0 ? 0.0 : whole);
}

std::string PercentTextF2(double value) { return F2(value * 100.0) + "%"; }

std::string PercentTextWhole(double value) { return fmt::format("{}%", static_cast<long long>(value * 100.0)); }

float TableFilesProgress(int fileIndex, int fileCount) {
  // Guards the division when there are no files.
  if (fileCount <= 0) return 0.0f;
  // File 3 of 4 gives 0.75; 4 of 4 would give 1 and is held at 0.99.
  return std::min(static_cast<float>(fileIndex) / static_cast<float>(fileCount), 0.99f);
}

std::string GetTransferProgressString(double current, double total) {
  if (total <= 1000.0) return UpdateText("ui_update_downloadSize2", current, total);
  // The total picks the unit for both numbers, so they stay comparable. The comparison is strict:
  // a total of exactly 1048576 falls through and reads 1024.00.
  if (total > kMega) return UpdateText("ui_update_downloadSize1", F2(current / kMega), F2(total / kMega));
  return UpdateText("ui_update_downloadSize2", F2(current / kKilo), F2(total / kKilo));
}

std::string GetTransferSpeedString(std::int64_t bytes) {
  if (bytes < 1001) return UpdateText("ui_update_downloadSpeed3", bytes);
  if (static_cast<double>(bytes) > kMega) return UpdateText("ui_update_downloadSpeed", F2(static_cast<double>(bytes) / kMega));
  return UpdateText("ui_update_downloadSpeed2", F2(static_cast<double>(bytes) / kKilo));
}

}  // namespace ZarnAux

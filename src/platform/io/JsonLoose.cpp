/*
 * Reads numbers and flags out of JSON values that may hold them as text, floats or 0/1. The 64-bit
 * read tries the strict JsonAs first, then text as an integer, then a double that must be whole
 * and in range. The int and truncating reads build on it, so its range check serves them too. A
 * value that does not fit gives nothing.
 */
#include "platform/io/JsonLoose.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace zarn::io {
namespace {

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::optional<double> DoubleOfText(std::string_view text) {
  text = Trimmed(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up, so "12abc" fails; from_chars also accepts "inf" and "nan",
  // which isfinite turns away.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

}  // namespace

template <>
std::optional<std::int64_t> JsonLooseAs<std::int64_t>(const Json& value) {
  if (auto exact = JsonAs<std::int64_t>(value)) return exact;
  if (value.is_string()) {
    // Read as an integer before any double, which would round digits above 2^53; "200.0" stops at
    // the point and goes on to the double below.
    std::string_view text = Trimmed(value.get_ref<const std::string&>());
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::int64_t whole = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), whole);
    if (!text.empty() && ec == std::errc() && end == text.data() + text.size()) return whole;
  }
  const auto number = value.is_number_float() ? std::optional<double>(value.get<double>())
                      : value.is_string()     ? DoubleOfText(value.get_ref<const std::string&>())
                                              : std::nullopt;
  // 2^63 is the first double above the range.
  if (!number || *number != std::trunc(*number) || *number < -9223372036854775808.0 || *number >= 9223372036854775808.0)
    return std::nullopt;
  return static_cast<std::int64_t>(*number);
}

template <>
std::optional<int> JsonLooseAs<int>(const Json& value) {
  const auto wide = JsonLooseAs<std::int64_t>(value);
  // Checked while still 64 bits wide: 3000000000 gives nothing instead of wrapping.
  if (!wide || *wide < std::numeric_limits<int>::min() || *wide > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(*wide);
}

template <>
std::optional<double> JsonLooseAs<double>(const Json& value) {
  if (value.is_number()) return value.get<double>();
  if (value.is_string()) return DoubleOfText(value.get_ref<const std::string&>());
  return std::nullopt;
}

template <>
std::optional<bool> JsonLooseAs<bool>(const Json& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) {
    const double number = value.get<double>();
    if (number == 0) return false;
    if (number == 1) return true;
  }
  return std::nullopt;
}

std::optional<std::int64_t> JsonLooseTruncated(const Json& value) {
  if (auto whole = JsonLooseAs<std::int64_t>(value)) return whole;
  const auto number = JsonLooseAs<double>(value);
  if (!number || !std::isfinite(*number)) return std::nullopt;
  // Goes back through the 64-bit read for its range check: 12.9 becomes 12, -2.5 becomes -2, and
  // 1e19 gives nothing.
  return JsonLooseAs<std::int64_t>(Json(std::trunc(*number)));
}

}  // namespace zarn::io

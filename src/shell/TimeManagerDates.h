#pragma once
// Date-time texts of the server clock: the date formats that the scripts pass
// and the date texts of the configuration tables. Everything is computed from
// the civil calendar, whatever the machine's locale and time zone; month and
// day names and the AM/PM designators are the invariant English ones.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace ZarnGamePlay {

class TimeManagerDates {
public:
  using LocalMilliseconds = std::chrono::local_time<std::chrono::milliseconds>;

  // A wall-clock time of the server's zone as text. `format` is a custom date
  // format (yyyy, yy, M, MM, MMM, MMMM, d, dd, ddd, dddd, H, HH, h, hh, m, mm,
  // s, ss, f to fffffff, F to FFFFFFF, t, tt, z, zz, zzz, K, g, the separators
  // ':' and '/', 'quoted' and "quoted" literals, \ before a literal character,
  // % before a lone letter); a format of one character is a standard format
  // (d, D, f, F, g, G, m, M, o, O, r, R, s, t, T, u, U, y, Y) and the empty
  // format is G. The z letters show `utcOffsetSeconds`. Throws
  // std::invalid_argument for a malformed format and std::out_of_range for a
  // time outside the years 1 to 9999.
  [[nodiscard]] static std::string Format(LocalMilliseconds time, std::string_view format, int utcOffsetSeconds);

  // Reads "yyyy-M-d" or "yyyy/M/d", optionally followed (after spaces or a
  // 'T') by a time of day "H:m" or "H:m:s", whose seconds may carry a fraction
  // that is dropped. Surrounding spaces are allowed. Nothing when the text is
  // not such a date or names no real day or time.
  [[nodiscard]] static std::optional<std::chrono::local_seconds> Parse(std::string_view text);

  // Throws std::out_of_range for a time outside the years 1 to 9999.
  static void CheckRange(LocalMilliseconds time);
};

}  // namespace ZarnGamePlay

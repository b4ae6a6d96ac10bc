/*
 * Turns wall-clock times into text and text into times by civil-calendar arithmetic alone. To
 * format, a pattern is chosen (a one-character format is looked up, a longer one is used as it
 * stands), the year range is checked, the time is split once into fields, and the pattern is
 * walked run by run, appending to one string. To parse, small readers move a shared position
 * through the text, and the first mismatch ends the attempt with an empty result. Bad formats
 * throw; bad texts do not.
 */
#include "shell/TimeManagerDates.h"

#include <fmt/core.h>

#include <cstdlib>
#include <stdexcept>

namespace ZarnGamePlay {

using namespace std::chrono;

namespace {

constexpr std::string_view kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                            "July",    "August",   "September", "October", "November", "December"};
constexpr std::string_view kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// The patterns of the standard formats, as the invariant culture writes them.
std::string_view StandardPattern(char letter) {
  switch (letter) {
    case 'd': return "MM/dd/yyyy";
    case 'D': return "dddd, dd MMMM yyyy";
    case 'f': return "dddd, dd MMMM yyyy HH:mm";
    case 'F': return "dddd, dd MMMM yyyy HH:mm:ss";
    case 'g': return "MM/dd/yyyy HH:mm";
    case 'G': return "MM/dd/yyyy HH:mm:ss";
    case 'm': case 'M': return "MMMM dd";
    // The closing K writes nothing, so the text ends after the seven fraction digits.
    case 'o': case 'O': return "yyyy'-'MM'-'dd'T'HH':'mm':'ss'.'fffffffK";
    case 'r': case 'R': return "ddd, dd MMM yyyy HH':'mm':'ss 'GMT'";
    case 's': return "yyyy'-'MM'-'dd'T'HH':'mm':'ss";
    case 't': return "HH:mm";
    case 'T': return "HH:mm:ss";
    case 'u': return "yyyy'-'MM'-'dd HH':'mm':'ss'Z'";
    // The same pattern as F; the difference is that Format first moves the time to UTC.
    case 'U': return "dddd, dd MMMM yyyy HH:mm:ss";
    case 'y': case 'Y': return "yyyy MMMM";
    default: throw std::invalid_argument(fmt::format("\"{}\" is not a standard date format", letter));
  }
}

[[noreturn]] void Malformed(std::string_view format, std::string_view why) {
  throw std::invalid_argument(fmt::format("date format \"{}\": {}", format, why));
}

// The broken-down fields of a wall-clock time.
struct Civil {
  int year, month, day, weekday, hour, minute, second;
  long long ticks;  // 100-ns units within the second
};

Civil Split(TimeManagerDates::LocalMilliseconds t) {
  // Rounding down, not towards zero, keeps the time of day non-negative before 1970: -1 ms falls
  // on 1969-12-31 at 23:59:59.999.
  const auto day = floor<days>(t);
  const year_month_day ymd{day};
  const hh_mm_ss<milliseconds> hms{t - day};
  // The weekday counts from Sunday = 0, the order of kDayNames. Milliseconds times 10000 give
  // ticks, so 45 ms becomes 450000.
  return {static_cast<int>(ymd.year()),      static_cast<int>(static_cast<unsigned>(ymd.month())),
          static_cast<int>(static_cast<unsigned>(ymd.day())),
          static_cast<int>(weekday{day}.c_encoding()),
          static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
          static_cast<int>(hms.seconds().count()), hms.subseconds().count() * 10000};
}

// The width is a zero-padded minimum and cuts nothing off: 7 at width 2 gives 07, 2024 at width 3
// stays 2024.
void AppendDigits(std::string& out, long long value, int width) { out += fmt::format("{:0{}}", value, width); }

// Holds a reference to the fields and a view of the caller's format, so both must outlive it. The
// full format is kept for error messages, because Run may be working on a one-letter slice.
class CustomFormatter {
public:
  CustomFormatter(const Civil& c, int offsetSeconds, std::string_view whole)
      : c_(c), offset_(offsetSeconds), whole_(whole) {}

  void Run(std::string_view format, std::string& out) const {
    std::size_t i = 0;
    while (i < format.size()) {
      const char ch = format[i];
      // n is the length of the run of equal characters and also the distance the loop moves on;
      // cases that use up a different amount overwrite it.
      std::size_t n = 1;
      while (i + n < format.size() && format[i + n] == ch) ++n;
      const int len = static_cast<int>(n);
      switch (ch) {
        case 'y':
          // Up to two letters show the year within its century, so 2005 gives 5 or 05; longer runs
          // pad the full year, so yyyyy gives 02005.
          if (len <= 2) AppendDigits(out, c_.year % 100, len);
          else AppendDigits(out, c_.year, len);
          break;
        case 'M':
          // Month 9 gives 9, 09, Sep and September for one to four letters; longer runs also give
          // the full name.
          if (len <= 2) AppendDigits(out, c_.month, len);
          else out += Name(kMonthNames[c_.month - 1], len);
          break;
        case 'd':
          if (len <= 2) AppendDigits(out, c_.day, len);
          else out += Name(kDayNames[c_.weekday], len);
          break;
        // Hours 0 and 12 both show as 12, and 15 shows as 3. Runs longer than two letters are used
        // up whole but print as two.
        case 'h': AppendDigits(out, c_.hour % 12 == 0 ? 12 : c_.hour % 12, std::min(len, 2)); break;
        case 'H': AppendDigits(out, c_.hour, std::min(len, 2)); break;
        case 'm': AppendDigits(out, c_.minute, std::min(len, 2)); break;
        case 's': AppendDigits(out, c_.second, std::min(len, 2)); break;
        case 'f': case 'F': Fraction(ch, len, out); break;
        case 't': {
          const std::string_view designator = c_.hour < 12 ? "AM" : "PM";
          out += len == 1 ? designator.substr(0, 1) : designator;
          break;
        }
        case 'z': Offset(len, out); break;
        case 'K': break;  // the time carries no zone of its own
        case 'g': out += "A.D."; break;
        case ':': case '/': n = 1; out += ch; break;
        case '\'': case '"': n = Quoted(format, i, out); break;
        // The letter runs as a pattern of its own, so %d gives the day number, where the format d
        // alone means a standard pattern. A quote or backslash after % is refused, since the slice
        // ends with it.
        case '%':
          if (i + 1 >= format.size() || format[i + 1] == '%') Malformed(whole_, "'%' must precede a format letter");
          Run(format.substr(i + 1, 1), out);
          n = 2;
          break;
        case '\\':
          if (i + 1 >= format.size()) Malformed(whole_, "'\\' at the end");
          out += format[i + 1];
          n = 2;
          break;
        default:
          n = 1;
          out += ch;
          break;
      }
      i += n;
    }
  }

private:
  static std::string_view Name(std::string_view full, int len) { return len == 3 ? full.substr(0, 3) : full; }

  void Fraction(char ch, int len, std::string& out) const {
    // The ticks hold exactly seven decimal digits of a second.
    if (len > 7) Malformed(whole_, "more than seven fraction digits");
    long long digits = c_.ticks;
    // Each missing letter cuts one digit: 45 ms is 450000 ticks, and fff divides by ten four
    // times, leaving 45, written 045.
    for (int k = len; k < 7; ++k) digits /= 10;
    if (ch == 'f') {
      AppendDigits(out, digits, len);
      return;
    }
    std::string text = fmt::format("{:0{}}", digits, len);
    while (!text.empty() && text.back() == '0') text.pop_back();
    // When F drops all digits, the point before them goes too: ss.FFF at exactly 7 seconds gives
    // 07.
    if (text.empty() && !out.empty() && out.back() == '.') out.pop_back();
    out += text;
  }

  void Offset(int len, std::string& out) const {
    // The sign is written separately, so the division works on a positive value: -19800 seconds is
    // 330 minutes, giving -5, -05 or -05:30.
    const int minutes = std::abs(offset_) / 60;
    out += offset_ < 0 ? '-' : '+';
    if (len <= 2) AppendDigits(out, minutes / 60, len);
    else out += fmt::format("{:02}:{:02}", minutes / 60, minutes % 60);
  }

  // A quoted literal from position i; gives the number of format characters used.
  std::size_t Quoted(std::string_view format, std::size_t i, std::string& out) const {
    const char quote = format[i];
    std::size_t k = i + 1;
    while (k < format.size() && format[k] != quote) {
      if (format[k] == '\\') {
        if (++k >= format.size()) Malformed(whole_, "'\\' at the end");
      }
      out += format[k++];
    }
    if (k >= format.size()) Malformed(whole_, "a quoted text is not closed");
    // Both quotes count: 'GMT' starting at 0 closes at k = 4 and uses 5 characters.
    return k + 1 - i;
  }

  const Civil& c_;
  int offset_;
  std::string_view whole_;
};

// Reads 1 to maxDigits decimal digits at pos.
std::optional<int> ReadNumber(std::string_view text, std::size_t& pos, int maxDigits) {
  // Callers ask for at most seven digits, so value fits an int. Further digits stay unread for the
  // caller's next check to refuse.
  int value = 0, count = 0;
  while (pos < text.size() && count < maxDigits && text[pos] >= '0' && text[pos] <= '9') {
    value = value * 10 + (text[pos++] - '0');
    ++count;
  }
  if (count == 0) return std::nullopt;
  return value;
}

// Leaves pos alone on a mismatch, which lets Parse also use it to probe for optional parts.
bool Expect(std::string_view text, std::size_t& pos, char ch) {
  if (pos >= text.size() || text[pos] != ch) return false;
  ++pos;
  return true;
}

std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

void TimeManagerDates::CheckRange(LocalMilliseconds time) {
  static constexpr LocalMilliseconds kFirst{local_days{year{1} / January / 1}};
  // The end is exclusive, so the last millisecond of the year 9999 still passes.
  static constexpr LocalMilliseconds kEnd{local_days{year{10000} / January / 1}};
  if (time < kFirst || time >= kEnd) throw std::out_of_range("the date lies outside the years 1 to 9999");
}

std::string TimeManagerDates::Format(LocalMilliseconds time, std::string_view format, int utcOffsetSeconds) {
  std::string_view pattern = format;
  if (format.size() <= 1) {
    const char letter = format.empty() ? 'G' : format[0];
    pattern = StandardPattern(letter);
    // Must come before the range check and the split, since it can change the date: 02:00 at
    // offset 19800 becomes 20:30 of the previous day.
    if (letter == 'U') time -= seconds{utcOffsetSeconds};  // universal time
  }
  CheckRange(time);
  const Civil civil = Split(time);
  std::string out;
  CustomFormatter(civil, utcOffsetSeconds, format).Run(pattern, out);
  return out;
}

std::optional<local_seconds> TimeManagerDates::Parse(std::string_view text) {
  text = Trim(text);
  std::size_t pos = 0;
  const auto y = ReadNumber(text, pos, 4);
  if (!y || pos >= text.size() || (text[pos] != '-' && text[pos] != '/')) return std::nullopt;
  // Remembered so that both separators must match; 2024-5/6 is refused.
  const char separator = text[pos++];
  const auto mo = ReadNumber(text, pos, 2);
  if (!mo || !Expect(text, pos, separator)) return std::nullopt;
  const auto d = ReadNumber(text, pos, 2);
  if (!d) return std::nullopt;
  const year_month_day date{year{*y}, month{static_cast<unsigned>(*mo)}, day{static_cast<unsigned>(*d)}};
  // ok() checks the day against the month's length and leap years: 2024-02-29 passes, 2023-02-29
  // does not.
  if (*y < 1 || !date.ok()) return std::nullopt;

  int hour = 0, minute = 0, second = 0;
  // The text was trimmed, so whatever follows the day must be a time of day; a bare date means
  // midnight.
  if (pos < text.size()) {
    if (text[pos] == 'T') {
      ++pos;
    } else {
      while (pos < text.size() && text[pos] == ' ') ++pos;
    }
    const auto h = ReadNumber(text, pos, 2);
    if (!h || !Expect(text, pos, ':')) return std::nullopt;
    const auto mi = ReadNumber(text, pos, 2);
    if (!mi) return std::nullopt;
    hour = *h;
    minute = *mi;
    if (Expect(text, pos, ':')) {
      const auto s = ReadNumber(text, pos, 2);
      if (!s) return std::nullopt;
      second = *s;
      // An eighth fraction digit would stay unread and fail the end-of-text check below.
      if (Expect(text, pos, '.') && !ReadNumber(text, pos, 7)) return std::nullopt;
    }
    if (pos != text.size() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
  }
  return local_days{date} + hours{hour} + minutes{minute} + seconds{second};
}

}  // namespace ZarnGamePlay

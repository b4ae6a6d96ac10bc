/*
 * Converts a date cell to a UTC time stamp: empty text gives none, unreadable text throws, and a
 * parsed date is shifted by the server's offset.
 */
#include "records/RecordTime.h"

#include "records/RecordErrors.h"

#include "shell/TimeManagerDates.h"

#include <fmt/format.h>

namespace ZarnGamePlay {

RecordTime ReadTimeCell(const RecordRow& row, int column, std::string_view columnName, int utcOffsetSeconds) {
  const std::string text = row.Text(column);
  if (text.empty()) return {};
  const auto wallClock = TimeManagerDates::Parse(text);
  if (!wallClock) throw MalformedCell(fmt::format("{}, {}: \"{}\" is not a date", row.Name(), columnName, text));
  // With an offset of 28800, "1970-01-02" parses to 86400 and gives 57600.
  return {wallClock->time_since_epoch().count() - utcOffsetSeconds};
}

}  // namespace ZarnGamePlay

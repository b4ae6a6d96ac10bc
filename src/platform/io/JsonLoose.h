#pragma once
// Reads of values that other peers write loosely: a number sent as text
// ("3010"), an integer sent as a float (200.0), a flag sent as 0 or 1.
//
//   JsonLooseAs<int>:   an integer that fits, a float without a fractional
//                       part, or a text holding a decimal integer (surrounding
//                       spaces allowed);
//   JsonLooseAs<std::int64_t>: likewise;
//   JsonLooseAs<double>: any number, or a text holding a decimal number;
//   JsonLooseAs<bool>:  a bool, or the number 0 or 1.
//
// Anything else (a fraction where an integer is wanted, "12abc", null, an
// object) gives nothing, as the strict reads of Json.h do.
#include "platform/io/Json.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace zarn::io {

template <class T>
[[nodiscard]] std::optional<T> JsonLooseAs(const Json& value);

// Any number, or a text holding one, cut toward zero to a whole number (a
// time stamp sent with a fraction of a second); nothing out of range.
[[nodiscard]] std::optional<std::int64_t> JsonLooseTruncated(const Json& value);

template <class T>
[[nodiscard]] std::optional<T> JsonMemberLooseAs(const Json& value, std::string_view key) {
  const Json* member = JsonMember(value, key);
  return member ? JsonLooseAs<T>(*member) : std::nullopt;
}

}  // namespace zarn::io

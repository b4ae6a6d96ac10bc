#pragma once
// Parsing, writing and strictly typed reads of JSON values.
//
// Typed reads never convert between kinds: a member written as an integer
// cannot be read as a boolean, a string "5" is not the integer 5, and a float
// is not an integer. A read of the wrong kind, of a missing member or of a
// member of a non-object gives nothing, so the caller can fall back cleanly.
#include "platform/io/JsonFwd.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zarn::io {

// Nesting of more levels than this is refused by ParseJson: writing and copying values
// recurse, so outside bytes must not choose the depth.
inline constexpr int kMaxJsonDepth = 256;

// Parses a whole text (surrounding white space allowed). On failure gives
// nothing and, when asked, the parser's message.
[[nodiscard]] std::optional<Json> ParseJson(std::string_view text, std::string* error = nullptr);

// The compact text form (no spaces, members in order). Text that is not valid
// UTF-8 is written with replacement characters rather than failing.
[[nodiscard]] std::string DumpJson(const Json& value);

// The value as T when it is of T's own kind: bool, int (an integer that fits),
// std::int64_t, double (any number), std::string.
template <class T>
[[nodiscard]] std::optional<T> JsonAs(const Json& value);

// The member of an object, or null when value is not an object or lacks it.
[[nodiscard]] const Json* JsonMember(const Json& value, std::string_view key);

template <class T>
[[nodiscard]] std::optional<T> JsonMemberAs(const Json& value, std::string_view key) {
  const Json* member = JsonMember(value, key);
  return member ? JsonAs<T>(*member) : std::nullopt;
}

}  // namespace zarn::io

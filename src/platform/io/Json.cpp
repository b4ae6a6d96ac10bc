/*
 * Wraps nlohmann's parser and writer so that malformed or too deeply nested text comes back as an
 * empty result instead of an exception. The JsonAs specialisations check the stored kind before
 * reading, and the int one builds on the 64-bit one.
 */
#include "platform/io/Json.h"

#include <limits>

namespace zarn::io {
namespace {

// Thrown from the parser callback to abandon the parse; a type of its own keeps it apart from the
// library's exceptions.
struct TooDeep {};

}  // namespace

std::optional<Json> ParseJson(std::string_view text, std::string* error) {
  // The parser itself is iterative; the callback only watches the depth.
  auto watchDepth = [](int depth, Json::parse_event_t, Json&) {
    // The root is at depth 0, so depths 0 to 255 pass and a value at depth 256 stops the parse.
    // Returning false instead would merely drop the value and carry on.
    if (depth >= kMaxJsonDepth) throw TooDeep{};
    return true;
  };
  try {
    return Json::parse(text.begin(), text.end(), watchDepth);
  } catch (const Json::exception& e) {
    if (error) *error = e.what();
  } catch (const TooDeep&) {
    if (error) *error = "JSON nesting deeper than " + std::to_string(kMaxJsonDepth);
  }
  return std::nullopt;
}

std::string DumpJson(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

template <>
std::optional<bool> JsonAs<bool>(const Json& value) {
  if (!value.is_boolean()) return std::nullopt;
  return value.get<bool>();
}

template <>
std::optional<std::int64_t> JsonAs<std::int64_t>(const Json& value) {
  // The parser stores non-negative integers as unsigned, so they are range-checked first:
  // 9223372036854775808 gives nothing rather than wrapping to a negative number.
  if (value.is_number_unsigned()) {
    auto u = value.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  if (!value.is_number_integer()) return std::nullopt;
  return value.get<std::int64_t>();
}

template <>
std::optional<int> JsonAs<int>(const Json& value) {
  auto wide = JsonAs<std::int64_t>(value);
  // For example, 3000000000 fits 64 bits but not a 32-bit int, and gives nothing.
  if (!wide || *wide < std::numeric_limits<int>::min() || *wide > std::numeric_limits<int>::max())
    return std::nullopt;
  return static_cast<int>(*wide);
}

template <>
std::optional<double> JsonAs<double>(const Json& value) {
  // Integers are accepted too; beyond 2^53 they may be rounded.
  if (!value.is_number()) return std::nullopt;
  return value.get<double>();
}

template <>
std::optional<std::string> JsonAs<std::string>(const Json& value) {
  if (!value.is_string()) return std::nullopt;
  return value.get<std::string>();
}

// The pointer refers into value, so it must not outlive it. A member holding JSON null is found
// and gives a non-null pointer.
const Json* JsonMember(const Json& value, std::string_view key) {
  if (!value.is_object()) return nullptr;
  auto it = value.find(key);
  return it == value.end() ? nullptr : &*it;
}

}  // namespace zarn::io

#pragma once
// Fast parsing of JSON text into the client's value type, for hot paths
// (server replies and pushes, large stored documents).
//
// simdjson parses the bytes and the tree is built from its result. The
// accepted language and the resulting value are those of ParseJson (Json.h):
// members in text order, a repeated key keeps its first place and its last
// value, non-negative integers are unsigned (so is "-0", which ParseJson
// reads as a signed 0 of the same value), nesting is limited as ParseJson
// limits it. Text that simdjson refuses (and the rare numbers it does not
// take, such as integers past 64 bits) is handed to ParseJson, so a result or
// an error never depends on which parser ran.
//
// A FastJsonParser keeps simdjson's buffers between calls; it is not shared
// between threads. ParseJsonFast uses one parser per calling thread. Code that
// keeps shared nodes converts the result with JsonNode::FromJson.
#include "platform/io/JsonFwd.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zarn::io {

class FastJsonParser {
public:
  FastJsonParser();
  ~FastJsonParser();
  FastJsonParser(const FastJsonParser&) = delete;
  FastJsonParser& operator=(const FastJsonParser&) = delete;

  // The value of a whole text (surrounding white space allowed), or nothing
  // and, when asked, the reason.
  [[nodiscard]] std::optional<Json> Parse(std::string_view text, std::string* error = nullptr);

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Parse with this thread's parser.
[[nodiscard]] std::optional<Json> ParseJsonFast(std::string_view text, std::string* error = nullptr);

}  // namespace zarn::io

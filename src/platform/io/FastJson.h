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
#include "platform/io/JsonNode.h"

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
  // The same text built straight into the shared-node tree, without the
  // intermediate value: for large documents that are kept as shared nodes.
  [[nodiscard]] std::optional<JsonNode> ParseNode(std::string_view text, std::string* error = nullptr);

private:
  // Copies the text into the padded buffer and parses it; false when
  // simdjson refuses it.
  bool Load(std::string_view text);
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Parse with this thread's parser.
[[nodiscard]] std::optional<Json> ParseJsonFast(std::string_view text, std::string* error = nullptr);
[[nodiscard]] std::optional<JsonNode> ParseJsonNodeFast(std::string_view text, std::string* error = nullptr);

// Frees a parsed tree and leaves value null, in about half the time its
// destructor takes: the destructor first moves every node onto a heap stack
// (so that no tree is too deep for it), this frees each level from the
// bottom up. Levels deeper than the parsers allow are left to the destructor.
void ReleaseJson(Json& value) noexcept;

}  // namespace zarn::io

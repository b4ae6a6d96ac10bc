// JSON files from outside bytes (settings, version and package files): parsing
// must give a value or nothing, never crash; a parsed value must write and
// parse back to itself, typed reads of it must not throw, and the shared-node
// tree must take it over and give it back unchanged.
#include "platform/io/Json.h"
#include "platform/io/JsonNode.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto value = zarn::io::ParseJson(text);
  if (!value) return 0;

  std::string written = zarn::io::DumpJson(*value);
  auto again = zarn::io::ParseJson(written);
  // Text with invalid UTF-8 inside strings is written with replacement
  // characters, so only valid input must round-trip exactly.
  if (!again) std::abort();
  if (written.find("\xEF\xBF\xBD") == std::string::npos && *again != *value) std::abort();

  if (value->is_object()) {
    for (const auto& [key, member] : value->items()) {
      (void)zarn::io::JsonMemberAs<bool>(*value, key);
      (void)zarn::io::JsonMemberAs<int>(*value, key);
      (void)zarn::io::JsonMemberAs<std::int64_t>(*value, key);
      (void)zarn::io::JsonMemberAs<double>(*value, key);
      (void)zarn::io::JsonMemberAs<std::string>(*value, key);
      (void)member;
    }
  }

  auto node = zarn::io::JsonNode::FromJson(*value);
  if (node.ToJson() != *value) std::abort();
  return 0;
}

#include "battle/heroes/HeroJson.h"

#include "platform/io/Json.h"

#include <charconv>
#include <cmath>

namespace ZarnGamePlay {

// Read straight from the node's scalar, without AsDouble's optional or a copy
// of a text.
bool ReadJsonNumber(const zarn::io::JsonNode& node, double& number) {
  const zarn::io::Json& value = node.ScalarValue();
  if (value.is_number()) {
    number = value.get<double>();
    return true;
  }
  const auto* text = value.get_ptr<const zarn::io::Json::string_t*>();
  if (!text) return false;
  double parsed = 0;
  const char* first = text->data();
  const char* last = first + text->size();
  const auto [end, error] = std::from_chars(first, last, parsed);
  if (error != std::errc() || end != last || !std::isfinite(parsed)) return false;
  number = parsed;
  return true;
}

}  // namespace ZarnGamePlay

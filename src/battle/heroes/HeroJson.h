#pragma once
// Numbers of server records and player data as the hero core reads them: a
// JSON number, or a text holding one (the server writes some numbers as text).
#include "platform/io/JsonNode.h"

#include <optional>

namespace ZarnGamePlay {

// The value into number: true for a number or a numeric text, false (number
// unchanged) for anything else. JsonFloat and JsonInt are built on it inline,
// so that a hero record's fifty numbers read in a loop pass no optional
// through memory.
[[nodiscard]] bool ReadJsonNumber(const zarn::io::JsonNode& node, double& number);

// The value as a float; none for anything that is not a number or a numeric text.
[[nodiscard]] inline std::optional<float> JsonFloat(const zarn::io::JsonNode& node) {
  double number = 0;
  if (!ReadJsonNumber(node, number)) return std::nullopt;
  return static_cast<float>(number);
}

// The value as an int (a fraction truncated toward zero); none for anything
// that is not a number within int or a numeric text.
[[nodiscard]] inline std::optional<int> JsonInt(const zarn::io::JsonNode& node) {
  double number = 0;
  if (!ReadJsonNumber(node, number) || !(number > -2147483648.0 && number < 2147483648.0)) return std::nullopt;
  return static_cast<int>(number);
}

}  // namespace ZarnGamePlay

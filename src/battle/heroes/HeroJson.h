#pragma once
// Numbers of server records and player data as the hero core reads them: a
// JSON number, or a text holding one (the server writes some numbers as text).
#include "platform/io/JsonNode.h"

#include <optional>

namespace ZarnGamePlay {

// The value as a float; none for anything that is not a number or a numeric text.
[[nodiscard]] std::optional<float> JsonFloat(const zarn::io::JsonNode& node);
// The value as an int (a fraction truncated toward zero); none for anything
// that is not a number within int or a numeric text.
[[nodiscard]] std::optional<int> JsonInt(const zarn::io::JsonNode& node);

}  // namespace ZarnGamePlay

/*
 * Parses attribute indices from text keys and adds the scaled values of a map to an attribute
 * array, skipping keys that don't parse.
 */
#include "battle/heroes/AttributeMaps.h"

#include "battle/heroes/HeroAttributes.h"
#include "platform/engine/Log.h"

#include <charconv>

namespace ZarnGamePlay {

std::optional<int> DecimalKey(std::string_view key) noexcept {
  int value = 0;
  auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), value);
  // from_chars stops at the first character that doesn't fit, so the end test is what rejects
  // "12a". Empty text, " 1" and "+3" fail as errors, while "-3" parses as -3.
  if (error != std::errc() || end != key.data() + key.size()) return std::nullopt;
  return value;
}

void AddAttributeMap(std::vector<float>& array, const TableObject<float>& map, float times) {
  for (const auto& [key, value] : map) {
    if (auto index = DecimalKey(key)) AddAttribute(array, *index, value * times);
    else zarn::engine::Log::Warning("attribute map key \"{}\" is not an attribute index; ignored", key);
  }
}

}  // namespace ZarnGamePlay

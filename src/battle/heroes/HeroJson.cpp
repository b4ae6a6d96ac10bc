#include "battle/heroes/HeroJson.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace ZarnGamePlay {

namespace {

std::optional<double> JsonNumber(const zarn::io::JsonNode& node) {
  if (!node) return std::nullopt;
  if (auto value = node.AsDouble()) return value;
  if (auto value = node.AsInt64()) return static_cast<double>(*value);
  if (auto text = node.AsString()) {
    double value = 0;
    const char* first = text->data();
    const char* last = first + text->size();
    auto [end, error] = std::from_chars(first, last, value);
    if (error == std::errc() && end == last && std::isfinite(value)) return value;
  }
  return std::nullopt;
}

}  // namespace

std::optional<float> JsonFloat(const zarn::io::JsonNode& node) {
  const auto value = JsonNumber(node);
  if (!value) return std::nullopt;
  return static_cast<float>(*value);
}

std::optional<int> JsonInt(const zarn::io::JsonNode& node) {
  const auto value = JsonNumber(node);
  if (!value || !(std::fabs(*value) < 2147483648.0)) return std::nullopt;
  return static_cast<int>(std::trunc(*value));
}

}  // namespace ZarnGamePlay

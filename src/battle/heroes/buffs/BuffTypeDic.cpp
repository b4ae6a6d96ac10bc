/*
 * Reads elements of effect rows as ints and sorts effect codes into buff categories, where None
 * marks an unknown code.
 */
#include "battle/heroes/buffs/BuffTypeDic.h"

#include "platform/engine/Log.h"

#include <cmath>
#include <limits>

namespace ZarnGamePlay {

int IntElementOf(const EffectRow& row, std::size_t i, int fallback) noexcept {
  if (i >= row.size()) return fallback;
  const double value = std::trunc(row[i]);
  // Casting NaN or an out-of-range double to int is undefined, so both yield the fallback;
  // truncating first lets 2147483647.5 pass as 2147483647.
  if (!std::isfinite(value) || value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min()) {
    return fallback;
  }
  return static_cast<int>(value);
}

int EffectCodeOf(const EffectRow& row) noexcept { return IntElementOf(row, 0); }

bool BuffTypeDic::TryGetBuffType(int code, BuffTypes& category) noexcept {
  category = BuffEnum::CategoryOf(code);
  return category != BuffTypes::None;
}

// An unknown code is logged and gives nullopt; buffId serves only the message.
std::optional<BuffTypes> BuffTypeDic::GetBuffType(int code, int buffId) {
  BuffTypes category = BuffTypes::None;
  if (TryGetBuffType(code, category)) return category;
  zarn::engine::Log::Error("buff {}: effect code {} has no category; the row is skipped", buffId, code);
  return std::nullopt;
}

}  // namespace ZarnGamePlay

#include "battle/heroes/buffs/BuffTypeDic.h"

#include "platform/engine/Log.h"

#include <cmath>
#include <limits>

namespace ZarnGamePlay {

int EffectCodeOf(const EffectRow& row) noexcept {
  if (row.empty()) return 0;
  const double value = std::trunc(row[0]);
  if (!std::isfinite(value) || value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min()) {
    return 0;
  }
  return static_cast<int>(value);
}

bool BuffTypeDic::TryGetBuffType(int code, BuffTypes& category) noexcept {
  category = BuffEnum::CategoryOf(code);
  return category != BuffTypes::None;
}

std::optional<BuffTypes> BuffTypeDic::GetBuffType(int code, int buffId) {
  BuffTypes category = BuffTypes::None;
  if (TryGetBuffType(code, category)) return category;
  zarn::engine::Log::Error("buff {}: effect code {} has no category; the row is skipped", buffId, code);
  return std::nullopt;
}

}  // namespace ZarnGamePlay

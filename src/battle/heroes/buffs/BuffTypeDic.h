#pragma once
// The look-up of a buff effect row's category. A row is a list of reals whose
// element 0, truncated toward zero, is its BuffEffectType code; the category
// (BuffEnum) picks the handler table, the code the handler within it.
#include "records/vocabulary/BuffEnum.h"

#include <optional>
#include <vector>

namespace ZarnGamePlay {

using EffectRow = std::vector<double>;
using EffectRows = std::vector<EffectRow>;

// Element 0 of the row truncated toward zero; 0 for an empty row or an element
// that is not a finite number within the int range.
[[nodiscard]] int EffectCodeOf(const EffectRow& row) noexcept;
// Element `i` of the row; `fallback` when the row is shorter.
[[nodiscard]] inline double ElementOf(const EffectRow& row, std::size_t i, double fallback = 0) noexcept {
  return i < row.size() ? row[i] : fallback;
}
// Element `i` truncated toward zero, like the code; `fallback` when the row
// is shorter or the element is no finite number within the int range.
[[nodiscard]] int IntElementOf(const EffectRow& row, std::size_t i, int fallback = 0) noexcept;

class BuffTypeDic {
public:
  BuffTypeDic() = delete;
  // Number of codes with a category (every BuffEffectType but None).
  static constexpr int kCodeCount = 121;

  // Tolerant: whether the code has a category, and which; no report.
  [[nodiscard]] static bool TryGetBuffType(int code, BuffTypes& category) noexcept;
  // Strict: the category of a code that must have one. A code without one is
  // a configuration error: it is logged and the caller skips the row.
  [[nodiscard]] static std::optional<BuffTypes> GetBuffType(int code, int buffId);
};

}  // namespace ZarnGamePlay

#pragma once
// The packed condition cell of skills and buffs: row 0's first value says how
// the conditions combine, and each later row replaces the list of condition
// ids, so the last row wins.
#include "records/vocabulary/SkillEnum.h"
#include "records/RecordRow.h"

#include <string_view>
#include <vector>

namespace ZarnGamePlay {

struct ConditionRows {
  LogicalOperators type = LogicalOperators::None;  // None when the cell has no rows
  std::vector<int> conditions;                     // empty with fewer than two rows
};

// Reads the cell; an empty row 0 throws MalformedCell.
[[nodiscard]] ConditionRows ReadConditionRows(const RecordRow& row, std::string_view columnName, int column);

}  // namespace ZarnGamePlay

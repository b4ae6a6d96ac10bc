/*
 * Turns one packed condition cell into its combining operator and its list of condition ids.
 */
#include "records/ConditionRows.h"

#include "records/PackedCell.h"

namespace ZarnGamePlay {

ConditionRows ReadConditionRows(const RecordRow& row, std::string_view columnName, int column) {
  const std::vector<std::vector<int>> rows = row.Rows<int>(column);
  const PackedCell cell(row, columnName, rows);
  ConditionRows result;
  if (rows.empty()) return result;
  result.type = static_cast<LogicalOperators>(cell.At(0, 0));
  // Rows {{1}, {5, 6}, {7}} keep only {7}.
  if (rows.size() >= 2) result.conditions = rows.back();
  return result;
}

}  // namespace ZarnGamePlay

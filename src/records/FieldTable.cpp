/*
 * Joins prefix and id, as in "skill_base_name_1001", and returns the formatter's text for that
 * key.
 */
#include "records/FieldTable.h"

#include "config/DescriptionFormatter.h"

namespace ZarnGamePlay::field {

std::string LocalTextOf(std::string_view prefix, int id) {
  std::string key(prefix);
  key += std::to_string(id);
  return DescriptionFormatter::Instance().DescFormat(key);
}

}  // namespace ZarnGamePlay::field

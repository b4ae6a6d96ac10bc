#include "records/RecordRow.h"

#include "records/RecordErrors.h"

#include <fmt/format.h>

#include <charconv>

namespace ZarnGamePlay {

RecordRow::RecordRow(int table, int id)
    : loader_(BinLoader::Instance()), table_(table), index_(loader_.GetIdIndex(table, id)), id_(id) {
  if (index_ < 0) throw RecordNotFound(fmt::format("table {} has no row for id {}", loader_.GetTableName(table), id));
}

std::string RecordRow::Name() const { return fmt::format("{} {}", loader_.GetTableName(table_), id_); }

std::string RecordRow::Text(int column) const {
  return loader_.GetString(loader_.GetQXStringField(table_, index_, column), table_);
}

IdMap RecordRow::Ids(int column) const {
  IdMap ids;
  for (const auto& [key, value] : Map<int>(column)) {
    int number = 0;
    const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), number);
    if (key.empty() || error != std::errc() || end != key.data() + key.size())
      throw MalformedCell(fmt::format("{}: key \"{}\" of an id map is not a decimal integer", Name(), key));
    if (!ids.Add(number, value)) throw TableDuplicateKey(fmt::format("{}: id map key {} occurs twice", Name(), number));
  }
  return ids;
}

}  // namespace ZarnGamePlay

/*
 * Locates one row of a table by id, text id or index, and decodes its text and id-map cells
 * through the table store. The constructors settle table and index once, and later reads reuse
 * both. Name labels the row in error messages.
 */
#include "records/RecordRow.h"

#include "records/RecordErrors.h"

#include <fmt/format.h>

#include <charconv>

namespace ZarnGamePlay {

// The index lookup uses loader_, so loader_ must stay declared before index_.
RecordRow::RecordRow(int table, int id)
    : loader_(BinLoader::Instance()), table_(table), index_(loader_.GetIdIndex(table, id)), id_(id) {
  if (index_ < 0) throw RecordNotFound(fmt::format("table {} has no row for id {}", loader_.GetTableName(table), id));
}

RecordRow::RecordRow(int table, std::string_view textId)
    : loader_(BinLoader::Instance()), table_(table), index_(loader_.StringIdToIndex(textId, table)), id_(0),
      textId_(textId) {}

// The ByIndex tag keeps this apart from the (table, id) constructor, which also takes two ints.
RecordRow::RecordRow(int table, int index, ByIndex)
    : loader_(BinLoader::Instance()), table_(table), index_(index), id_(0), byIndex_(true) {
  const int rows = loader_.GetObjectCount(table);
  if (index < 0 || index >= rows)
    throw TableOutOfRange(fmt::format("table {} has no row {} (it has {})", loader_.GetTableName(table), index, rows));
}

RecordRow RecordRow::AtIndex(int table, int index) { return RecordRow(table, index, ByIndex{}); }

std::string RecordRow::Name() const {
  if (byIndex_) return fmt::format("{} row {}", loader_.GetTableName(table_), index_);
  if (!textId_.empty()) return fmt::format("{} \"{}\"", loader_.GetTableName(table_), textId_);
  return fmt::format("{} {}", loader_.GetTableName(table_), id_);
}

std::string RecordRow::Text(int column) const {
  return loader_.GetString(loader_.GetQXStringField(table_, index_, column), table_);
}

int RecordRow::DecimalKey(std::string_view key, std::string_view columnName) const {
  int number = 0;
  const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), number);
  // from_chars stops at the first foreign character, so "12a" parses as 12 and only the end check
  // rejects it; overflow sets error.
  if (key.empty() || error != std::errc() || end != key.data() + key.size())
    throw MalformedCell(fmt::format("{}, {}: key \"{}\" is not a decimal integer", Name(), columnName, key));
  return number;
}

IdMap RecordRow::Ids(int column) const {
  IdMap ids;
  for (const auto& [key, value] : Map<int>(column)) {
    const int number = DecimalKey(key, "id map");
    // Different texts can name one number: "7" and "07" both give 7, and the second Add fails.
    if (!ids.Add(number, value)) throw TableDuplicateKey(fmt::format("{}: id map key {} occurs twice", Name(), number));
  }
  return ids;
}

}  // namespace ZarnGamePlay

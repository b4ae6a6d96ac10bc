#pragma once
// The row of one record in one table, and the readers of its cells by kind.
//
// The row is found once, by id; a table without a row for the id throws
// RecordNotFound at once, so no cell of row -1 is ever read. Each reader takes
// the column's current position (a column map field) and decodes the cell
// through the table store; `Read<T>` picks the reader from the member's type:
//
//   int, float, double         int, float and double cells
//   bool                       flag cell (an int cell that is not 0)
//   an enumeration             int cell taken as its code, unchecked
//   std::string                text cell
//   std::vector<X>             list of X (int, float, double, text, enumeration)
//   std::vector<std::vector<X>> list of lists, row by row
//   TableObject<X>             map text -> X (int, float, double, text)
//   IdMap                      map int -> int: an int map whose keys are decimal
#include "records/OrderedMap.h"

#include "config/BinLoader.h"
#include "config/TableObject.h"

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace ZarnGamePlay {

class RecordRow {
public:
  // The row of id in the table of that handle. Throws RecordNotFound when the
  // table has no such row, TableKeyNotFound when the table is not loaded.
  RecordRow(int table, int id);
  // The row of a text id (the tables keyed by name, such as "panel"); the
  // text-id lookup throws TableKeyNotFound when the table lacks the name. Id()
  // is then 0.
  RecordRow(int table, std::string_view textId);
  // The row at an index of the table (the tables read in row order); throws
  // TableOutOfRange for an index outside the rows. Id() is then 0: the id is
  // read as a cell.
  [[nodiscard]] static RecordRow AtIndex(int table, int index);

  [[nodiscard]] int Id() const noexcept { return id_; }
  // The row's index in its table.
  [[nodiscard]] int Index() const noexcept { return index_; }
  // "skill_base 1001", for error messages.
  [[nodiscard]] std::string Name() const;

  [[nodiscard]] int Int(int column) const { return loader_.GetIntField(table_, index_, column); }
  [[nodiscard]] bool Flag(int column) const { return Int(column) != 0; }
  [[nodiscard]] float Float(int column) const { return loader_.GetFloatField(table_, index_, column); }
  [[nodiscard]] double Double(int column) const { return loader_.GetDoubleField(table_, index_, column); }
  [[nodiscard]] std::string Text(int column) const;

  // A list cell, a list-of-lists cell and a map cell, by element type.
  template <class X> [[nodiscard]] std::vector<X> List(int column) const { return ListOf<X>(ListCell(column)); }
  template <class X> [[nodiscard]] std::vector<std::vector<X>> Rows(int column) const;
  template <class X> [[nodiscard]] TableObject<X> Map(int column) const;
  // An int map whose keys are read as decimal integers; a key that is not
  // throws MalformedCell, two keys of one number TableDuplicateKey.
  [[nodiscard]] IdMap Ids(int column) const;
  // A map key read as a decimal integer; a key that is not one throws
  // MalformedCell naming the row and the column.
  [[nodiscard]] int DecimalKey(std::string_view key, std::string_view columnName) const;

  // The reader that the type names (see above).
  template <class T> [[nodiscard]] T Read(int column) const;

private:
  struct ByIndex {};
  RecordRow(int table, int index, ByIndex);

  template <class T> struct IsVector : std::false_type {};
  template <class X> struct IsVector<std::vector<X>> : std::true_type { using Element = X; };
  template <class T> struct IsObject : std::false_type {};
  template <class X> struct IsObject<TableObject<X>> : std::true_type { using Value = X; };

  [[nodiscard]] BinLoader::QXPolyArray ListCell(int column) const {
    return loader_.GetQXPolyArrayField(table_, index_, column);
  }
  template <class X> [[nodiscard]] std::vector<X> ListOf(BinLoader::QXPolyArray cell) const;

  const BinLoader& loader_;
  int table_;
  int index_;
  int id_;
  std::string textId_;  // empty for a row found by number
  bool byIndex_ = false;
};

template <class X> std::vector<X> RecordRow::ListOf(BinLoader::QXPolyArray cell) const {
  if constexpr (std::is_same_v<X, int>) {
    return loader_.GetIntArray1D(cell, table_);
  } else if constexpr (std::is_same_v<X, float>) {
    return loader_.GetFloatArray1D(cell, table_);
  } else if constexpr (std::is_same_v<X, double>) {
    return loader_.GetDoubleArray1D(cell, table_);
  } else if constexpr (std::is_same_v<X, std::string>) {
    // An element without a value reads as the empty text.
    std::vector<std::string> texts;
    for (auto& text : loader_.GetStringArray1D(cell, table_)) texts.push_back(text ? std::move(*text) : std::string());
    return texts;
  } else {
    static_assert(std::is_enum_v<X>, "no list reader for this element type");
    std::vector<X> codes;
    for (int value : loader_.GetIntArray1D(cell, table_)) codes.push_back(static_cast<X>(value));
    return codes;
  }
}

template <class X> std::vector<std::vector<X>> RecordRow::Rows(int column) const {
  const BinLoader::QXPolyArray2D cell = loader_.GetQXPolyArray2DField(table_, index_, column);
  std::vector<std::vector<X>> rows;
  rows.reserve(cell.length);
  for (int k = 0; k < cell.length; ++k) rows.push_back(ListOf<X>(loader_.GetPolyArray1D(cell, k, table_)));
  return rows;
}

template <class X> TableObject<X> RecordRow::Map(int column) const {
  const BinLoader::QXPolyObject cell = loader_.GetQXPolyObjectField(table_, index_, column);
  if constexpr (std::is_same_v<X, int>)
    return loader_.GetIntObject(cell, table_);
  else if constexpr (std::is_same_v<X, float>)
    return loader_.GetFloatObject(cell, table_);
  else if constexpr (std::is_same_v<X, double>)
    return loader_.GetDoubleObject(cell, table_);
  else if constexpr (std::is_same_v<X, std::string>)
    return loader_.GetStringObject(cell, table_);
  else
    static_assert(std::is_same_v<X, int>, "no map reader for this value type");
}

template <class T> T RecordRow::Read(int column) const {
  if constexpr (std::is_same_v<T, bool>)
    return Flag(column);
  else if constexpr (std::is_same_v<T, int>)
    return Int(column);
  else if constexpr (std::is_same_v<T, float>)
    return Float(column);
  else if constexpr (std::is_same_v<T, double>)
    return Double(column);
  else if constexpr (std::is_enum_v<T>)
    return static_cast<T>(Int(column));
  else if constexpr (std::is_same_v<T, std::string>)
    return Text(column);
  else if constexpr (std::is_same_v<T, IdMap>)
    return Ids(column);
  else if constexpr (IsObject<T>::value)
    return Map<typename IsObject<T>::Value>(column);
  else if constexpr (IsVector<T>::value) {
    using Element = typename IsVector<T>::Element;
    if constexpr (IsVector<Element>::value)
      return Rows<typename IsVector<Element>::Element>(column);
    else
      return List<Element>(column);
  } else {
    static_assert(std::is_same_v<T, int>, "no cell reader for this member type");
  }
}

}  // namespace ZarnGamePlay

#pragma once
// The declarative field table of a record kind: one entry per property, in the
// order the record lists them, saying where the property comes from. Reading a
// record is running its table over its row; the script bindings walk the same
// table to expose every property under its name.
//
//   constexpr auto kFields = std::tuple{
//       Id("ItemID", &Data::ItemID),                                 // the id asked for
//       Cell("TargetSide", &Data::TargetSide, &XIndexMapper::targetSide),  // read by the member's type
//       LocalText("Name", &Data::Name, "skill_base_name_"),          // localised text of prefix + id
//       TextKey("Description", &Data::Description, "skill_base_desc_"),  // the key itself
//       Derived("CanTrigger", &Data::CanTrigger),                     // computed afterwards by the record
//   };
//
// Columns are given as the address of the column map's field, so each read
// takes the column's position in the tables loaded at that time.
#include "records/RecordRow.h"

#include <memory>
#include <string>
#include <string_view>
#include <tuple>

namespace ZarnGamePlay {

namespace field {

template <class Data, class T> struct Cell {
  const char* name;
  T Data::*member;
  const int* column;
  void Read(const RecordRow& row, Data& data) const { data.*member = row.Read<T>(*column); }
};

template <class Data> struct Id {
  const char* name;
  int Data::*member;
  void Read(const RecordRow& row, Data& data) const { data.*member = row.Id(); }
};

// The localised text of a key: the prefix followed by the id in decimal.
std::string LocalTextOf(std::string_view prefix, int id);

template <class Data> struct LocalText {
  const char* name;
  std::string Data::*member;
  const char* prefix;
  void Read(const RecordRow& row, Data& data) const { data.*member = LocalTextOf(prefix, row.Id()); }
};

template <class Data> struct TextKey {
  const char* name;
  std::string Data::*member;
  const char* prefix;
  void Read(const RecordRow& row, Data& data) const { data.*member = prefix + std::to_string(row.Id()); }
};

template <class Data, class T> struct Derived {
  const char* name;
  T Data::*member;
  void Read(const RecordRow&, Data&) const noexcept {}
};

}  // namespace field

template <class Data, class T>
constexpr field::Cell<Data, T> Cell(const char* name, T Data::*member, const int* column) {
  return {name, member, column};
}
template <class Data> constexpr field::Id<Data> Id(const char* name, int Data::*member) { return {name, member}; }
template <class Data>
constexpr field::LocalText<Data> LocalText(const char* name, std::string Data::*member, const char* prefix) {
  return {name, member, prefix};
}
template <class Data>
constexpr field::TextKey<Data> TextKey(const char* name, std::string Data::*member, const char* prefix) {
  return {name, member, prefix};
}
template <class Data, class T> constexpr field::Derived<Data, T> Derived(const char* name, T Data::*member) {
  return {name, member};
}

// Reads every field of the table from the row, in table order.
template <class Data, class... Fields>
void ReadFields(const RecordRow& row, Data& data, const std::tuple<Fields...>& fields) {
  std::apply([&](const auto&... f) { (f.Read(row, data), ...); }, fields);
}

// The properties of the record of id, read from its row of the table: the
// fields of the table, then derive(row, data) for those computed from them.
template <class Data, class Fields, class Derive>
[[nodiscard]] std::shared_ptr<const Data> ReadRecord(int table, int id, const Fields& fields, Derive&& derive) {
  const RecordRow row(table, id);
  auto data = std::make_shared<Data>();
  ReadFields(row, *data, fields);
  derive(row, *data);
  return data;
}
template <class Data, class Fields>
[[nodiscard]] std::shared_ptr<const Data> ReadRecord(int table, int id, const Fields& fields) {
  return ReadRecord<Data>(table, id, fields, [](const RecordRow&, Data&) {});
}

// The same from the row at an index, for the tables read in row order.
template <class Data, class Fields>
[[nodiscard]] std::shared_ptr<const Data> ReadRecordAt(int table, int index, const Fields& fields) {
  const RecordRow row = RecordRow::AtIndex(table, index);
  auto data = std::make_shared<Data>();
  ReadFields(row, *data, fields);
  return data;
}

}  // namespace ZarnGamePlay

#pragma once
// Script bindings of value records, walked from their field tables: every
// property of the table becomes a read-only script property of the same name.
// A record made with no id (`New()`) shows its numbers as 0 and its texts,
// lists and maps as nil. Lists reach the scripts as arrays, maps as tables
// keyed by their texts or numbers, dates as time stamps (0 for none).
//
//   auto skill = BindValueRecord<SkillItem, skill_item::kFields>(L, "ZarnGamePlay", "SkillItem");
//   skill.Method("SkillActionBySkin", ...);
//
// Included only by binding code: it pulls in the script layer.
#include "records/OrderedMap.h"
#include "records/RecordTime.h"
#include "records/ValueRecord.h"

#include "config/TableObjectBinding.h"

#include "platform/script/Class.h"
#include "platform/script/Stack.h"

#include <cstddef>
#include <map>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace ZarnGamePlay {

// One property of one record as a script value; null for what a record made
// with no id does not have.
template <class T> struct RecordProperty { const T* value; };

}  // namespace ZarnGamePlay

namespace zarn::script {

namespace record_detail {

// [.. t]: a table of the map's entries, keyed by the map's keys.
template <class Map> void PushEntries(lua_State* L, const Map& map) {
  lua_createtable(L, 0, static_cast<int>(map.size()));  // [t]
  for (const auto& [key, value] : map) {
    script::Push(L, key);    // [t k]
    script::Push(L, value);  // [t k v]
    lua_rawset(L, -3);       // [t]
  }
}

}  // namespace record_detail

template <class K, class V> struct Stack<ZarnGamePlay::OrderedMap<K, V>> {
  static void Push(lua_State* L, const ZarnGamePlay::OrderedMap<K, V>& map) { record_detail::PushEntries(L, map); }
};

// A date of a record as its time stamp, 0 for none.
template <> struct Stack<ZarnGamePlay::RecordTime> {
  static void Push(lua_State* L, const ZarnGamePlay::RecordTime& time) {
    lua_pushnumber(L, static_cast<lua_Number>(time.OrZero()));
  }
};

template <class T> struct Stack<ZarnGamePlay::RecordProperty<T>> {
  static void Push(lua_State* L, const ZarnGamePlay::RecordProperty<T>& property) {
    if (!property.value) lua_pushnil(L);
    else if constexpr (requires { typename T::key_compare; }) record_detail::PushEntries(L, *property.value);  // std::map
    else script::Push(L, *property.value);
  }
};

}  // namespace zarn::script

namespace ZarnGamePlay {

namespace binding_detail {

template <class T> constexpr bool IsValueRecord = requires { typename T::DataType; };

template <class Record, auto Member> auto ReadProperty(const Record& record) {
  using T = std::remove_cvref_t<decltype((*record).*Member)>;
  // A nested record is always there: in a record made with no id it is itself empty.
  constexpr bool kAlwaysThere = std::is_arithmetic_v<T> || std::is_enum_v<T> || IsValueRecord<T>;
  return RecordProperty<T>{kAlwaysThere || record.IsBuilt() ? &((*record).*Member) : nullptr};
}

template <class Record, const auto& Fields, std::size_t... I>
void AddProperties(zarn::script::Class<Record>& bound, std::index_sequence<I...>) {
  (bound.ReadOnly(std::get<I>(Fields).name, &ReadProperty<Record, std::get<I>(Fields).member>), ...);
}

}  // namespace binding_detail

// The scripts' namespace of a record kind: ZarnGamePlay, unless the class
// names another (kScriptNamespace, "" for the global one).
template <class Record> constexpr std::string_view ScriptNamespaceOf() {
  if constexpr (requires { Record::kScriptNamespace; })
    return Record::kScriptNamespace;
  else
    return "ZarnGamePlay";
}

// Registers the record class with a read-only property per field of the
// table, and its script constructors: New() and New(id) for a value record,
// New(id) alone for a shared record.
template <class Record, const auto& Fields>
zarn::script::Class<Record> BindValueRecord(lua_State* L, std::string_view ns, std::string_view name) {
  zarn::script::Class<Record> bound(L, ns, name);
  if constexpr (std::is_default_constructible_v<Record>) bound.template Constructor<>();
  bound.template Constructor<int>();
  binding_detail::AddProperties<Record, Fields>(
      bound, std::make_index_sequence<std::tuple_size_v<std::remove_cvref_t<decltype(Fields)>>>{});
  return bound;
}

// The same in the record kind's own namespace.
template <class Record, const auto& Fields> zarn::script::Class<Record> BindRecord(lua_State* L, std::string_view name) {
  return BindValueRecord<Record, Fields>(L, ScriptNamespaceOf<Record>(), name);
}

// Registers the record class with its script constructor New(id) and a
// read-only property per field of the table: how the scripts see a shared
// record, which they build from an id only.
template <class Record, const auto& Fields>
zarn::script::Class<Record> BindSharedRecord(lua_State* L, std::string_view ns, std::string_view name) {
  zarn::script::Class<Record> bound(L, ns, name);
  bound.template Constructor<int>();
  binding_detail::AddProperties<Record, Fields>(
      bound, std::make_index_sequence<std::tuple_size_v<std::remove_cvref_t<decltype(Fields)>>>{});
  return bound;
}

}  // namespace ZarnGamePlay

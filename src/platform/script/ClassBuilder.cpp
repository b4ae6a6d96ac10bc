#include "platform/script/ClassBuilder.h"

#include "platform/script/StackGuard.h"

#include <fmt/core.h>

#include <cstring>
#include <new>

namespace zarn::script {
namespace {

// Fields of a class metatable besides its metamethods.
constexpr const char* kMembers = "__members";  // instance methods and properties
constexpr const char* kStatics = "__statics";  // static methods and properties, New
constexpr const char* kCtors = "__ctors";      // the overloads behind New

// A property in a members or statics table: a userdata holding the accessors,
// followed by the getter's data bytes and, at setOffset, the setter's.
struct PropertyEntry {
  detail::Getter get;
  detail::Setter set;
  std::size_t setOffset;

  [[nodiscard]] const void* GetData() const noexcept { return this + 1; }
  [[nodiscard]] const void* SetData() const noexcept { return reinterpret_cast<const unsigned char*>(this + 1) + setOffset; }
};
static_assert(sizeof(PropertyEntry) % kUserdataAlign == 0);

[[nodiscard]] std::size_t RoundUp(std::size_t size) noexcept { return (size + kUserdataAlign - 1) / kUserdataAlign * kUserdataAlign; }

// [.. data]: a copy of the bytes as a userdata, or nil when there are none.
void PushData(lua_State* L, const void* data, std::size_t size) {
  if (size == 0) {
    lua_pushnil(L);
    return;
  }
  std::memcpy(lua_newuserdata(L, size), data, size);
}

[[nodiscard]] const PropertyEntry* ToEntry(lua_State* L, int idx) noexcept {
  return lua_type(L, idx) == LUA_TUSERDATA ? static_cast<const PropertyEntry*>(lua_touserdata(L, idx)) : nullptr;
}

// A table key as text for messages.
[[nodiscard]] std::string KeyText(lua_State* L, int idx) {
  if (lua_type(L, idx) == LUA_TSTRING) return lua_tostring(L, idx);
  return detail::TypeName(L, idx) + " key";
}

// The qualified name stored in the class metatable at mtIndex.
[[nodiscard]] std::string NameIn(lua_State* L, int mtIndex) {
  lua_getfield(L, mtIndex, "__name");  // [.. name]
  std::string name = lua_isstring(L, -1) ? lua_tostring(L, -1) : "?";
  lua_pop(L, 1);
  return name;
}

// Why a write of member `key` (looked up as the value at entryIndex) is refused.
[[nodiscard]] std::string RefusedWrite(lua_State* L, int keyIndex, int entryIndex, const std::string& owner) {
  const std::string key = KeyText(L, keyIndex);
  if (ToEntry(L, entryIndex)) return fmt::format("property '{}' of {} is read-only", key, owner);
  if (lua_isfunction(L, entryIndex)) return fmt::format("cannot assign to method '{}' of {}", key, owner);
  return fmt::format("{} has no property '{}'", owner, key);
}

// Writes the value in slot 3 through a property entry (self null for statics).
void WriteProperty(lua_State* L, const PropertyEntry& entry, void* self, const std::string& owner) {
  try {
    entry.set(L, self, entry.SetData());
  } catch (const ArgumentError& e) {
    throw ScriptError(fmt::format("bad value for {}.{} ({})", owner, KeyText(L, 2), e.what()));
  }
}

// __index of objects. Upvalues: members table, class metatable.
int InstanceIndex(lua_State* L) {              // [obj key]
  lua_pushvalue(L, 2);                         // [obj key key]
  lua_rawget(L, lua_upvalueindex(1));          // [obj key member]
  const PropertyEntry* entry = ToEntry(L, -1);
  if (!entry) return 1;                        // a method, or nil for a name the class lacks
  return detail::Protect(L, [&] { return entry->get(L, detail::CheckSelf(L, lua_upvalueindex(2)), entry->GetData()); });
}

// __newindex of objects. Upvalues: members table, class metatable.
int InstanceNewIndex(lua_State* L) {           // [obj key value]
  return detail::Protect(L, [L] {
    lua_pushvalue(L, 2);                       // [obj key value key]
    lua_rawget(L, lua_upvalueindex(1));        // [obj key value member]
    const PropertyEntry* entry = ToEntry(L, 4);
    const std::string owner = NameIn(L, lua_upvalueindex(2));
    if (!entry || !entry->set) throw ScriptError(RefusedWrite(L, 2, 4, owner));
    WriteProperty(L, *entry, detail::CheckSelf(L, lua_upvalueindex(2)), owner);
    return 0;
  });
}

// __index of class tables. Upvalues: statics table, qualified name.
int StaticIndex(lua_State* L) {                // [cls key]
  lua_pushvalue(L, 2);                         // [cls key key]
  lua_rawget(L, lua_upvalueindex(1));          // [cls key member]
  const PropertyEntry* entry = ToEntry(L, -1);
  if (!entry) return 1;
  return detail::Protect(L, [&] { return entry->get(L, nullptr, entry->GetData()); });
}

// __newindex of class tables. Upvalues: statics table, qualified name.
int StaticNewIndex(lua_State* L) {             // [cls key value]
  return detail::Protect(L, [L] {
    lua_pushvalue(L, 2);                       // [cls key value key]
    lua_rawget(L, lua_upvalueindex(1));        // [cls key value member]
    const PropertyEntry* entry = ToEntry(L, 4);
    const std::string owner = lua_tostring(L, lua_upvalueindex(2));
    if (!entry || !entry->set) throw ScriptError(RefusedWrite(L, 2, 4, owner));
    WriteProperty(L, *entry, nullptr, owner);
    return 0;
  });
}

// __eq: objects are equal when they hold the same live C++ object. Upvalue: metatable.
int ObjectEquals(lua_State* L) {               // [a b]
  return detail::Protect(L, [L] {
    Holder* a = detail::ToHolderOf(L, 1, lua_upvalueindex(1));
    Holder* b = detail::ToHolderOf(L, 2, lua_upvalueindex(1));
    void* pa = a ? a->Get() : nullptr;
    lua_pushboolean(L, pa && b && pa == b->Get());
    return 1;
  });
}

// __gc: destroys the holder, then detaches the metatable so that a second call
// (a script can reach __gc through the debug library) finds nothing to destroy.
int ObjectGc(lua_State* L) {                   // [ud]
  if (Holder* holder = detail::ToHolderOf(L, 1, lua_upvalueindex(1))) {
    holder->~Holder();
    lua_pushnil(L);                            // [ud nil]
    lua_setmetatable(L, 1);                    // [ud]
  }
  return 0;
}

// An overload set. Upvalues: {matcher, function, matcher, function, ...}, the
// qualified member name, the first argument slot that counts (2 for methods).
int Dispatch(lua_State* L) {                   // [args...]
  const int n = lua_gettop(L);
  for (int i = 1;; i += 2) {
    lua_rawgeti(L, lua_upvalueindex(1), i);    // [args... matcher]
    if (lua_isnil(L, -1)) break;
    const auto matches = detail::Load<bool (*)(lua_State*)>(lua_touserdata(L, -1));
    lua_pop(L, 1);                             // [args...]
    if (matches(L)) {
      lua_rawgeti(L, lua_upvalueindex(1), i + 1);  // [args... fn]
      lua_insert(L, 1);                        // [fn args...]
      lua_call(L, n, LUA_MULTRET);             // [results...]
      return lua_gettop(L);
    }
  }
  lua_pop(L, 1);                               // [args...]
  std::string kinds;
  for (int i = static_cast<int>(lua_tointeger(L, lua_upvalueindex(3))); i <= n; ++i) {
    if (!kinds.empty()) kinds += ", ";
    kinds += detail::TypeName(L, i);
  }
  return detail::RaiseError(L, fmt::format("no overload of {} takes ({})", lua_tostring(L, lua_upvalueindex(2)), kinds));
}

// [.. upvalues] -> [..], table[field] = a closure of fn over the upvalues.
void SetFunction(lua_State* L, int table, const char* field, lua_CFunction fn, int upvalues) {
  lua_pushcclosure(L, fn, upvalues);           // [.. fn]
  lua_setfield(L, table, field);               // [..]
}

}  // namespace

ClassBuilder::ClassBuilder(lua_State* L, const void* key, const std::type_info& type, std::string_view ns, std::string_view name)
    : L_(L), key_(key), type_(type), name_(ns.empty() ? std::string(name) : fmt::format("{}.{}", ns, name)) {
  StackGuard guard(L);
  lua_pushlightuserdata(L, const_cast<void*>(key));  // [key]
  lua_rawget(L, LUA_REGISTRYINDEX);                  // [mt|nil]
  if (!lua_isnil(L, -1)) {
    // Registered before: reopen it, under the same name only.
    const std::string existing = NameIn(L, -1);
    lua_pop(L, 1);                                   // []
    if (existing != name_) throw ScriptError(fmt::format("class {} is already registered as {}", name_, existing));
    return;
  }
  lua_pop(L, 1);                                     // []

  lua_createtable(L, 0, 10);                         // [mt]
  const int mt = lua_gettop(L);
  lua_pushstring(L, name_.c_str());
  lua_setfield(L, mt, "__name");
  lua_pushstring(L, name_.c_str());                  // getmetatable(obj) gives the name, not the table
  lua_setfield(L, mt, "__metatable");
  lua_newtable(L);                                   // [mt members]
  const int members = lua_gettop(L);
  lua_pushvalue(L, members);
  lua_setfield(L, mt, kMembers);
  lua_pushvalue(L, members);
  lua_pushvalue(L, mt);                              // [mt members members mt]
  SetFunction(L, mt, "__index", &InstanceIndex, 2);
  lua_pushvalue(L, members);
  lua_pushvalue(L, mt);
  SetFunction(L, mt, "__newindex", &InstanceNewIndex, 2);
  lua_pushvalue(L, mt);
  SetFunction(L, mt, "__eq", &ObjectEquals, 1);
  lua_pushvalue(L, mt);
  SetFunction(L, mt, "__gc", &ObjectGc, 1);

  // The class table the scripts see: an empty proxy with the statics behind it.
  lua_newtable(L);                                   // [mt members statics]
  const int statics = lua_gettop(L);
  lua_pushvalue(L, statics);
  lua_setfield(L, mt, kStatics);
  lua_newtable(L);                                   // [mt members statics cls]
  const int cls = lua_gettop(L);
  lua_createtable(L, 0, 3);                          // [mt members statics cls clsmt]
  const int clsmt = lua_gettop(L);
  lua_pushvalue(L, statics);
  lua_pushstring(L, name_.c_str());
  SetFunction(L, clsmt, "__index", &StaticIndex, 2);
  lua_pushvalue(L, statics);
  lua_pushstring(L, name_.c_str());
  SetFunction(L, clsmt, "__newindex", &StaticNewIndex, 2);
  lua_pushstring(L, name_.c_str());
  lua_setfield(L, clsmt, "__metatable");
  lua_setmetatable(L, cls);                          // [mt members statics cls]

  detail::PushNamespace(L, ns);                      // [mt members statics cls ns]
  lua_pushlstring(L, name.data(), name.size());
  lua_pushvalue(L, cls);                             // [.. ns name cls]
  lua_rawset(L, -3);                                 // [.. ns]
  lua_pushlightuserdata(L, const_cast<void*>(key));
  lua_pushvalue(L, mt);                              // [.. ns key mt]
  lua_rawset(L, LUA_REGISTRYINDEX);                  // [.. ns]
  lua_settop(L, guard.Top());
}

void ClassBuilder::PushTable(const char* field) const {
  detail::PushMetatable(L_, key_, type_);            // [mt]
  lua_getfield(L_, -1, field);                       // [mt t]
  lua_remove(L_, -2);                                // [t]
}

void ClassBuilder::PushOverloads(std::span<const Overload> overloads, bool withMetatable) const {
  lua_createtable(L_, static_cast<int>(overloads.size() * 2), 0);  // [t]
  int i = 0;
  for (const Overload& o : overloads) {
    PushData(L_, &o.matches, sizeof o.matches);      // [t matcher]
    lua_rawseti(L_, -2, ++i);                        // [t]
    PushData(L_, o.data, o.size);                    // [t data]
    if (withMetatable) detail::PushMetatable(L_, key_, type_);  // [t data mt]
    lua_pushcclosure(L_, o.call, withMetatable ? 2 : 1);        // [t fn]
    lua_rawseti(L_, -2, ++i);                        // [t]
  }
}

void ClassBuilder::PushDispatcher(int overloadsIndex, std::string_view member, int firstArg) const {
  lua_pushvalue(L_, overloadsIndex);                 // [.. t]
  const std::string name = fmt::format("{}.{}", name_, member);
  lua_pushlstring(L_, name.data(), name.size());     // [.. t name]
  lua_pushinteger(L_, firstArg);                     // [.. t name first]
  lua_pushcclosure(L_, &Dispatch, 3);                // [.. fn]
}

void ClassBuilder::AddMethod(const char* name, lua_CFunction call, const void* data, std::size_t size) {
  StackGuard guard(L_);
  PushTable(kMembers);                               // [members]
  PushData(L_, data, size);
  detail::PushMetatable(L_, key_, type_);            // [members data mt]
  lua_pushcclosure(L_, call, 2);                     // [members fn]
  lua_setfield(L_, -2, name);                        // [members]
  lua_pop(L_, 1);
}

void ClassBuilder::AddMethods(const char* name, std::span<const Overload> overloads) {
  StackGuard guard(L_);
  PushTable(kMembers);                               // [members]
  PushOverloads(overloads, true);                    // [members t]
  PushDispatcher(lua_gettop(L_), name, 2);           // [members t fn]
  lua_setfield(L_, -3, name);                        // [members t]
  lua_pop(L_, 2);
}

void ClassBuilder::AddStatic(const char* name, lua_CFunction call, const void* data, std::size_t size) {
  StackGuard guard(L_);
  PushTable(kStatics);                               // [statics]
  PushData(L_, data, size);                          // [statics data]
  lua_pushcclosure(L_, call, 1);                     // [statics fn]
  lua_setfield(L_, -2, name);                        // [statics]
  lua_pop(L_, 1);
}

void ClassBuilder::AddStatics(const char* name, std::span<const Overload> overloads) {
  StackGuard guard(L_);
  PushTable(kStatics);                               // [statics]
  PushOverloads(overloads, false);                   // [statics t]
  PushDispatcher(lua_gettop(L_), name, 1);           // [statics t fn]
  lua_setfield(L_, -3, name);                        // [statics t]
  lua_pop(L_, 2);
}

void ClassBuilder::AddConstructor(const Overload& overload) {
  StackGuard guard(L_);
  detail::PushMetatable(L_, key_, type_);            // [mt]
  const int mt = lua_gettop(L_);
  lua_getfield(L_, mt, kCtors);                      // [mt ctors|nil]
  if (lua_isnil(L_, -1)) {
    // First constructor: New dispatches over the list, which later ones extend.
    lua_pop(L_, 1);
    lua_newtable(L_);                                // [mt ctors]
    lua_pushvalue(L_, -1);
    lua_setfield(L_, mt, kCtors);
    PushTable(kStatics);                             // [mt ctors statics]
    PushDispatcher(mt + 1, "New", 1);                // [mt ctors statics fn]
    lua_setfield(L_, -2, "New");                     // [mt ctors statics]
    lua_pop(L_, 1);                                  // [mt ctors]
  }
  const int n = static_cast<int>(lua_objlen(L_, -1));
  PushData(L_, &overload.matches, sizeof overload.matches);
  lua_rawseti(L_, -2, n + 1);
  PushData(L_, overload.data, overload.size);
  lua_pushcclosure(L_, overload.call, 1);            // [mt ctors fn]
  lua_rawseti(L_, -2, n + 2);                        // [mt ctors]
  lua_pop(L_, 2);
}

namespace {

// [t] -> [t], t[name] = a new property entry.
void SetEntry(lua_State* L, const char* name, detail::Getter get, detail::Setter set, const void* getData,
              std::size_t getSize, const void* setData, std::size_t setSize) {
  const std::size_t setOffset = RoundUp(getSize);
  void* memory = lua_newuserdata(L, sizeof(PropertyEntry) + setOffset + setSize);  // [t entry]
  auto* entry = new (memory) PropertyEntry{get, set, setOffset};
  std::memcpy(entry + 1, getData, getSize);
  if (setSize > 0) std::memcpy(reinterpret_cast<unsigned char*>(entry + 1) + setOffset, setData, setSize);
  lua_setfield(L, -2, name);                         // [t]
}

}  // namespace

void ClassBuilder::AddProperty(const char* name, const Accessor& a) {
  StackGuard guard(L_);
  PushTable(kMembers);                               // [members]
  SetEntry(L_, name, a.get, a.set, a.getData, a.getSize, a.setData, a.setSize);
  lua_pop(L_, 1);
}

void ClassBuilder::AddStaticProperty(const char* name, const Accessor& a) {
  StackGuard guard(L_);
  PushTable(kStatics);                               // [statics]
  SetEntry(L_, name, a.get, a.set, a.getData, a.getSize, a.setData, a.setSize);
  lua_pop(L_, 1);
}

void ClassBuilder::AddInts(std::span<const IntField> fields) {
  StackGuard guard(L_);
  PushTable(kStatics);                               // [statics]
  for (const IntField& field : fields) {
    SetEntry(L_, field.name, &detail::GetStaticField<int>, &detail::SetStaticField<int>, &field.value,
             sizeof field.value, &field.value, sizeof field.value);
  }
  lua_pop(L_, 1);
}

}  // namespace zarn::script

#include "platform/script/ClassBuilder.h"

#include "platform/script/StackGuard.h"

#include <fmt/core.h>

#include <cstring>
#include <cstdint>
#include <new>
#include <vector>

namespace zarn::script {
namespace {

// Fields of a class metatable besides its metamethods.
constexpr const char* kMembers = "__members";  // instance methods and properties
constexpr const char* kStatics = "__statics";  // static methods and properties, New
constexpr const char* kCtors = "__ctors";      // the overloads behind New
constexpr const char* kInfo = "__info";        // the ClassInfo userdata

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

// Property entries by the address of their interned name. Lua interns every
// string, and the members or statics table keeps each member's name alive as its
// key, so the name a script indexes with is that very string exactly when the
// texts are equal: finding a property is a pointer hash, with no table walk and
// no string compare. A name whose member is not a property maps to null.
class PropertyIndex {
public:
  [[nodiscard]] const PropertyEntry* Find(const char* name) const noexcept {
    if (!name || slots_.empty()) return nullptr;
    for (std::size_t i = Hash(name);; i = (i + 1) & mask_) {
      const Slot& slot = slots_[i];
      if (slot.name == name) return slot.entry;
      if (!slot.name) return nullptr;
    }
  }
  void Set(const char* name, const PropertyEntry* entry) {
    if ((used_ + 1) * 4 > slots_.size() * 3) Grow();
    for (std::size_t i = Hash(name);; i = (i + 1) & mask_) {
      Slot& slot = slots_[i];
      if (slot.name == name || !slot.name) {
        if (!slot.name) ++used_;
        slot = {name, entry};
        return;
      }
    }
  }

private:
  struct Slot {
    const char* name = nullptr;
    const PropertyEntry* entry = nullptr;
  };
  [[nodiscard]] std::size_t Hash(const char* name) const noexcept {
    return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(name) >> 3) * 0x9E3779B97F4A7C15ull >> 32) & mask_;
  }
  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 16 : old.size() * 2, Slot{});
    mask_ = slots_.size() - 1;
    used_ = 0;
    for (const Slot& slot : old)
      if (slot.name) Set(slot.name, slot.entry);
  }

  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
  std::size_t used_ = 0;
};

// What the member access functions of a class need, in one userdata that the
// class metatable owns: the class key, the qualified name for messages, and the
// property indexes of the members and the statics tables.
struct ClassInfo {
  const void* key;
  std::string name;
  PropertyIndex members;
  PropertyIndex statics;
};

int DestroyClassInfo(lua_State* L) {
  static_cast<ClassInfo*>(lua_touserdata(L, 1))->~ClassInfo();
  return 0;
}

[[nodiscard]] ClassInfo& InfoAt(lua_State* L, int idx) noexcept { return *static_cast<ClassInfo*>(lua_touserdata(L, idx)); }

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

// The property the string key in slot 2 names, from an index; null for any other
// key and for members that are not properties.
[[nodiscard]] const PropertyEntry* FindProperty(lua_State* L, const PropertyIndex& index) noexcept {
  return lua_type(L, 2) == LUA_TSTRING ? index.Find(lua_tolstring(L, 2, nullptr)) : nullptr;
}
// The same for reads, one API call cheaper: a number key turns into its text in
// slot 2, which names no member either (member names are identifiers), so a read
// still gives nil for it.
[[nodiscard]] const PropertyEntry* FindPropertyToRead(lua_State* L, const PropertyIndex& index) noexcept {
  return index.Find(lua_tolstring(L, 2, nullptr));
}

// __index of objects. Upvalues: members table, class info.
int InstanceIndex(lua_State* L) {              // [obj key]
  const ClassInfo& info = InfoAt(L, lua_upvalueindex(2));
  if (const PropertyEntry* entry = FindPropertyToRead(L, info.members)) {
    return detail::Protect(L, [&] { return entry->get(L, detail::CheckSelf(L, info.key), entry->GetData()); });
  }
  lua_pushvalue(L, 2);                         // [obj key key]
  lua_rawget(L, lua_upvalueindex(1));          // [obj key member]: a method, or nil for a name the class lacks
  return 1;
}

// __newindex of objects. Upvalues: members table, class info.
int InstanceNewIndex(lua_State* L) {           // [obj key value]
  const ClassInfo& info = InfoAt(L, lua_upvalueindex(2));
  return detail::Protect(L, [&] {
    const PropertyEntry* entry = FindProperty(L, info.members);
    if (!entry || !entry->set) {
      lua_pushvalue(L, 2);                     // [obj key value key]
      lua_rawget(L, lua_upvalueindex(1));      // [obj key value member]
      throw ScriptError(RefusedWrite(L, 2, 4, info.name));
    }
    WriteProperty(L, *entry, detail::CheckSelf(L, info.key), info.name);
    return 0;
  });
}

// __index of class tables. Upvalues: statics table, class info.
int StaticIndex(lua_State* L) {                // [cls key]
  if (const PropertyEntry* entry = FindPropertyToRead(L, InfoAt(L, lua_upvalueindex(2)).statics)) {
    return detail::Protect(L, [&] { return entry->get(L, nullptr, entry->GetData()); });
  }
  lua_pushvalue(L, 2);                         // [cls key key]
  lua_rawget(L, lua_upvalueindex(1));          // [cls key member]
  return 1;
}

// __newindex of class tables. Upvalues: statics table, class info.
int StaticNewIndex(lua_State* L) {             // [cls key value]
  const ClassInfo& info = InfoAt(L, lua_upvalueindex(2));
  return detail::Protect(L, [&] {
    const PropertyEntry* entry = FindProperty(L, info.statics);
    if (!entry || !entry->set) {
      lua_pushvalue(L, 2);                     // [cls key value key]
      lua_rawget(L, lua_upvalueindex(1));      // [cls key value member]
      throw ScriptError(RefusedWrite(L, 2, 4, info.name));
    }
    WriteProperty(L, *entry, nullptr, info.name);
    return 0;
  });
}

// __eq: objects are equal when they hold the same live C++ object. Upvalue: class info.
int ObjectEquals(lua_State* L) {               // [a b]
  const void* key = InfoAt(L, lua_upvalueindex(1)).key;
  Holder* a = detail::ToHolder(L, 1, key);
  Holder* b = detail::ToHolder(L, 2, key);
  void* pa = a ? a->Get() : nullptr;
  lua_pushboolean(L, pa && b && pa == b->Get());
  return 1;
}

// __gc: destroys the holder (once: a script can reach __gc through the debug
// library), then detaches the metatable.
int ObjectGc(lua_State* L) {                   // [ud]
  if (detail::DestroyObject(L, 1, InfoAt(L, lua_upvalueindex(1)).key)) {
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
    lua_getfield(L, -1, kInfo);                      // [mt info]
    const std::string existing = InfoAt(L, -1).name;
    lua_pop(L, 2);                                   // []
    if (existing != name_) throw ScriptError(fmt::format("class {} is already registered as {}", name_, existing));
    return;
  }
  lua_pop(L, 1);                                     // []

  lua_createtable(L, 0, 11);                         // [mt]
  const int mt = lua_gettop(L);
  lua_pushstring(L, name_.c_str());
  lua_setfield(L, mt, "__name");
  lua_pushstring(L, name_.c_str());                  // getmetatable(obj) gives the name, not the table
  lua_setfield(L, mt, "__metatable");
  new (lua_newuserdata(L, sizeof(ClassInfo))) ClassInfo{key, name_, {}, {}};  // [mt info]
  const int info = lua_gettop(L);
  if (luaL_newmetatable(L, "zarn.script.ClassInfo")) {  // [mt info infomt]
    lua_pushcfunction(L, &DestroyClassInfo);
    lua_setfield(L, -2, "__gc");
  }
  lua_setmetatable(L, info);                         // [mt info]
  lua_pushvalue(L, info);
  lua_setfield(L, mt, kInfo);
  lua_newtable(L);                                   // [mt info members]
  const int members = lua_gettop(L);
  lua_pushvalue(L, members);
  lua_setfield(L, mt, kMembers);
  lua_pushvalue(L, members);
  lua_pushvalue(L, info);                            // [.. members info]
  SetFunction(L, mt, "__index", &InstanceIndex, 2);
  lua_pushvalue(L, members);
  lua_pushvalue(L, info);
  SetFunction(L, mt, "__newindex", &InstanceNewIndex, 2);
  lua_pushvalue(L, info);
  SetFunction(L, mt, "__eq", &ObjectEquals, 1);
  lua_pushvalue(L, info);
  SetFunction(L, mt, "__gc", &ObjectGc, 1);

  // The class table the scripts see: an empty proxy with the statics behind it.
  lua_newtable(L);                                   // [mt info members statics]
  const int statics = lua_gettop(L);
  lua_pushvalue(L, statics);
  lua_setfield(L, mt, kStatics);
  lua_newtable(L);                                   // [.. statics cls]
  const int cls = lua_gettop(L);
  lua_createtable(L, 0, 3);                          // [.. statics cls clsmt]
  const int clsmt = lua_gettop(L);
  lua_pushvalue(L, statics);
  lua_pushvalue(L, info);
  SetFunction(L, clsmt, "__index", &StaticIndex, 2);
  lua_pushvalue(L, statics);
  lua_pushvalue(L, info);
  SetFunction(L, clsmt, "__newindex", &StaticNewIndex, 2);
  lua_pushstring(L, name_.c_str());
  lua_setfield(L, clsmt, "__metatable");
  lua_setmetatable(L, cls);                          // [.. statics cls]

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

void ClassBuilder::SetMember(bool isStatic, const char* name) const {  // [.. t value]
  detail::PushMetatable(L_, key_, type_);            // [.. t value mt]
  lua_getfield(L_, -1, kInfo);                       // [.. t value mt info]
  ClassInfo& info = InfoAt(L_, -1);
  lua_pop(L_, 2);                                    // [.. t value]
  const PropertyEntry* entry = ToEntry(L_, -1);
  lua_pushstring(L_, name);                          // [.. t value name]
  const char* interned = lua_tostring(L_, -1);       // kept alive as t's key
  lua_insert(L_, -2);                                // [.. t name value]
  lua_rawset(L_, -3);                                // [.. t]
  (isStatic ? info.statics : info.members).Set(interned, entry);
}

void ClassBuilder::PushOverloads(std::span<const Overload> overloads) const {
  lua_createtable(L_, static_cast<int>(overloads.size() * 2), 0);  // [t]
  int i = 0;
  for (const Overload& o : overloads) {
    PushData(L_, &o.matches, sizeof o.matches);      // [t matcher]
    lua_rawseti(L_, -2, ++i);                        // [t]
    PushData(L_, o.data, o.size);                    // [t data]
    lua_pushcclosure(L_, o.call, 1);                 // [t fn]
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

void ClassBuilder::AddFunction(bool isStatic, const char* name, lua_CFunction call, const void* data, std::size_t size) {
  StackGuard guard(L_);
  PushTable(isStatic ? kStatics : kMembers);         // [t]
  PushData(L_, data, size);                          // [t data]
  lua_pushcclosure(L_, call, 1);                     // [t fn]
  SetMember(isStatic, name);                         // [t]
  lua_pop(L_, 1);
}

void ClassBuilder::AddFunctions(bool isStatic, const char* name, std::span<const Overload> overloads) {
  StackGuard guard(L_);
  PushTable(isStatic ? kStatics : kMembers);         // [t]
  PushOverloads(overloads);                          // [t overloads]
  PushDispatcher(lua_gettop(L_), name, isStatic ? 1 : 2);  // [t overloads fn]
  lua_remove(L_, -2);                                // [t fn]
  SetMember(isStatic, name);                         // [t]
  lua_pop(L_, 1);
}

void ClassBuilder::AddMethod(const char* name, lua_CFunction call, const void* data, std::size_t size) {
  AddFunction(false, name, call, data, size);
}
void ClassBuilder::AddMethods(const char* name, std::span<const Overload> overloads) { AddFunctions(false, name, overloads); }
void ClassBuilder::AddStatic(const char* name, lua_CFunction call, const void* data, std::size_t size) {
  AddFunction(true, name, call, data, size);
}
void ClassBuilder::AddStatics(const char* name, std::span<const Overload> overloads) { AddFunctions(true, name, overloads); }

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
    SetMember(true, "New");                          // [mt ctors statics]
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

// [t] -> [t entry]: a new property entry.
void ClassBuilder::PushEntry(const Accessor& a) const {
  const std::size_t setOffset = RoundUp(a.getSize);
  void* memory = lua_newuserdata(L_, sizeof(PropertyEntry) + setOffset + a.setSize);  // [t entry]
  auto* entry = new (memory) PropertyEntry{a.get, a.set, setOffset};
  std::memcpy(entry + 1, a.getData, a.getSize);
  if (a.setSize > 0) std::memcpy(reinterpret_cast<unsigned char*>(entry + 1) + setOffset, a.setData, a.setSize);
}

void ClassBuilder::AddProperty(const char* name, const Accessor& a) {
  StackGuard guard(L_);
  PushTable(kMembers);                               // [members]
  PushEntry(a);                                      // [members entry]
  SetMember(false, name);                            // [members]
  lua_pop(L_, 1);
}

void ClassBuilder::AddStaticProperty(const char* name, const Accessor& a) {
  StackGuard guard(L_);
  PushTable(kStatics);                               // [statics]
  PushEntry(a);                                      // [statics entry]
  SetMember(true, name);                             // [statics]
  lua_pop(L_, 1);
}

void ClassBuilder::AddInts(std::span<const IntField> fields) {
  StackGuard guard(L_);
  PushTable(kStatics);                               // [statics]
  for (const IntField& field : fields) {
    PushEntry({&detail::GetStaticField<int>, &detail::SetStaticField<int>, &field.value, sizeof field.value, &field.value,
               sizeof field.value});                 // [statics entry]
    SetMember(true, field.name);                     // [statics]
  }
  lua_pop(L_, 1);
}

}  // namespace zarn::script

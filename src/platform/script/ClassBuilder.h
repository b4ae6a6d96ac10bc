#pragma once
// The non-template part of class registration (see Class.h): it builds the
// metatable of a class, the class table in its namespace, and the member and
// static tables behind them. Registering a class again under the same name reopens
// it, so members can be added from several places; another name is an error.
//
// What a bound class looks like to the scripts:
// - objects are userdata; obj.prop and obj:Method() go through the members table,
//   and writing a property without a setter, or a name the class lacks, is an error;
// - the class table Namespace.Class is an empty proxy: static methods, static
//   properties and fields, and the constructor New, all behind it; writes go to
//   static setters or are refused;
// - objects that hold the same C++ object compare equal.
#include "platform/script/Invoke.h"

#include <lua.hpp>

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>

namespace zarn::script {

// One field of a table of static ints, bound by ClassBuilder::AddInts.
struct IntField {
  const char* name;
  int* value;
};

class ClassBuilder {
public:
  [[nodiscard]] lua_State* State() const noexcept { return L_; }
  // "Namespace.Class", as error messages name it.
  [[nodiscard]] const std::string& QualifiedName() const noexcept { return name_; }

protected:
  using Matcher = bool (*)(lua_State*);
  struct Overload {
    lua_CFunction call;
    Matcher matches;
    const void* data;  // the callable's bytes, upvalue 1 of call; may be null
    std::size_t size;
  };
  struct Accessor {
    detail::Getter get;
    detail::Setter set;  // null: read-only
    const void* getData;
    std::size_t getSize;
    const void* setData;
    std::size_t setSize;
  };

  ClassBuilder(lua_State* L, const void* key, const std::type_info& type, std::string_view ns, std::string_view name);

  // Instance members: call gets upvalue (data), the receiver in slot 1.
  void AddMethod(const char* name, lua_CFunction call, const void* data, std::size_t size);
  void AddMethods(const char* name, std::span<const Overload> overloads);
  void AddProperty(const char* name, const Accessor& accessor);
  // Statics: call gets upvalue (data), arguments from slot 1.
  void AddStatic(const char* name, lua_CFunction call, const void* data, std::size_t size);
  void AddStatics(const char* name, std::span<const Overload> overloads);
  void AddStaticProperty(const char* name, const Accessor& accessor);
  // Adds an overload to the class's New.
  void AddConstructor(const Overload& overload);
  // Many static ints read and written in place, with no code per field.
  void AddInts(std::span<const IntField> fields);

private:
  void PushTable(const char* field) const;  // [.. mt.field]
  // [.. t value] -> [.. t]: t[name] = value in the members or statics table, with
  // the class's property index kept in step.
  void SetMember(bool isStatic, const char* name) const;
  void PushEntry(const Accessor& accessor) const;  // [.. entry]
  void PushOverloads(std::span<const Overload> overloads) const;  // [.. t]
  void PushDispatcher(int overloadsIndex, std::string_view member, int firstArg) const;  // [.. fn]
  void AddFunction(bool isStatic, const char* name, lua_CFunction call, const void* data, std::size_t size);
  void AddFunctions(bool isStatic, const char* name, std::span<const Overload> overloads);

  lua_State* L_;
  const void* key_;
  const std::type_info& type_;
  std::string name_;
};

}  // namespace zarn::script

#pragma once
// Registration of a bound class, one short declaration per class:
//
//   zarn::script::Class<TeamInstanceItem>(L, "ZarnGamePlay", "TeamInstanceItem")
//       .Constructor<>().Constructor<int>()
//       .Property("id", &TeamInstanceItem::id)          // read-write field
//       .ReadOnly("name", &TeamInstanceItem::GetName)
//       .Method("GetLevel", &TeamInstanceItem::GetLevel)
//       .Method("Cost", overload1, overload2)           // chosen by argument count and kinds
//       .StaticField("Count", &TeamInstanceItem::Count)
//       .StaticMethod("Find", &TeamInstanceItem::Find);
//
// Methods, getters and setters are member functions, or free functions (and
// captureless lambdas) that take the object first. Overloads are tried in order;
// the first whose parameter count and kinds fit the call wins, and a call that
// fits none is a script error naming the class. The scripts build objects with
// Namespace.Class.New(...). Resolve picks one C++ overload by its signature:
//   .Method("Cost", Resolve<int(int) const>(&Item::Cost), Resolve<int(std::string_view) const>(&Item::Cost))
#include "platform/script/ClassBuilder.h"
#include "platform/script/Function.h"
#include "platform/script/Invoke.h"

#include <array>
#include <initializer_list>
#include <span>
#include <string_view>
#include <type_traits>

namespace zarn::script {

template <class Sig, class C> constexpr auto Resolve(Sig C::*member) noexcept { return member; }
template <class Sig> constexpr auto Resolve(Sig* function) noexcept { return function; }

template <class T> class Class : public ClassBuilder {
  static_assert(std::is_class_v<T> && !std::is_const_v<T>);

public:
  Class(lua_State* L, std::string_view ns, std::string_view name)
      : ClassBuilder(L, detail::ClassKey<T>(), typeid(T), ns, name) {}

  template <class... A> Class& Constructor() {
    AddConstructor({&detail::Construct<T, A...>, &detail::Matches<1, detail::TypeList<A...>>, nullptr, 0});
    return *this;
  }

  template <class F> Class& Method(const char* name, F f) {
    auto p = detail::AsPointer(f);
    AddMethod(name, &detail::CallMethod<T, decltype(p)>, &p, sizeof p);
    return *this;
  }
  template <class F1, class F2, class... Fs> Class& Method(const char* name, F1 f1, F2 f2, Fs... fs) {
    auto pointers = std::make_tuple(detail::AsPointer(f1), detail::AsPointer(f2), detail::AsPointer(fs)...);
    std::apply([&](const auto&... p) {
      const std::array overloads{Overload{&detail::CallMethod<T, std::remove_cvref_t<decltype(p)>>,
                                          &detail::Matches<2, detail::ScriptParams<std::remove_cvref_t<decltype(p)>>>, &p,
                                          sizeof p}...};
      AddMethods(name, overloads);
    }, pointers);
    return *this;
  }

  // A data member (read-write unless const), or a getter with a setter.
  template <class M> Class& Property(const char* name, M member) {
    if constexpr (std::is_member_object_pointer_v<M>) {
      if constexpr (!std::is_const_v<std::remove_reference_t<decltype(std::declval<T&>().*member)>>)
        return Accessors(name, member, member);
      else
        return ReadOnly(name, member);
    } else {
      return ReadOnly(name, member);
    }
  }
  template <class G, class S> Class& Property(const char* name, G getter, S setter) {
    return Accessors(name, detail::AsPointer(getter), detail::AsPointer(setter));
  }
  // A data member or a getter, never written by the scripts.
  template <class G> Class& ReadOnly(const char* name, G getter) {
    auto g = detail::AsPointer(getter);
    AddProperty(name, {&detail::GetProperty<T, decltype(g)>, nullptr, &g, sizeof g, nullptr, 0});
    return *this;
  }

  template <class F> Class& StaticMethod(const char* name, F f) {
    auto p = detail::AsPointer(f);
    AddStatic(name, &detail::CallStatic<decltype(p)>, &p, sizeof p);
    return *this;
  }
  template <class F1, class F2, class... Fs> Class& StaticMethod(const char* name, F1 f1, F2 f2, Fs... fs) {
    auto pointers = std::make_tuple(detail::AsPointer(f1), detail::AsPointer(f2), detail::AsPointer(fs)...);
    std::apply([&](const auto&... p) {
      const std::array overloads{Overload{&detail::CallStatic<std::remove_cvref_t<decltype(p)>>,
                                          &detail::Matches<1, typename detail::Signature<std::remove_cvref_t<decltype(p)>>::Params>,
                                          &p, sizeof p}...};
      AddStatics(name, overloads);
    }, pointers);
    return *this;
  }

  // A static data member: read-write unless const.
  template <class V> Class& StaticField(const char* name, V* field) {
    detail::Setter set = nullptr;
    if constexpr (!std::is_const_v<V>) set = &detail::SetStaticField<V>;
    AddStaticProperty(name, {&detail::GetStaticField<V>, set, &field, sizeof field, &field, sizeof field});
    return *this;
  }
  // A static property from free functions: a getter, and optionally a setter.
  template <class G> Class& StaticProperty(const char* name, G getter) {
    auto g = detail::AsPointer(getter);
    AddStaticProperty(name, {&detail::GetStatic<decltype(g)>, nullptr, &g, sizeof g, nullptr, 0});
    return *this;
  }
  template <class G, class S> Class& StaticProperty(const char* name, G getter, S setter) {
    auto g = detail::AsPointer(getter);
    auto s = detail::AsPointer(setter);
    AddStaticProperty(name, {&detail::GetStatic<decltype(g)>, &detail::SetStatic<decltype(s)>, &g, sizeof g, &s, sizeof s});
    return *this;
  }
  // Many static ints, read-write, in one call and without code per field:
  //   .StaticInts({{"heroName", &HeroBaseIndexMapper::heroName}, ...})
  Class& StaticInts(std::span<const IntField> fields) {
    AddInts(fields);
    return *this;
  }
  Class& StaticInts(std::initializer_list<IntField> fields) { return StaticInts(std::span(fields.begin(), fields.size())); }

private:
  template <class G, class S> Class& Accessors(const char* name, G g, S s) {
    AddProperty(name, {&detail::GetProperty<T, G>, &detail::SetProperty<T, S>, &g, sizeof g, &s, sizeof s});
    return *this;
  }
};

}  // namespace zarn::script

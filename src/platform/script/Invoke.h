#pragma once
// The C functions behind bound members, generated per signature: they read the
// arguments through Stack<>, call the C++ function and push its result. Callables
// and accessors are stored as copied bytes in an upvalue or a property entry.
// Internal to the binding layer; Class.h is the interface.
#include "platform/script/Stack.h"

#include <lua.hpp>

#include <cstddef>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <utility>

namespace zarn::script::detail {

template <class... A> struct TypeList {
  static constexpr int kSize = sizeof...(A);
};
template <class List> struct Split;
template <class A0, class... A> struct Split<TypeList<A0, A...>> {
  using First = A0;
  using Rest = TypeList<A...>;
};

// Result and parameters of a function or member function pointer.
template <class F> struct Signature;
template <class R, class... A> struct Signature<R (*)(A...)> {
  using Result = R;
  using Params = TypeList<A...>;
};
template <class R, class... A> struct Signature<R (*)(A...) noexcept> : Signature<R (*)(A...)> {};
template <class R, class C, class... A> struct Signature<R (C::*)(A...)> : Signature<R (*)(A...)> {};
template <class R, class C, class... A> struct Signature<R (C::*)(A...) const> : Signature<R (*)(A...)> {};
template <class R, class C, class... A> struct Signature<R (C::*)(A...) noexcept> : Signature<R (*)(A...)> {};
template <class R, class C, class... A> struct Signature<R (C::*)(A...) const noexcept> : Signature<R (*)(A...)> {};

// Captureless lambdas are stored as plain function pointers.
template <class F> auto AsPointer(F f) noexcept {
  if constexpr (std::is_class_v<F>) return +f;
  else return f;
}

// The parameters a script passes: all of them, or all but the receiver of a free
// function bound as a method.
template <class F, bool = std::is_member_function_pointer_v<F>> struct ScriptParamsOf {
  using type = typename Signature<F>::Params;
};
template <class F> struct ScriptParamsOf<F, false> {
  using type = typename Split<typename Signature<F>::Params>::Rest;
};
template <class F> using ScriptParams = typename ScriptParamsOf<F>::type;

template <class F> F Load(const void* data) noexcept {
  F f;
  std::memcpy(&f, data, sizeof f);
  return f;
}
template <class F> F Upvalue(lua_State* L) noexcept { return Load<F>(lua_touserdata(L, lua_upvalueindex(1))); }

// The receiver as a free function's first parameter wants it: T&, const T& or T*.
template <class P, class T> decltype(auto) Receiver(T& self) noexcept {
  if constexpr (std::is_pointer_v<P>) return &self;
  else return (self);
}

template <class A> using ArgType = decltype(Stack<Key<A>>::Get(std::declval<lua_State*>(), 0));

// Reads the parameters A... from slot `first` on, calls fn, pushes its result.
template <class R, class... A, std::size_t... I, class Fn>
int CallWith(lua_State* L, int first, Fn&& fn, TypeList<A...>, std::index_sequence<I...>) {
  // A braced list evaluates left to right: arguments are read in order.
  std::tuple<ArgType<A>...> args{Stack<Key<A>>::Get(L, first + static_cast<int>(I))...};
  if constexpr (std::is_void_v<R>) {
    std::apply(fn, std::move(args));
    return 0;
  } else {
    PushResult<R>(L, std::apply(fn, std::move(args)));
    return 1;
  }
}
template <class R, class... A, class Fn> int CallWith(lua_State* L, int first, Fn&& fn, TypeList<A...> params) {
  return CallWith<R>(L, first, std::forward<Fn>(fn), params, std::index_sequence_for<A...>{});
}

// Calls f on `self` with the script's arguments from slot `first` on.
template <class F, class T> int CallOn(lua_State* L, int first, F f, T& self) {
  using R = typename Signature<F>::Result;
  if constexpr (std::is_member_function_pointer_v<F>) {
    return CallWith<R>(L, first, [&](auto&&... a) -> decltype(auto) { return (self.*f)(std::forward<decltype(a)>(a)...); },
                       ScriptParams<F>{});
  } else {
    using P = typename Split<typename Signature<F>::Params>::First;
    return CallWith<R>(L, first, [&](auto&&... a) -> decltype(auto) { return f(Receiver<P>(self), std::forward<decltype(a)>(a)...); },
                       ScriptParams<F>{});
  }
}

// A static function: upvalue 1 holds it, arguments start at slot 1.
template <class F> int CallStatic(lua_State* L) {
  return Protect(L, [L] {
    using S = Signature<F>;
    return CallWith<typename S::Result>(L, 1, Upvalue<F>(L), typename S::Params{});
  });
}

// A method of T: upvalue 1 holds it, the receiver is slot 1.
template <class T, class F> int CallMethod(lua_State* L) {
  return Protect(L, [L] {
    T& self = *static_cast<T*>(CheckSelf(L, ClassKey<T>()));
    return CallOn(L, 2, Upvalue<F>(L), self);
  });
}

// A script constructor: T(A...) as a new script-owned object.
template <class T, class... A> int Construct(lua_State* L) {
  return Protect(L, [L] {
    CallWith<void>(L, 1, [L](auto&&... a) { Stack<T>::Emplace(L, std::forward<decltype(a)>(a)...); }, TypeList<A...>{});
    return 1;
  });
}

// Whether the call's arguments fit Params exactly (count and kinds), from slot First on.
template <int First, class... A, std::size_t... I>
bool MatchesAt(lua_State* L, TypeList<A...>, std::index_sequence<I...>) {
  return lua_gettop(L) == First - 1 + static_cast<int>(sizeof...(A)) && (Stack<Key<A>>::Is(L, First + static_cast<int>(I)) && ...);
}
template <int First, class Params> bool Matches(lua_State* L) {
  return MatchesAt<First>(L, Params{}, std::make_index_sequence<Params::kSize>{});
}

// Property accessors. A getter pushes the value; a setter takes it from slot 3
// (where __newindex has it). self is null for statics.
using Getter = int (*)(lua_State* L, void* self, const void* data);
using Setter = void (*)(lua_State* L, void* self, const void* data);

template <class T, class G> int GetProperty(lua_State* L, void* self, const void* data) {
  const G g = Load<G>(data);
  T& object = *static_cast<T*>(self);
  if constexpr (std::is_member_object_pointer_v<G>) {
    PushResult<decltype((object.*g))>(L, object.*g);
  } else if constexpr (std::is_member_function_pointer_v<G>) {
    PushResult<typename Signature<G>::Result>(L, (object.*g)());
  } else {
    using P = typename Split<typename Signature<G>::Params>::First;
    PushResult<typename Signature<G>::Result>(L, g(Receiver<P>(object)));
  }
  return 1;
}

template <class T, class S> void SetProperty(lua_State* L, void* self, const void* data) {
  const S s = Load<S>(data);
  T& object = *static_cast<T*>(self);
  if constexpr (std::is_member_object_pointer_v<S>) {
    object.*s = Stack<Key<decltype(object.*s)>>::Get(L, 3);
  } else {
    using Params = ScriptParams<S>;
    static_assert(Params::kSize == 1, "a setter takes one value");
    using V = typename Split<Params>::First;
    if constexpr (std::is_member_function_pointer_v<S>) {
      (object.*s)(Stack<Key<V>>::Get(L, 3));
    } else {
      using P = typename Split<typename Signature<S>::Params>::First;
      s(Receiver<P>(object), Stack<Key<V>>::Get(L, 3));
    }
  }
}

template <class V> int GetStaticField(lua_State* L, void*, const void* data) {
  PushResult<V&>(L, *Load<V*>(data));
  return 1;
}
template <class V> void SetStaticField(lua_State* L, void*, const void* data) { *Load<V*>(data) = Stack<Key<V>>::Get(L, 3); }

template <class G> int GetStatic(lua_State* L, void*, const void* data) {
  PushResult<typename Signature<G>::Result>(L, Load<G>(data)());
  return 1;
}
template <class S> void SetStatic(lua_State* L, void*, const void* data) {
  using V = typename Split<typename Signature<S>::Params>::First;
  Load<S>(data)(Stack<Key<V>>::Get(L, 3));
}

}  // namespace zarn::script::detail

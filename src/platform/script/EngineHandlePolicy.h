#pragma once
// Engine objects in the scripts. Scene objects and components are reference
// classes held through engine::Handle<T>: a script object whose target the
// engine has destroyed reads as gone (pushing it gives nil, using it is a
// clean script error), never dangles.
//
// Handles also convert from the scripts, so registry fields of handle type can
// be bound read-write: nil, or an object that is already destroyed, gives the
// empty handle. Include this header wherever engine objects are bound or
// passed to the scripts.
#include "platform/engine/Handle.h"
#include "platform/script/Stack.h"

#include <type_traits>
#include <utility>

namespace zarn::script {

template <class T> struct WeakPolicy<engine::Handle<T>> {
  using Object = T;
  static T* Get(const engine::Handle<T>& handle) noexcept { return handle.Get(); }
};

template <class T>
struct ReferencePolicy<T, std::enable_if_t<std::is_base_of_v<engine::detail::Tracked, T>>> {
  static constexpr bool kReference = true;
  static engine::Handle<T> MakeHandle(T* object) { return engine::Handle<T>(object); }
};

template <class T> struct Stack<engine::Handle<T>> {
  static void Push(lua_State* L, engine::Handle<T> handle) { PushHandle(L, std::move(handle)); }
  static engine::Handle<T> Get(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) return {};
    Holder* holder = detail::ToHolder(L, idx, detail::ClassKey<T>());
    if (!holder) (void)Stack<T>::Get(L, idx);  // throws the type mismatch
    return engine::Handle<T>(static_cast<T*>(holder->Get()));
  }
  static bool Is(lua_State* L, int idx) noexcept { return lua_isnoneornil(L, idx) || Stack<T>::Is(L, idx); }
};

}  // namespace zarn::script

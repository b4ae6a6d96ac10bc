#pragma once
// Mixed values for the scripts: Any holds one value of any convertible type, and
// ObjectArray is a host array of them that reaches the script as one object
// (arr[1] .. arr[#arr], arr.Length) instead of a table. A std::vector<Any> reaches
// it as a table; callers choose.
#include "platform/script/Stack.h"

#include <lua.hpp>

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace zarn::script {

class Any {
public:
  Any() = default;  // nil
  template <class V>
    requires(!std::is_same_v<std::remove_cvref_t<V>, Any>)
  Any(V&& value) : impl_(Make(std::forward<V>(value))) {}  // NOLINT: implicit, for brace lists of mixed values

  void Push(lua_State* L) const {
    if (impl_) impl_->Push(L);
    else lua_pushnil(L);
  }

private:
  struct Base {
    virtual ~Base() = default;
    virtual void Push(lua_State* L) const = 0;
  };
  template <class T> struct Impl final : Base {
    explicit Impl(T v) : value(std::move(v)) {}
    void Push(lua_State* L) const override { script::Push(L, value); }
    T value;
  };
  template <class T> static std::shared_ptr<const Base> Hold(T value) { return std::make_shared<const Impl<T>>(std::move(value)); }

  // What is kept: strings by copy, a reference object by its weak handle (taken
  // now, so the object may die before the push), a value object by copy.
  template <class V> static std::shared_ptr<const Base> Make(V&& value) {
    using K = Key<V>;
    if constexpr (std::is_same_v<K, const char*>) {
      const char* text = value;
      return text ? Hold(std::string(text)) : nullptr;
    } else if constexpr (std::is_pointer_v<K> && std::is_class_v<std::remove_pointer_t<K>>) {
      using T = std::remove_pointer_t<K>;
      if (!value) return nullptr;
      if constexpr (kIsReference<T>) return Hold(ReferencePolicy<T>::MakeHandle(const_cast<T*>(value)));
      else return Hold(T(*value));
    } else {
      return Hold(K(std::forward<V>(value)));
    }
  }

  std::shared_ptr<const Base> impl_;
};

template <> struct Stack<Any> {
  static void Push(lua_State* L, const Any& value) { value.Push(L); }
};

class ObjectArray {
public:
  ObjectArray() = default;
  ObjectArray(std::initializer_list<Any> items) : items_(items) {}
  explicit ObjectArray(std::vector<Any> items) noexcept : items_(std::move(items)) {}

  [[nodiscard]] std::vector<Any>& Items() noexcept { return items_; }
  [[nodiscard]] const std::vector<Any>& Items() const noexcept { return items_; }
  [[nodiscard]] int Length() const noexcept { return static_cast<int>(items_.size()); }

private:
  std::vector<Any> items_;
};

namespace detail {
// Registers ObjectArray (as ZarnScript.ObjectArray); the State does it when it starts.
void RegisterObjectArray(lua_State* L);
}  // namespace detail

}  // namespace zarn::script

#pragma once
// What a script-side object holds, and how reference objects are reached.
//
// A bound class is either a value class (its objects are copied into the script,
// like records) or a reference class (the script holds a weak handle to an object
// that C++ owns, and sees a destroyed object as nil or a clean error). The handle
// is any type H with a WeakPolicy<H>: std::weak_ptr and CheckedRef come with the
// layer; the engine's handle plugs in with one more specialisation, for example
//
//   template <class T> struct WeakPolicy<engine::Handle<T>> {
//     using Object = T;
//     static T* Get(const engine::Handle<T>& h) { return h.Get(); }
//   };
//   template <class T> struct ReferencePolicy<T, std::enable_if_t<std::is_base_of_v<engine::Component, T>>> {
//     static constexpr bool kReference = true;
//     static engine::Handle<T> MakeHandle(T* object) { return engine::Handle<T>(object); }
//   };
//
// Such specialisations must be visible wherever the class is bound or passed.
#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace zarn::script {

// WeakPolicy<H>: using Object = T; static T* Get(const H&): null once the object is gone.
template <class H> struct WeakPolicy {};

template <class T> struct WeakPolicy<std::weak_ptr<T>> {
  using Object = T;
  static T* Get(const std::weak_ptr<T>& handle) noexcept { return handle.lock().get(); }
};

// A pointer with a caller-supplied is-alive check, for objects owned neither by a
// shared_ptr nor by the engine (for example singletons: alive = [] { return true; }).
template <class T> struct CheckedRef {
  T* object = nullptr;
  std::function<bool()> alive;
};

template <class T> struct WeakPolicy<CheckedRef<T>> {
  using Object = T;
  static T* Get(const CheckedRef<T>& ref) { return ref.object && ref.alive && ref.alive() ? ref.object : nullptr; }
};

template <class H>
concept WeakHandle = requires(const H& h) {
  typename WeakPolicy<H>::Object;
  { WeakPolicy<H>::Get(h) } -> std::convertible_to<typename WeakPolicy<H>::Object*>;
};

// ReferencePolicy<T>: kReference, and for reference classes MakeHandle(T*) -> a
// WeakHandle, used when C++ hands the script a T* or T&. Classes that derive from
// std::enable_shared_from_this are reference classes out of the box.
template <class T, class = void> struct ReferencePolicy {
  static constexpr bool kReference = false;
};

template <class T>
struct ReferencePolicy<T, std::void_t<decltype(std::declval<T&>().weak_from_this())>> {
  static constexpr bool kReference = true;
  // An object not (or no longer) owned by a shared_ptr gives an empty handle.
  static std::weak_ptr<T> MakeHandle(T* object) {
    return std::static_pointer_cast<T>(object->weak_from_this().lock());
  }
};

template <class T> inline constexpr bool kIsReference = ReferencePolicy<std::remove_cv_t<T>>::kReference;

// Userdata memory is 8-byte aligned; anything stricter is boxed on the heap.
inline constexpr std::size_t kUserdataAlign = 8;

class Holder {
public:
  virtual ~Holder() = default;
  // The object, or null once it is gone.
  [[nodiscard]] virtual void* Get() = 0;
};

// A script-owned copy of a value, in the userdata itself when its alignment allows.
template <class T> class ValueHolder final : public Holder {
  static constexpr bool kInPlace = alignof(T) <= kUserdataAlign;

public:
  template <class... A> explicit ValueHolder(A&&... args) : value_(Make(std::forward<A>(args)...)) {}
  void* Get() override {
    if constexpr (kInPlace) return &value_;
    else return value_.get();
  }

private:
  template <class... A> static auto Make(A&&... args) {
    if constexpr (kInPlace) return T(std::forward<A>(args)...);
    else return std::make_unique<T>(std::forward<A>(args)...);
  }
  std::conditional_t<kInPlace, T, std::unique_ptr<T>> value_;
};

// A reference object that the script owns (or shares), such as one built by a script constructor.
template <class T> class SharedHolder final : public Holder {
public:
  explicit SharedHolder(std::shared_ptr<T> object) noexcept : object_(std::move(object)) {}
  void* Get() override { return object_.get(); }

private:
  std::shared_ptr<T> object_;
};

template <WeakHandle H> class WeakHolder final : public Holder {
public:
  explicit WeakHolder(H handle) noexcept(std::is_nothrow_move_constructible_v<H>) : handle_(std::move(handle)) {}
  void* Get() override { return const_cast<std::remove_const_t<typename WeakPolicy<H>::Object>*>(WeakPolicy<H>::Get(handle_)); }

private:
  H handle_;
};

}  // namespace zarn::script

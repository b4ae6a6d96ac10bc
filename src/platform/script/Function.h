#pragma once
// Script functions held by C++: calls into the scripts, and delegates (script
// callbacks given to C++).
//
// A Function keeps its script function alive through a registry reference that
// the last copy releases. Calls go through the state's protected-call helper: a
// script error is logged with its traceback and the call reports failure; the
// state stays usable. Copies compare equal when they refer to the same script
// function, so a callback registered twice can be found and removed. Functions
// belong to the main thread, like the state, and may outlive it (calls then fail).
#include "platform/script/Stack.h"
#include "platform/script/StackGuard.h"
#include "platform/script/StateCore.h"

#include <lua.hpp>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace zarn::script {

class State;

class Function {
public:
  Function() = default;

  // The function at idx; nil gives an empty Function. L must belong to a State.
  [[nodiscard]] static Function FromStack(lua_State* L, int idx);
  // The global function `name`; empty, with a logged warning, when the scripts define none.
  [[nodiscard]] static Function Global(State& state, std::string_view name);

  [[nodiscard]] explicit operator bool() const noexcept { return ref_ != nullptr; }

  // Calls the function with the arguments converted. False when it could not be
  // called or raised an error (logged).
  template <class... A> bool Call(const A&... args) const;
  // The same, keeping the first result converted to R: nullopt when the call
  // failed or the result does not convert (logged). Results are copied out.
  template <class R, class... A> [[nodiscard]] std::optional<R> Invoke(const A&... args) const;

  // Pushes the function, or nil when empty.
  void Push(lua_State* L) const;
  // Whether a call is known to do nothing: a script function whose code is
  // one bare return (an empty body; its parameters do not matter). False when
  // unsure: a C function, any other code, a closed state. A function value's
  // code never changes, so the answer holds for this Function's lifetime.
  // (A debug hook on calls would see a call that a caller skips for this.)
  [[nodiscard]] bool DoesNothing() const;

  friend bool operator==(const Function& a, const Function& b) noexcept;
  // The script function's address, the same for every Function of it (null
  // when empty): a key for callbacks that must be registered once.
  [[nodiscard]] const void* Identity() const noexcept { return ref_ ? ref_->identity : nullptr; }

private:
  // The registry reference, released by the last copy.
  struct Ref {
    Ref(std::shared_ptr<detail::StateCore> c, int r, const void* id) noexcept : core(std::move(c)), ref(r), identity(id) {}
    ~Ref();
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    std::shared_ptr<detail::StateCore> core;
    int ref;
    const void* identity;  // the function's address: stable while the reference holds it
  };
  explicit Function(std::shared_ptr<const Ref> ref) noexcept : ref_(std::move(ref)) {}

  // Where a call runs: the thread, the traceback handler's slot, and whether the
  // handler was pushed for this call (the main thread) or stays (the caller
  // thread, which the call holds until it ends).
  struct Site {
    lua_State* L = nullptr;
    int handler = 0;
    detail::StateCore* held = nullptr;  // the core whose caller thread this call holds
    Site() = default;
    Site(const Site&) = delete;
    Site& operator=(const Site&) = delete;
    ~Site() {
      if (held) held->callerBusy = false;
    }
    // The top to return to after the call: below the pushed handler, or the
    // handler's own slot on the caller thread.
    [[nodiscard]] int Base() const noexcept { return held ? handler : handler - 1; }
  };
  // Pushes the function where the call will run: [..] -> [.. handler fn], or
  // [handler fn] on the caller thread. site.L null (logged, nothing pushed) when
  // empty or the state is closed.
  void Begin(Site& site) const {
    if (!ref_ || !ref_->core->L) [[unlikely]] {
      LogUnavailable();
      return;
    }
    detail::StateCore& core = *ref_->core;
    if (!core.callerBusy) [[likely]] {
      core.callerBusy = true;
      site.L = core.caller;
      site.handler = 1;
      site.held = &core;
    } else {
      lua_rawgeti(core.L, LUA_REGISTRYINDEX, core.traceback);  // [.. handler]
      site.L = core.L;
      site.handler = lua_gettop(core.L);
    }
    lua_rawgeti(site.L, LUA_REGISTRYINDEX, ref_->ref);          // [.. handler fn]
  }
  // Begin, then the arguments: [..] -> [.. handler fn args...]; site.L null
  // (logged, nothing left pushed) when the call cannot be made.
  template <class... A> void Prepare(Site& site, const A&... args) const;
  void LogUnavailable() const;
  static void LogFailure(std::string_view what, const char* message);

  std::shared_ptr<const Ref> ref_;
};

template <class... A> void Function::Prepare(Site& site, const A&... args) const {
  Begin(site);                                  // [.. handler fn]
  if (!site.L) return;
  if constexpr (sizeof...(A) > 0) {
    try {
      (script::Push(site.L, args), ...);        // [.. handler fn args...]
    } catch (const std::exception& e) {
      lua_settop(site.L, site.Base());          // [..]
      site.L = nullptr;
      LogFailure("cannot pass the arguments of a script call", e.what());
    }
  }
}

template <class... A> bool Function::Call(const A&... args) const {
  constexpr int kArgs = static_cast<int>(sizeof...(A));
  Site site;
  Prepare(site, args...);
  if (!site.L) return false;
  StackCheck check(site.L, -1 - kArgs - (site.held ? 0 : 1));
  const bool called = detail::CallWithHandler(site.L, site.handler, kArgs, 0);
  if (!site.held) lua_settop(site.L, site.Base());  // the pushed handler
  return called;
}

template <class R, class... A> std::optional<R> Function::Invoke(const A&... args) const {
  static_assert(!std::is_pointer_v<R> && !std::is_reference_v<R>, "results are copied out of the script: ask for a value");
  constexpr int kArgs = static_cast<int>(sizeof...(A));
  Site site;
  Prepare(site, args...);
  if (!site.L) return std::nullopt;
  lua_State* L = site.L;
  StackCheck check(L, -1 - kArgs - (site.held ? 0 : 1));
  std::optional<R> result;
  if (detail::CallWithHandler(L, site.handler, kArgs, 1)) {  // [.. handler result]
    try {
      result.emplace(Stack<Key<R>>::Get(L, -1));
    } catch (const std::exception& e) {
      LogFailure("unexpected result of a script call", e.what());
    }
  }
  lua_settop(L, site.Base());                   // [..]
  return result;
}

// A global script function looked up once by name. Refresh looks it up again,
// after a reload of the scripts replaced it.
class CachedFunction : public Function {
public:
  CachedFunction() = default;
  CachedFunction(State& state, std::string name);

  // Looks the name up again; false (logged) when the scripts no longer define it.
  bool Refresh();
  [[nodiscard]] const std::string& Name() const noexcept { return name_; }

private:
  State* state_ = nullptr;
  std::string name_;
};

// A script callback with a C++ signature. A failed call is logged and returns R{}.
template <class Sig> class Delegate;
template <class R, class... A> class Delegate<R(A...)> {
public:
  Delegate() = default;
  explicit Delegate(Function target) noexcept : target_(std::move(target)) {}

  R operator()(A... args) const {
    if constexpr (std::is_void_v<R>) target_.Call(args...);
    else return target_.template Invoke<R>(args...).value_or(R{});
  }
  [[nodiscard]] explicit operator bool() const noexcept { return static_cast<bool>(target_); }
  [[nodiscard]] const Function& Target() const noexcept { return target_; }
  friend bool operator==(const Delegate& a, const Delegate& b) noexcept { return a.target_ == b.target_; }

private:
  Function target_;
};

template <> struct Stack<Function> {
  static void Push(lua_State* L, const Function& f) { f.Push(L); }
  static Function Get(lua_State* L, int idx) {
    if (!Is(L, idx)) detail::TypeMismatch(L, idx, "function");
    return Function::FromStack(L, idx);
  }
  static bool Is(lua_State* L, int idx) noexcept { return lua_isfunction(L, idx) || lua_isnoneornil(L, idx); }
};

template <> struct Stack<CachedFunction> : Stack<Function> {};

template <class R, class... A> struct Stack<Delegate<R(A...)>> {
  static void Push(lua_State* L, const Delegate<R(A...)>& d) { d.Target().Push(L); }
  static Delegate<R(A...)> Get(lua_State* L, int idx) { return Delegate<R(A...)>(Stack<Function>::Get(L, idx)); }
  static bool Is(lua_State* L, int idx) noexcept { return Stack<Function>::Is(L, idx); }
};

// A script function where C++ takes a std::function; nil gives an empty one.
// (Take a Delegate instead where the callback must be found again for removal.)
template <class R, class... A> struct Stack<std::function<R(A...)>> {
  static std::function<R(A...)> Get(lua_State* L, int idx) {
    Delegate<R(A...)> d = Stack<Delegate<R(A...)>>::Get(L, idx);
    if (!d) return {};
    return d;
  }
  static bool Is(lua_State* L, int idx) noexcept { return Stack<Function>::Is(L, idx); }
};

}  // namespace zarn::script

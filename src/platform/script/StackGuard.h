#pragma once
// Balance checks for scopes that work on the Lua stack from C++.
//
// StackCheck: in debug builds, asserts that the scope left exactly `delta` more
// slots than it found; free in release builds. For hot paths that restore the
// stack on their failures themselves.
//
// StackGuard: the same check, and when a C++ exception leaves the scope it drops
// whatever the scope pushed. For everything else.
//
// Neither is for scopes through which a Lua error may unwind (those are not C++
// exceptions in flight).
#include <lua.hpp>

#include <cassert>
#include <exception>

namespace zarn::script {

class StackCheck {
public:
#ifdef NDEBUG
  explicit StackCheck(lua_State*, int = 0) noexcept {}
#else
  explicit StackCheck(lua_State* L, int delta = 0) noexcept : L_(L), expected_(lua_gettop(L) + delta) {}
  ~StackCheck() { assert((lua_gettop(L_) == expected_ || std::uncaught_exceptions() > 0) && "unbalanced Lua stack"); }

private:
  lua_State* L_;
  int expected_;
#endif
};

class StackGuard {
public:
  explicit StackGuard(lua_State* L, int delta = 0) noexcept
      : L_(L), top_(lua_gettop(L)), delta_(delta), exceptions_(std::uncaught_exceptions()) {}
  ~StackGuard() {
    if (std::uncaught_exceptions() > exceptions_) {
      lua_settop(L_, top_);
      return;
    }
    assert(lua_gettop(L_) == top_ + delta_ && "unbalanced Lua stack");
  }
  StackGuard(const StackGuard&) = delete;
  StackGuard& operator=(const StackGuard&) = delete;

  // The depth the scope started at.
  [[nodiscard]] int Top() const noexcept { return top_; }

private:
  lua_State* L_;
  int top_;
  int delta_;
  int exceptions_;
};

}  // namespace zarn::script

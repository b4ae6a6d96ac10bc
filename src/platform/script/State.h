#pragma once
// The Lua state: created with the standard libraries, the module searcher and the
// protected-call helper's traceback handler, and closed with this object.
//
// Scripts run from bytes under a name that error messages show. `require` finds
// modules through our own searcher (ModuleSearcher): package.preload first, then
// the searcher's folders; Lua's own path and C-library searchers are removed, and
// the ffi library is not opened, so scripts reach the machine only through what
// is bound for them.
//
// Everything here runs on the main thread.
#include "platform/script/StateCore.h"

#include <lua.hpp>

#include <memory>
#include <string_view>

namespace zarn::script {

class ModuleSearcher;

class State {
public:
  State();
  ~State();
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  [[nodiscard]] lua_State* L() const noexcept { return core_->L; }
  [[nodiscard]] ModuleSearcher& Searcher() noexcept { return *searcher_; }

  // Runs a chunk (source or precompiled); chunkName names it in messages.
  // False when it does not load or raises an error (logged with the traceback).
  bool Run(std::string_view bytes, std::string_view chunkName);
  // require(module); false (logged) when it is not found or fails.
  bool Require(std::string_view module);
  // Forgets the loaded module and requires it again, so that a changed file is used.
  bool Reload(std::string_view module);

  // The protected-call helper: calls the function that lies below nargs arguments
  // on the stack with the traceback handler. On success leaves nresults results;
  // on failure logs the error with its traceback, leaves nothing and returns false.
  bool ProtectedCall(int nargs, int nresults);

  // The State that owns L (or a coroutine of it); null for foreign states.
  [[nodiscard]] static State* From(lua_State* L) noexcept;
  [[nodiscard]] const std::shared_ptr<detail::StateCore>& Core() const noexcept { return core_; }

private:
  std::shared_ptr<detail::StateCore> core_;
  std::unique_ptr<ModuleSearcher> searcher_;
};

}  // namespace zarn::script

#pragma once
// A fixture for the shell's bindings: a script state with the shell bound into
// it, the captured log, and a check that every test leaves the Lua stack empty.
#include "platform/engine/Log.h"
#include "platform/script/Stack.h"
#include "platform/script/State.h"
#include "shell/bindings/ShellBindings.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace zarn::test {

class BindingTest : public ::testing::Test {
protected:
  BindingTest() { RegisterShellBindings(L); }
  void TearDown() override { EXPECT_EQ(lua_gettop(L), 0) << "unbalanced Lua stack"; }

  // Runs a chunk that must succeed.
  void Run(std::string_view code) { ASSERT_TRUE(state.Run(code, "test")) << LogText(); }

  // A global's value, converted.
  template <class T> T Global(const char* name) {
    lua_getglobal(L, name);
    T value = script::Stack<script::Key<T>>::Get(L, -1);
    lua_pop(L, 1);
    return value;
  }

  // The error text of running code inside pcall, or "" when it succeeded.
  std::string ErrorOf(std::string_view code) {
    const std::string wrapped = "local ok, err = pcall(function() " + std::string(code) + " end)\n" +
                                "last_error = (not ok) and tostring(err) or ''";
    EXPECT_TRUE(state.Run(wrapped, "test")) << LogText();
    return Global<std::string>("last_error");
  }

  [[nodiscard]] std::string LogText() const {
    std::string text;
    for (const auto& line : log.Lines()) text += line.text + "\n";
    return text;
  }

  engine::LogCapture log;
  script::State state;
  lua_State* L = state.L();
};

}  // namespace zarn::test

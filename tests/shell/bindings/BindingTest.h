#pragma once
// A fixture for the shell's bindings: the binding layer's script fixture (fresh
// state, captured log, balanced-stack check) with the shell bound into it.
#include "../../platform/script/ScriptTest.h"

#include "shell/bindings/ShellBindings.h"

namespace zarn::test {

class BindingTest : public script::test::ScriptTest {
protected:
  BindingTest() { RegisterShellBindings(L); }
};

}  // namespace zarn::test

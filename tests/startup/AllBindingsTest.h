#pragma once
// A fixture for bindings reached through the start-up object: the binding
// layer's script fixture with every module's script surface bound into it.
#include "../platform/script/ScriptTest.h"

#include "startup/AllBindings.h"

namespace zarn::test {

class AllBindingsTest : public script::test::ScriptTest {
protected:
  AllBindingsTest() { ZarnDaemon::RegisterAllBindings(L); }
};

}  // namespace zarn::test

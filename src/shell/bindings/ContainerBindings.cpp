// The string stack for the scripts: ZarnAux.PellumarStack.New(), then Push,
// Pop, Peek, Remove, Clear, IsInStack and Count. Pop and Peek on an empty
// stack are script errors; test Count first.
#include "shell/bindings/BindingAreas.h"

#include "platform/script/Class.h"
#include "shell/PellumarStack.h"

#include <string>

namespace ShellBindings {

void RegisterContainers(lua_State* L) {
  using Stack = ZarnAux::PellumarStack<std::string>;
  zarn::script::Class<Stack>(L, "ZarnAux", "PellumarStack")
      .Constructor<>()
      .Method("Push", &Stack::Push)
      .Method("Pop", &Stack::Pop)
      .Method("Peek", &Stack::Peek)
      .Method("Remove", &Stack::Remove)
      .Method("Clear", &Stack::Clear)
      .Method("IsInStack", &Stack::IsInStack)
      .ReadOnly("Count", &Stack::Count);
}

}  // namespace ShellBindings

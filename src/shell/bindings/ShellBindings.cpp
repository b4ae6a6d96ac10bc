#include "shell/bindings/ShellBindings.h"

#include "shell/bindings/BindingAreas.h"

void RegisterShellBindings(lua_State* L) {
  // Engine types first: the shell's fields and results are made of them.
  ShellBindings::RegisterEngine(L);
  ShellBindings::RegisterMainThread(L);
  ShellBindings::RegisterTime(L);
  ShellBindings::RegisterTags(L);
  ShellBindings::RegisterEvents(L);
  ShellBindings::RegisterDiskManager(L);
  ShellBindings::RegisterContainers(L);
}

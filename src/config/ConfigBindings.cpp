/*
 * Binds the table access and then the constants into one Lua state.
 */
#include "config/ConfigBindings.h"

#include "config/TableScriptAccess.h"

void RegisterConfigBindings(lua_State* L) {
  RegisterTableScriptAccess(L);
  RegisterGlobalConstantsBindings(L);
}

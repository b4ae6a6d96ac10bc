#pragma once
// The configuration layer as the scripts see it: the tables, their column maps
// and the settings (RegisterTableScriptAccess, see TableScriptAccess.h) and
//
//   ZarnAux.GlobalConstants  every constant read-only; PlayerTeamMemberNum,
//                            Vector3_OutSideWorld, BattleTimeScale, JobColor and
//                            JobColorHexCode read-write
//
// Vector3_OutSideWorld is a ZarnEngine.Vector3, which the shell binds: bind the
// shell into the state first.
struct lua_State;

void RegisterConfigBindings(lua_State* L);

// The constants alone.
void RegisterGlobalConstantsBindings(lua_State* L);

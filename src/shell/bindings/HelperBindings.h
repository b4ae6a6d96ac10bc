#pragma once
// The shared helpers and the picture cache as the scripts see them, bound
// after the shell's base services and assets (RegisterShellBindings,
// RegisterAssetBindings):
//
//   ZarnAux.CtrlUtilities        every helper function; byte arrays are Lua
//                                strings, JSON values Lua values
//                                (RemoveJsonDataByKey gives the changed value
//                                back, since a table arrives as a copy)
//   ZarnAux.IllegalCharacterFilter   CheckIsLegal(text)
//   ZarnAux.QXUtilities, ZarnAux.SaveType   the picture and avatar cache;
//                                callbacks are script functions that get a
//                                texture or nil
//   ZarnEngine.Vector2, Quaternion, Color, Touch   values; Animator and UILabel
//                                as the helpers take them (textures are
//                                ZarnEngine.Asset objects)
struct lua_State;

void RegisterHelperBindings(lua_State* L);

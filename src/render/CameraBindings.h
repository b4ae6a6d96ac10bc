#pragma once
// The battle camera for the scripts: the view types and update modes
// (namespace ZarnRender) and MainCameraController's operations and fields.
// Transforms are handed over as their scene objects and rotations as Euler
// angles in degrees (the scripts know no quaternions).
struct lua_State;

namespace ZarnRender {

void RegisterCameraBindings(lua_State* L);

}  // namespace ZarnRender

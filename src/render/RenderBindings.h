#pragma once
// The rendering classes bound for the scripts: the render facade
// (ZarnRender.PellumarRenderMasterControlAgent, reached as
// Daemon.RenderMasterControlAgent), the character material presets with their
// enumeration, and the particle scaler.
struct lua_State;

namespace ZarnRender {

void RegisterRenderBindings(lua_State* L);

}  // namespace ZarnRender

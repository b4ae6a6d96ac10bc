/*
 * Supplies the stand-alone answers for the Lua host: each method reports its seam as running on
 * the default, then does the least that lets the host go on.
 */
#include "ui/LuaHostServices.h"

#include "shell/SeamRegistry.h"
#include "shell/bindings/ShellBindings.h"
#include "ui/UiBindings.h"

namespace ZarnGameUI {

using ZarnDaemon::Seam;
using ZarnDaemon::SeamRegistry;

void LuaHostServices::RegisterBindings(lua_State* L) {
  SeamRegistry::DefaultUsed(Seam::LuaHostServices);
  RegisterShellBindings(L);
  RegisterUiBindings(L);
}

bool LuaHostServices::IsClientFixing() {
  SeamRegistry::DefaultUsed(Seam::LuaHostServices);
  return false;
}

void LuaHostServices::ClearClientFixing() { SeamRegistry::DefaultUsed(Seam::LuaHostServices); }

bool LuaHostServices::CanFixClient() {
  SeamRegistry::DefaultUsed(Seam::LuaHostServices);
  return false;
}

void LuaHostServices::DisableClientFix() { SeamRegistry::DefaultUsed(Seam::LuaHostServices); }

void LuaHostServices::InitChannel(std::function<void()> done) {
  SeamRegistry::DefaultUsed(Seam::LuaChannelInit);
  // The callback has to run even with no channel layer, or a caller waiting for it would never
  // continue; an empty one is skipped.
  if (done) done();
}

void LuaHostServices::ClearReImportLuaFiles() { SeamRegistry::DefaultUsed(Seam::LuaReImportList); }

}  // namespace ZarnGameUI

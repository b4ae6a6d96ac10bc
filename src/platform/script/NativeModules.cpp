#include "platform/script/NativeModules.h"

#include "platform/script/Objects.h"
#include "platform/script/StackGuard.h"

#include <dlfcn.h>
#include <fmt/core.h>

#include <system_error>

#ifndef ZARN_LUA_CMODULE_DIRS
#define ZARN_LUA_CMODULE_DIRS "/usr/local/lib/lua/5.1:/usr/lib/lua/5.1"
#endif

namespace zarn::script {
namespace {

// [..] -> [.. package.preload]
void PushPreload(lua_State* L) {
  lua_getfield(L, LUA_GLOBALSINDEX, LUA_LOADLIBNAME);  // [package]
  lua_getfield(L, -1, "preload");                      // [package preload]
  lua_remove(L, -2);                                   // [preload]
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    throw ScriptError("package.preload is not a table");
  }
}

// The preload loader of a C module. Upvalues: library, symbol, the folders
// (a table of texts).
int LoadCModule(lua_State* L) {
  return detail::Protect(L, [L] {
    const std::string library = lua_tostring(L, lua_upvalueindex(1));
    const std::string symbol = lua_tostring(L, lua_upvalueindex(2));
    std::vector<std::filesystem::path> folders;
    const int n = static_cast<int>(lua_objlen(L, lua_upvalueindex(3)));
    for (int i = 1; i <= n; ++i) {
      lua_rawgeti(L, lua_upvalueindex(3), i);
      folders.emplace_back(lua_tostring(L, -1));
      lua_pop(L, 1);
    }
    OpenCModule(L, library, symbol, folders);
    return 1;
  });
}

// Every function of a module this client lacks. Upvalue: the module's name.
int NotAvailable(lua_State* L) {
  return luaL_error(L, "%s is not available in this client", lua_tostring(L, lua_upvalueindex(1)));
}

// __index of such a module: any name gives the raising function. Upvalue: the function.
int UnavailableIndex(lua_State* L) {
  lua_pushvalue(L, lua_upvalueindex(1));
  return 1;
}

// The loader of such a module. Upvalue: the name.
int LoadUnavailableModule(lua_State* L) {
  lua_newtable(L);                               // [module]
  lua_createtable(L, 0, 1);                      // [module mt]
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_pushcclosure(L, &NotAvailable, 1);         // [module mt fn]
  lua_pushcclosure(L, &UnavailableIndex, 1);     // [module mt index]
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, -2);                       // [module]
  return 1;
}

void SetPreload(lua_State* L, std::string_view name) {  // [.. loader]
  PushPreload(L);                                       // [.. loader preload]
  lua_pushlstring(L, name.data(), name.size());
  lua_pushvalue(L, -3);                                 // [.. loader preload name loader]
  lua_rawset(L, -3);
  lua_pop(L, 2);                                        // [..]
}

}  // namespace

std::vector<std::filesystem::path> SystemCModuleFolders() {
  std::vector<std::filesystem::path> folders;
  std::string_view list = ZARN_LUA_CMODULE_DIRS;
  while (!list.empty()) {
    const auto end = list.find(':');
    if (const auto part = list.substr(0, end); !part.empty()) folders.emplace_back(part);
    if (end == std::string_view::npos) break;
    list.remove_prefix(end + 1);
  }
  return folders;
}

void OpenCModule(lua_State* L, std::string_view library, std::string_view symbol,
                 const std::vector<std::filesystem::path>& folders) {
  std::string tried;
  for (const auto& folder : folders) {
    const std::filesystem::path path = folder / (std::string(library) + ".so");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
      tried += fmt::format("\n\tno file '{}'", path.string());
      continue;
    }
    // Kept open for the life of the process: the state may hold its functions
    // until the very end.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) throw ScriptError(fmt::format("C module '{}' cannot be loaded: {}", library, dlerror()));
    const std::string name(symbol);
    auto* open = reinterpret_cast<lua_CFunction>(dlsym(handle, name.c_str()));
    if (!open) throw ScriptError(fmt::format("C module '{}' has no function {}", path.string(), name));
    lua_pushcfunction(L, open);  // [open]
    lua_call(L, 0, 1);           // [module]
    return;
  }
  if (folders.empty()) tried = "\n\tno module folders";
  throw ScriptError(fmt::format("C module '{}' is not installed:{}", library, tried));
}

void PreloadCModule(lua_State* L, std::string_view name, std::string_view library, std::string_view symbol,
                    const std::vector<std::filesystem::path>& folders) {
  StackGuard guard(L);
  lua_pushlstring(L, library.data(), library.size());
  lua_pushlstring(L, symbol.data(), symbol.size());
  lua_createtable(L, static_cast<int>(folders.size()), 0);
  int i = 0;
  for (const auto& folder : folders) {
    lua_pushstring(L, folder.c_str());
    lua_rawseti(L, -2, ++i);
  }
  lua_pushcclosure(L, &LoadCModule, 3);  // [loader]
  SetPreload(L, name);
}

void PreloadUnavailableModule(lua_State* L, std::string_view name) {
  StackGuard guard(L);
  lua_pushlstring(L, name.data(), name.size());
  lua_pushcclosure(L, &LoadUnavailableModule, 1);
  SetPreload(L, name);
}

void PreloadStructModule(lua_State* L) {
  StackGuard guard(L);
  lua_pushcfunction(L, &OpenStructModule);
  SetPreload(L, "struct");
}

}  // namespace zarn::script

#pragma once
// Native modules for the scripts, offered through package.preload so that
// `require` opens them (the state's own searchers never load C libraries):
//
// - C modules built for Lua 5.1 that the system installs (Debian's lua-cjson
//   and lua-lpeg): the library file is looked for only in the folders the
//   host names (the system's Lua 5.1 module folders by default), never in a
//   folder or under a name a script chooses, and is opened once per process;
// - "struct": pack, unpack and size of binary records (StructModule.cpp);
// - modules this client does not have: requiring one works, and calling any
//   of its functions raises "<name> is not available in this client".
//
// Main thread, like the state.
#include <lua.hpp>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::script {

// Where the system keeps the C modules of Lua 5.1, in search order.
[[nodiscard]] std::vector<std::filesystem::path> SystemCModuleFolders();

// Opens the C module in `<library>.so` of the first folder that holds it by
// calling its `symbol` (luaopen_...), and leaves the module's value on the
// stack. Throws ScriptError naming the library when it is missing, cannot be
// loaded or lacks the function.
void OpenCModule(lua_State* L, std::string_view library, std::string_view symbol,
                 const std::vector<std::filesystem::path>& folders);

// package.preload[name] = a loader that opens the C module as OpenCModule does.
void PreloadCModule(lua_State* L, std::string_view name, std::string_view library, std::string_view symbol,
                    const std::vector<std::filesystem::path>& folders);
// package.preload[name] = a loader of the module that reports it is not available.
void PreloadUnavailableModule(lua_State* L, std::string_view name);
// package.preload["struct"].
void PreloadStructModule(lua_State* L);

// luaopen_struct: the "struct" module's table on the stack.
int OpenStructModule(lua_State* L);

}  // namespace zarn::script

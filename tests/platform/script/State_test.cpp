// The state: chunks, libraries, and require through our module searcher.
#include "platform/script/ModuleSearcher.h"

#include "ScriptTest.h"

#include <filesystem>
#include <fstream>
#include <functional>

#include <sys/stat.h>

namespace zarn::script::test {
namespace {

namespace fs = std::filesystem;

class ScriptStateTest : public ScriptTest {
protected:
  void SetUp() override {
    // The test's name is part of the folder's name, so tests of this fixture do not write into
    // each other's files.
    root = fs::temp_directory_path() / ("zarn_script_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted run may have left, since old modules could change what a search
    // finds.
    fs::remove_all(root);
    fs::create_directories(root / "first");
    fs::create_directories(root / "second" / "ui");
  }
  void TearDown() override {
    fs::remove_all(root);
    ScriptTest::TearDown();
  }
  // The stream creates no folders, so the parent must exist already. It is a temporary that closes
  // at the end of the statement, which means the text is on file before a later require reads it.
  void Write(const fs::path& path, std::string_view text) {
    std::ofstream(root / path, std::ios::binary) << text;
  }
  fs::path root;
};

TEST_F(ScriptStateTest, AChunkRunsUnderItsNameAndFailuresAreLogged) {
  // This chunk fails while it is compiled, the next one while it runs. Both must return false and
  // log the chunk's name with the line, which is 2 for the index of t.
  EXPECT_FALSE(state.Run("x = = 1", "LuaEntrance"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "cannot load LuaEntrance: LuaEntrance:1:")) << LogText();
  EXPECT_FALSE(state.Run("local t = nil\nreturn t.field", "Broken.lua"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Broken.lua:2: attempt to index local 't'")) << LogText();
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "stack traceback:"));
  Run("after = 1");  // the state stays usable
  EXPECT_EQ(Global<int>("after"), 1);
}

TEST_F(ScriptStateTest, TheStandardLibrariesAreOpenButNotFfi) {
  // The chain of "and" gives nil as soon as one library is missing, so a single comparison checks
  // them all. pcall's first result says whether the require succeeded.
  Run(R"(
    have = (string and table and math and os and io and debug and bit and jit and coroutine and package) ~= nil
    ffi_loaded = pcall(require, "ffi")
  )");
  EXPECT_TRUE(Global<bool>("have"));
  EXPECT_FALSE(Global<bool>("ffi_loaded"));
}

TEST_F(ScriptStateTest, RequireSearchesTheFoldersInOrder) {
  // "shared" exists in both folders, so its value tells which was searched first. "only" exists in
  // the second alone and shows that the search continues.
  Write("first/shared.lua", "return 'first'");
  Write("second/shared.lua", "return 'second'");
  Write("second/ui/Login.lua", "return { name = 'login' }");
  Write("second/only.lua", "return 'only'");
  state.Searcher().AddFolder(root / "first");
  state.Searcher().AddFolder(root / "second");
  // A dot and a slash both separate folders, and a name that already ends in .lua is accepted.
  Run(R"(
    a = require("shared")
    b = require("ui.Login").name .. require("ui/Login").name
    c = require("only.lua")
  )");
  EXPECT_EQ(Global<std::string>("a"), "first");
  EXPECT_EQ(Global<std::string>("b"), "loginlogin");
  EXPECT_EQ(Global<std::string>("c"), "only");

  state.Searcher().AddFolder(root / "first");  // moves it to the end
  ASSERT_EQ(state.Searcher().Folders().size(), 2u);
  EXPECT_EQ(state.Searcher().Folders().back(), root / "first");
  // require would keep returning the cached 'first' from package.loaded, so the new folder order
  // shows only after a reload.
  EXPECT_TRUE(state.Reload("shared"));
  Run("a = require('shared')");
  EXPECT_EQ(Global<std::string>("a"), "second");
}

TEST_F(ScriptStateTest, ModuleNamesThatLeaveTheFoldersAreRefused) {
  // The file lies beside "first", so "../secret" would really lead to it. The refusal must come
  // from the check of the name and not from a missing file.
  Write("secret.lua", "return 'leaked'");
  state.Searcher().AddFolder(root / "first");
  // Covers steps to a parent, an absolute path, an empty part between slashes, a backslash, an
  // empty name and a trailing slash.
  for (const char* name : {"../secret", "..secret", "/etc/passwd", "first//x", "a\\b", "", "x/"}) {
    EXPECT_FALSE(ModuleSearcher::RelativePath(name)) << name;
  }
  EXPECT_NE(ErrorOf("require('../secret')").find("module name '../secret' is not allowed"), std::string::npos);
  EXPECT_EQ(ModuleSearcher::RelativePath("a.b.c"), fs::path("a") / "b" / "c.lua");
}

TEST_F(ScriptStateTest, AMissingOrBrokenModuleIsALoggedFailure) {
  // The table is never closed, so this module is found but does not compile. That must be reported
  // differently from a module that is absent.
  Write("first/broken.lua", "return {");
  state.Searcher().AddFolder(root / "first");
  EXPECT_FALSE(state.Require("absent"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "module 'absent' not found")) << LogText();
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no file '" + (root / "first" / "absent.lua").string() + "'")) << LogText();
  EXPECT_FALSE(state.Require("broken"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "error loading module 'broken'")) << LogText();
}

// What stands where a module belongs but is no file is named and never
// opened (a FIFO would block, a device never end); the search goes on.
TEST_F(ScriptStateTest, AModuleThatIsNoFileIsNamedAndPassedOver) {
  state.Searcher().AddFolder(root / "first");
  state.Searcher().AddFolder(root / "second");
  Write("second/later.lua", "return 'second'");
  const struct {
    const char* kind;
    // Returns void because ASSERT_EQ needs that in the function around it. A failed assertion
    // leaves just this function, not the test.
    std::function<void(const fs::path&)> make;
  } cases[] = {
      {"folder", [](const fs::path& p) { fs::create_directories(p); }},
      {"FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
      {"link to a device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
  };
  for (const auto& c : cases) {
    const fs::path odd = root / "first" / "odd.lua";
    const fs::path later = root / "first" / "later.lua";
    // mkfifo and create_symlink fail if the path exists, so the previous case's entry goes first.
    // For a link, remove_all deletes the link and not what it points to.
    fs::remove_all(odd);
    fs::remove_all(later);
    // "odd" exists nowhere else and must fail, while "later" has a regular file in the second
    // folder and must still load from there.
    c.make(odd);
    c.make(later);
    // The paths are the same in every case, so an old message could satisfy the checks below.
    log.Clear();
    EXPECT_FALSE(state.Require("odd")) << c.kind;
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "'" + odd.string() + "' is not a regular file")) << c.kind << LogText();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no file '" + (root / "second" / "odd.lua").string() + "'")) << c.kind;
    // Clearing the cache entry makes the next case search again instead of getting the stored
    // result.
    Run("later = require('later'); package.loaded.later = nil");
    EXPECT_EQ(Global<std::string>("later"), "second") << c.kind;
  }
}

TEST_F(ScriptStateTest, TheHostsFileLoaderReadsTheModules) {
  // This text is not valid Lua, so the module can load only if the loader's text is used in place
  // of the file's.
  Write("first/hidden.lua", "nonsense that the loader replaces");
  state.Searcher().AddFolder(root / "first");
  std::vector<fs::path> asked;
  state.Searcher().SetFileLoader([&](const fs::path& path) -> std::optional<std::string> {
    asked.push_back(path);
    return "return 'deciphered'";
  });
  Run("hidden = require('hidden')");
  EXPECT_EQ(Global<std::string>("hidden"), "deciphered");
  // The loader must be asked exactly once, with the full path and not the module name.
  EXPECT_EQ(asked, std::vector<fs::path>{root / "first" / "hidden.lua"});
}

TEST_F(ScriptStateTest, PreloadedModulesStillComeFirst) {
  // No folder has been added in this test, so the value comes from the preload function.
  Run("package.preload.native = function() return 'native' end; n = require('native')");
  EXPECT_EQ(Global<std::string>("n"), "native");
}

TEST_F(ScriptStateTest, AStateIsFoundFromItsCoroutines) {
  EXPECT_EQ(State::From(L), &state);
  // A coroutine has its own lua_State pointer, so finding the State cannot rest on comparing
  // pointers with L. The new thread stays on L's stack, which protects it from collection until
  // the pop.
  lua_State* co = lua_newthread(L);
  EXPECT_EQ(State::From(co), &state);
  lua_pop(L, 1);
  // An independent Lua state that belongs to no State object, so the lookup must give nullptr. The
  // fixture does not know it, and the test closes it by hand.
  lua_State* foreign = luaL_newstate();
  EXPECT_EQ(State::From(foreign), nullptr);
  lua_close(foreign);
}

}  // namespace
}  // namespace zarn::script::test

// The native modules: "struct" against hand-computed bytes, the system's
// cjson and lpeg C modules through package.preload, and a module the client
// lacks.
#include "platform/script/NativeModules.h"

#include "ScriptTest.h"

#include <filesystem>

namespace zarn::script::test {
namespace {

class NativeModulesTest : public ScriptTest {
protected:
  void SetUp() override {
    PreloadStructModule(L);
    // The arguments are the name given to require, the library's file name, its open function and
    // the folders to search. Two module names can share one library, as cjson and cjson.safe do
    // with different open functions.
    PreloadCModule(L, "cjson", "cjson", "luaopen_cjson", SystemCModuleFolders());
    PreloadCModule(L, "cjson.safe", "cjson", "luaopen_cjson_safe", SystemCModuleFolders());
    PreloadCModule(L, "lpeg", "lpeg", "luaopen_lpeg", SystemCModuleFolders());
    PreloadUnavailableModule(L, "pb");
    // hex writes two digits per byte, so zero bytes and unprintable ones can be compared as text.
    // The extra parentheses around gsub drop its second result, the number of replacements.
    Run(R"(
      struct = require("struct")
      function hex(s) return (s:gsub(".", function(c) return string.format("%02x", c:byte()) end)) end
    )");
  }
  // The expression is pasted into a chunk as the argument of tostring, so it must be an expression
  // and not a statement. The answer passes through the global "result", which each call
  // overwrites.
  std::string Eval(const std::string& expression) {
    Run("result = tostring(" + expression + ")");
    return Global<std::string>("result");
  }
};

TEST_F(NativeModulesTest, StructPacksTheBytesEachFormatDescribes) {
  // The first character sets the byte order: -2 in four bytes is fffffffe, stored under '<' as fe
  // ff ff ff. 's' adds a closing zero, 'c3' cuts 'abcd' to three bytes, 'c0' takes the whole
  // string, and 'x' writes one zero byte. 2^40 + 1 sets byte 0 and byte 5, counted from zero.
  const struct {
    const char* call;
    const char* bytes;
  } cases[] = {
      {"struct.pack('<I2', 0x0102)", "0201"},
      {"struct.pack('>I2', 0x0102)", "0102"},
      {"struct.pack('<i4', -2)", "feffffff"},
      {"struct.pack('>i3', -2)", "fffffe"},
      {"struct.pack('<bBhH', -1, 255, -2, 65535)", "ffff" "feff" "ffff"},
      {"struct.pack('<I8', 2^40 + 1)", "0100000000010000"},
      {"struct.pack('<d', 1.5)", "000000000000f83f"},
      {"struct.pack('>f', -2)", "c0000000"},
      {"struct.pack('s', 'ab')", "616200"},
      {"struct.pack('c3', 'abcd')", "616263"},
      {"struct.pack('c0', 'xyz')", "78797a"},
      {"struct.pack('<bx I2', 1, 2)", "01000200"},
      {"struct.pack('!4<b i4', 1, 2)", "01000000" "02000000"},  // aligned to 4
      {"struct.pack('!<b i4', 1, 2)", "01000000" "02000000"},   // the machine's alignment, capped by the item's size
      {"struct.pack('<b i4', 1, 2)", "01" "02000000"},          // no alignment by default
  };
  for (const auto& c : cases) EXPECT_EQ(Eval(std::string("hex(") + c.call + ")"), c.bytes) << c.call;
}

TEST_F(NativeModulesTest, StructUnpacksWhatItPackedAndTellsWhereItStopped) {
  // After the values, unpack returns the position of the next unread byte, counted from 1. With
  // "<B c0" the byte 3 is returned and also serves as the length of the text, so "abc" ends at
  // position 4 and the next is 5. A third argument sets the starting position, so 2 skips the 9.
  Run(R"(
    local s = struct.pack("<i2 I4 d s B", -300, 70000, 0.25, "name", 200)
    a, b, c, d, e, next = struct.unpack("<i2 I4 d s B", s)
    n, text, after = struct.unpack("<B c0", "\3abcdef")
    skipped = struct.unpack("<B", "\9\7", 2)
    word, one, stop = struct.unpack("s B", "ab\0\1")
    size = struct.size("<i2 I4 d B")
    aligned = struct.size("!8<b d")
  )");
  EXPECT_EQ(Global<int>("a"), -300);
  EXPECT_EQ(Global<int>("b"), 70000);
  EXPECT_EQ(Global<double>("c"), 0.25);
  EXPECT_EQ(Global<std::string>("d"), "name");
  EXPECT_EQ(Global<int>("e"), 200);
  // The text "name" takes 5 bytes with its closing zero. The sum of the sizes is 20, and the last
  // 1 is there because positions start at 1.
  EXPECT_EQ(Global<int>("next"), 2 + 4 + 8 + 5 + 1 + 1);
  EXPECT_EQ(Global<int>("n"), 3);
  EXPECT_EQ(Global<std::string>("text"), "abc");
  EXPECT_EQ(Global<int>("after"), 5);
  EXPECT_EQ(Global<int>("skipped"), 7);
  EXPECT_EQ(Global<std::string>("word"), "ab");
  EXPECT_EQ(Global<int>("one"), 1);
  EXPECT_EQ(Global<int>("stop"), 5);
  // 2 + 4 + 8 + 1, with no padding because the format asks for no alignment.
  EXPECT_EQ(Global<int>("size"), 15);
  // The byte is followed by 7 bytes of padding so that the double starts at offset 8: 1 + 7 + 8.
  EXPECT_EQ(Global<int>("aligned"), 16);
}

TEST_F(NativeModulesTest, StructRefusesBadFormatsAndShortData) {
  // Several cases miss by little: 'c5' gets three characters, 'i4' reads three bytes where it
  // needs four, and 's' finds no closing zero. 's' has no size because its length depends on the
  // data.
  const struct {
    const char* call;
    const char* error;
  } cases[] = {
      {"struct.pack('q', 1)", "invalid format option 'q'"},
      {"struct.pack('i9', 1)", "integer size 9 is not between 1 and 8"},
      {"struct.pack('!3 i4', 1)", "alignment 3 is not a power of 2"},
      {"struct.pack('i4', 'x')", "number expected"},
      {"struct.pack('i4', 1e30)", "integer out of range"},
      {"struct.pack('c5', 'abc')", "string too short"},
      {"struct.unpack('i4', 'abc')", "data string too short"},
      {"struct.unpack('s', 'abc')", "unfinished string"},
      {"struct.unpack('c0', 'abc')", "needs a length read before it"},
      {"struct.unpack('b', 'abc', 0)", "offset must be 1 or greater"},
      {"struct.size('s')", "no fixed size"},
  };
  for (const auto& c : cases) {
    // The message is searched for a fragment, so text that Lua puts around it, such as the chunk
    // position, does not matter.
    const std::string error = ErrorOf(c.call);
    EXPECT_NE(error.find(c.error), std::string::npos) << c.call << ": " << error;
  }
}

TEST_F(NativeModulesTest, TheSystemsCjsonAndLpegLoad) {
  // The lpeg pattern matches one or more digits and then captures the current position. "2024x"
  // has four digits, so the capture is 5.
  Run(R"(
    local cjson = require("cjson")
    decoded = cjson.decode('{"a": [1, 2, 3]}').a[3]
    encoded = cjson.encode({ok = true})
    safe_result = require("cjson.safe").decode("{broken")
    local lpeg = require("lpeg")
    matched = lpeg.match(lpeg.R("09")^1 * lpeg.Cp(), "2024x")
  )");
  EXPECT_EQ(Global<int>("decoded"), 3);
  EXPECT_EQ(Global<std::string>("encoded"), "{\"ok\":true}");
  EXPECT_TRUE(Global<std::optional<bool>>("safe_result") == std::nullopt);  // the safe decoder answers nil
  EXPECT_EQ(Global<int>("matched"), 5);
}

TEST_F(NativeModulesTest, AMissingCModuleIsAnErrorNamingTheLibraryAndItsFolders) {
  // This folder is not created here, so the library cannot be found in it, and the error has to
  // name the full path that was tried.
  const auto empty = std::filesystem::temp_directory_path() / "zarn-no-modules";
  // Preloading a library that does not exist is accepted; the failure appears when a script
  // requires the module.
  PreloadCModule(L, "missing", "nosuchlibrary", "luaopen_nosuchlibrary", {empty});
  const std::string error = ErrorOf("require('missing')");
  EXPECT_NE(error.find("C module 'nosuchlibrary' is not installed"), std::string::npos) << error;
  EXPECT_NE(error.find((empty / "nosuchlibrary.so").string()), std::string::npos) << error;
  // A library without the open function asked for.
  PreloadCModule(L, "wrong", "cjson", "luaopen_nothing", SystemCModuleFolders());
  EXPECT_NE(ErrorOf("require('wrong')").find("has no function luaopen_nothing"), std::string::npos);
}

TEST_F(NativeModulesTest, AModuleTheClientLacksLoadsButEachCallReportsItIsNotAvailable) {
  // The require itself must succeed, so that a script which loads the module at its start can
  // still run. An invented name such as "anything" shows that the answer does not depend on a list
  // of known functions.
  Run("pb = require('pb')");
  for (const char* call : {"pb.decode('x', '')", "pb.load('')", "pb.anything()"}) {
    EXPECT_NE(ErrorOf(call).find("pb is not available in this client"), std::string::npos) << call;
  }
}

}  // namespace
}  // namespace zarn::script::test

// Script files: the enciphered format (against bytes made with the openssl
// command-line tool), plain files unchanged, faulty files refused, and the
// cipher settings file.
#include "platform/io/Bytes.h"
#include "platform/io/Crypto.h"
#include "ui/ScriptCipher.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using ZarnGameUI::ScriptCipher;
using ZarnGameUI::ScriptCipherSettings;

// Takes two digits for each byte; a single digit left at the end is ignored, and text that is not
// hex makes stoi throw.
std::string FromHex(std::string_view hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  return out;
}

// "return 7\n" enciphered with the default settings:
//   openssl kdf -keylen 32 -kdfopt digest:SHA1 -kdfopt pass:ZarnLuaPass1 -kdfopt salt:ZarnSalt -kdfopt iter:1000 PBKDF2
//   printf 'return 7\n' | openssl enc -aes-256-cbc -K <key> -iv <hex of ZarnScriptVect16>
const std::string kPlain = "return 7\n";
// Four bytes of marker, four bytes of length with the lowest byte first (09 00 00 00 is 9), then
// the body. The nine bytes of text are padded with seven more to fill one AES block of 16, so the
// file is 24 bytes long.
const std::string kEnciphered = FromHex("53fa0c00" "09000000" "c0abf7c5ed7ac6f18eb9af02ba8e8f57");

TEST(ScriptCipher, Pbkdf2MatchesTheRfcVectors) {
  // RFC 6070: "password", "salt".
  const struct {
    int iterations;
    const char* key;
  } cases[] = {{1, "0c60c80f961f0e71f3a9b524af6012062fe037a6"}, {4096, "4b007901b765489abead49d926f721d065a429c1"}};
  for (const auto& c : cases) {
    // Twenty bytes is the size of one SHA-1 digest, so a single output block is compared.
    auto key = zarn::io::Pbkdf2HmacSha1("password", zarn::io::AsBytes("salt"), c.iterations, 20);
    ASSERT_TRUE(key);
    EXPECT_EQ(zarn::io::HexLower(*key), c.key) << c.iterations;
  }
  // An iteration count of zero gives no key at all.
  EXPECT_FALSE(zarn::io::Pbkdf2HmacSha1("password", zarn::io::AsBytes("salt"), 0, 20));
}

TEST(ScriptCipher, AnEncipheredFileDeciphersAsTheToolsMadeIt) {
  ScriptCipher cipher;
  std::string error;
  EXPECT_TRUE(ScriptCipher::IsEnciphered(kEnciphered));
  EXPECT_EQ(cipher.Decode(kEnciphered, error), kPlain) << error;
  // Key and vector are fixed by the settings, so the same text enciphers to the same bytes and can
  // be compared exactly.
  EXPECT_EQ(cipher.Encode(kPlain, error), kEnciphered) << error;
  // A longer script travels there and back.
  const std::string script(5000, 'x');
  const auto file = cipher.Encode(script, error);
  ASSERT_TRUE(file) << error;
  EXPECT_EQ(cipher.Decode(*file, error), script);
}

TEST(ScriptCipher, AShorterStatedLengthKeepsThatManyBytes) {
  std::string file = kEnciphered;
  // Byte 4 is the lowest byte of the length. The body is untouched and still deciphers to nine
  // bytes, of which the first six are kept.
  file[4] = 6;
  ScriptCipher cipher;
  std::string error;
  EXPECT_EQ(cipher.Decode(file, error), "return");
}

TEST(ScriptCipher, OtherFilesGoToLuaUnchanged) {
  ScriptCipher cipher;
  std::string error;
  // Explicit sizes keep the zero bytes that a plain literal would end at. The cases are plain
  // source, the start of LuaJIT bytecode, an empty file, a marker cut after three bytes and a
  // marker whose fourth byte differs.
  for (const std::string& bytes : {std::string("print(1)"), std::string("\x1bLJ\x02\x00", 5), std::string(), std::string("\x53\xfa\x0c", 3),
                                  std::string("\x53\xfa\x0c\x01xxxx", 8)}) {
    EXPECT_FALSE(ScriptCipher::IsEnciphered(bytes));
    EXPECT_EQ(cipher.Decode(bytes, error), bytes);
  }
}

TEST(ScriptCipher, FaultyEncipheredFilesAreRefusedWithTheReason) {
  std::string wrongPadding = kEnciphered;
  // The file has only one block, so changing its last byte garbles the whole deciphered block and
  // with it the padding.
  wrongPadding.back() ^= 0x5a;
  std::string beyond = kEnciphered;
  beyond[4] = 10;  // one more than the plain text
  std::string negative = kEnciphered;
  // Byte 7 is the highest byte of the length; 0x80 there sets the sign bit of the 32-bit number.
  negative[7] = static_cast<char>(0x80);
  // Empty settings stand for the defaults. The cuts follow the layout of the 24 bytes: 3 off the
  // end leaves 13 bytes of body, which is no whole block; 8 keeps marker and length; 6 keeps half
  // of the length; 4 keeps the marker.
  const struct {
    const char* what;
    std::string file;
    ScriptCipherSettings settings;
    const char* reason;
  } cases[] = {
      {"wrong key", kEnciphered, {"OtherPass123", "ZarnSalt", "ZarnScriptVect16"}, "does not decipher"},
      {"bad padding", wrongPadding, {}, "does not decipher"},
      {"truncated body", kEnciphered.substr(0, kEnciphered.size() - 3), {}, "does not decipher"},
      {"no body", kEnciphered.substr(0, 8), {}, "does not decipher"},
      {"no length", kEnciphered.substr(0, 6), {}, "without its length"},
      {"the marker alone", kEnciphered.substr(0, 4), {}, "without its length"},
      {"length beyond the text", beyond, {}, "states 10 bytes but deciphers to 9"},
      {"negative length", negative, {}, "negative length"},
  };
  for (const auto& c : cases) {
    ScriptCipher cipher(c.settings);
    std::string error;
    EXPECT_FALSE(cipher.Decode(c.file, error)) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    // The cipher goes on working.
    cipher.SetSettings({});
    EXPECT_EQ(cipher.Decode(kEnciphered, error), kPlain) << c.what;
  }
}

TEST(ScriptCipher, SettingsOfTheWrongFormAreRefused) {
  // Each row breaks one value: the pass phrase needs 12 characters, the salt 8 and the vector 16.
  // In the last row the umlaut takes two bytes in UTF-8, so the byte count is right and only the
  // ASCII rule refuses it.
  const ScriptCipherSettings cases[] = {
      {"short", "ZarnSalt", "ZarnScriptVect16"},
      {"ZarnLuaPass1", "salt", "ZarnScriptVect16"},
      {"ZarnLuaPass1", "ZarnSalt", "vector"},
      {"ZarnLuaPäs1", "ZarnSalt", "ZarnScriptVect16"},  // 12 bytes, not ASCII
  };
  for (const auto& s : cases) {
    std::string error;
    EXPECT_FALSE(ScriptCipher::Check(s, error)) << s.passPhrase << " " << s.salt << " " << s.vector;
    // The constructor takes faulty settings without complaint; the refusal comes from Decode, with
    // its reason in error.
    ScriptCipher cipher(s);
    EXPECT_FALSE(cipher.Decode(kEnciphered, error));
    EXPECT_NE(error.find("ASCII characters"), std::string::npos) << error;
  }
}

TEST(ScriptCipher, TheSettingsFileSetsTheValuesOrChangesNothing) {
  // The process id keeps test runs at the same time from writing to each other's file.
  const auto path = std::filesystem::temp_directory_path() / ("zarn-cipher-" + std::to_string(::getpid()) + ".json");
  auto load = [&](const std::string& text, ScriptCipherSettings& s) {
    // Opening the stream empties the file of the previous case, and the temporary closes it before
    // the load reads it.
    std::ofstream(path) << text;
    return ZarnGameUI::LoadScriptCipherSettings(path.string(), s);
  };
  ScriptCipherSettings s;
  EXPECT_TRUE(load(R"({"scriptPassPhrase": "AnotherPass1", "scriptVector": "AnotherVector016"})", s));
  EXPECT_EQ(s.passPhrase, "AnotherPass1");
  // A key absent from the file leaves its value as it was.
  EXPECT_EQ(s.salt, ScriptCipherSettings{}.salt);
  EXPECT_EQ(s.vector, "AnotherVector016");
  const ScriptCipherSettings before = s;
  // The second case has eight digits, the right length for a salt, but is a number and not a
  // string.
  for (const char* bad : {R"({"scriptSalt": "short"})", R"({"scriptSalt": 12345678})", "[1]", "not json"}) {
    EXPECT_FALSE(load(bad, s)) << bad;
    EXPECT_EQ(s, before) << bad;
  }
  // The file has to go first, since a folder cannot be made where a file of that name stands.
  std::filesystem::remove(path);
  std::filesystem::create_directories(path);  // a folder cannot be read
  EXPECT_FALSE(ZarnGameUI::LoadScriptCipherSettings(path.string(), s));
  EXPECT_EQ(s, before);
  std::filesystem::remove(path);
  EXPECT_TRUE(ZarnGameUI::LoadScriptCipherSettings(path.string(), s));  // no file: nothing to take
  EXPECT_EQ(s, before);
}

}  // namespace

/*
 * Checks the AES-256-CBC, Base64, MD5 and SHA-256 functions against fixed answers and against the
 * system's md5sum and sha256sum, which therefore must be installed. The file tests write their
 * inputs to a folder under the temporary directory, hash them both ways and remove the folder at
 * the end. Failures are expected as empty results carrying an error, not as exceptions.
 */
#include "platform/io/Crypto.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

using namespace zarn::io;

namespace {

// The gateway cipher's parameters: key = SHA-256 of the key text, IV = the
// first 16 bytes of the key text.
struct GatewayCipher {
  // Members are initialised in the order declared, so keyText must stay first: key and iv are
  // computed from it. It also needs at least 16 bytes for iv, and has exactly 16.
  std::string keyText = "0123456789abcdef";
  Sha256Digest key = Sha256(AsBytes(keyText));
  ByteView iv = AsBytes(keyText).first(16);
};

std::string Command(const std::string& command) {
  // pclose runs when the pointer goes out of scope. If popen fails, the loop is skipped and the
  // result is empty, so a comparison with a real hash fails instead of passing unnoticed.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string out;
  char buffer[256];
  while (pipe && fgets(buffer, sizeof buffer, pipe.get())) out += buffer;
  return out;
}

}  // namespace

TEST(Aes256Cbc, GatewayKnownAnswersAndRoundTrip) {
  GatewayCipher cipher;
  struct Case {
    std::string plain, base64;
  } cases[] = {
      {"", "E2MCeU7PYsmRfZI1Bkicuw=="},
      {R"({"code":200,"data":{}})", "KVlB8A+JFgwYZm95j6mVnxaqIytU+hl2kVu+pkP4bXA="},
  };
  for (const auto& c : cases) {
    auto encrypted = Aes256CbcEncrypt(cipher.key, cipher.iv, AsBytes(c.plain));
    ASSERT_TRUE(encrypted) << encrypted.error().message;
    EXPECT_EQ(Base64Encode(*encrypted), c.base64) << c.plain;
    // Decryption starts from the table's text and not from the bytes just encrypted, so an error
    // made alike in both directions would still show.
    auto decoded = Base64Decode(c.base64);
    ASSERT_TRUE(decoded);
    auto decrypted = Aes256CbcDecrypt(cipher.key, cipher.iv, *decoded);
    ASSERT_TRUE(decrypted) << decrypted.error().message;
    EXPECT_EQ(AsText(*decrypted), c.plain);
  }
}

TEST(Aes256Cbc, BadInputsFailCleanly) {
  GatewayCipher cipher;
  auto good = *Aes256CbcEncrypt(cipher.key, cipher.iv, AsBytes("some text"));
  // The 9 bytes of text are padded to one block of 16; without the last byte 15 are left, which is
  // no whole number of blocks.
  Bytes truncated(good.begin(), good.end() - 1);
  // 32 bytes is the right length for a key, so the refusal has to come from the padding and not
  // from a length check.
  Bytes wrongKey(32, 7);
  EXPECT_FALSE(Aes256CbcDecrypt(cipher.key, cipher.iv, truncated));
  // A wrong key almost always yields bad padding; this key and text do.
  EXPECT_FALSE(Aes256CbcDecrypt(wrongKey, cipher.iv, good));
  // These two are refused for their length: the key has 9 bytes instead of 32, the IV 8 instead of
  // 16.
  EXPECT_FALSE(Aes256CbcEncrypt(AsBytes("short key"), cipher.iv, AsBytes("x")));
  EXPECT_FALSE(Aes256CbcDecrypt(cipher.key, AsBytes("short iv"), good));
}

TEST(Base64, StandardPaddedAlphabetWithoutLineBreaks) {
  EXPECT_EQ(Base64Encode(AsBytes("")), "");
  EXPECT_EQ(Base64Encode(AsBytes("f")), "Zg==");
  EXPECT_EQ(Base64Encode(AsBytes("fo")), "Zm8=");
  EXPECT_EQ(Base64Encode(AsBytes("foo")), "Zm9v");
  // The 24 bits split into the values 62, 63, 63, 62, which covers the two symbols where the
  // standard and the URL-safe alphabets differ.
  Bytes high = {0xfb, 0xff, 0xfe};
  EXPECT_EQ(Base64Encode(high), "+//+");
  // 100 bytes encode to 136 characters, longer than the 64 or 76 at which some encoders break
  // lines.
  std::string longText(100, 'a');
  EXPECT_EQ(Base64Encode(AsBytes(longText)).find('\n'), std::string::npos);
  EXPECT_EQ(AsText(*Base64Decode(Base64Encode(AsBytes(longText)))), longText);
}

TEST(Base64, DecodeRefusesMalformedText) {
  for (const char* bad : {"Zg=", "Zg", "Z===", "Zg=a", "Zm9v\n", "Zm-v", "Zm_v", "=Zg="}) {
    EXPECT_FALSE(Base64Decode(bad)) << bad;
  }
  // A byte above 127 is negative where char is signed, so a lookup by character has to convert it
  // to unsigned first.
  EXPECT_FALSE(Base64Decode("Zm\xffv"));
  // The length is given because a plain C string would end at the zero byte and test "Zm" instead.
  EXPECT_FALSE(Base64Decode(std::string_view("Zm\0v", 4)));
  EXPECT_EQ(AsText(*Base64Decode("Zm8=")), "fo");
  EXPECT_EQ(Base64Decode("")->size(), 0u);
}

TEST(Md5, MatchesMd5sumOnBytesAndFiles) {
  // The process id keeps test runs going on at the same time out of each other's files.
  auto folder = std::filesystem::temp_directory_path() / ("zarn-md5-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  struct Case {
    std::string name, content;
  } cases[] = {{"empty", ""}, {"text", "The quick brown fox"}, {"binary", std::string("\0\xff\x80zz", 5)},
               {"large", std::string(200'000, 'q')}};
  for (const auto& c : cases) {
    auto path = folder / c.name;
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(c.content.data(), 1, c.content.size(), f);
    fclose(f);
    // md5sum prints 32 hex digits and then the file name, which is cut off here.
    std::string expected = Command("md5sum '" + path.string() + "'").substr(0, 32);
    EXPECT_EQ(Md5Hex(AsBytes(c.content)), expected) << c.name;
    auto ofFile = Md5HexOfFile(path);
    ASSERT_TRUE(ofFile);
    EXPECT_EQ(*ofFile, expected) << c.name;
  }
  EXPECT_EQ(Md5Hex(AsBytes("")), "d41d8cd98f00b204e9800998ecf8427e");
  auto missing = Md5HexOfFile(folder / "missing");
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().NotFound());
  std::filesystem::remove_all(folder);
}

TEST(Sha256, KnownAnswer) {
  EXPECT_EQ(HexLower(Sha256(AsBytes("abc"))), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Sha256, OfAFileMatchesSha256sumAndCountsItsBytes) {
  auto folder = std::filesystem::temp_directory_path() / ("zarn-sha256-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  // Sizes around the read chunk of 64 KiB.
  for (std::size_t size : {std::size_t{0}, std::size_t{3}, std::size_t{65536}, std::size_t{65537}, std::size_t{300'001}}) {
    auto path = folder / std::to_string(size);
    std::string content(size, '\0');
    // 7 is odd, so i * 7 % 256 runs through all 256 byte values before it repeats; i = 37 gives
    // 259 % 256 = 3.
    for (std::size_t i = 0; i < size; ++i) content[i] = static_cast<char>(i * 7 % 256);
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(content.data(), 1, content.size(), f);
    fclose(f);
    auto ofFile = Sha256OfFile(path);
    ASSERT_TRUE(ofFile) << size;
    EXPECT_EQ(HexLower(ofFile->digest), Command("sha256sum '" + path.string() + "'").substr(0, 64)) << size;
    // The file version reads in chunks, so it is also held against the hash of the same content
    // taken in one call.
    EXPECT_EQ(ofFile->digest, Sha256(AsBytes(content))) << size;
    EXPECT_EQ(ofFile->size, size);
  }
  auto missing = Sha256OfFile(folder / "missing");
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().NotFound());
  std::filesystem::remove_all(folder);
}

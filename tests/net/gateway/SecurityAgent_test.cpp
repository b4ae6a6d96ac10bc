/*
 * Checks the cipher that protects gateway bodies, AES-256-CBC written as Base64, and the MD5
 * signature of a request. SecurityAgent keeps its key in static state, so the fixture sets it
 * before each test and resets it afterwards, and the tests without the fixture do this themselves.
 * Expected values are fixed texts or are worked out anew with the io functions.
 */
#include "net/gateway/RequestSignature.h"
#include "net/gateway/SecurityAgent.h"
#include "platform/engine/Log.h"
#include "platform/io/Crypto.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using ZarnSecurity::SecurityAgent;
using namespace zarn;

namespace {

constexpr const char* kKey = "0123456789abcdef";

struct SecurityAgentTest : ::testing::Test {
  void SetUp() override { SecurityAgent::Initialize(kKey); }
  void TearDown() override { SecurityAgent::Reset(); }
  // As a member it exists before SetUp runs, so messages logged while the key is set are captured
  // too.
  engine::LogCapture log;
};

}  // namespace

// Answers the gateway itself gives for the key text "0123456789abcdef" (also
// what `openssl enc -aes-256-cbc` gives with that key and IV).
TEST_F(SecurityAgentTest, KnownAnswersOfTheGatewayKey) {
  struct Case {
    std::string plain, cipher;
  } cases[] = {
      {"", "E2MCeU7PYsmRfZI1Bkicuw=="},
      {R"({"code":200,"data":{}})", "KVlB8A+JFgwYZm95j6mVnxaqIytU+hl2kVu+pkP4bXA="},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SecurityAgent::EncryptString(c.plain), c.cipher) << c.plain;
    EXPECT_EQ(SecurityAgent::DecodeString(c.cipher), c.plain) << c.cipher;
  }
  EXPECT_TRUE(log.Contains("ZarnSecurity.SecurityAgent.EncryptString initialize success"));
}

TEST_F(SecurityAgentTest, KeyIsTheDigestOfTheKeyTextAndTheIvItsFirstSixteenBytes) {
  const std::string plain = "a body of several blocks, with UTF-8 \xc3\xa9\xe2\x82\xac and an end";
  const auto digest = io::Sha256(io::AsBytes(kKey));
  auto raw = io::Aes256CbcEncrypt(digest, io::AsBytes(std::string_view(kKey, 16)), io::AsBytes(plain));
  ASSERT_TRUE(raw.ok());
  EXPECT_EQ(SecurityAgent::EncryptString(plain), io::Base64Encode(*raw));

  // A longer key text: the digest of all of it, the IV from its first 16 bytes.
  const std::string longKey = "0123456789abcdefEXTRA";
  SecurityAgent::Initialize(longKey);
  // kKey is the first 16 bytes of longKey, so the IV stays as it was and the digest alone changes.
  auto longRaw = io::Aes256CbcEncrypt(io::Sha256(io::AsBytes(longKey)), io::AsBytes(std::string_view(kKey, 16)),
                                      io::AsBytes(plain));
  ASSERT_TRUE(longRaw.ok());
  EXPECT_EQ(SecurityAgent::EncryptString(plain), io::Base64Encode(*longRaw));
}

TEST_F(SecurityAgentTest, RoundTripsAndDropsALeadingByteOrderMark) {
  // The lengths lie around the block size of 16: 15 is padded to 16 bytes and 16 to 32. The long
  // text would show line breaks if the Base64 were wrapped.
  for (std::string plain : {std::string(""), std::string(15, 'x'), std::string(16, 'x'), std::string(100000, 'q'),
                            std::string("{\"name\":\"\xed\x95\x9c\xea\xb8\x80\"}")}) {
    auto cipher = SecurityAgent::EncryptString(plain);
    ASSERT_TRUE(cipher);
    EXPECT_EQ(cipher->size() % 4, 0u);
    EXPECT_EQ(cipher->find('\n'), std::string::npos);
    EXPECT_EQ(SecurityAgent::DecodeString(*cipher), plain);
  }
  auto withMark = SecurityAgent::EncryptString("\xEF\xBB\xBF{}");
  EXPECT_EQ(SecurityAgent::DecodeString(*withMark), "{}");
}

TEST_F(SecurityAgentTest, BadCipherTextGivesNothingWithALoggedError) {
  SecurityAgent::Initialize("fedcba9876543210");
  // Made under another key, then the fixture's key is put back. A wrong key can by chance yield
  // valid padding, but keys and text are fixed here, so the outcome is the same on every run.
  const std::string otherKey = *SecurityAgent::EncryptString(R"({"code":200,"data":{}})");
  SecurityAgent::Initialize(kKey);
  struct Case {
    std::string text, logged;
  } cases[] = {
      {"not Base64 at all", "is not Base64"},
      {"E2MCeU7PYsmRfZI1Bkicuw=", "is not Base64"},        // length not a multiple of 4
      {"AAAA", "a cryptographic error occurred"},          // 3 bytes: not whole blocks
      {"E2MCeU7PYsmRfZI1Bkicuw==E2MC", "is not Base64"},   // padding inside
      {otherKey, "a cryptographic error occurred"},        // another key: bad padding
  };
  for (const auto& c : cases) {
    log.Clear();
    EXPECT_EQ(SecurityAgent::DecodeString(c.text), std::nullopt) << c.text;
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.logged)) << c.text;
    // An error message may describe the bad text but must not give away the key.
    EXPECT_FALSE(log.Contains(kKey));
  }
}

TEST(SecurityAgentSetup, UnusableKeysAndAnUninitialisedAgentAreErrors) {
  SecurityAgent::Reset();
  EXPECT_THROW(SecurityAgent::Initialize(""), std::invalid_argument);
  EXPECT_THROW(SecurityAgent::Initialize("0123456789abcde"), std::invalid_argument);  // 15 bytes: no IV
  // Refused keys must leave the agent without one, so the calls below still throw.
  EXPECT_FALSE(SecurityAgent::IsInitialized());
  EXPECT_THROW((void)SecurityAgent::EncryptString("{}"), std::logic_error);
  EXPECT_THROW((void)SecurityAgent::DecodeString("E2MCeU7PYsmRfZI1Bkicuw=="), std::logic_error);
  SecurityAgent::Initialize(kKey);
  EXPECT_TRUE(SecurityAgent::IsInitialized());
  SecurityAgent::Reset();
}

TEST(RequestSignature, IsTheMd5OfTheJoinedFieldsAndTheKey) {
  EXPECT_EQ(ZarnGamePlay::RequestSignature("web", "0a1b", "1700000000", kKey), "e5a214615ca907c451df4e00468a24df");
  EXPECT_EQ(ZarnGamePlay::MD5Encryption(""), "d41d8cd98f00b204e9800998ecf8427e");
  // One second more in the timestamp is enough to change the signature.
  EXPECT_NE(ZarnGamePlay::RequestSignature("web", "0a1b", "1700000001", kKey), "e5a214615ca907c451df4e00468a24df");
}

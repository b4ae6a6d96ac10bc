/*
 * Pins down which parts of a log line become *** and which stay as written. The table test calls
 * Redact with no secrets registered, so member and query names alone decide; later tests register
 * literal secrets first, and the last one logs through Log and reads the lines back from
 * LogCapture.
 */
#include "platform/engine/LogRedaction.h"

#include "platform/engine/Log.h"

#include <gtest/gtest.h>

#include <string>

namespace zarn::engine {
namespace {

class LogRedactionTest : public ::testing::Test {
protected:
  // Registered secrets outlive the call that added them; left in place, they would mask text in
  // the next test of the same process.
  void TearDown() override { LogRedaction::ForgetSecrets(); }
};

struct Case {
  const char* name;
  const char* line;
  const char* expected;
};

TEST_F(LogRedactionTest, MasksTheValuesOfSecretMembersWhereverTheyAreWritten) {
  const Case cases[] = {
      {"plain JSON", R"({"uid":1001,"authToken":"a1b2c3d4","zone":1})", R"({"uid":1001,"authToken":"***","zone":1})"},
      {"spaces around the colon", R"({"id_token" : "eyJabc.def"})", R"({"id_token" : "***"})"},
      {"any case of the suffix", R"({"developerToken":"x","AccessTOKEN":"y"})", R"({"developerToken":"***","AccessTOKEN":"***"})"},
      {"escaped inside a string", R"(auth {"auth_data":"{\"id_token\":\"tok.123\",\"state\":\"eyJw\"}"})",
       R"(auth {"auth_data":"{\"id_token\":\"***\",\"state\":\"eyJw\"}"})"},
      {"the named keys", R"({"gatewayKey":"0123456789abcdef","crashReportAppKey":"k","password":"p"})",
       R"({"gatewayKey":"***","crashReportAppKey":"***","password":"***"})"},
      {"a query string", "GET https://h/v1/x?aid=7&id_token=abc.def&platform=GOOGLE",
       "GET https://h/v1/x?aid=7&id_token=***&platform=GOOGLE"},
      {"the first query key", "https://h/p?token=zz99 done", "https://h/p?token=*** done"},
      {"a number is no string value", R"({"token":12345})", R"({"token":12345})"},
      {"other members stay", R"({"key":"ui_button_ok","text":"OK","tokens":"3"})", R"({"key":"ui_button_ok","text":"OK","tokens":"3"})"},
      {"a name inside a value is no member", R"({"text":"token"})", R"({"text":"token"})"},
      {"an unterminated value is masked to the end", R"({"token":"abcdef)", R"({"token":"***)"},
      {"an empty value stays empty", R"({"token":""})", R"({"token":""})"},
      {"an empty query value stays empty", "https://h/p?token=&aid=1", "https://h/p?token=&aid=1"},
      {"a value ending in an escaped backslash", R"({"token":"ab\\","x":1})", R"({"token":"***","x":1})"},
      {"a value holding an escaped quote", R"({"token":"a\"","x":"y"})", R"({"token":"***","x":"y"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(LogRedaction::Redact(c.line), c.expected) << c.name;
}

TEST_F(LogRedactionTest, MasksRegisteredSecretsAnywhereAndIgnoresShortOnes) {
  LogRedaction::AddSecret("s3cr3t-value");
  LogRedaction::AddSecret("abc");  // too short to be taken
  EXPECT_EQ(LogRedaction::Redact("sign-in with s3cr3t-value, then s3cr3t-value again; abc"),
            "sign-in with ***, then *** again; abc");
  // A secret that holds another is masked whole, whatever the order they came in.
  LogRedaction::AddSecret("s3cr3t-value-long");
  // Replacing the shorter secret first would give "x ***-long y" and leave the tail readable.
  EXPECT_EQ(LogRedaction::Redact("x s3cr3t-value-long y"), "x *** y");
}

TEST_F(LogRedactionTest, KeepsOnlyTheNewestSecrets) {
  LogRedaction::AddSecret("first-secret");
  // Together with first-secret this is one more than the limit, so the oldest has to go.
  for (std::size_t i = 0; i < LogRedaction::kMaxSecrets; ++i) LogRedaction::AddSecret("later-secret-" + std::to_string(i));
  EXPECT_EQ(LogRedaction::Redact("first-secret"), "first-secret");
  // later-secret-6 is registered too and begins this text; replacing it first would leave ***3.
  EXPECT_EQ(LogRedaction::Redact("later-secret-63"), "***");
}

TEST_F(LogRedactionTest, TheLogWritesAndCapturesOnlyRedactedLines) {
  LogCapture capture;
  LogRedaction::AddSecret("registered-secret");
  Log::Error("reply {}", R"({"authToken":"from-the-server"})");
  Log::Debug("token registered-secret in plain text");
  const auto lines = capture.Lines();
  ASSERT_EQ(lines.size(), 2U);
  EXPECT_EQ(lines[0].text, R"(reply {"authToken":"***"})");
  EXPECT_EQ(lines[1].text, "token *** in plain text");
}

}  // namespace
}  // namespace zarn::engine

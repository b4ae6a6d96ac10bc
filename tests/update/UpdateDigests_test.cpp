/*
 * Checks the rules that decide whether a downloaded file may be used and whether an address may be
 * asked at all. Digests come from the server's reply or from Add and are looked up by kind and
 * name; Check then compares a file on disk with its listing under a policy. The tests run under a
 * strict and a lenient policy to show which refusals the policy can lift.
 */
#include "UpdateTestSupport.h"

#include "update/UpdateDigests.h"

#include "platform/engine/Log.h"
#include "platform/io/Crypto.h"

#include <gmock/gmock.h>

namespace zarn::update::testing {
namespace {

using ::testing::HasSubstr;
using ZarnAux::DigestKind;
using ZarnAux::UpdateDigests;
using ZarnAux::UpdatePolicy;
using Json = zarn::io::Json;

// Both flags false refuses plain http addresses and unlisted files; both true lets them through.
// Neither setting excuses a file that differs from its listed digest.
constexpr UpdatePolicy kProduct{false, false};
constexpr UpdatePolicy kDeveloper{true, true};

std::string HexOf(const std::string& bytes) { return io::HexLower(io::Sha256(io::AsBytes(bytes))); }

TEST(UpdateDigests, ReadsEverySectionOfTheReplyAndRefusesAMalformedOne) {
  // The size may be a number or text, as with 3 and "4", and 0 is a valid size.
  const Json reply = {
      {"patch", {{"patch_android_1005.jpg", {{"size", 3}, {"sha256", HexOf("abc")}}}}},
      {"addon", {{"addon_android.jpg", {{"size", "4"}, {"sha256", HexOf("abcd")}}}}},
      {"configures", {{"hero_base.bbb", {{"size", 0}, {"sha256", HexOf("")}}}}},
      {"locale", {{"en_us.bbb", {{"size", 1}, {"sha256", HexOf("x")}}}}},
  };
  auto digests = UpdateDigests::FromReply(reply);
  ASSERT_TRUE(digests) << digests.error().message;
  // Stops the test if the entry is missing, because the next line dereferences it.
  ASSERT_TRUE(digests->Find(DigestKind::Patch, "patch_android_1005.jpg"));
  EXPECT_EQ(digests->Find(DigestKind::Patch, "patch_android_1005.jpg")->size, 3u);
  EXPECT_EQ(digests->Find(DigestKind::Addon, "addon_android.jpg")->size, 4u);
  EXPECT_TRUE(digests->Find(DigestKind::Table, "hero_base.bbb"));
  EXPECT_TRUE(digests->Find(DigestKind::Locale, "en_us.bbb"));
  EXPECT_FALSE(digests->Find(DigestKind::Addon, "patch_android_1005.jpg"));  // kinds do not mix
  // A reply without digests is no error: it gives an empty set, and the policy decides later what
  // that means.
  EXPECT_TRUE(UpdateDigests::FromReply(nullptr)->Empty());

  // A SHA-256 has 64 hex digits. Cutting two leaves 62, which is too short; putting "zz" in front
  // restores the length but not valid hex. Both are refused with the same message as an absent
  // field.
  const std::string good = HexOf("abc");
  const struct {
    Json member;
    const char* why;
  } refused[] = {
      {Json::array(), "not an object"},
      {{{"patch", Json::array()}}, "is not an object"},
      {{{"patch", {{"p.jpg", {{"size", 3}}}}}}, "lacks a size or a SHA-256"},
      {{{"patch", {{"p.jpg", {{"sha256", good}}}}}}, "lacks a size or a SHA-256"},
      {{{"patch", {{"p.jpg", {{"size", -1}, {"sha256", good}}}}}}, "lacks a size or a SHA-256"},
      {{{"patch", {{"p.jpg", {{"size", 3}, {"sha256", good.substr(2)}}}}}}, "lacks a size or a SHA-256"},
      {{{"patch", {{"p.jpg", {{"size", 3}, {"sha256", "zz" + good.substr(2)}}}}}}, "lacks a size or a SHA-256"},
  };
  for (const auto& c : refused) {
    auto parsed = UpdateDigests::FromReply(c.member);
    ASSERT_FALSE(parsed) << c.member.dump();
    EXPECT_THAT(parsed.error().message, HasSubstr(c.why)) << c.member.dump();
  }
}

TEST(UpdateDigests, AFileIsUsedOnlyWhenItsSizeAndDigestAreTheListedOnes) {
  TempFolder folder;
  WriteText(folder / "p.jpg", "patch bytes");
  UpdateDigests digests;
  // "patch bytes" is 11 bytes long. short.jpg lists the right digest with size 10, while other.jpg
  // lists the right size with the digest of a text that differs in its last letter, so each case
  // isolates one check.
  digests.Add(DigestKind::Patch, "p.jpg", {11, io::Sha256(io::AsBytes(std::string("patch bytes")))});
  digests.Add(DigestKind::Patch, "short.jpg", {10, io::Sha256(io::AsBytes(std::string("patch bytes")))});
  digests.Add(DigestKind::Patch, "other.jpg", {11, io::Sha256(io::AsBytes(std::string("patch bytez")))});
  const struct {
    const char* name;
    UpdatePolicy policy;
    const char* refusal;  // empty: used
  } cases[] = {
      {"p.jpg", kProduct, ""},
      {"short.jpg", kProduct, "11 bytes where 10 are listed"},
      {"other.jpg", kProduct, "is not the listed"},
      {"other.jpg", kDeveloper, "is not the listed"},  // a listed digest binds every build
      {"unlisted.jpg", kProduct, "lists no digest"},
      {"unlisted.jpg", kDeveloper, ""},
  };
  engine::LogCapture log;
  for (const auto& c : cases) {
    // Each case checks the same file on disk; the name only selects the listing it is compared
    // with.
    const auto checked = digests.Check(DigestKind::Patch, c.name, folder / "p.jpg", c.policy);
    if (*c.refusal == '\0') {
      EXPECT_TRUE(checked) << c.name << ": " << checked.error().message;
    } else {
      ASSERT_FALSE(checked) << c.name;
      EXPECT_THAT(checked.error().message, HasSubstr(c.refusal)) << c.name;
    }
  }
  // Comes from the last case: the lenient policy accepts an unlisted file but leaves a warning in
  // the log.
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "taken unchecked"));
  // A listed name does not help when the file cannot be read: the check fails.
  EXPECT_FALSE(digests.Check(DigestKind::Patch, "p.jpg", folder / "missing.jpg", kProduct));
}

TEST(UpdateAddress, OnlyHttpsOutsideDeveloperBuilds) {
  // The scheme is matched without regard to case. Only plain http depends on the policy; another
  // scheme, a missing one and an empty address are refused under both.
  const struct {
    const char* url;
    bool product, developer;
  } cases[] = {
      {"https://cdn.test/res/", true, true}, {"HTTPS://cdn.test/", true, true},  {"http://cdn.test/", false, true},
      {"ftp://cdn.test/", false, false},     {"cdn.test/res", false, false},     {"", false, false},
  };
  engine::LogCapture log;
  for (const auto& c : cases) {
    EXPECT_EQ(ZarnAux::CheckUpdateAddress(c.url, kProduct).ok(), c.product) << c.url;
    EXPECT_EQ(ZarnAux::CheckUpdateAddress(c.url, kDeveloper).ok(), c.developer) << c.url;
  }
}

}  // namespace
}  // namespace zarn::update::testing

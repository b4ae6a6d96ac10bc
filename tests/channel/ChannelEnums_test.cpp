/*
 * Compares hand-written lists of names and numbers with the name tables and conversion functions
 * of the channel enumerations. The expected numbers are literals, not enumerators, so renumbering
 * or renaming a listed member fails here instead of silently changing what scripts and stored
 * numbers mean. Where a conversion from number to name exists, the same rows are run through it as
 * well.
 */
#include "channel/ChannelEnums.h"
#include "channel/TRONDALE.h"

#include <gtest/gtest.h>

namespace {

using namespace PellumarChannel;

// Taking the array by reference lets the compiler deduce its length N. The first match wins, and a
// name that is not in the table gives -1, which no row expects, so a missing name shows up as a
// wrong number.
template <class E, std::size_t N>
int NumberOf(const std::pair<std::string_view, E> (&names)[N], std::string_view name) {
  for (const auto& [text, value] : names)
    if (text == name) return static_cast<int>(value);
  return -1;
}

TEST(ChannelEnums, EveryMemberHasItsNumber) {
  struct Case {
    const char* name;
    int number;
  };
  const Case loginModes[] = {{"Pellumar", 0}, {"SDK_COMMON", 1}, {"SDK_KR", 2}};
  for (const auto& c : loginModes) EXPECT_EQ(NumberOf(kSDKLoginModeNames, c.name), c.number) << c.name;
  const Case channels[] = {{"None", 0},           {"qx_ios", 1},       {"qx_android", 2},  {"morvik_na_ios", 3},
                           {"morvik_na_android", 4}, {"tap_cn_android", 5}, {"vn_android", 6}, {"vn_ios", 7},
                           {"korea_android", 8},   {"korea_ios", 9},    {"korea_onestore_android", 10}};
  for (const auto& c : channels) {
    EXPECT_EQ(NumberOf(kChannelNames, c.name), c.number) << c.name;
    EXPECT_EQ(ChannelName(static_cast<Channels>(c.number)), c.name);
  }
  // Catches a channel that was added to the table but has no row here, which the loop above could
  // not notice.
  EXPECT_EQ(std::size(kChannelNames), std::size(channels));
  const Case languages[] = {{"ZH_CN", 0}, {"EN_US", 1}, {"VN", 2}, {"Korean", 3}};
  for (const auto& c : languages) EXPECT_EQ(NumberOf(kLanguageTypeNames, c.name), c.number) << c.name;
  const Case locales[] = {{"cn", 0}, {"cn_tap", 1}, {"en_us", 2}, {"vn", 3}, {"kr", 4}};
  for (const auto& c : locales) {
    EXPECT_EQ(NumberOf(ZarnGamePlay::kLanguageConfigNames, c.name), c.number) << c.name;
    EXPECT_EQ(ZarnGamePlay::LocaleCode(static_cast<ZarnGamePlay::LanguageConfig>(c.number)), c.name);
  }
  const Case events[] = {{"CreateRole", 1},    {"FinishTutorial", 2}, {"CreateGuild", 3},  {"Retention_2", 4},
                         {"Retention_7", 5},   {"Retention_7_Level", 6}, {"FriendsCount", 7}, {"Loyalty_1", 8},
                         {"Loyalty_2", 9},     {"Loyalty_3", 10},     {"FirstLoginType", 11}, {"LevelUpType", 12},
                         {"Registration", 15}, {"Login", 16}};
  for (const auto& c : events) {
    EXPECT_EQ(NumberOf(kCustomEventCodeNames, c.name), c.number) << c.name;
    EXPECT_TRUE(CustomEventCodeOf(c.number)) << c.number;
  }
  // The codes jump from 12 to 15, so 13 and 14 must convert to nothing, just like 0 and 17 at
  // either end.
  for (int unused : {0, 13, 14, 17}) EXPECT_FALSE(CustomEventCodeOf(unused)) << unused;
  const Case authTypes[] = {{"NONE", 0}, {"GUEST", 1}, {"GOOGLE", 2}, {"APPLE", 3}, {"FACEBOOK", 4}};
  for (const auto& c : authTypes) EXPECT_EQ(AuthTypeName(static_cast<AuthType>(c.number)), c.name);
  const Case policies[] = {{"UNDER_AGE", 0}, {"TERMS_OF_SERVICE", 1}, {"PRIVACY_USAGE", 2}};
  for (const auto& c : policies) {
    EXPECT_EQ(PolicyTypeName(static_cast<PolicyType>(c.number)), c.name);
    // Together with the line above this checks the round trip: 1 gives "TERMS_OF_SERVICE", and
    // that text parses back to 1.
    EXPECT_EQ(ParsePolicyType(c.name), static_cast<PolicyType>(c.number));
  }
}

}  // namespace

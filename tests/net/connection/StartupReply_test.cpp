/*
 * Exercises the functions that judge a start-up reply before the client acts on it: the version
 * rule, the host rule for redirects, the check of the reply's shape and the sorting of its zones.
 * The tests call them directly with literal values, so no connection or engine is set up. The
 * shape check answers with a text naming the problem, and an empty text means the reply is
 * accepted. The zone sorting answers through two maps the caller hands in.
 */
#include "net/connection/StartupReply.h"

#include "platform/engine/Log.h"

#include <gtest/gtest.h>

using namespace ZarnGamePlay;
using zarn::io::Json;

TEST(StartupRules, TheVersionRuleComparesOverTheMinimumsPieces) {
  struct Case {
    const char* app;
    const char* minimum;
    bool newEnough;
  };
  const Case cases[] = {
      {"1.2.3", "1.2.10", false}, {"1.3.0", "1.2.10", true}, {"1.2.10", "1.2.10", true},
      {"1.2.3.4", "1.2.3", true}, {"1.2", "1.2.1", false},   {"1.2", "1.2.0", true},
      {"2", "1.9.9", true},       {"1.x.5", "1.0.4", true},  {"1.2.3", "1.b.0", true},
      {"1..3", "1.0.4", false},
  };
  zarn::engine::LogCapture log;
  for (const auto& c : cases) EXPECT_EQ(CheckCanUpdateResources(c.app, c.minimum), c.newEnough) << c.app << " vs " << c.minimum;
}

TEST(StartupRules, PiecesThatAreNoNumbersCountAsZeroWithALogLine) {
  zarn::engine::LogCapture log;
  // Four pieces come out: 3, then 0 for "x", 0 for the negative "-1", and 0 for the empty text
  // after the closing dot.
  EXPECT_EQ(ParseClientVersion("3.x.-1."), (std::vector<std::int64_t>{3, 0, 0, 0}));
  EXPECT_TRUE(log.Contains("\"x\" is not a number"));
  EXPECT_EQ(ParseClientVersion("10.20"), (std::vector<std::int64_t>{10, 20}));
}

TEST(StartupRules, ARedirectMustBeABareHost) {
  for (const char* good : {"gate.example.org", "127.0.0.1", "localhost", "a-b.c9"}) EXPECT_TRUE(IsBareHost(good)) << good;
  // Besides schemes, ports, paths, users and queries, a hyphen at either end and an empty label (a
  // leading, closing or doubled dot) are refused.
  for (const char* bad : {"", "https://gate.example.org", "gate.example.org:3001", "gate/x", "user@gate", "-gate",
                          "gate-", "a..b", ".gate", "gate.", "ga te", "gate?x=1"})
    EXPECT_FALSE(IsBareHost(bad)) << bad;
  // DNS allows a label 63 characters, so 64 letters without a dot are one too many.
  EXPECT_FALSE(IsBareHost(std::string(64, 'a')));
}

TEST(StartupRules, TheReplyShapeIsChecked) {
  const Json good = Json::parse(R"({"client_version":"1.0","locale_ver":"1","configure_version":"1",
    "time_zone":{"gmtOffset":"-3600"},"zones":[{"_id":1,"region":2}],"isSDKTest":false})");
  EXPECT_EQ(StartupReplyProblem(good), "");
  // A reply that redirects needs none of the other keys.
  EXPECT_EQ(StartupReplyProblem(Json::parse(R"({"redirect_url":"h"})")), "");
  struct Case {
    const char* key;
    Json value;
  };
  // Each case spoils one key of the good reply, so a refusal can come from that key alone. An id
  // of 1.5 is refused here, while a whole float such as 2.0 passes below.
  const Case breaks[] = {{"zones", Json::object()},
                         {"zones", Json::parse(R"([{"_id":"one","region":2}])")},
                         {"zones", Json::parse(R"([{"_id":1.5,"region":2}])")},
                         {"zones", Json::parse(R"([{"region":2}])")},
                         {"time_zone", Json::parse(R"({"gmtOffset":"1h"})")},
                         {"time_zone", Json::parse(R"({"gmtOffset":null})")},
                         {"time_zone", Json::object()},
                         {"isSDKTest", "yes"},
                         {"isSDKTest", 2},
                         {"client_version", Json::array({1})},
                         {"locale_ver", nullptr},
                         {"redirect_url", 5}};
  for (const auto& c : breaks) {
    Json broken = good;
    broken[c.key] = c.value;
    EXPECT_NE(StartupReplyProblem(broken), "") << c.key << " = " << c.value.dump();
  }
  // The looser forms of other gateways: numbers as text or floats, the
  // offset as a number, the flag as 0 or 1, a version as a number.
  const Case loose[] = {{"zones", Json::parse(R"([{"_id":"1","region":2.0}])")},
                        {"time_zone", Json::parse(R"({"gmtOffset":3600})")},
                        {"time_zone", Json::parse(R"({"gmtOffset":"3600.0"})")},
                        {"isSDKTest", 0},
                        {"client_version", 1},
                        {"configure_version", 2.5}};
  for (const auto& c : loose) {
    Json looser = good;
    looser[c.key] = c.value;
    EXPECT_EQ(StartupReplyProblem(looser), "") << c.key << " = " << c.value.dump();
  }
  // The flag may be absent, unlike the keys in the next loop.
  Json withoutFlag = good;
  withoutFlag.erase("isSDKTest");
  EXPECT_EQ(StartupReplyProblem(withoutFlag), "");
  for (const char* key : {"zones", "time_zone", "client_version", "locale_ver", "configure_version"}) {
    Json missing = good;
    missing.erase(key);
    EXPECT_NE(StartupReplyProblem(missing), "") << key;
  }
  EXPECT_NE(StartupReplyProblem(Json::array()), "");
}

TEST(StartupRules, OnlyTheLastZoneIsRecommended) {
  ZoneMap zones;
  RecommendZoneMap recommended;
  // Zones 1 and 3 share region 1, so three zones make two groups, each in reply order.
  ArrangementZonesInfo(Json::parse(R"([{"_id":1,"region":1},{"_id":2,"region":2},{"_id":3,"region":1}])"), 1, zones,
                       recommended);
  ASSERT_EQ(zones.size(), 2u);
  ASSERT_EQ(zones[1].size(), 2u);
  EXPECT_EQ(zones[1][0]["isRecommend"], 0);
  EXPECT_EQ(zones[1][1]["_id"], 3);
  EXPECT_EQ(zones[1][1]["isRecommend"], 1);
  EXPECT_EQ(zones[2][0]["isRecommend"], 0);
  // This map is keyed by zone id, not by region.
  ASSERT_EQ(recommended.size(), 1u);
  EXPECT_EQ(recommended.at(3)["isRecommend"], 1);

  // Ids written as text or floats group and recommend as the numbers.
  ArrangementZonesInfo(Json::parse(R"([{"_id":"1","region":"1"},{"_id":2.0,"region":1.0}])"), 1, zones, recommended);
  // The same maps are passed again, and region 2 of the first call is gone: a call replaces their
  // contents.
  ASSERT_EQ(zones.size(), 1u);
  EXPECT_EQ(zones[1].size(), 2u);
  ASSERT_EQ(recommended.size(), 1u);
  EXPECT_EQ(recommended.begin()->first, 2);
  EXPECT_EQ(GmtOffsetOf(Json("-3600")), -3600);
  EXPECT_EQ(GmtOffsetOf(Json(28800)), 28800);
  EXPECT_EQ(VersionTextOf(Json(7)), "7");
  EXPECT_EQ(VersionTextOf(Json("1.0.1")), "1.0.1");

  // Without zones both maps end up empty, so no recommendation of an earlier reply lingers.
  ArrangementZonesInfo(Json::array(), 1, zones, recommended);
  EXPECT_TRUE(zones.empty());
  EXPECT_TRUE(recommended.empty());
}

#include "apps/client/ClientOptions.h"

#include <gtest/gtest.h>

#include <vector>

using zarn::client::ParseClientOptions;

namespace {

zarn::client::ParsedOptions Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "zarn_client");
  return ParseClientOptions(static_cast<int>(args.size()), args.data());
}

}  // namespace

TEST(ClientOptions, ReadsEveryOption) {
  const auto p = Parse({"--content", "c", "--persistent", "p", "--scene", "S", "--dt", "0.5", "--realtime",
                        "--frames", "12", "--seconds", "3", "--until-scene", "LoginScene", "--gateway-settings", "g.json",
                        "--dump-ui"});
  ASSERT_EQ(p.error, "");
  EXPECT_EQ(p.options.contentFolder, "c");
  EXPECT_EQ(p.options.persistentFolder, "p");
  EXPECT_EQ(p.options.firstScene, "S");
  EXPECT_EQ(p.options.dt, 0.5);
  EXPECT_TRUE(p.options.realtime);
  EXPECT_EQ(p.options.maxFrames, 12);
  EXPECT_EQ(p.options.maxSeconds, 3.0);
  EXPECT_EQ(p.options.untilScene, "LoginScene");
  EXPECT_EQ(p.options.gatewaySettings, "g.json");
  EXPECT_TRUE(p.options.dumpUi);
  EXPECT_FALSE(Parse({}).options.dumpUi);
}

TEST(ClientOptions, RejectsBadCommandLines) {
  for (const auto& args : std::vector<std::vector<const char*>>{
           {"--frames"}, {"--dt", "0"}, {"--dt", "x"}, {"--seconds", "-1"}, {"--what"}, {"--gateway-settings"}}) {
    EXPECT_NE(Parse(args).error, "") << args.front();
  }
  EXPECT_TRUE(Parse({"--help"}).options.help);
}

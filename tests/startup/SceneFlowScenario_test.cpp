// The client from "Startup" through "LoginScene" and "LoadingScene" into
// "MainScene" at a fixed 1/60 s, compared with the expected trace kept beside
// this test (SceneFlowScenario.expected; rewrite it with
// ZARN_UPDATE_EXPECTED=1 after a deliberate change and review the diff).
#include "SceneFlowFixture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace zarn::test {
namespace {

using SceneFlowScenario = SceneFlowFixture;

TEST_F(SceneFlowScenario, StartupToMainSceneMatchesTheExpectedTrace) {
  StartClient();
  ASSERT_TRUE(ReachMainScene());
  EXPECT_TRUE(signIn->SignedIn());
  EXPECT_TRUE(ZarnDaemon::LevelFinishedLoading::IsShowMainScenePanel);

  std::ostringstream actual;
  for (const auto& line : trace) actual << line << '\n';
  const std::string path = std::string(ZARN_TEST_SOURCE_DIR) + "/SceneFlowScenario.expected";
  if (std::getenv("ZARN_UPDATE_EXPECTED")) std::ofstream(path) << actual.str();
  std::ifstream in(path);
  ASSERT_TRUE(in) << path;
  std::ostringstream expected;
  expected << in.rdbuf();
  EXPECT_EQ(actual.str(), expected.str());
}

}  // namespace
}  // namespace zarn::test

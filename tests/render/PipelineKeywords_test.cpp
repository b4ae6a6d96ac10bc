// The pipeline's global keywords: a keyword switches the device's keyword of
// its current name, also after it was given another name and on a device made
// later than the one it first switched.
#include "PipelineFixture.h"

#include "render/PipelineKeywords.h"

#include "platform/engine/GraphicsDevice.h"
#include "platform/engine/Shader.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace render_test {
namespace {

using zarn::engine::GraphicsDevice;
using zarn::engine::Shader;
using ::testing::ElementsAre;

class GlobalKeywordTest : public PipelineTest {
protected:
  // The log's global keyword lines.
  static std::vector<std::string> KeywordLines() {
    std::vector<std::string> lines;
    for (const std::string& line : FrameLog())
      if (line.starts_with("keyword ")) lines.push_back(line);
    return lines;
  }
};

TEST_F(GlobalKeywordTest, AKeywordSwitchesItsCurrentNameOnTheDeviceOfTheMoment) {
  ZarnRender::GlobalShaderKeyword keyword;
  keyword.Set("_GFirst");
  keyword.Enable();
  EXPECT_TRUE(Shader::IsKeywordEnabled("_GFirst"));
  keyword.Set("_GSecond");  // switched off; the first stays as it was
  EXPECT_TRUE(Shader::IsKeywordEnabled("_GFirst"));
  EXPECT_FALSE(Shader::IsKeywordEnabled("_GSecond"));
  keyword.SwitchBy(true);
  EXPECT_TRUE(Shader::IsKeywordEnabled("_GSecond"));
  keyword.Disable();
  EXPECT_FALSE(Shader::IsKeywordEnabled("_GSecond"));
  EXPECT_TRUE(Shader::IsKeywordEnabled("_GFirst"));
  EXPECT_THAT(KeywordLines(), ElementsAre("keyword _GFirst off", "keyword _GFirst on", "keyword _GSecond off",
                                          "keyword _GSecond on", "keyword _GSecond off"));

  RestartEngine();
  (void)GraphicsDevice::Current().Name("_GTakesTheFirstNumber");
  keyword.Enable();
  EXPECT_TRUE(Shader::IsKeywordEnabled("_GSecond"));
  EXPECT_FALSE(Shader::IsKeywordEnabled("_GTakesTheFirstNumber"));
  EXPECT_THAT(KeywordLines(), ElementsAre("keyword _GSecond on"));
}

}  // namespace
}  // namespace render_test

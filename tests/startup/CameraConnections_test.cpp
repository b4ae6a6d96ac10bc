// The running client's view of the battle for the camera triggers: without a
// plot manager a plot avatar is never found, and the log says so once.
#include "startup/CameraConnections.h"

#include "platform/engine/Log.h"
#include "render/CameraBattleFacts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using zarn::engine::LogCapture;
using zarn::engine::LogLevel;

TEST(CameraConnections, APlotAvatarIsNeverFoundAndTheWarningComesOnce) {
  LogCapture capture;
  ZarnDaemon::ConnectCameras();
  const ZarnRender::CameraBattleFacts& facts = ZarnRender::CameraBattleFacts::Get();
  for (int actorId : {3, 3, 8}) EXPECT_EQ(facts.PlotAvatar(actorId), nullptr) << actorId;
  const auto lines = capture.Lines();
  const auto told = std::count_if(lines.begin(), lines.end(), [](const zarn::engine::LogLine& line) {
    return line.level == LogLevel::Warning && line.text.find("no plot manager") != std::string::npos;
  });
  EXPECT_EQ(told, 1);
  EXPECT_TRUE(capture.Contains(LogLevel::Warning, "plot avatar 3 ")) << "the first avatar asked for is named";
  ZarnDaemon::DisconnectCameras();
}

}  // namespace

// The running client's view of the battle for the camera triggers: without a
// plot manager a plot avatar is never found (the plot manager's own avatars are
// tested with the plot camera's connection).
#include "startup/CameraConnections.h"

#include "platform/engine/Log.h"
#include "render/CameraBattleFacts.h"

#include <gtest/gtest.h>

namespace {

using zarn::engine::LogCapture;
using zarn::engine::LogLevel;

TEST(CameraConnections, WithoutAPlotManagerNoPlotAvatarIsFound) {
  LogCapture capture;
  ZarnDaemon::ConnectCameras();
  const ZarnRender::CameraBattleFacts& facts = ZarnRender::CameraBattleFacts::Get();
  for (int actorId : {3, 3, 8}) EXPECT_EQ(facts.PlotAvatar(actorId), nullptr) << actorId;
  EXPECT_FALSE(capture.Contains(LogLevel::Error, "")) << "asking without a plot manager is no error";
  ZarnDaemon::DisconnectCameras();
}

}  // namespace

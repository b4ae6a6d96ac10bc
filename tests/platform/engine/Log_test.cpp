#include "platform/engine/Log.h"

#include <gtest/gtest.h>

using namespace zarn::engine;

TEST(Log, CaptureSeesLinesEvenWhenOutputIsOff) {
  LogCapture capture;
  Log::SetEnabled(false);
  Log::Warning("table {} is missing", "hero_base");
  Log::SetEnabled(true);
  Log::Error("boom");
  ASSERT_EQ(capture.Lines().size(), 2u);
  EXPECT_TRUE(capture.Contains(LogLevel::Warning, "table hero_base is missing"));
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "boom"));
  EXPECT_FALSE(capture.Contains(LogLevel::Message, "boom"));
}

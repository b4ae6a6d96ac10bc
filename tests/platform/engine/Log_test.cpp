/*
 * Checks how log lines are filtered by level, captured, and how level names are parsed. The switch
 * and the operator's level are static state that outlives a test, so the tests that change them
 * finish with output enabled and, where one was set, the operator's level cleared.
 */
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
  // Contains matches level and text together: boom was logged, but as an error.
  EXPECT_FALSE(capture.Contains(LogLevel::Message, "boom"));
}

// The switch hides only debug and message lines; an operator's level replaces
// the switch's rule in both directions.
TEST(Log, ThresholdFollowsTheSwitchUntilAnOperatorLevelIsSet) {
  struct Case {
    bool enabled;
    std::optional<LogLevel> operatorLevel;
    LogLevel threshold;
  };
  const Case cases[] = {
      {true, std::nullopt, LogLevel::Message},   {false, std::nullopt, LogLevel::Warning},
      {false, LogLevel::Debug, LogLevel::Debug}, {true, LogLevel::Error, LogLevel::Error},
      {false, LogLevel::Warning, LogLevel::Warning},
  };
  // Each row sets both values, so none depends on what the row before left behind.
  for (const auto& c : cases) {
    Log::SetEnabled(c.enabled);
    Log::SetLevel(c.operatorLevel);
    EXPECT_EQ(Log::Threshold(), c.threshold) << c.enabled << " " << (c.operatorLevel ? int(*c.operatorLevel) : -1);
  }
  Log::SetEnabled(true);
  Log::SetLevel(std::nullopt);
  EXPECT_FALSE(Log::Wants(LogLevel::Debug));  // nobody listens, nothing formatted
}

TEST(Log, ParsesTheOperatorsLevelNames) {
  EXPECT_EQ(Log::ParseLevel("debug"), LogLevel::Debug);
  EXPECT_EQ(Log::ParseLevel("info"), LogLevel::Message);
  EXPECT_EQ(Log::ParseLevel("warning"), LogLevel::Warning);
  EXPECT_EQ(Log::ParseLevel("error"), LogLevel::Error);
  // Names match by exact case, and a miss gives nullopt rather than a fallback level.
  EXPECT_EQ(Log::ParseLevel("Warning"), std::nullopt);
  EXPECT_EQ(Log::ParseLevel(""), std::nullopt);
}

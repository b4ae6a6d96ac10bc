#include "apps/client/RunOutcome.h"

#include <gtest/gtest.h>

#include <csignal>

using zarn::client::RunSnapshot;
using zarn::client::WaitingFor;

// The most telling thing the run waited for comes first: an open dialog hides
// everything behind it, a scene load the network step.
TEST(RunOutcome, SaysWhatTheRunWasWaitingFor) {
  const std::string dialog = "dialog \"ui_reconnect_network\": \"Lost\" [Retry]";
  struct Case {
    RunSnapshot snapshot;
    std::string says;
  } cases[] = {
      {{dialog, "MainScene", "LoadingScene", "MainScene", "the gateway's start-up"},
       "waiting for a button of the open " + dialog},
      {{"", "MainScene", "LoadingScene", "MainScene", "the gateway's start-up"},
       "waiting for the scene \"MainScene\" to load"},
      {{"", "", "LoginScene", "MainScene", "the game-server connection to 127.0.0.1:1"},
       "waiting for the game-server connection to 127.0.0.1:1"},
      {{"", "", "LoginScene", "MainScene", ""},
       "waiting for the scene \"MainScene\" (the scene \"LoginScene\" is in, no change under way)"},
      {{"", "", "MainScene", "", ""}, "nothing pending (the scene \"MainScene\" is in)"},
  };
  for (const auto& c : cases) EXPECT_EQ(WaitingFor(c.snapshot), c.says);
}

TEST(RunOutcome, StopSignalsExitWithTheShellsCodes) {
  EXPECT_EQ(zarn::client::SignalExitCode(SIGINT), 130);
  EXPECT_EQ(zarn::client::SignalExitCode(SIGTERM), 143);
}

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

// How a run ends: a stop signal, then --timeout, then a fault, then a missed
// scene, then an unfinished play-through, then logged errors decide the code; a run that logged an error never
// exits 0, and every failed run's line ends with the first error.
TEST(RunOutcome, TheVerdictPutsTheCauseOnTheLastLine) {
  using zarn::client::RunEnd;
  auto end = [](auto change) {
    RunEnd e;
    e.frames = 120;
    e.gameSeconds = 2;
    e.timeoutSeconds = 5;
    e.waiting = "waiting for the scene \"MainScene\"";
    change(e);
    return e;
  };
  auto errors = [](RunEnd& e) {
    e.errors = 3;
    e.firstError = "cannot write \"p/main_map\": File too large";
  };
  const std::string after = "after 120 frames (2.00 s of game time)";
  const std::string cause = "; the first of 3 errors: cannot write \"p/main_map\": File too large";
  struct Case {
    RunEnd end;
    int code;
    std::string line;
  } cases[] = {
      {end([](RunEnd&) {}), 0, "stopped " + after},
      {end(errors), 1, "stopped " + after + ", but the run logged 3 errors; the first: cannot write \"p/main_map\": File too large"},
      {end([](RunEnd& e) { e.errors = 1, e.firstError = "x"; }), 1, "stopped " + after + ", but the run logged 1 error; the first: x"},
      {end([&](RunEnd& e) { errors(e), e.missedScene = "MainScene"; }), 1,
       "scene \"MainScene\" was not reached within the frame limit (120 frames, 2.00 s of game time); waiting for the scene "
       "\"MainScene\"" + cause},
      {end([&](RunEnd& e) { errors(e), e.missedScene = "MainScene", e.fault = "the tables did not load"; }), 1,
       "the run cannot go on " + after + ": the tables did not load" + cause},
      {end([](RunEnd& e) { e.fault = "the tables did not load"; }), 1, "the run cannot go on " + after + ": the tables did not load"},
      {end([](RunEnd& e) { e.unfinishedPlay = "gave up waiting for the result panel"; }), 1,
       "the play-through did not complete " + after + ": gave up waiting for the result panel; waiting for the scene \"MainScene\""},
      {end([&](RunEnd& e) { errors(e), e.unfinishedPlay = "it was still running", e.missedScene = "MainScene"; }), 1,
       "scene \"MainScene\" was not reached within the frame limit (120 frames, 2.00 s of game time); waiting for the scene "
       "\"MainScene\"" + cause},
      {end([](RunEnd& e) { e.unfinishedPlay = "it was still running", e.timedOut = true; }), 3,
       "--timeout of 5 s ran out " + after + "; waiting for the scene \"MainScene\""},
      {end([&](RunEnd& e) { errors(e), e.fault = "f", e.timedOut = true; }), 3,
       "--timeout of 5 s ran out " + after + "; waiting for the scene \"MainScene\"" + cause},
      {end([&](RunEnd& e) { errors(e), e.timedOut = true, e.signal = SIGTERM; }), 143,
       "stopped by SIGTERM " + after + "; waiting for the scene \"MainScene\"" + cause},
      {end([](RunEnd& e) { e.signal = SIGINT; }), 130, "stopped by SIGINT " + after + "; waiting for the scene \"MainScene\""},
      {end([](RunEnd& e) { e.errors = 1, e.firstError = "x", e.signal = SIGINT; }), 130,
       "stopped by SIGINT " + after + "; waiting for the scene \"MainScene\"; the error: x"},
  };
  for (const auto& c : cases) {
    const auto verdict = zarn::client::Conclude(c.end);
    EXPECT_EQ(verdict.code, c.code) << c.line;
    EXPECT_EQ(verdict.lastLine, c.line);
  }
}

// An error of several lines still ends the run's one last line: its lines are
// trimmed and joined, with a space after a line that ends with a colon.
TEST(RunOutcome, AnErrorOfSeveralLinesEndsTheLastLineAsOne) {
  const std::string script = "the entrance script \"E\" is not found:\n\tno file 'a/E.lua'\r\n\n  no file 'b/E.lua'  \n";
  const std::string joined = "the entrance script \"E\" is not found: no file 'a/E.lua'; no file 'b/E.lua'";
  EXPECT_EQ(zarn::client::FirstErrorSuffix(1, script), "; the error: " + joined);
  EXPECT_EQ(zarn::client::FirstErrorSuffix(2, "one\ntwo"), "; the first of 2 errors: one; two");
  zarn::client::RunEnd end;
  end.errors = 1;
  end.firstError = script;
  EXPECT_EQ(zarn::client::Conclude(end).lastLine,
            "stopped after 0 frames (0.00 s of game time), but the run logged 1 error; the first: " + joined);
}

// A run can end before the scene manager or the network connection exist (a
// refusal in the start-up, the watchdog): its snapshot then holds nothing,
// and there is no sign-in line.
TEST(RunOutcome, ARunThatEndsBeforeTheClientIsBuiltWaitsForNothing) {
  const auto snapshot = zarn::client::TakeRunSnapshot("MainScene", true);
  EXPECT_EQ(snapshot.openDialog, "");
  EXPECT_EQ(snapshot.loadingScene, "");
  EXPECT_EQ(snapshot.untilScene, "MainScene");
  EXPECT_EQ(snapshot.networkStep, "the network start-up to begin (the login scene and the shipped bundles)");
  EXPECT_EQ(zarn::client::SignedInLine(), "");
}

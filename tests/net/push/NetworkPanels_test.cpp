// The waiting circle on a simulated clock, and the ping monitor's icons,
// time-out and off-thread name look-ups.
#include "net/panels/PanelLoadingCircle.h"
#include "net/panels/PingMonitor.h"
#include "platform/ui/UISprite.h"
#include "shell/DoOnMainThread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

using ZarnGameUI::PanelLoadingCircle;
using ZarnGameUI::PingMonitor;

namespace {

// Counts what the circle asks of its connection, so the tests can tell how often and when a wait
// led to a reconnect or a time-out. The answer of IsStateNone is set through stateNone.
struct CountingConnection : PanelLoadingCircle::Connection {
  bool stateNone = false;
  int reconnects = 0;
  int timeOuts = 0;
  // Not owned. CircleTest sets it once the panel exists; while it is null a time-out is only
  // counted.
  PanelLoadingCircle* circle = nullptr;
  bool IsStateNone() override { return stateNone; }
  void ReadyToInitPomelo() override { ++reconnects; }
  // As the connection does: the time-out hides the panel.
  void RequestTimeOut() override {
    ++timeOuts;
    // This runs from inside the circle's own Tick, so the panel must bear being hidden halfway
    // through a frame.
    if (circle) circle->Hide();
  }
};

class CircleTest : public ::testing::Test {
protected:
  // Members are built before this body runs, so the address taken here is that of a finished
  // panel.
  CircleTest() { connection->circle = &circle; }
  // Runs frames of dt seconds until t seconds of the wait have passed.
  void RunFor(float seconds, float dt = 0.1F) {
    // The small slack keeps the rounding of summed 0.1F steps from adding a frame: 0.9 s is nine
    // frames, the last one starting at t = 0.8.
    for (float t = 0; t < seconds - 1e-4F; t += dt) circle.Tick(dt);
  }
  // Declared before the circle, which is built from it; swapping the two would hand the circle a
  // pointer not yet made.
  std::shared_ptr<CountingConnection> connection = std::make_shared<CountingConnection>();
  PanelLoadingCircle circle{connection};
};

TEST_F(CircleTest, ARequestAnsweredWithinASecondNeverShowsTheCircle) {
  circle.Show(true);
  RunFor(0.9F);
  EXPECT_FALSE(circle.IsCircleVisible());
  circle.Hide();
  // Long enough for a circle whose delay went on after Hide to show up.
  RunFor(5.0F);
  EXPECT_FALSE(circle.IsCircleVisible());
  EXPECT_EQ(connection->reconnects + connection->timeOuts, 0);
}

TEST_F(CircleTest, AWaitingRequestCountsDownReconnectsOnceAndTimesOut) {
  circle.Show(true);
  RunFor(1.0F);
  // A frame of no length adds nothing to the wait, so the text read below belongs to the one
  // second passed: 30 - 1 = 29.
  circle.Tick(0.0F);
  EXPECT_TRUE(circle.IsCircleVisible());
  EXPECT_TRUE(circle.IsCountDownVisible());
  EXPECT_EQ(circle.CountDownText(), "Waiting for ( 29s )");
  // 1.0 + 8.9 = 9.9 s, just short of the ten seconds after which a reconnect is asked for; the
  // next 0.3 s lead to 10.2 s.
  RunFor(8.9F);
  EXPECT_EQ(connection->reconnects, 0);
  RunFor(0.3F);
  EXPECT_EQ(connection->reconnects, 1);
  RunFor(19.0F);
  EXPECT_EQ(connection->reconnects, 1);  // one per wait, also after 10 more seconds
  EXPECT_EQ(connection->timeOuts, 0);
  // From 29.2 s to 30.2 s, across the thirty seconds of the time-out.
  RunFor(1.0F);
  EXPECT_EQ(connection->timeOuts, 1);
  EXPECT_FALSE(circle.IsActive());
  // The time-out hid the panel, so further frames must not count towards a second one.
  RunFor(5.0F);
  EXPECT_EQ(connection->timeOuts, 1);
}

TEST_F(CircleTest, TheCountDownNeverGoesBelowZero) {
  // What is left is cut to whole seconds: at 0.5 s, 29.5 gives 29, and at 29.9 s, 0.1 gives 0. At
  // 45 s the difference would be -15, which is held at 0.
  const std::map<float, int> cases = {{0.0F, 30}, {0.5F, 29}, {1.0F, 29}, {29.9F, 0}, {30.0F, 0}, {45.0F, 0}};
  for (const auto& [timer, left] : cases) EXPECT_EQ(PanelLoadingCircle::SecondsLeft(timer), left) << timer;
}

TEST_F(CircleTest, APauseRestartsTheCountDown) {
  circle.Show(true);
  // Five seconds short of the time-out, so a wait that merely went on after the pause would fail
  // the check 29 s later.
  RunFor(25.0F);
  circle.OnApplicationPause(true);
  RunFor(10.0F);  // frames while paused add nothing
  circle.OnApplicationPause(false);
  circle.Tick(0.0F);
  EXPECT_EQ(circle.CountDownText(), "Waiting for ( 30s )");
  RunFor(29.0F);
  EXPECT_EQ(connection->timeOuts, 0);
  RunFor(1.1F);
  EXPECT_EQ(connection->timeOuts, 1);
}

TEST_F(CircleTest, AStallCountsAsOneSecond) {
  circle.Show(true);
  // Taken in full, this frame would pass both the reconnect and the time-out; counted as one
  // second it leaves 30 - 1 = 29.
  circle.Tick(100.0F);
  circle.Tick(0.0F);
  EXPECT_EQ(circle.CountDownText(), "Waiting for ( 29s )");
}

TEST_F(CircleTest, AReplyStillArrivingIsNoSilence) {
  circle.Show(true);
  // A slow reply: bytes every 2 s for 40 s, then silence.
  for (int i = 0; i < 20; ++i) {
    RunFor(2.0F);
    // The 40 s in all exceed both limits, but no gap between two notes is longer than 2 s, so
    // neither limit is reached.
    circle.NoteReplyProgress();
  }
  circle.Tick(0.0F);
  EXPECT_EQ(connection->reconnects + connection->timeOuts, 0);
  EXPECT_TRUE(circle.IsCircleVisible());
  // Progress puts the count-down back to 29 and not to 30, and the circle stays in view. The
  // reconnect still counts its full ten seconds from the last byte: none at 9.8 s, one at 10.2 s.
  EXPECT_EQ(circle.CountDownText(), "Waiting for ( 29s )");
  RunFor(9.8F);
  EXPECT_EQ(connection->reconnects, 0);
  RunFor(0.4F);
  EXPECT_EQ(connection->reconnects, 1);  // ten seconds after the last byte
  // 9.8 + 0.4 + 18.6 = 28.8 s since the last byte; the 0.4 s after it cross 29 s.
  RunFor(18.6F);
  EXPECT_EQ(connection->timeOuts, 0);
  RunFor(0.4F);
  EXPECT_EQ(connection->timeOuts, 1);  // 29 s after it, as the count-down said
  // Progress changes nothing of a wait that is over or of a panel wait.
  circle.NoteReplyProgress();
  circle.Show(false);
  circle.NoteReplyProgress();
  // Would reach the time-out if the progress noted above had given the panel wait a count-down.
  RunFor(40.0F);
  EXPECT_EQ(connection->timeOuts, 1);
}

TEST_F(CircleTest, APanelWaitHasNoCountDownReconnectOrTimeOut) {
  circle.Show(false);
  // Past both the ten and the thirty second marks of a request.
  RunFor(40.0F);
  EXPECT_TRUE(circle.IsCircleVisible());
  EXPECT_FALSE(circle.IsCountDownVisible());
  EXPECT_EQ(connection->reconnects + connection->timeOuts, 0);
}

TEST_F(CircleTest, NoSessionMeansNoReconnect) {
  connection->stateNone = true;
  circle.Show(true);
  // Beyond the reconnect at 10 s but before the time-out at 30 s, so only the answer of
  // IsStateNone can hold the reconnect back.
  RunFor(15.0F);
  EXPECT_EQ(connection->reconnects, 0);
}

TEST_F(CircleTest, ANewRequestAllowsAnotherReconnect) {
  circle.Show(true);
  RunFor(10.5F);
  // Starts the timing anew without a Hide and Show. Had the first wait simply gone on to 21 s, its
  // single reconnect would already be used up.
  circle.SetRequestTimingState(true);
  RunFor(10.5F);
  EXPECT_EQ(connection->reconnects, 2);
}

// A ping that answers after a set number of polls, or never.
struct ScriptedProbe : ZarnGameUI::PingProbe {
  // Left empty, the ping never answers, however often it is polled.
  std::optional<std::int32_t> answer;
  int pollsBeforeAnswer = 0;
  std::optional<std::int32_t> Answer() override {
    // With 2 the first two polls give nothing and the third gives the answer; with 0 the first
    // poll already does.
    if (pollsBeforeAnswer-- > 0) return std::nullopt;
    return answer;
  }
};

TEST(PingMonitorTest, IconThresholds) {
  // Both sides of each limit: green below 60, yellow from 60 to 149, red from 150. A negative
  // value is red as well, although it is below 60.
  const std::map<std::int32_t, std::string_view> cases = {
      {0, "ping_green"},  {59, "ping_green"}, {60, "ping_yellow"}, {149, "ping_yellow"},
      {150, "ping_red"},  {900, "ping_red"},  {-1, "ping_red"}};
  for (const auto& [ms, icon] : cases) EXPECT_EQ(PingMonitor::PingIcon(ms), icon) << ms;
}

TEST(PingMonitorTest, HostsOfServerAddresses) {
  EXPECT_EQ(PingMonitor::HostOf("wss://game.example:3010/socket"), "game.example");
  EXPECT_EQ(PingMonitor::HostOf("10.0.0.2:3010"), "10.0.0.2");
  EXPECT_EQ(PingMonitor::HostOf("game.example"), "game.example");
  // The brackets go, and the colons between them are not taken for the start of a port.
  EXPECT_EQ(PingMonitor::HostOf("http://[::1]:80/"), "::1");
}

TEST(PingMonitorTest, EachServerIsPingedWithThePortOfItsAddress) {
  // A port in the address wins over the one its scheme implies, and 0 stands for no usable port.
  // 99999 must give 0 and not the 34463 that is left when it is cut to 16 bits; the colons of a
  // bare "::1" mark no port.
  const std::map<std::string, std::uint16_t> cases = {
      {"wss://game.example:3010/socket", 3010}, {"https://game.example", 443}, {"ws://game.example/", 80},
      {"10.0.0.2:3010", 3010},                  {"game.example", 0},           {"http://[::1]:8080/", 8080},
      {"[::1]", 0},                              {"::1", 0},                    {"game.example:99999", 0},
      {"game.example:x1", 0}};
  for (const auto& [url, port] : cases) EXPECT_EQ(PingMonitor::PortOf(url), port) << url;

  std::vector<std::uint16_t> ports;
  PingMonitor monitor([&](const std::string&, std::uint16_t port) {
    ports.push_back(port);
    return std::make_unique<ScriptedProbe>();
  }, [](const std::string&, std::function<void(std::string)> done) {
    // Answering within the call lets Start go straight on to the pings, so the ports can be
    // checked without a single Tick.
    done("10.0.0.1");
    return zarn::io::WorkHandle{};
  });
  monitor.Start({{1, "wss://a:3010"}, {2, "https://b"}, {3, "c"}});
  EXPECT_EQ(ports, (std::vector<std::uint16_t>{3010, 443, 0}));
}

TEST(PingMonitorTest, AnswersSetTheIconAndAnUnansweredPingShowsRed) {
  std::map<std::string, std::int32_t> answers = {{"10.0.0.1", 59}, {"10.0.0.2", 150}};
  int started = 0;
  PingMonitor monitor(
      [&](const std::string& address, std::uint16_t) {
        ++started;
        auto probe = std::make_unique<ScriptedProbe>();
        if (auto it = answers.find(address); it != answers.end()) probe->answer = it->second;
        probe->pollsBeforeAnswer = 2;
        return probe;
      },
      [](const std::string& host, std::function<void(std::string)> done) {
        done(host == "slow" ? "10.0.0.3" : host == "a" ? "10.0.0.1" : "10.0.0.2");
        return zarn::io::WorkHandle{};
      });
  monitor.Start({{1, "a:3010"}, {2, "b:3010"}, {3, "slow:3010"}});
  zarn::ui::UISprite icons[3];
  for (int id = 1; id <= 3; ++id) monitor.Find(id)->WifiIcon = &icons[id - 1];
  // Half a second: enough for the third poll, which brings the answer, and too short for the
  // time-out of the silent server.
  for (int i = 0; i < 5; ++i) monitor.Tick(0.1F);
  EXPECT_EQ(icons[0].spriteName, "ping_green");
  EXPECT_EQ(icons[1].spriteName, "ping_red");
  EXPECT_EQ(icons[2].spriteName, "");  // still waiting
  for (int i = 0; i < 20; ++i) monitor.Tick(0.1F);
  EXPECT_EQ(monitor.Find(3)->PingValue, PingMonitor::kUnanswered);
  EXPECT_EQ(icons[2].spriteName, "ping_red");
  // Answered pings go again a second later; stopping ends them.
  EXPECT_GT(started, 3);
  monitor.Stop();
  const int before = started;
  // Five seconds, several times the pause between two pings, so a ping still planned would be
  // counted.
  for (int i = 0; i < 50; ++i) monitor.Tick(0.1F);
  EXPECT_EQ(started, before);
}

TEST(PingMonitorTest, NamesResolveOffTheMainThread) {
  const auto mainThread = std::this_thread::get_id();
  std::optional<std::string> address;
  // Starts as the id of no thread, so it cannot equal mainThread unless the callback ran.
  std::thread::id answeredOn;
  // The callback writes these locals without a lock, which is sound only because it runs on this
  // thread, as checked below.
  const auto lookUp = PingMonitor::BackgroundResolver()("localhost", [&](std::string a) {
    answeredOn = std::this_thread::get_id();
    address = std::move(a);
  });
  EXPECT_FALSE(address);  // the call returned before the answer
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!address && std::chrono::steady_clock::now() < end) {
    // The answer waits in the main-thread queue; without this call the loop would run until its
    // five seconds are over.
    ZarnDaemon::DoOnMainThread::RunQueuedActions();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(address);
  EXPECT_EQ(answeredOn, mainThread);
  EXPECT_FALSE(address->empty());
}

}  // namespace

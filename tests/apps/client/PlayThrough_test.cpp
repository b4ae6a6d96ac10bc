#include "apps/client/PlayThrough.h"

#include "platform/script/State.h"
#include "shell/NotificationCenter.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using zarn::client::PlayThrough;
using Stage = PlayThrough::Stage;

namespace {

// Scripts with the play-through's two functions: "StartPlayThrough" notes that
// it ran, "TakePlayThroughLines" hands over what the test queued since the
// last take.
constexpr const char* kScripts = R"(
  started = 0
  queue = {}
  function StartPlayThrough() started = started + 1 end
  function TakePlayThroughLines() local lines = queue queue = {} return lines end
)";

class PlayThroughTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(scripts.Run(kScripts, "play")); }

  PlayThrough Make() {
    return PlayThrough([this](const std::string& line) { printed.push_back(line); },
                       [this] { return up ? &scripts : nullptr; });
  }
  // Queues the lines for the next take and takes them.
  void Say(PlayThrough& play, const std::vector<std::string>& lines) {
    std::string code = "queue = {";
    for (const auto& line : lines) code += "'" + line + "',";
    ASSERT_TRUE(scripts.Run(code + "}", "say"));
    play.Poll();
  }
  bool Printed(const std::string& line) const { return std::find(printed.begin(), printed.end(), line) != printed.end(); }

  zarn::script::State scripts;
  bool up = true;
  std::vector<std::string> printed;
};

// A bus handler that a battle forgot to remove.
struct Leftover {
  void On(const std::any*, ZarnNotification::ZarnEventArgs*) {}
};

}  // namespace

TEST_F(PlayThroughTest, CompletesWhenWhatWasHeldInTheMainCityIsHeldAtTheEnd) {
  PlayThrough play = Make();
  ASSERT_TRUE(play.Start());
  EXPECT_EQ(play.CurrentStage(), Stage::Running);
  ASSERT_TRUE(play.Start());  // a second start does not start the scripts again
  Say(play, {"in the main city", "PVE 9801 started", "PVE 9801 result: won"});
  Say(play, {"completed"});
  EXPECT_EQ(play.CurrentStage(), Stage::Completed);
  EXPECT_EQ(play.Unfinished(), "");
  ASSERT_GE(printed.size(), 6u);
  EXPECT_EQ(printed[0], "in the main city");
  EXPECT_EQ(printed[1].rfind("held at the start: handlers ", 0), 0u) << printed[1];
  // No engine and no pool here: nothing routine, idle or lent.
  EXPECT_TRUE(printed[1].ends_with(", routines 0, pool queues , idle copies 0 of 0 templates, lent copies 0")) << printed[1];
  EXPECT_EQ(printed[2], "PVE 9801 started");
  EXPECT_EQ(printed[4], "completed");
  EXPECT_EQ(printed[5].substr(17), printed[1].substr(19)) << "the same counts at the end";

  // Once it has ended the scripts are not asked again.
  printed.clear();
  Say(play, {"late line"});
  EXPECT_TRUE(printed.empty());
  lua_State* L = scripts.L();
  lua_getglobal(L, "started");
  EXPECT_EQ(lua_tointeger(L, -1), 1);
  lua_pop(L, 1);
}

TEST_F(PlayThroughTest, AHandlerLeftOnTheBusFailsItAndASecondMainCityLineKeepsTheFirstCounts) {
  auto& bus = ZarnNotification::NotificationCenter::GetInstance();
  auto leftover = std::make_shared<Leftover>();
  const auto handler = ZarnNotification::EventHandler::Bind<&Leftover::On>(leftover);

  // The counts are taken at the first "in the main city" only: a handler
  // added and removed around a second one leaves the play-through complete.
  PlayThrough clean = Make();
  ASSERT_TRUE(clean.Start());
  Say(clean, {"in the main city"});
  bus.AddEventHandler("log_out_game", handler);
  Say(clean, {"in the main city"});
  bus.RemoveEventHandler("log_out_game", handler);
  Say(clean, {"completed"});
  EXPECT_EQ(clean.CurrentStage(), Stage::Completed) << clean.Unfinished();

  PlayThrough leaky = Make();
  ASSERT_TRUE(leaky.Start());
  Say(leaky, {"in the main city"});
  bus.AddEventHandler("log_out_game", handler);
  Say(leaky, {"completed"});
  bus.RemoveEventHandler("log_out_game", handler);
  EXPECT_EQ(leaky.CurrentStage(), Stage::Failed);
  EXPECT_EQ(leaky.Unfinished().rfind("it left behind what it did not find (handlers ", 0), 0u) << leaky.Unfinished();
}

TEST_F(PlayThroughTest, FailsOnTheScriptsWordsOrWhenTheyCannotBeAsked) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    const char* brokenScripts;  // run before the start, or null
    Stage stage;
    std::string why;
  };
  const Case cases[] = {
      {"a failure line", {"in the main city", "failed: the PVE battle did not end", "completed"}, nullptr, Stage::Failed,
       "the PVE battle did not end"},
      {"completed before the main city", {"completed"}, nullptr, Stage::Failed,
       "it completed without saying it was in the main city"},
      {"no completion yet", {"in the main city"}, nullptr, Stage::Running, "it was still running"},
      {"no start function", {}, "StartPlayThrough = nil", Stage::Failed,
       "the scripts' \"StartPlayThrough\" could not be called"},
      {"a take that raises", {}, "function TakePlayThroughLines() error('broken') end", Stage::Failed,
       "the scripts' \"TakePlayThroughLines\" could not be called"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(scripts.Run(kScripts, "play"));
    if (c.brokenScripts) {
      ASSERT_TRUE(scripts.Run(c.brokenScripts, "broken"));
    }
    PlayThrough play = Make();
    ASSERT_TRUE(play.Start());
    if (play.CurrentStage() == Stage::Running) Say(play, c.lines);
    EXPECT_EQ(play.CurrentStage(), c.stage);
    EXPECT_EQ(play.Unfinished(), c.why);
  }
  // Every line is printed, the ones after a failure too.
  EXPECT_TRUE(Printed("completed"));
}

TEST_F(PlayThroughTest, WaitsUntilTheScriptsAreUp) {
  up = false;
  PlayThrough play = Make();
  EXPECT_FALSE(play.Start());
  EXPECT_EQ(play.CurrentStage(), Stage::Waiting);
  EXPECT_EQ(play.Unfinished(), "it never started (the main city was not reached with the scripts up)");
  play.Poll();
  EXPECT_EQ(play.CurrentStage(), Stage::Waiting);
  up = true;
  EXPECT_TRUE(play.Start());
  EXPECT_EQ(play.CurrentStage(), Stage::Running);
}

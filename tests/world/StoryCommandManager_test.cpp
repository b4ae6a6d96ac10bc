// The story player's timelines on the engine's clock (automatic and manual
// commands, typing, the last line's wait, delays), touches, skipping, the
// battle and battle panel around a story, stories that cannot start, a story
// begun while another plays, stopping and destroying.
#include "StoryFixture.h"

#include "platform/ui/UIEvents.h"
#include "platform/ui/UILabel.h"

namespace {

using namespace story_test;

// Executing these two leaves "voice a" and "voice b" in the recorded calls, which is how the tests
// see that a sound command ran.
constexpr const char* kSoundA = R"({"Type": "PlaySound", "Audio": "a"})";
constexpr const char* kSoundB = R"({"Type": "PlaySound", "Audio": "b"})";
// This one and the checkpoint command are what a skip still runs when they lie ahead, as the
// skipping test shows; they are recorded as "play music" and "checkpoint".
constexpr const char* kPlayMusic = R"({"Type": "PlayBGM"})";
constexpr const char* kCheckpoint = R"({"Type": "StartCheckPointBattle"})";

// Executing a command and moving on from it take a frame each, and the end one more, so a story of
// two automatic commands needs five frames that advance the clock.
TEST_F(StoryFixture, TwoAutomaticCommandsExecuteAndMoveOnInLaterFramesAndALastLineWaitsForATouch) {
  struct Case {
    const char* second;
    bool endsByItself;
  };
  const Case cases[] = {
      {kSoundB, true},
      {R"({"Type": "Dialog", "ID": -1, "Content": "line", "IsUseTypewriter": false})", false},
      {R"({"Type": "GuideDialog", "Content": "guide", "IsUseTypewriter": false})", false},
  };
  // Each case gets an id of its own, because the player caches stories by id and would otherwise
  // replay the first case's commands.
  int id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.second);
    AddStory(id, {kSoundA, c.second});
    int done = 0;
    Begin(id, done);
    ++id;
    services->calls.clear();
    Frames(1);  // the first executes
    EXPECT_EQ(Count("voice a"), 1);
    EXPECT_EQ(player->CurrentIndex(), 0);
    // Moving on needs more time than the delay to have passed since execution, even when the delay
    // is zero, so a frame of zero length changes nothing.
    Frames(1, 0.0);  // no time has passed: it does not move on
    EXPECT_EQ(player->CurrentIndex(), 0);
    Frames(1);  // moves on
    EXPECT_EQ(player->CurrentIndex(), 1);
    EXPECT_EQ(player->CommandList[1]->IsExcuted, false);
    Frames(1);  // the second executes
    EXPECT_TRUE(player->CommandList[1]->IsExcuted);
    Frames(1);  // the second moves on
    // The index is now one past the last command, yet the callback has not run: the end is noticed
    // a frame later.
    EXPECT_EQ(player->CurrentIndex(), 2);
    EXPECT_EQ(done, 0);
    Frames(1);
    if (c.endsByItself) {
      EXPECT_EQ(done, 1);
      EXPECT_FALSE(player->IsPlaying);
      continue;
    }
    // A spoken line in last place holds the story open for as long as nobody touches the screen.
    Frames(20);
    EXPECT_EQ(done, 0);
    EXPECT_TRUE(player->IsPlaying);
    player->ClickScreen(nullptr);
    // The touch ends the story within the call, with no frame between. The command list is emptied
    // and the index is back at 0, ready for another story.
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(player->IsPlaying);
    EXPECT_TRUE(player->CommandList.empty());
    EXPECT_EQ(player->CurrentIndex(), 0);
  }
}

TEST_F(StoryFixture, ATouchWhileTypingShowsTheWholeLineAndTheNextTouchMovesOn) {
  AddSpeaker(7, 1);
  AddStory(1, {R"({"Type": "Dialog", "ID": 7, "Content": "abcdefghijklmnopqrst"})", kSoundB});
  int done = 0;
  Begin(1, done);
  // With frames of a tenth of a second, only a few of the twenty characters can be out by now, so
  // the touch below surely falls within the typing.
  Frames(2);  // executed; typing at 10 characters a second
  zarn::ui::UILabel* label = Panel().StoryLabel;
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(Panel().IsTyping());
  EXPECT_LT(label->Text().size(), 20u);
  // Touches on the mask and on the next button reach the player.
  zarn::ui::UIEventListener::Get(*Panel().Mask).OnClick();
  EXPECT_FALSE(Panel().IsTyping());
  EXPECT_EQ(label->Text(), "abcdefghijklmnopqrst");
  EXPECT_EQ(player->CurrentIndex(), 0);
  zarn::ui::UIEventListener::Get(*Panel().NextButton).OnClick();
  // With the line fully shown, the touch moves on at once; the sound command itself executes in
  // the next frame.
  EXPECT_EQ(player->CurrentIndex(), 1);
  Frames(1);
  EXPECT_EQ(Count("voice b"), 1);
}

TEST_F(StoryFixture, TypingHoldsTheNextCommandBackUntilTheLineIsShown) {
  AddStory(1, {R"({"Type": "AsideDialog", "Content": "abcdefghij"})", kSoundB});
  int done = 0;
  Begin(1, done);
  Frames(5);  // half of the ten characters
  EXPECT_EQ(player->CurrentIndex(), 0);
  // Thirteen frames make 1.3 seconds, past the one second that ten characters take. The index is
  // checked with "at least" because the sound command may have moved on as well by then.
  Frames(8);
  EXPECT_GE(player->CurrentIndex(), 1);
  Frames(2);
  EXPECT_EQ(Count("voice b"), 1);
}

TEST_F(StoryFixture, AManualCommandExecutesByItselfOnlyAtTheStartAndOtherwiseWaitsForATouch) {
  // Both commands are manual. The first executes unaided because it opens the story; the second
  // shows the usual rule.
  AddStory(1, {R"({"Type": "PlaySound", "Audio": "a", "IsAuto": false})",
               R"({"Type": "PlaySound", "Audio": "b", "IsAuto": false})"});
  int done = 0;
  Begin(1, done);
  Frames(1);
  EXPECT_EQ(Count("voice a"), 1);
  Frames(1);
  EXPECT_EQ(player->CurrentIndex(), 1);
  // The index already points at the second command, but no amount of time executes it.
  Frames(10);
  EXPECT_EQ(Count("voice b"), 0);
  EXPECT_EQ(player->CurrentIndex(), 1);
  player->ClickScreen(nullptr);
  EXPECT_EQ(Count("voice b"), 1);
  EXPECT_EQ(player->CurrentIndex(), 1);  // just executed: it moves on later
  Frames(1);
  EXPECT_EQ(player->CurrentIndex(), 2);
  Frames(1);
  EXPECT_EQ(done, 1);
}

TEST_F(StoryFixture, ACommandMovesOnOnlyAfterMoreThanItsDelayAndATouchDoesNotCutTheDelayShort) {
  AddStory(1, {R"({"Type": "PlaySound", "Audio": "a", "Delay": 1.0})", kSoundB});
  int done = 0;
  Begin(1, done);
  // Steps of 0.25 are exact in binary, so the clock lands on 1.25 without rounding and the
  // comparison with the delay can be tested right at its edge: 1.25 - 0.25 is 1.0, which is not
  // more than 1.0.
  Frames(1, 0.25);  // executed at 0.25
  Frames(4, 0.25);  // at 1.25 exactly the delay has passed, not more
  EXPECT_EQ(player->CurrentIndex(), 0);
  player->ClickScreen(nullptr);
  EXPECT_EQ(player->CurrentIndex(), 0);
  // Now 1.5 - 0.25 = 1.25 seconds have passed, more than the delay, and the command moves on by
  // itself.
  Frames(1, 0.25);
  EXPECT_EQ(player->CurrentIndex(), 1);
}

TEST_F(StoryFixture, AStoryStopsTheBattleAndHidesTheBattlePanelWhileItPlaysAndRestoresThemAtItsEnd) {
  AddStory(1, {kSoundA});
  int done = 0;
  Begin(1, done);
  // A copy, because the recorded calls are cleared further down while the lambda still searches
  // what Begin left.
  const std::vector<std::string> begun(services->calls.begin(), services->calls.end());
  // Gives the position of the first matching call, or the size when there is none, so a position
  // below the size means that the call was made.
  auto at = [&](const std::string& call) { return std::find(begun.begin(), begun.end(), call) - begun.begin(); };
  EXPECT_LT(at("osd true"), static_cast<long>(begun.size()));
  EXPECT_LT(at("stop battle"), static_cast<long>(begun.size()));
  EXPECT_LT(at("hud alpha 0"), static_cast<long>(begun.size()));
  EXPECT_EQ(Count("circle on"), 1);
  // The waiting circle goes on and off again within Begin, before any frame has run.
  EXPECT_EQ(Count("circle off"), 1);
  EXPECT_TRUE(Panel().Object().ActiveSelf());
  services->calls.clear();
  // One frame to execute the only command, one to move on and one to end.
  Frames(3);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(Count("hud alpha 1"), 1);
  EXPECT_EQ(Count("star rule true"), 1);
  EXPECT_EQ(Count("osd false"), 1);
  EXPECT_FALSE(Panel().Object().ActiveSelf());
}

TEST_F(StoryFixture, AnAsideStoryLeavesTheBattleRunningAndOnlyHidesTheStarRules) {
  // The last two arguments make the story not skippable and an aside.
  AddStory(1, {kSoundA}, false, true);
  int done = 0;
  Begin(1, done);
  EXPECT_EQ(Count("star rule false"), 1);
  EXPECT_EQ(Count("stop battle"), 0);
  EXPECT_EQ(Count("hud alpha 0"), 0);
}

TEST_F(StoryFixture, SkippingRunsTheRemainingBattleCommandsOnceShowsNoLineAndCallsTheCallback) {
  AddStory(1, {kPlayMusic, R"({"Type": "Dialog", "ID": -1, "Content": "line"})", kCheckpoint, kPlayMusic}, true);
  int done = 0;
  Begin(1, done);
  // The music command has executed but not moved on, so the index still points at it when the skip
  // comes. The skip has to tell it from those not yet run, or the music would start twice.
  Frames(1);  // the first music command executes
  EXPECT_EQ(Count("play music"), 1);
  ASSERT_NE(Panel().SkipButton, nullptr);
  EXPECT_TRUE(Panel().SkipButton->ActiveSelf());
  zarn::ui::UIEventListener::Get(*Panel().SkipButton).OnClick();
  EXPECT_EQ(Count("checkpoint"), 1);
  EXPECT_EQ(Count("play music"), 2);  // the last one; the first is not run again
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(player->IsPlaying);
  // The line between the battle commands is passed over without reaching the label.
  EXPECT_EQ(Panel().StoryLabel->Text(), "");
  EXPECT_FALSE(Panel().Object().ActiveSelf());
  EXPECT_FALSE(Panel().SkipButton->ActiveSelf());
  // Turning the osd flag off is the last thing the end of a story does, after the battle and the
  // panel have been dealt with.
  EXPECT_EQ(services->calls.back(), "osd false");
  Frames(3);
  EXPECT_EQ(done, 1);
  // The end of the story has emptied the command list, so a late skip must not run the callback a
  // second time.
  player->StorySkip(nullptr);  // nothing queued: ignored
  EXPECT_EQ(done, 1);
}

TEST_F(StoryFixture, PlayingACachedStoryAgainRunsItsBattleCommandsAgain) {
  AddStory(1, {kCheckpoint, R"({"Type": "Dialog", "ID": -1, "Content": "line"})"});
  for (int play = 1; play <= 2; ++play) {
    int done = 0;
    Begin(1, done);
    player->StorySkip(nullptr);
    EXPECT_EQ(done, 1);
    // The calls are not cleared between the plays, so the count follows the number of plays, 1 and
    // then 2, while the template below is loaded only once for both.
    EXPECT_EQ(Count("checkpoint"), play);
  }
  EXPECT_EQ(Count("load ZarnTemplates/Story/story_1.template"), 1);
}

TEST_F(StoryFixture, TheSkipButtonShowsOnlyForSkippableStoriesAndIsHiddenAtTheEnd) {
  for (const bool canSkip : {true, false}) {
    const int id = canSkip ? 1 : 2;
    AddStory(id, {kSoundA, kSoundB}, canSkip);
    int done = 0;
    Begin(id, done);
    Frames(1);
    EXPECT_EQ(Panel().SkipButton->ActiveSelf(), canSkip);
    // With the frame before, this makes the five that two automatic commands need to end.
    Frames(4);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(Panel().SkipButton->ActiveSelf());
  }
}

TEST_F(StoryFixture, AStoryThatCannotStartCallsItsCallbackOnTheNextFrame) {
  struct Case {
    const char* what;
    int id;
  };
  // Story 1 is never added, so it has no record. Story 2 keeps its record but loses its template,
  // and story 3's template loads but holds no story.
  AddStory(2, {kSoundA});
  services->templates.erase("ZarnTemplates/Story/story_2.template");
  AddStory(3, {kSoundA});
  services->templates["ZarnTemplates/Story/story_3.template"] = R"({"name": "no container"})";
  for (const Case c : {Case{"no record", 1}, Case{"missing template", 2}, Case{"no container", 3}}) {
    SCOPED_TRACE(c.what);
    services->calls.clear();
    int done = 0;
    Begin(c.id, done);
    // The callback is held back to the next frame even though the failure is known at once, so a
    // caller is not called back from inside its own StoryBegin.
    EXPECT_EQ(done, 0);
    EXPECT_FALSE(player->IsPlaying);
    // A story that cannot start must not stop the battle, since no story end would follow to
    // resume it.
    EXPECT_EQ(Count("stop battle"), 0);
    EXPECT_EQ(services->calls.back(), "osd false");
    EXPECT_FALSE(Panel().Object().ActiveSelf());
    Frames(1);
    EXPECT_EQ(done, 1);
    // Further frames show that the held-back callback is dropped once it has run.
    Frames(3);
    EXPECT_EQ(done, 1);
  }
}

TEST_F(StoryFixture, APanelThatCannotBeLoadedLetsTheStoryGoOnWithoutIt) {
  services->templates.erase(StoryCommandManager::kPanelTemplate);
  AddStory(1, {kSoundA});
  int done = 0;
  Begin(1, done);
  Frames(1);
  // With a panel, a story of one sound takes three frames to end. Without one the callback comes
  // after a single frame, so whoever waits for the story is not held up.
  EXPECT_EQ(done, 1);
  EXPECT_EQ(player->LoadedPanel(), nullptr);
  // The waiting circle is taken down even though the load failed; otherwise it would stay over the
  // game.
  EXPECT_EQ(Count("circle off"), 1);
}

TEST_F(StoryFixture, AStoryWithNoCommandsEndsOnTheNextFrame) {
  AddStory(1, {});
  int done = 0;
  Begin(1, done);
  EXPECT_EQ(done, 0);
  Frames(1);
  EXPECT_EQ(done, 1);
  // An empty story still begins and ends like any other, so the battle panel hidden at its start
  // is shown again.
  EXPECT_EQ(Count("hud alpha 1"), 1);
}

TEST_F(StoryFixture, AStoryBegunWhileAnotherPlaysPlaysAfterItAndEveryCallbackRunsOnce) {
  AddStory(1, {R"({"Type": "Dialog", "ID": -1, "Content": "first", "IsUseTypewriter": false})"});
  AddStory(2, {kSoundB});
  std::vector<int> order;
  player->StoryBegin(1, [&] { order.push_back(1); });
  // Enough for the line to execute and move on; being the last, it now waits for a touch and keeps
  // the story open.
  Frames(2);
  player->StoryBegin(2, [&] { order.push_back(2); });
  Frames(3);
  EXPECT_TRUE(order.empty());
  EXPECT_EQ(Count("voice b"), 0);  // the first story still plays
  // The touch ends the first story, runs its callback and begins the second, all within this call.
  player->ClickScreen(nullptr);
  EXPECT_EQ(order, std::vector<int>{1});
  EXPECT_TRUE(player->IsPlaying);  // the second has begun
  // Three frames would do for a story of one sound; the fourth is slack.
  Frames(4);
  EXPECT_EQ(Count("voice b"), 1);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(StoryFixture, StoppingDropsThePlayingAndWaitingStoriesWithoutTheirCallbacks) {
  AddStory(1, {R"({"Type": "Dialog", "ID": -1, "Content": "first"})"});
  AddStory(2, {kSoundB});
  int first = 0;
  int second = 0;
  Begin(1, first);
  Begin(2, second);
  Frames(2);
  // Unlike a skip, which runs the callback, stopping forgets it, and the waiting story goes as
  // well instead of moving up.
  player->StoryHideAndFinish();
  EXPECT_FALSE(player->IsPlaying);
  EXPECT_TRUE(player->CommandList.empty());
  EXPECT_FALSE(Panel().Object().ActiveSelf());
  EXPECT_EQ(Panel().StoryLabel->Text(), "");
  EXPECT_EQ(services->calls.back(), "osd false");
  // More frames than the second story would need to play to its end, so a story left in the queue
  // would show here.
  Frames(5);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(Count("voice b"), 0);
}

TEST_F(StoryFixture, DestroyingDuringPlayChangesNothingAndAfterwardsEverythingIsLoadedAgain) {
  AddSpeaker(7, 1, "ZarnTemplates/Hero7.template");
  AddStory(1, {R"({"Type": "Dialog", "ID": 7, "Content": "x", "IsUseTypewriter": false})"});
  int done = 0;
  Begin(1, done);
  Frames(1);
  player->DestoryStory();
  // The request made during play is dropped, not put off: the panel, the cached story and the
  // character are all still there after a frame.
  Frames(1);
  EXPECT_TRUE(player->IsPlaying);
  EXPECT_NE(player->LoadedPanel(), nullptr);
  EXPECT_TRUE(player->IsCached(1));
  EXPECT_EQ(player->CharactersPool()->Count(), 1u);
  player->ClickScreen(nullptr);
  EXPECT_EQ(done, 1);
  player->DestoryStory();
  // With no story playing, the same call clears the panel, the cache and the character pool, which
  // is checked after one frame.
  Frames(1);
  EXPECT_EQ(player->LoadedPanel(), nullptr);
  EXPECT_FALSE(player->IsCached(1));
  EXPECT_EQ(player->CharactersPool()->Count(), 0u);
  // Cleared so that the counts below cover only the loads of the new play.
  services->calls.clear();
  Begin(1, done);
  EXPECT_EQ(Count("load ZarnTemplates/Story/story_1.template"), 1);
  EXPECT_EQ(Count(std::string("load ") + StoryCommandManager::kPanelTemplate), 1);
}

TEST_F(StoryFixture, PreparingLoadsThePanelHiddenAndTheStoryAndItsCharactersOnce) {
  AddSpeaker(7, 1, "ZarnTemplates/Hero7.template");
  // Both lines have the same speaker, and the story is prepared twice below; the model must still
  // be loaded only once.
  AddStory(1, {R"({"Type": "Dialog", "ID": 7, "Dir": "RIGHT"})", R"({"Type": "Dialog", "ID": 7})"});
  player->StoryPrepare(1);
  player->StoryPrepare(1);
  EXPECT_EQ(Count("load ZarnTemplates/Story/story_1.template"), 1);
  EXPECT_EQ(Count("load ZarnTemplates/Hero7.template"), 1);
  ASSERT_NE(player->LoadedPanel(), nullptr);
  EXPECT_FALSE(Panel().Object().ActiveSelf());
  SceneObject* model = player->CharactersPool()->Model(7);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->GetTransform().LocalPosition(), StoryCharactersPool::kHidePos);
  // The first line's Dir puts the model on the right, and the second line, which gives none,
  // leaves it there.
  EXPECT_EQ(model->Parent(), player->CharactersPool()->Right);
}

TEST_F(StoryFixture, AnAsideLineShowsForItsDurationAndHidesAgain) {
  // No story has been begun: an aside line can be shown on its own, and the panel appears within
  // this call.
  player->ShowAsideDialog("aside_key", 1.0f);
  StoryPanel& panel = Panel();
  EXPECT_TRUE(panel.Panel3->ActiveSelf());
  EXPECT_EQ(Count("star rule false"), 1);
  // The duration is ten frames of a tenth of a second; the other two are slack for the hiding.
  Frames(12);
  EXPECT_EQ(panel.AsideLabel->Text(), "aside_key");
  EXPECT_FALSE(panel.Panel3->ActiveSelf());
  EXPECT_EQ(Count("star rule true"), 1);
}

}  // namespace

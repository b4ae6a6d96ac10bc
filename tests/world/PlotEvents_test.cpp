// The plot events: when each type counts complete on the virtual clock, the
// touch that closes dialogs, the camera shake and lens callbacks, the
// rotation's end, and the guards of missing actors, objects and templates.
#include "PlotFixture.h"

#include "world/PlotTriggers.h"

#include "platform/engine/ContactVolume.h"
#include "platform/engine/detail/World.h"
#include "platform/engine/ScriptedInput.h"

namespace plot_test {
namespace {

// Adds to the plot fixture the scene objects that the events name by path, such as "/stage/shown".
// They are made once per test, so the cases of one table share them and see what earlier cases did
// to them.
class PlotEventsTest : public PlotFixture {
protected:
  void SetUp() override {
    PlotFixture::SetUp();
    // The objects events name: a talker with head and foot locators, a
    // place, a turning object and the cameras.
    SceneObject& talker = SceneObject::Create("talker");
    SceneObject::Create("head", &talker);
    SceneObject::Create("foot", &talker);
    SceneObject::Create("place").GetTransform().SetPosition({2, 0, 5});
    SceneObject::Create("mover");
    // Hidden objects are found under an active root, as in a scene.
    SceneObject& stage = SceneObject::Create("stage");
    SceneObject::Create("shown", &stage).SetActive(false);
    SceneObject::Create("doomed");
    SceneObject::Create("face", &stage).SetActive(false);
    SceneObject::Create("boss_window", &stage).SetActive(false);
    // The shake test looks this camera up by name and compares its position with the one it had
    // before the part started.
    SceneObject& camera = SceneObject::Create("camera_main");
    camera.AddComponent<zarn::engine::Camera>();
    camera.GetTransform().SetPosition({0, 10, -10});
  }
  // Runs a frame after scripting the button, so the press has been handled when this returns and a
  // check can follow directly.
  void Press() {
    zarn::engine::ScriptedInput::PrimaryButtonDown({10, 10});
    Frame();
  }
};

struct CompletionCase {
  const char* name;
  std::string event;
  double seconds;  // from the part's start to the count; -1: never in 20 s
};

// Each case runs one event alone and measures when it counts. The expected time is EventTime plus
// the event's own length: the timed dialogue gives 0.5 + 1 + 0.2 + 2 + 0.2 = 3.9, the face 0.5 +
// 1.5 = 2.0, and the expression 0.5 + 2 = 2.5 with no pause after it.
TEST_F(PlotEventsTest, EachTypeCountsCompleteWhenItsRuleSays) {
  const CompletionCase cases[] = {
      {"camera path", R"({"EventType": 8, "EventTime": 0.5})", 0.5},
      {"appear", R"({"EventType": 5, "EventTime": 0.5, "AppearObject": "/mover", "AppearPosition": "/place"})", 0.5},
      {"show", R"({"EventType": 13, "EventTime": 0.5, "ShowObject": "/stage/shown"})", 0.5},
      {"audio by id", R"({"EventType": 19, "EventTime": 0.5})", 0.5},
      {"effect", R"({"EventType": 9, "EventTime": 0.5, "RuntimeEffect": "Effect"})", 0.5},
      {"disappear", R"({"EventType": 6, "EventTime": 0.5, "DisappearObject": "/doomed"})", 0.5},
      {"face", R"({"EventType": 14, "EventTime": 0.5, "Face": "/stage/face", "CloseFaceTime": 1.5})", 2.0},
      {"animation", R"({"EventType": 3, "EventTime": 0.5, "AniPlayer": "/talker", "AnimationName": "wave"})", 1.2},
      // Two lines of 1 and 2 s, each followed by 0.2 s.
      {"timed dialogue", R"({"EventType": 4, "EventTime": 0.5, "Talker": "/talker", "DialogName": "Bubble",
                             "Text": ["a", "b"], "CloseTime": [1, 2]})", 3.9},
      {"expression", R"({"EventType": 4, "EventTime": 0.5, "IsExpression": true, "CloseTime": [2]})", 2.5},
      {"empty dialogue", R"({"EventType": 4, "EventTime": 0.5, "IsClickClose": true, "Text": []})", 0.5},
      {"blank touch dialogue", R"({"EventType": 4, "EventTime": 0.5, "IsClickClose": true, "Talker": "/talker"})", 0.5},
      {"timed air window", R"({"EventType": 17, "EventTime": 0.5, "AirWindow": "/stage/boss_window", "Air_DialogName": "AirDialog",
                               "Air_Text": ["grr"], "Air_CloseTime": [1]})", 1.7},
      {"black screen", R"({"EventType": 16, "EventTime": 0.5})", 0.5},
      {"shake", R"({"EventType": 10, "EventTime": 0.5, "ShakeTime": 0.5})", 1.0},
      {"start battle", R"({"EventType": 11, "EventTime": 0.5})", -1},
      // No enemy walks to the place: it counts as reached.
      {"enemy move", R"({"EventType": 12, "EventTime": 0.5, "EnemyMovePosition": ["/place"]})", 0.5},
      {"enemy move to no place", R"({"EventType": 12, "EventTime": 0.5, "EnemyMovePosition": []})", -1},
      {"player move", R"({"EventType": 2, "EventTime": 0.5})", -1},
      {"no type", R"({"EventType": 0})", -1},
      {"unknown type", R"({"EventType": 20})", -1},
  };
  for (const CompletionCase& c : cases) {
    SCOPED_TRACE(c.name);
    PlotPartBehaviour& part = SoloPart({c.event});
    part.StartPlot();
    // Seconds of the engine's frame clock (advanced by the fixture's frames,
    // not the wall clock); -1 when the count never came.
    const double frameSeconds = TimeUntilCount(part, 1);
    if (c.seconds < 0) {
      EXPECT_LT(frameSeconds, 0.0);
    } else {
      // The count comes in the first frame at or after its moment.
      EXPECT_GE(frameSeconds, c.seconds - 1e-6);
      EXPECT_LE(frameSeconds, c.seconds + 0.02 + 1e-6);
    }
    // Some parts never count, such as the player move, so the root is destroyed and a frame run
    // before the next case. Otherwise they would still be alive beside it.
    SceneObject::Destroy(&part.Root()->Object());
    Frame();
  }
  // These look at what the table's cases left behind: "appear" put the mover on the place, "show"
  // activated its object and "disappear" removed its own. The objects outlive the part that
  // changed them.
  EXPECT_EQ(SceneObject::Find("mover")->GetTransform().Position(), (zarn::engine::Vector3{2, 0, 5}));
  EXPECT_TRUE(SceneObject::Find("shown")->ActiveSelf());
  EXPECT_EQ(SceneObject::Find("doomed"), nullptr);
  EXPECT_EQ(services->Count("animate talker wave"), 1);
  EXPECT_EQ(services->Count("checkpoint start"), 1);
}

TEST_F(PlotEventsTest, TimedDialogueDestroysItsLastBubbleBeforeItCounts) {
  PlotPartBehaviour& part = SoloPart({R"({"EventType": 4, "Talker": "/talker", "DialogName": "Bubble",
                                         "Text": ["a", "b"], "CloseTime": [1, 2], "DialogEffect": 1})"});
  part.StartPlot();
  Frames(0.5);
  ASSERT_NE(part.CurrentDialogWindow(), nullptr);
  EXPECT_EQ(part.CurrentDialogWindow()->FindChild("Label")->GetComponent<zarn::ui::UILabel>()->Text(), "a");
  // Line a goes at 1.0 s, line b comes at 1.2 s.
  Frames(0.55);
  EXPECT_EQ(part.CurrentDialogWindow(), nullptr);
  Frames(0.2);
  ASSERT_NE(part.CurrentDialogWindow(), nullptr);
  EXPECT_EQ(part.CurrentDialogWindow()->FindChild("Label")->GetComponent<zarn::ui::UILabel>()->Text(), "b");
  EXPECT_NE(part.CurrentDialogWindow()->GetComponent<DialogEffect>(), nullptr);
  EXPECT_NE(SceneObject::Find("ring"), nullptr);
  // Line b goes at 3.2 s; the event counts at 3.4 s.
  Frames(2.0);
  EXPECT_EQ(part.CurrentDialogWindow(), nullptr);
  EXPECT_EQ(part.CurrentEventIndex(), 0);
  EXPECT_NEAR(TimeUntilCount(part, 1), 0.15, 0.02);
  // The end check of the next frame finds no bubble open: the part ends.
  Frame();
  EXPECT_FALSE(part.Enabled());
  EXPECT_TRUE(part.Plot()->Played);
}

// Had the press during typing closed a line, only two would be left and the third round would find
// no window waiting for a touch. The last press counts the event within its own frame, with no
// pause as after a timed line.
TEST_F(PlotEventsTest, TouchDialogueClosesOneTypedLinePerPress) {
  PlotPartBehaviour& part = SoloPart({R"({"EventType": 4, "Talker": "/talker", "DialogName": "Bubble",
                                         "Text": ["one", "two", "three"], "IsClickClose": true, "IsTypeWriter": true})"});
  part.StartPlot();
  Frame();
  // Still typing: the press closes nothing.
  Press();
  EXPECT_FALSE(part.IsClickCloseDialogWindow());
  for (int line = 0; line < 3; ++line) {
    SCOPED_TRACE(line);
    // Long enough for the next line to appear and finish typing, after which the window accepts a
    // touch.
    Frames(0.6);
    ASSERT_TRUE(part.IsClickCloseDialogWindow());
    EXPECT_EQ(part.CurrentEventIndex(), 0);
    Press();
    EXPECT_FALSE(part.IsClickCloseDialogWindow());
  }
  EXPECT_EQ(part.CurrentEventIndex(), 1);
}

// The same part is started twice. If the number of closed lines survived the first run, the first
// press of the second would already complete the event and the check for 0 would fail.
TEST_F(PlotEventsTest, ATouchDialoguePlayedAgainNeedsEveryPressAgain) {
  PlotPartBehaviour& part = SoloPart({R"({"EventType": 4, "Talker": "/talker", "DialogName": "Bubble",
                                         "Text": ["one", "two"], "IsClickClose": true})"});
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    part.StartPlot();
    Frames(0.1);
    Press();
    Frames(0.2);
    EXPECT_EQ(part.CurrentEventIndex(), 0);
    Press();
    EXPECT_EQ(part.CurrentEventIndex(), 1);
  }
}

// Both kinds count with the press that closes their last line: the narration has two lines and
// needs two presses, the air window has one.
TEST_F(PlotEventsTest, NarrationAndAirWindowCloseByTouch) {
  PlotPartBehaviour& narration = SoloPart({R"({"EventType": 15, "NarrationText": ["x", "y"], "FaceIconType": 1, "IconName": "ice"})"});
  narration.StartPlot();
  Frames(0.1);
  ASSERT_NE(narration.CurrentNarration(), nullptr);
  EXPECT_TRUE(narration.CurrentNarration()->FindChild("NarrationAndIcon")->ActiveSelf());
  Press();
  Frames(0.2);
  EXPECT_EQ(narration.CurrentEventIndex(), 0);
  Press();
  EXPECT_EQ(narration.CurrentEventIndex(), 1);
  EXPECT_EQ(services->Count("panel 4"), 2);

  PlotPartBehaviour& air = SoloPart({R"({"EventType": 17, "AirWindow": "/stage/boss_window", "Air_DialogName": "AirDialog",
                                        "Air_Text": ["grr"], "Air_IsClickClose": true})"});
  air.StartPlot();
  Frames(0.1);
  EXPECT_TRUE(SceneObject::Find("boss_window") != nullptr);
  ASSERT_NE(air.CurrentAirDialog(), nullptr);
  Press();
  EXPECT_EQ(air.CurrentEventIndex(), 1);
  // The event counts in the frame of the press; the window object is looked for one frame later,
  // when it must be gone.
  Frame();
  EXPECT_EQ(SceneObject::Find("boss_window"), nullptr);
}

// Events start at their own EventTime even while earlier ones are incomplete, so both camera moves
// are under way by 0.3 s. The first callback counts both of them, 0 to 2, and the second must not
// add a third. The event without a ViewType asks for view 0.
TEST_F(PlotEventsTest, LensEventsBeforeACameraCallbackAreCountedByIt) {
  PlotPartBehaviour& part = SoloPart({R"({"EventType": 7, "ViewType": 3})", R"({"EventType": 7, "EventTime": 0.2})"});
  part.StartPlot();
  Frames(0.3);
  ASSERT_EQ(services->cameraMoves.size(), 2u);
  services->cameraMoves[0]();
  EXPECT_EQ(part.CurrentEventIndex(), 2);
  services->cameraMoves[1]();
  EXPECT_EQ(part.CurrentEventIndex(), 2);
  EXPECT_EQ(services->Count("camera view 3"), 1);
  EXPECT_EQ(services->Count("camera view 0"), 1);
}

// Line a lasts until 0.5 s, line b from 0.7 s to 1.2 s. The checks fall at 0.3 s, 0.8 s and 1.3 s,
// so the last one finds the window gone before the pause after line b is over.
TEST_F(PlotEventsTest, ATimedAirWindowGoesWithItsLastLine) {
  PlotPartBehaviour& part = SoloPart({R"({"EventType": 17, "AirWindow": "/stage/boss_window", "Air_DialogName": "AirDialog",
                                         "Air_Text": ["a", "b"], "Air_CloseTime": [0.5, 0.5]})"});
  part.StartPlot();
  Frames(0.3);
  EXPECT_TRUE(SceneObject::FindByPath("stage/boss_window"));
  Frames(0.5);  // the first line has gone, the window stays
  EXPECT_TRUE(SceneObject::FindByPath("stage/boss_window"));
  Frames(0.5);
  EXPECT_EQ(SceneObject::FindByPath("stage/boss_window"), nullptr);
}

// With ActorTagType 1 the id is looked up in the root's NpcDic. The second event leaves that field
// out and gives both a path and the same id, and the path decides.
TEST_F(PlotEventsTest, OutsidePlotBattlesNpcActorsComeFromTheRoot) {
  PlotPartBehaviour& part = SoloPart({R"({"EventType": 3, "ActorTagType": 1, "AniPlayerID": 5, "AnimationName": "bow"})",
                                      R"({"EventType": 3, "AniPlayer": "/talker", "AniPlayerID": 5, "AnimationName": "nod"})"});
  SceneObject& npc = SceneObject::Create("npc");
  // The entry must exist before the part starts, because the first event looks up its actor right
  // away.
  part.Root()->NpcDic[5] = zarn::engine::Handle<SceneObject>(&npc);
  part.StartPlot();
  Frames(0.1);
  EXPECT_EQ(services->Count("animate npc bow"), 1);
  EXPECT_EQ(services->Count("animate talker nod"), 1);
}

TEST_F(PlotEventsTest, AShakeMovesTheCameraAndPutsItBack) {
  PlotPartBehaviour& part = SoloPart({R"({"EventType": 10, "ShakeTime": 0.5, "ShakeCD": 0.002, "ShakeRange": 0.3})"});
  SceneObject& camera = *SceneObject::Find("camera_main");
  const zarn::engine::Vector3 home = camera.GetTransform().Position();
  part.StartPlot();
  int moved = 0;
  // 40 frames of 0.01 s end at 0.4 s, inside the 0.5 s shake, so the camera should be away from
  // home in nearly all of them. Asking for more than 30 leaves room for the start and for offsets
  // that happen to be zero.
  for (int i = 0; i < 40; ++i) {
    Frame(0.01);
    if (!(camera.GetTransform().Position() == home)) ++moved;
    const auto offset = camera.GetTransform().Position() - home;
    EXPECT_LE(std::fabs(offset.x), 0.3f + 1e-5f);
  }
  EXPECT_GT(moved, 30);
  // This brings the time to 0.7 s, past the end of the shake, so the event has counted and the
  // camera must be back where it started.
  Frames(0.3);
  EXPECT_EQ(part.CurrentEventIndex(), 1);
  EXPECT_EQ(camera.GetTransform().Position(), home);
}

TEST_F(PlotEventsTest, RotationsEndWithinADegreeOfTheirYaw) {
  struct Case {
    float from, to;
  };
  // -90 ends near a local yaw of 270; 0 is reached from a positive yaw too.
  const Case cases[] = {{0, -90}, {0, 90}, {40, 0}, {355, 0}, {180, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{} to {}", c.from, c.to));
    SceneObject& turner = SceneObject::Create("turner");
    turner.GetTransform().SetEulerAngles({0, c.from, 0});
    // The doubled braces are fmt's escape for the JSON's own; only the single pair after
    // RotationValue is filled in.
    PlotPartBehaviour& part = SoloPart({fmt::format(R"({{"EventType": 18, "RotationObject": "/turner", "RotationValue": {}}})", c.to)});
    part.StartPlot();
    ASSERT_GT(TimeUntilCount(part, 1, 30.0, 1.0 / 30), 0.0);
    const float yaw = turner.GetTransform().LocalEulerAngles().y;
    // The remainder folds the difference into -180 to 180, so angles that are whole turns apart
    // compare equal. A yaw of 270.5 against -90 differs by 360.5, which folds to 0.5 and passes.
    EXPECT_LT(std::fabs(std::remainder(yaw - c.to, 360.0f)), 1.0f);
    SceneObject::Destroy(&part.Root()->Object());
    // The next case creates another "turner" and names it by path, so this one has to be gone by
    // then.
    SceneObject::Destroy(&turner);
    Frame();
  }
}

TEST_F(PlotEventsTest, TriggersStartTheirParts) {
  // A click trigger without an object: the first touch anywhere, once.
  PlotPartBehaviour& clicked = SoloPart({R"({"EventType": 8, "EventTime": 5})"}, R"("TriggerType": 2)");
  // Time alone must not start a part that has a trigger.
  Frames(0.1);
  EXPECT_FALSE(clicked.Started());
  Press();
  EXPECT_TRUE(clicked.Started());
  // A move trigger is used up by whatever enters; only a "Player" or "Enemy" starts its part.
  PlotPartBehaviour& moved = SoloPart({R"({"EventType": 8, "EventTime": 5})"}, R"("TriggerType": 1)");
  SceneObject& volume = SceneObject::Create("trigger");
  auto* trigger = volume.AddComponent<PlotMoveTrigger>();
  trigger->pp = zarn::engine::Handle<PlotPartBehaviour>(&moved);
  auto* stray = SceneObject::Create("stray").AddComponent<zarn::engine::SphereVolume>();
  // The contact is delivered by hand, with an untagged object. The volume switches itself off all
  // the same, so a later visitor cannot use it.
  trigger->OnContactEntered(*stray);
  EXPECT_FALSE(volume.ActiveSelf());
  EXPECT_FALSE(moved.Started());
  SceneObject& hero = SceneObject::Create("hero");
  hero.SetTag("Player");
  // The volume is already spent, so the tagged object is handed to the part directly.
  moved.OnMoveTriggerEntered(hero);
  EXPECT_TRUE(moved.Started());
}

// The second event, due at 5 s, keeps the part running throughout. The restart comes at 0.5 s, so
// the new face is due at 1.5 s. The checks at 1.1 s and 1.55 s lie after the old run's moment and
// after the new one's.
TEST_F(PlotEventsTest, ARestartCountsOnlyItsOwnRun) {
  PlotPartBehaviour& part = SoloPart({R"({"EventType": 14, "CloseFaceTime": 1})", R"({"EventType": 8, "EventTime": 5})"});
  part.StartPlot();
  Frames(0.5);
  part.StartPlot();
  // The first run's face would count at 1.0: it does not.
  Frames(0.6);
  EXPECT_EQ(part.CurrentEventIndex(), 0);
  Frames(0.45);
  EXPECT_EQ(part.CurrentEventIndex(), 1);
}

// The release is posted to both parts at once. It counts only where a player move has begun, here
// after 0.2 s, and only once: the second post finds nothing waiting. The 9 s events keep both
// parts alive, so an unwanted count would show.
TEST_F(PlotEventsTest, AMoveReleaseCountsOnlyForAWaitingPlayerMove) {
  PlotManagerBehaviour& root = Root({Plot("a", {Part("walker", {R"({"EventType": 2, "EventTime": 0.2})", R"({"EventType": 8, "EventTime": 9})"})}),
                                     Plot("b", {Part("other", {R"({"EventType": 8, "EventTime": 9})"})})});
  PlotPartBehaviour& walker = *root.FindPlot("a")->PlotPartList.front();
  PlotPartBehaviour& other = *root.FindPlot("b")->PlotPartList.front();
  walker.StartPlot();
  other.StartPlot();
  // Before its time the player move is not waiting yet.
  Post(Events::PLOT_MOVE_RELEASED);
  EXPECT_EQ(walker.CurrentEventIndex(), 0);
  Frames(0.3);
  Post(Events::PLOT_MOVE_RELEASED);
  Post(Events::PLOT_MOVE_RELEASED);
  EXPECT_EQ(walker.CurrentEventIndex(), 1);
  EXPECT_EQ(other.CurrentEventIndex(), 0);
}

// An event whose subject is missing must complete by itself, or its part would never end. The plot
// battle type makes the ids go to the avatars, and none has been created. A result above 0 means
// that the count came, since -1 stands for never.
TEST_F(PlotEventsTest, MissingActorsObjectsAndTemplatesAreCountedComplete) {
  services->type = BattleTypes::PLOT;
  const char* events[] = {
      R"({"EventType": 1, "MoveObjectID": 42})",                        // no avatar 42
      R"({"EventType": 3, "AniPlayerID": 42})",                         // no avatar 42
      R"({"EventType": 4, "TalkerID": 42, "DialogName": "Bubble", "Text": ["hi"]})",
      R"({"EventType": 5})",                                            // nothing to move
      R"({"EventType": 6})",                                            // nothing to remove
      R"({"EventType": 9, "RuntimeEffect": "Missing"})",               // no template
      R"({"EventType": 13})",                                           // nothing to show
      R"({"EventType": 17, "Air_Text": ["x"]})",                        // no window
      R"({"EventType": 18})",                                           // nothing to turn
  };
  for (const char* event : events) {
    SCOPED_TRACE(event);
    PlotPartBehaviour& part = SoloPart({event});
    part.StartPlot();
    EXPECT_GT(TimeUntilCount(part, 1, 1.0), 0.0);
    SceneObject::Destroy(&part.Root()->Object());
    Frame();
  }
}

TEST_F(PlotEventsTest, PlotBattlesNameTheirActorsByAvatarIds) {
  services->type = BattleTypes::PLOT;
  SceneObject& point = SceneObject::Create("knight_point");
  // The second argument is the id that MoveObjectID and TalkerID refer to, and the new object is
  // named after its point: "Plot_avatar_knight_point". It has to exist before the part starts.
  SceneObject* knight = manager->InstantiateAvatar(100, 7, point.GetTransform());
  ASSERT_NE(knight, nullptr);
  // The bubble follows the actor's "head" child, so the avatar needs one.
  SceneObject::Create("head", knight);
  PlotPartBehaviour& part = SoloPart({R"({"EventType": 1, "MoveObjectID": 7, "WayPoints": ["/place", "/mover"]})",
                                      R"({"EventType": 4, "TalkerID": 7, "DialogName": "Bubble", "Text": ["hi"]})"});
  part.StartPlot();
  Frames(0.1);
  EXPECT_EQ(services->Count("walk Plot_avatar_knight_point over 2 at 5.5"), 1);
  ASSERT_NE(part.CurrentDialogWindow(), nullptr);
  EXPECT_EQ(part.CurrentDialogWindow()->GetComponent<zarn::ui::UIFollowTarget>()->target.Get(), knight->FindChild("head"));
  EXPECT_EQ(part.CurrentDialogWindow()->GetComponent<zarn::ui::UIFollowTarget>()->Offset, 20.0f);
  EXPECT_FALSE(part.CurrentDialogWindow()->GetComponent<zarn::ui::UIFollowTarget>()->disableIfInvisible);
  ASSERT_EQ(services->walks.size(), 1u);
  // The recorded callback is the arrival at the end of the walk. The move counts only now,
  // although the dialogue after it has long been open.
  services->walks[0]();
  EXPECT_EQ(part.CurrentEventIndex(), 1);
}

// SkillTargetType 0 aims at the avatar with EffectTargetID and 1 at the object named by
// EffectTarget. Id 77 belongs to no avatar, so the skill still plays but without a target. Leaving
// out IsPlayEffect means no skill call, even though an EffectID is given.
TEST_F(PlotEventsTest, AnAnimationWithAnEffectPlaysTheSkillAimedAtItsTarget) {
  services->type = BattleTypes::PLOT;
  SceneObject& point = SceneObject::Create("archer_point");
  SceneObject* archer = manager->InstantiateAvatar(100, 3, point.GetTransform());
  SceneObject& targetPoint = SceneObject::Create("goblin_point");
  targetPoint.GetTransform().SetPosition({4, 0, 0});
  ASSERT_NE(manager->InstantiateAvatar(200, 9, targetPoint.GetTransform()), nullptr);
  ASSERT_NE(archer, nullptr);
  struct EffectCase {
    const char* event;
    const char* call;
  };
  const EffectCase cases[] = {
      {R"({"EventType": 3, "AniPlayerID": 3, "AnimationName": "shoot", "IsPlayEffect": true, "EffectID": 1201,
           "SkillTargetType": 0, "EffectTargetID": 9, "EffectTarget": "/place"})",
       "skill Plot_avatar_archer_point 1201 at Plot_avatar_goblin_point"},
      {R"({"EventType": 3, "AniPlayerID": 3, "AnimationName": "shoot", "IsPlayEffect": true, "EffectID": 1202,
           "SkillTargetType": 1, "EffectTargetID": 9, "EffectTarget": "/place"})",
       "skill Plot_avatar_archer_point 1202 at place"},
      {R"({"EventType": 3, "AniPlayerID": 3, "AnimationName": "shoot", "IsPlayEffect": true, "EffectID": 1203,
           "SkillTargetType": 0, "EffectTargetID": 77})",
       "skill Plot_avatar_archer_point 1203 at nothing"},
      {R"({"EventType": 3, "AniPlayerID": 3, "AnimationName": "shoot", "EffectID": 1204})", nullptr},
  };
  for (const EffectCase& c : cases) {
    SCOPED_TRACE(c.event);
    // The recorded calls are cleared so that each case counts only its own.
    services->calls.clear();
    PlotPartBehaviour& part = SoloPart({c.event});
    part.StartPlot();
    // The animation's length still decides when the event counts.
    EXPECT_NEAR(TimeUntilCount(part, 1), 0.7, 0.02);
    if (c.call) {
      EXPECT_EQ(services->Count(c.call), 1);
    } else {
      EXPECT_TRUE(std::none_of(services->calls.begin(), services->calls.end(),
                               [](const std::string& call) { return call.starts_with("skill "); }));
    }
    SceneObject::Destroy(&part.Root()->Object());
    Frame();
  }
  // The archer turned to the authored target (at (2, 0, 5)) before the skill.
  const zarn::engine::Vector3 ahead = archer->GetTransform().Rotation() * zarn::engine::Vector3{0, 0, 1};
  // The archer stands at the origin, so it faces the place when its forward vector is parallel to
  // (2, 5) in x and z, which makes this cross product zero. For (0.371, 0.928) both products are
  // about 1.857.
  EXPECT_NEAR(ahead.x * 5 - ahead.z * 2, 0.0f, 1e-4f);
}

TEST_F(PlotEventsTest, TheClientsSkillEffectOfAnActorWithoutThatSkillPlaysNothing) {
  // A PlotServices of its own is called directly, so its own StartSkillEffect runs and not the
  // fixture's recording one.
  PlotServices client;
  SceneObject& bare = SceneObject::Create("bare");
  Actor* actor = bare.AddComponent<Actor>();
  // Taken after the actor was added, so only the call below could change the number of components.
  const std::size_t objects = zarn::engine::Engine::Current()->GetWorld().Components().size();
  client.StartSkillEffect(bare, 91011, SceneObject::Find("talker"));
  EXPECT_EQ(actor->CurrentSkill, nullptr);
  EXPECT_EQ(zarn::engine::Engine::Current()->GetWorld().Components().size(), objects);
}

TEST_F(PlotEventsTest, AnEnemyMoveWalksLivingEnemiesToItsPlacesAndEndsWhenAllArrived) {
  // The dead enemy is created first on purpose: if it were not skipped, it would be given the gate
  // and the living ones would move on by one place.
  Actor& dead = Enemy({}, 0, 100);
  dead.Object().SetName("dead");
  dead.SetActorToDead();
  Actor& first = Enemy({}, 100, 100);
  first.Object().SetName("first");
  Actor& second = Enemy({}, 100, 100);
  second.Object().SetName("second");
  SceneObject::Create("gate");
  SceneObject::Create("well");
  SceneObject::Create("tower");
  PlotPartBehaviour& part = SoloPart({R"({"EventType": 12, "EventTime": 0.3, "EnemyMovePosition": ["/gate", "/well", "/tower"]})",
                                      R"({"EventType": 8, "EventTime": 0.0})"});
  part.StartPlot();
  Frames(0.35);
  EXPECT_EQ(services->Count("walk first to gate"), 1);
  EXPECT_EQ(services->Count("walk second to well"), 1);
  EXPECT_EQ(services->Count("walk dead to gate"), 0);
  ASSERT_EQ(services->walks.size(), 2u);
  // The third place has no enemy: it counts as reached at once.
  EXPECT_EQ(part.CurrentEventIndex(), 1);
  // CurrentEventIndex is the number of completed events, not a position in the list. The second
  // event, due at 0.0 s, has already made it 1, while the enemy move adds its count only after
  // both walkers have arrived, here the second before the first.
  services->walks[1]();
  EXPECT_EQ(part.CurrentEventIndex(), 1);
  services->walks[0]();
  EXPECT_EQ(part.CurrentEventIndex(), 2);
  Frame();
  EXPECT_FALSE(part.Enabled());
  // Arrivals of an earlier start count nothing for a new one.
  part.StartPlot();
  Frames(0.35);
  ASSERT_EQ(services->walks.size(), 4u);
  // Entries 0 and 1 are the callbacks of the first start, 2 and 3 those of the new one. The old
  // ones are called late and must leave the count at 1, which the new run's second event gave.
  services->walks[0]();
  services->walks[1]();
  EXPECT_EQ(part.CurrentEventIndex(), 1);
}

// The player move begins at once and waits for a release. In a PVE or PLOT battle, lifting the
// finger after a drag provides it; under MPVE and None the same gesture counts nothing.
TEST_F(PlotEventsTest, LiftingADragInAClientBattleReleasesThePlayerMove) {
  struct ReleaseCase {
    BattleTypes type;
    int counted;
  };
  const ReleaseCase cases[] = {{BattleTypes::PVE, 1}, {BattleTypes::PLOT, 1}, {BattleTypes::MPVE, 0}, {BattleTypes::None, 0}};
  for (const ReleaseCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    services->type = c.type;
    // The 9 s event keeps the part from ending when the move counts, so the index can still be
    // compared afterwards.
    PlotPartBehaviour& part = SoloPart({R"({"EventType": 2, "EventTime": 0.0})", R"({"EventType": 8, "EventTime": 9})"});
    part.StartPlot();
    Frame();
    // A tap is no move.
    zarn::engine::ScriptedInput::Tap(0, {100, 100});
    Frame();
    EXPECT_EQ(part.CurrentEventIndex(), 0);
    // The gesture is played in the order of a real one, with a frame after each stage. The index
    // must still be 0 while the finger is dragging, which shows that the lift counts and not the
    // movement.
    zarn::engine::ScriptedInput::FingerDown(0, {100, 100});
    zarn::engine::ScriptedInput::DragBegin(0, {120, 100}, {100, 100});
    Frame();
    zarn::engine::ScriptedInput::DragMove(0, {300, 100}, {180, 0});
    Frame();
    EXPECT_EQ(part.CurrentEventIndex(), 0);
    zarn::engine::ScriptedInput::DragEnd(0, {300, 100});
    zarn::engine::ScriptedInput::FingerUp(0, {300, 100});
    Frame();
    EXPECT_EQ(part.CurrentEventIndex(), c.counted);
    SceneObject::Destroy(&part.Root()->Object());
    Frame();
  }
}

}  // namespace
}  // namespace plot_test

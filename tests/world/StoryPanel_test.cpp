// The story panel's commands: the name plates and the positions of the text
// and the arrow by side, the boxes shown per command, the typewriter, the
// battle actions and sounds, and the story characters (one model per id, on
// the display layer, hidden when another speaks).
#include "StoryFixture.h"

#include "battle/actors/Actor.h"
#include "shell/Tags.h"

#include "platform/engine/Quaternion.h"
#include "platform/engine/Transform.h"
#include "platform/ui/UIEmotionLabel.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISprite.h"

namespace {

using namespace story_test;
using zarn::engine::Quaternion;
using zarn::engine::Vector3;

// Runs one command on the loaded panel.
class StoryPanelTest : public StoryFixture {
protected:
  // No story is started in these tests, so the panel is loaded and switched on by hand; otherwise
  // widgets would sit under a panel nobody activated.
  void SetUp() override {
    StoryFixture::SetUp();
    player->StoryPrepare(0);  // loads the panel
    Panel().Object().SetActive(true);
  }
  // Executes the command directly instead of through a story's command list. The panel handle is
  // not part of the JSON and has to be set before Execute. The command is returned after it ran,
  // so a test can read flags such as IsExcuted.
  StoryCommand Run(const std::string& json) {
    StoryCommand command = StoryCommand::FromJson(zarn::io::Json::parse(json));
    command.Panel = zarn::engine::Handle<StoryPanel>(&Panel());
    command.Execute();
    return command;
  }
};

// Role classes 1 and 4 give the friend text, 2 and 0 the enemy text, whichever side the speaker is
// on. The passes share one panel and go right, left, left, right, so a plate left visible by the
// previous side would be caught.
TEST_F(StoryPanelTest, ADialogShowsTheNamePlateOfItsSideAndPlacesTheTextAndTheArrow) {
  struct Case {
    const char* dir;
    int roleClass;
    const char* key;
    float labelX;
    float arrowX;
  };
  for (const Case c : {Case{"RIGHT", 1, "ui_story_friendName", -650.0f, 260.0f},
                       Case{"LEFT", 4, "ui_story_friendName", -275.0f, 640.0f},
                       Case{"LEFT", 2, "ui_story_enemyName", -275.0f, 640.0f},
                       Case{"RIGHT", 0, "ui_story_enemyName", -650.0f, 260.0f}}) {
    SCOPED_TRACE(std::string(c.dir) + " " + std::to_string(c.roleClass));
    // Replaces speaker 5 of the pass before with the new role class.
    AddSpeaker(5, c.roleClass);
    const StoryCommand command = Run(fmt::format(R"({{"Type": "Dialog", "ID": 5, "Dir": "{}", "Content": "hello"}})", c.dir));
    StoryPanel& panel = Panel();
    EXPECT_TRUE(command.IsExcuted);
    const bool right = std::string(c.dir) == "RIGHT";
    zarn::ui::UILabel* shown = right ? panel.NameLabelRight : panel.NameLabelLeft;
    zarn::ui::UILabel* hidden = right ? panel.NameLabelLeft : panel.NameLabelRight;
    EXPECT_TRUE(shown->Object().ActiveSelf());
    EXPECT_FALSE(hidden->Object().ActiveSelf());
    EXPECT_EQ(shown->Text(), std::string(c.key) + "(name5,char5)");
    // Only x depends on the side. y stays at the template's 40, while the template's z of 5 is
    // expected to become 0.
    EXPECT_EQ(panel.StoryLabel->Object().GetTransform().LocalPosition(), Vector3(c.labelX, 40.0f, 0.0f));
    EXPECT_EQ(panel.Arrow->Object().GetTransform().LocalPosition(), Vector3(c.arrowX, -30.0f, 0.0f));
    // No frame has passed yet, so the label still holds the full line; the typewriter shortens it
    // only once frames run.
    EXPECT_EQ(panel.StoryLabel->Text(), "hello");
    EXPECT_TRUE(panel.Panel1->ActiveSelf());
    EXPECT_FALSE(panel.Panel2->ActiveSelf());
    EXPECT_TRUE(panel.Mask->ActiveSelf());
    EXPECT_FLOAT_EQ(panel.Arrow->Alpha(), 0.0f);
    // One frame types one of the five characters of "hello", so FinishTypewriters interrupts a
    // line that is really under way.
    Frames(1);
    panel.FinishTypewriters();
    EXPECT_FLOAT_EQ(panel.Arrow->Alpha(), 1.0f);  // typing done: the arrows show
  }
}

// No command is run: the captions are already set once the panel is loaded. Without arguments the
// fake returns the bare key.
TEST_F(StoryPanelTest, TheCaptionsAreTheLocalisedTexts) {
  EXPECT_EQ(Panel().SkipLabel->Text(), "ui_story_skip");
  EXPECT_EQ(Panel().ContinueLabel->Text(), "ui_story_continue");
  EXPECT_EQ(Panel().Name->Text(), "ui_story_name");
}

TEST_F(StoryPanelTest, ALineWithoutTheTypewriterShowsWholeAtOnce) {
  Run(R"({"Type": "Dialog", "Content": "abcdefghij", "IsUseTypewriter": false})");
  Frames(1);
  EXPECT_FALSE(Panel().IsTyping());
  EXPECT_EQ(Panel().StoryLabel->Text(), "abcdefghij");
  // Leaving out IsUseTypewriter means typing is on. The same text as before is used, so the label
  // has to go back from ten characters to the first one.
  Run(R"({"Type": "Dialog", "Content": "abcdefghij"})");
  Frames(1);
  EXPECT_TRUE(Panel().IsTyping());
  // 10 characters a second times 0.1 s is one character.
  EXPECT_EQ(Panel().StoryLabel->Text(), "a");
}

// The passes build on each other: every kind has to close the box its predecessor opened, not just
// open its own. The mask is up for Dialog and GuideDialog and down for the other two.
TEST_F(StoryPanelTest, EachLineKindShowsOnlyItsBox) {
  struct Case {
    const char* command;
    bool panel1, panel2, panel3, next, mask;
  };
  for (const Case c : {Case{R"({"Type": "Dialog"})", true, false, false, false, true},
                       Case{R"({"Type": "GuideDialog", "Audio": "g"})", false, true, false, false, true},
                       Case{R"({"Type": "AsideDialog"})", false, false, true, false, false},
                       Case{R"({"Type": "ShowNextButton", "ButtonTexture": "btn_go"})", false, false, false, true, false}}) {
    SCOPED_TRACE(c.command);
    Run(c.command);
    StoryPanel& panel = Panel();
    EXPECT_EQ(panel.Panel1->ActiveSelf(), c.panel1);
    EXPECT_EQ(panel.Panel2->ActiveSelf(), c.panel2);
    EXPECT_EQ(panel.Panel3->ActiveSelf(), c.panel3);
    EXPECT_EQ(panel.NextButton->ActiveSelf(), c.next);
    EXPECT_EQ(panel.Mask->ActiveSelf(), c.mask);
  }
  // Still the state of the last pass, whose ButtonTexture becomes the sprite name.
  EXPECT_EQ(Panel().NextButtonTexture->spriteName, "btn_go");
  // A guide line's Audio goes out as a guide voice, a separate call from the story voice that
  // PlaySound uses.
  EXPECT_EQ(Count("guide voice g"), 1);
  // Other commands leave the boxes as they are.
  Run(R"({"Type": "Dialog"})");
  Run(R"({"Type": "PauseBGM"})");
  EXPECT_TRUE(Panel().Panel1->ActiveSelf());
  Run(R"({"Type": "ShowNextButton"})");
  Run(R"({"Type": "PauseBGM"})");
  EXPECT_FALSE(Panel().NextButton->ActiveSelf());  // every command hides the next button first
  // Panel1 was closed by ShowNextButton, and PauseBGM does not bring it back.
  EXPECT_FALSE(Panel().Panel1->ActiveSelf());
}

// The three line commands process the story label's picture markers even when the line goes into
// another box; the other commands leave the raw marker in the text.
TEST_F(StoryPanelTest, LinesMakeRoomForTheStoryLabelsPicturesAndKeepThemHidden) {
  struct Case {
    const char* command;
    bool refreshed;
  };
  for (const Case c : {Case{R"({"Type": "Dialog", "Content": "hi %psmile$ there", "IsUseTypewriter": false})", true},
                       Case{R"({"Type": "GuideDialog"})", true}, Case{R"({"Type": "AsideDialog"})", true},
                       Case{R"({"Type": "PauseBGM"})", false}, Case{R"({"Type": "ShowNextButton"})", false}}) {
    SCOPED_TRACE(c.command);
    StoryPanel& panel = Panel();
    // The story label holds a line with a picture marker from before.
    panel.StoryLabel->SetText("hi %psmile$ there");
    Run(c.command);
    const std::string text = panel.StoryLabel->Text();
    const auto* emotion = panel.StoryLabel->Object().GetComponent<zarn::ui::UIEmotionLabel>();
    if (!c.refreshed) {
      EXPECT_EQ(text, "hi %psmile$ there");
      // Stops here because the emotion component may still hold the picture of an earlier pass,
      // which says nothing about this command.
      continue;
    }
    EXPECT_EQ(text.find("%p"), std::string::npos);
    // Only the text around the marker is fixed; what fills the gap for the picture is left open.
    EXPECT_TRUE(text.starts_with("hi ") && text.ends_with(" there")) << text;
    // Still one picture on the second and third refresh, so old pictures are replaced rather than
    // added to. An assert, because front() below needs an element.
    ASSERT_EQ(emotion->Pictures().size(), 1u);
    EXPECT_EQ(emotion->Pictures().front().sprite_name, "smile");
    const SceneObject* picture = emotion->Pictures().front().go.Get();
    // Either outcome counts as hidden: the picture object is gone, or it exists but is inactive.
    EXPECT_TRUE(picture == nullptr || !picture->ActiveSelf());
  }
}

TEST_F(StoryPanelTest, BattleActionsAndSoundsReachTheBattleAndTheAudio) {
  struct Case {
    const char* command;
    const char* call;
  };
  for (const Case c : {Case{R"({"Type": "PlaySound", "Audio": "v"})", "voice v"},
                       Case{R"({"Type": "Create", "ItemIDs": [901, 902], "NPCPositionOffsets": [[1, 2]]})", "insert 901,902 offsets 1"},
                       Case{R"({"Type": "SplashScreen", "Duration": 0.5})", "splash 0.5"},
                       Case{R"({"Type": "FlashToNextBattle"})", "flash"},
                       Case{R"({"Type": "StartNextBattleSection"})", "next section"},
                       Case{R"({"Type": "StartCheckPointBattle"})", "checkpoint"},
                       Case{R"({"Type": "PauseBGM"})", "pause music"},
                       Case{R"({"Type": "PlayBGM"})", "play music"}}) {
    // Clearing first lets the next check compare the whole log, so an extra call fails the test as
    // well as a missing one.
    services->calls.clear();
    Run(c.command);
    EXPECT_EQ(services->calls, std::vector<std::string>{c.call}) << c.command;
  }
  // Movement and values outside the table do nothing, and are still marked executed.
  for (const char* command : {R"({"Type": "Movement"})", R"({"Type": 42})", R"({"Type": "PlaySound"})"}) {
    // The PlaySound in this list has no Audio and so logs nothing, while the one above with "v"
    // logged "voice v".
    services->calls.clear();
    EXPECT_TRUE(Run(command).IsExcuted);
    EXPECT_TRUE(services->calls.empty()) << command;
  }
}

TEST_F(StoryPanelTest, HidingTheStoryDialogClosesEveryBoxAndTheSkipButton) {
  Run(R"({"Type": "Dialog"})");
  // Allows skipping first, so that the check on the skip button tests the hide command and not a
  // button that was never shown.
  Panel().SetCanSkip(true);
  Run(R"({"Type": "HideStroyDialog"})");
  StoryPanel& panel = Panel();
  for (SceneObject* part : {panel.Panel1, panel.Panel2, panel.Panel3, panel.NextButton, panel.SkipButton}) {
    EXPECT_FALSE(part->ActiveSelf()) << part->Name();
  }
}

// A model is hidden by moving it to kHidePos, not by deactivating or destroying it, which is why
// the checks look at positions and why a returning speaker needs no second load.
TEST_F(StoryPanelTest, CharactersLoadOncePerIdStandOnTheDisplayLayerAndOnlyTheSpeakerShows) {
  AddSpeaker(1, 1, "ZarnTemplates/Hero1.template");
  AddSpeaker(2, 2, "ZarnTemplates/Hero2.template");
  StoryCharactersPool& pool = *player->CharactersPool();
  Run(R"({"Type": "Dialog", "ID": 1, "Dir": "LEFT"})");
  Run(R"({"Type": "Dialog", "ID": 1, "Dir": "LEFT"})");
  EXPECT_EQ(Count("load ZarnTemplates/Hero1.template"), 1);
  // The lighting is set up for each line, also for the second one, which finds its model already
  // in the pool.
  EXPECT_EQ(Count("light 1"), 2);
  SceneObject* first = pool.Model(1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Layer(), static_cast<int>(ZarnAux::LayersID::OSD));
  // The layer has to reach the children too, here the "body" of the speaker's template.
  EXPECT_EQ(first->Children().front()->Layer(), static_cast<int>(ZarnAux::LayersID::OSD));
  EXPECT_EQ(first->Parent(), pool.Left);
  EXPECT_EQ(first->GetTransform().LocalPosition(), Vector3(0, 0, 0));
  EXPECT_EQ(first->GetTransform().LocalRotation(), Quaternion::Identity());

  Run(R"({"Type": "Dialog", "ID": 2, "Dir": "RIGHT"})");
  EXPECT_EQ(Count("light 2"), 1);
  SceneObject* second = pool.Model(2);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->GetTransform().LocalPosition(), StoryCharactersPool::kHidePos);
  EXPECT_EQ(second->Parent(), pool.Right);
  EXPECT_EQ(second->GetTransform().LocalPosition(), Vector3(0, 0, 0));

  // The first speaker again, now on the right: the same model moves there,
  // taking the mount's place and scale.
  pool.Right->GetTransform().SetLocalScale(Vector3(2, 2, 2));
  Run(R"({"Type": "Dialog", "ID": 1, "Dir": "RIGHT"})");
  // The same pointer as before: changing sides gives the model a new parent instead of creating
  // another one.
  EXPECT_EQ(pool.Model(1), first);
  EXPECT_EQ(first->Parent(), pool.Right);
  // The local scale stays 1 under a mount scaled to 2, so the model appears at the mount's size.
  EXPECT_EQ(first->GetTransform().LocalScale(), Vector3(1, 1, 1));
  EXPECT_EQ(second->GetTransform().LocalPosition(), StoryCharactersPool::kHidePos);
  // Three changes of speaker, but one entry per id.
  EXPECT_EQ(pool.Count(), 2u);

  // Guide and narration lines hide the characters.
  Run(R"({"Type": "AsideDialog"})");
  EXPECT_EQ(first->GetTransform().LocalPosition(), StoryCharactersPool::kHidePos);
}

// Calls the pool directly, which allows loading a character without showing it; a Dialog would
// show its speaker at once.
TEST_F(StoryPanelTest, ANewCharacterTakesTheCommandsPoseWhenItMayChangeIt) {
  AddSpeaker(3, 1, "ZarnTemplates/Hero3.template");
  StoryCommand command = StoryCommand::FromJson(zarn::io::Json::parse(
      R"({"Type": "Dialog", "ID": 3, "IsCanChangePSR": true, "Position": [1, 2, 3], "Rotation": [0, 90, 0], "Scale": [0.5, 1, 1]})"));
  StoryCharactersPool& pool = *player->CharactersPool();
  pool.LoadCharacter("ZarnTemplates/Hero3.template", command, pool.Left, false);
  SceneObject* model = pool.Model(3);
  ASSERT_NE(model, nullptr);
  // Loaded as not active, so the hide position wins over the command's Position of 1, 2, 3.
  EXPECT_EQ(model->GetTransform().LocalPosition(), StoryCharactersPool::kHidePos);
  const Quaternion expected = Quaternion::Euler(0, 90, 0);
  EXPECT_NEAR(model->GetTransform().LocalRotation().y, expected.y, 1e-5);
  EXPECT_NEAR(model->GetTransform().LocalRotation().w, expected.w, 1e-5);
  // Only x of the Scale 0.5, 1, 1 is 0.5, so x is the value passed on to the particles.
  EXPECT_EQ(Count("particle scale 0.5"), 1);
  // A second load of the id keeps the pooled model, and an active one shows it.
  pool.LoadCharacter("ZarnTemplates/Hero3.template", command, pool.Left, true);
  EXPECT_EQ(pool.Count(), 1u);
  // Showing puts the model at the mount's origin, again not at the command's Position.
  EXPECT_EQ(model->GetTransform().LocalPosition(), Vector3(0, 0, 0));
}

// Fixes the order and the early stop: model 1 is hidden, the walk meets the missing model 2 and
// ends, and model 3 stays where it was shown.
TEST_F(StoryPanelTest, HidingCharactersStopsAtTheFirstModelDestroyedFromOutside) {
  for (int id : {1, 2, 3}) AddSpeaker(id, 1, fmt::format("ZarnTemplates/Hero{}.template", id));
  StoryCharactersPool& pool = *player->CharactersPool();
  for (int id : {1, 2, 3}) {
    StoryCommand command;
    // The pool files the model under the command's ID, so this is the key for Model(id) below.
    command.ID = id;
    pool.LoadCharacter(fmt::format("ZarnTemplates/Hero{}.template", id), command, pool.Left, true);
  }
  SceneObject::Destroy(pool.Model(2));
  // Lets a frame pass after Destroy, so that the object is gone before the pool is asked to hide
  // its models.
  Frames(1);
  pool.HideCharacters();
  EXPECT_EQ(pool.Model(1)->GetTransform().LocalPosition(), StoryCharactersPool::kHidePos);
  EXPECT_EQ(pool.Model(3)->GetTransform().LocalPosition(), Vector3(0, 0, 0));
  pool.DestroyCharacters();
  // Clearing the pool also drops the entry whose model had already been destroyed.
  EXPECT_EQ(pool.Count(), 0u);
}

// Follows one actor through time: the effect is taken and its return scheduled at once, the body
// stays visible until 2.4 s, then shrinks for 0.15 s and is switched off.
TEST_F(StoryPanelTest, ActorsOfAMonsterVanishWithTheEffectShrinkAndAreHiddenAfterTheirTime) {
  SceneObject& body = SceneObject::Create("actor");
  body.GetTransform().SetLocalPosition(Vector3(4, 0, 2));
  Actor* actor = body.AddComponent<Actor>();
  ASSERT_NE(actor, nullptr);
  // Makes the fake report this actor for monster 9; monster 10, used further down, has none.
  services->actors[9] = {actor};
  Run(R"({"Type": "HideCharacterInScene", "ID": 9})");
  // The coordinates are the actor's own position, set above to 4, 0, 2.
  EXPECT_EQ(Count("effect ZarnTemplates/Auxiliary/AvatarDisappearEffect.template at 4,0,2"), 1);
  EXPECT_EQ(Count("store effect after 5"), 1);
  Frames(23);  // 2.3 s
  EXPECT_TRUE(body.ActiveSelf());
  // 28 frames make 2.8 s, well beyond 2.4 + 0.15 = 2.55 s, so rounding in the summed frame times
  // cannot tip the result.
  Frames(5);  // past 2.4 s and the 0.15 s shrink
  EXPECT_FALSE(body.ActiveSelf());
  // No living actor of the monster: nothing happens.
  services->calls.clear();
  Run(R"({"Type": "HideCharacterInScene", "ID": 10})");
  EXPECT_TRUE(services->calls.empty());
}

// The speaker and the content fill a name plate and the story label first, so that there is text
// to clear. No frame runs in between, so the line is cleared before any of it is typed.
TEST_F(StoryPanelTest, ClearingTheTextsEmptiesEveryLabelAndClosesTheBoxes) {
  AddSpeaker(5, 1);
  Run(R"({"Type": "Dialog", "ID": 5, "Content": "hello"})");
  Panel().DeleteLabelText();
  StoryPanel& panel = Panel();
  for (zarn::ui::UILabel* label : {panel.StoryLabel, panel.GuideLabel, panel.AsideLabel, panel.NameLabelLeft, panel.NameLabelRight}) {
    EXPECT_EQ(label->Text(), "");
  }
  EXPECT_FALSE(panel.Panel1->ActiveSelf());
  EXPECT_FLOAT_EQ(panel.Arrow2->Alpha(), 0.0f);
}

}  // namespace

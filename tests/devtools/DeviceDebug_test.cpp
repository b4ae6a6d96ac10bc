/*
 * Exercises the on-device debug window: its log, its slots of named values, its configured control
 * buttons and the ring queue. DeviceDebug works in two phases: until the window is built, log
 * lines and slot values are held as pending, and building it, by the show button, ShowWindow or an
 * error line, flushes them into the content objects. After that, calls go straight to the
 * contents. The engine's own log lines take a further step, through the main-thread queue, and
 * show up once a frame has run.
 */
#include "DevToolsFixture.h"

#include "devtools/CircleQueue.h"
#include "devtools/DDConfigBuilder.h"
#include "devtools/DebugControl.h"
#include "devtools/DebugLog.h"
#include "devtools/DebugStates.h"
#include "devtools/DeviceDebug.h"
#include "platform/engine/Log.h"
#include "platform/ui/UIEvents.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIToggle.h"

#include <unistd.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace devtools_test {
namespace {

using DeviceRuntimeDebug::CircleQueue;
using DeviceRuntimeDebug::DDConfigBuilder;
using DeviceRuntimeDebug::DeviceDebug;
using zarn::engine::LogCapture;
using zarn::engine::LogLevel;

void Click(SceneObject& object) {
  zarn::ui::SendToHandlers(object, [](zarn::ui::UIEventHandler& h) { h.OnClick(); });
}

// Texts in the order of the items, oldest first. A line without a label gives a marker text, so a
// comparison fails readably and nothing is read through a null pointer.
std::vector<std::string> LineTexts(const DeviceRuntimeDebug::Log& log) {
  std::vector<std::string> texts;
  for (const auto& item : log.Items()) texts.push_back(item.uiLabel.Get() ? item.uiLabel.Get()->Text() : "<none>");
  return texts;
}

class DeviceDebugTest : public DevToolsFixture {
protected:
  void SetUp() override {
    DevToolsFixture::SetUp();
    root = &SceneObject::Create("Debug");
    button = &SceneObject::Create("Button_ShowWindow", root);
    debug = root->AddComponent<DeviceDebug>();
  }
  SceneObject* root = nullptr;
  SceneObject* button = nullptr;
  DeviceDebug* debug = nullptr;
};

TEST_F(DeviceDebugTest, IsFoundAsTheInstanceAndCombinesChildPaths) {
  EXPECT_EQ(DeviceDebug::Instance(), debug);
  EXPECT_EQ(DeviceDebug::CombineChildName("Window", "Content_Log"), "Window/Content_Log");
}

TEST_F(DeviceDebugTest, PendingLinesAppearInOrderInWhiteWhenTheShowButtonBuildsTheWindow) {
  debug->Log("first");
  debug->Log("second");
  ASSERT_EQ(debug->Window(), nullptr);
  ASSERT_EQ(debug->PendingLogMessages().size(), 2u);

  Click(*button);
  ASSERT_NE(debug->Window(), nullptr);
  EXPECT_TRUE(debug->Window()->ActiveSelf());
  EXPECT_FALSE(button->ActiveSelf());
  ASSERT_NE(debug->LogContent(), nullptr);
  EXPECT_EQ(LineTexts(*debug->LogContent()), (std::vector<std::string>{"[FFFFFF]first", "[FFFFFF]second"}));
  EXPECT_TRUE(debug->PendingLogMessages().empty());

  // The hide button hides the window and brings the show button back; the
  // next press shows the same window.
  SceneObject* window = debug->Window();
  Click(*window->FindChild("Button_HideWindow"));
  EXPECT_FALSE(window->ActiveSelf());
  EXPECT_TRUE(button->ActiveSelf());
  Click(*button);
  EXPECT_EQ(debug->Window(), window);
  EXPECT_TRUE(window->ActiveSelf());
}

TEST_F(DeviceDebugTest, LogErrorOpensTheWindowOnTheLogTabWithTheRedLineAfterThePendingOnes) {
  debug->Log("before");
  // An error needs no press: it builds the window itself. The pending line is flushed before the
  // red one is written, which keeps the order in which they were logged.
  debug->LogError("broken");
  ASSERT_NE(debug->Window(), nullptr);
  auto* tab = debug->Window()->FindChild("Tab_Log")->GetComponent<zarn::ui::UIToggle>();
  ASSERT_NE(tab, nullptr);
  EXPECT_TRUE(tab->Value());
  EXPECT_EQ(LineTexts(*debug->LogContent()), (std::vector<std::string>{"[FFFFFF]before", "[FF0000]broken"}));
}

TEST_F(DeviceDebugTest, SeventyLinesKeepSixtyFourLabelsAndReuseTheOldestBelowTheNewest) {
  debug->ShowWindow();
  auto* log = debug->LogContent();
  ASSERT_NE(log, nullptr);
  std::vector<SceneObject*> firstSix;
  for (int i = 1; i <= 64; ++i) {
    log->WriteLine("line " + std::to_string(i));
    if (i <= 6) firstSix.push_back(log->Items().back().sceneObject.Get());
  }
  const float line64 = log->Items().back().sceneObject.Get()->GetTransform().LocalPosition().y;
  for (int i = 65; i <= 70; ++i) log->WriteLine("line " + std::to_string(i));

  ASSERT_EQ(log->Items().size(), 64u);
  EXPECT_EQ(log->Object().FindChild("ScrollView_Group/ScrollView")->Children().size(), 64u);
  for (int k = 0; k < 6; ++k) {
    const auto& item = log->Items()[static_cast<std::size_t>(58 + k)];
    EXPECT_EQ(item.sceneObject.Get(), firstSix[static_cast<std::size_t>(k)]) << "line " << 65 + k;
    EXPECT_EQ(item.uiLabel.Get()->Text(), "[FFFFFF]line " + std::to_string(65 + k));
    EXPECT_LT(item.sceneObject.Get()->GetTransform().LocalPosition().y, line64);
  }
  // Each line goes below the one before, 3 units in from the origin.
  const auto& first = log->Items().front();
  EXPECT_FLOAT_EQ(first.sceneObject.Get()->GetTransform().LocalPosition().x, -960 + 3);
}

TEST_F(DeviceDebugTest, AFirstPendingSlotValueWinsAndALaterOneOverwritesOnceTheWindowIsBuilt) {
  debug->SetInt(3, "a", 1);
  // While pending, the second value for slot 3 is dropped, so the flush shows a and 1. The same
  // call after the window is built replaces both name and value.
  debug->SetInt(3, "b", 2);
  debug->SetFloat(1, "Blur", 0.5f);
  debug->ShowWindow();
  auto* states = debug->StatesContent();
  ASSERT_NE(states, nullptr);
  EXPECT_EQ(states->SlotAt(3)->nameLabel.Get()->Text(), "a");
  EXPECT_EQ(states->SlotAt(3)->valueLabel.Get()->Text(), "1");
  EXPECT_EQ(states->SlotAt(1)->valueLabel.Get()->Text(), "0.5");

  debug->SetInt(3, "b", 2);
  EXPECT_EQ(states->SlotAt(3)->nameLabel.Get()->Text(), "b");
  EXPECT_EQ(states->SlotAt(3)->valueLabel.Get()->Text(), "2");
  debug->SetString(3, "Coc", "1234556");
  EXPECT_EQ(states->SlotAt(3)->valueLabel.Get()->Text(), "1234556");
}

TEST_F(DeviceDebugTest, SlotsFillColumnsOfFourFromTheTopAndIdsOutsideTheSixteenAreRefused) {
  debug->SetString(16, "x", "y");  // pending, dropped at the flush
  debug->ShowWindow();
  auto* states = debug->StatesContent();
  ASSERT_NE(states, nullptr);
  EXPECT_TRUE(states->Object().Children().empty());

  EXPECT_FALSE(states->SetString(16, "x", "y"));
  EXPECT_FALSE(states->SetInt(-1, "x", 1));
  EXPECT_TRUE(states->Object().Children().empty());

  // Slot 5 is column 5 / 4 = 1, row 5 % 4 = 1. With cells of 480 by 157.5 and a half-cell offset
  // to the centre, x = -960 + 480 + 240 = -240 and y = 380 - 157.5 - 78.75 = 143.75.
  ASSERT_TRUE(states->SetInt(5, "five", 5));
  const auto at = states->SlotAt(5)->go.Get()->GetTransform().LocalPosition();
  EXPECT_FLOAT_EQ(at.x, -240);
  EXPECT_FLOAT_EQ(at.y, 143.75f);
  // A slot made and never set shows its default texts.
  states->InitSlot();
  EXPECT_EQ(states->SlotAt(0)->nameLabel.Get()->Text(), "slot 0");
  EXPECT_EQ(states->SlotAt(0)->valueLabel.Get()->Text(), "0");
  const auto last = states->SlotAt(15)->go.Get()->GetTransform().LocalPosition();
  EXPECT_FLOAT_EQ(last.x, -960 + 480 * 3 + 240);
  EXPECT_FLOAT_EQ(last.y, 380 - 157.5f * 3 - 78.75f);
}

// The configuration lies at its path below the working directory.
class DeviceDebugConfigTest : public DeviceDebugTest {
protected:
  void SetUp() override {
    DeviceDebugTest::SetUp();
    // The working directory belongs to the whole process, so it is kept for TearDown. The
    // persistent folder is fresh for each test, so a configuration written here is not seen by the
    // others.
    previous = fs::current_path();
    fs::current_path(persistent);
  }
  void TearDown() override {
    // Left before the base class deletes the folder, so the process does not stay in a directory
    // that is gone.
    fs::current_path(previous);
    DeviceDebugTest::TearDown();
  }
  fs::path previous;
};

TEST_F(DeviceDebugConfigTest, ControlButtonsAreThePassesOfTheCurrentSectionWithTheirHandlers) {
  zarn::io::Json config = {{"CurrentSection", "Post"}, {"Sections", zarn::io::Json::array()}};
  config["Sections"].push_back(DDConfigBuilder::BuildSection("Other", {"Bloom"}, 1));
  // This section comes second to show that it is chosen by name and not by position. The last
  // argument limits the passes: of Blur, Foo and DoF two are kept, hence two buttons.
  config["Sections"].push_back(DDConfigBuilder::BuildSection("Post", {"Blur", "Foo", "DoF"}, 2));
  ASSERT_TRUE(DDConfigBuilder::WriteJson(config));

  LogCapture capture;
  debug->ShowWindow();
  auto* control = debug->ControlContent();
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->sectionName, "Post");
  ASSERT_EQ(control->buttonCount, 2);
  ASSERT_EQ(control->Buttons().size(), 2u);
  SceneObject* blur = control->Buttons()[0].Get();
  SceneObject* foo = control->Buttons()[1].Get();
  EXPECT_EQ(blur->FindChild("Label")->GetComponent<zarn::ui::UILabel>()->Text(), "Blur");
  EXPECT_EQ(foo->FindChild("Label")->GetComponent<zarn::ui::UILabel>()->Text(), "Foo");
  // Rows of four from the top: the second button is one cell to the right.
  EXPECT_FLOAT_EQ(blur->GetTransform().LocalPosition().x, -720);
  EXPECT_FLOAT_EQ(foo->GetTransform().LocalPosition().x, -240);
  EXPECT_FLOAT_EQ(foo->GetTransform().LocalPosition().y, 301.25f);

  // Drops what was logged while the window was built, leaving the lines of the two clicks.
  capture.Clear();
  Click(*blur);
  Click(*foo);
  std::vector<std::string> logged;
  for (const auto& line : capture.Lines()) logged.push_back(line.text);
  // Blur has a handler of its own that logs the name; Foo has none and falls back to the handler
  // of its index, 1.
  EXPECT_EQ(logged, (std::vector<std::string>{"Blur", "OnButtonClick_Handle_1"}));
}

TEST(DDConfigBuilder, TheCurrentSectionGivesThePassNamesAndAnythingElseNone) {
  struct Case {
    const char* json;
    std::vector<std::string> passes;
  };
  // Passes come back when CurrentSection is non-empty and names a section in the list. An empty
  // name matches nothing, even a section with an empty name; a missing key or a document that is
  // no object gives an empty list.
  const Case cases[] = {
      {R"({"CurrentSection": "A", "Sections": [{"Name": "A", "Pass": ["x", "y"]}]})", {"x", "y"}},
      {R"({"CurrentSection": "", "Sections": [{"Name": "", "Pass": ["x"]}]})", {}},
      {R"({"CurrentSection": "B", "Sections": [{"Name": "A", "Pass": ["x"]}]})", {}},
      {R"({"CurrentSection": "A"})", {}},
      {R"({"Sections": [{"Name": "A", "Pass": ["x"]}]})", {}},
      {R"([1, 2])", {}},
  };
  for (const auto& c : cases) {
    std::string section;
    auto config = zarn::io::ParseJson(c.json);
    ASSERT_TRUE(config) << c.json;
    EXPECT_EQ(DDConfigBuilder::CurrentPassNames(*config, section), c.passes) << c.json;
  }
  EXPECT_FALSE(DDConfigBuilder::ReadConfig("/nonexistent/zarn/config.json"));
  const auto section = DDConfigBuilder::BuildSection("S", {"a", "b", "c"}, 2);
  EXPECT_EQ(section, zarn::io::Json({{"Name", "S"}, {"Pass", {"a", "b"}}}));
}

TEST_F(DeviceDebugTest, EngineLogLinesFromAnyThreadReachTheWindowOnlyThroughTheMainThreadQueue) {
  Frames(1);
  std::thread worker([] {
    zarn::engine::Log::Message("from the worker");
    zarn::engine::Log::Warning("a warning is ignored");
    zarn::engine::Log::Error("the worker failed");
  });
  // The join puts the worker's lines in the queue before the checks, so the missing window below
  // is no matter of timing.
  worker.join();
  // Nothing was touched on the worker: the lines wait in the queue.
  EXPECT_EQ(debug->Window(), nullptr);
  EXPECT_TRUE(debug->PendingLogMessages().empty());
  // One frame drains the queue on the main thread; the error among the lines opens the window.
  Frames(1);
  ASSERT_NE(debug->Window(), nullptr);
  const auto texts = LineTexts(*debug->LogContent());
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts[0], "[FFFFFF]from the worker");
  EXPECT_EQ(texts[1], "[FF0000]the worker failed");
  for (const auto& text : texts) EXPECT_EQ(text.find("warning"), std::string::npos);

  // Deactivated, the window hears the log no more.
  root->SetActive(false);
  zarn::engine::Log::Error("unheard");
  Frames(1);
  root->SetActive(true);
  Frames(1);
  for (const auto& text : LineTexts(*debug->LogContent())) EXPECT_EQ(text.find("unheard"), std::string::npos);
}

TEST_F(DeviceDebugTest, AWindowNeverOpenedKeepsOnlyTheLastSixtyFourPendingLines) {
  for (int i = 1; i <= 70; ++i) debug->Log("line " + std::to_string(i));
  ASSERT_EQ(debug->PendingLogMessages().size(), 64u);
  EXPECT_EQ(debug->PendingLogMessages().front().message, "line 7");
  debug->ShowWindow();
  EXPECT_EQ(debug->LogContent()->Items().back().uiLabel.Get()->Text(), "[FFFFFF]line 70");
}

TEST(CircleQueue, HoldsAtMost65535AndDropsTheOldestOnDeQueue) {
  auto queue = std::make_unique<CircleQueue<int>>();
  EXPECT_TRUE(queue->IsEmpty());
  EXPECT_FALSE(queue->DeQueue());
  for (int i = 0; i < 65535; ++i) ASSERT_TRUE(queue->EnQueue(i)) << i;
  EXPECT_TRUE(queue->IsFull());
  EXPECT_EQ(queue->Count(), 65535);
  EXPECT_FALSE(queue->EnQueue(65535));
  EXPECT_EQ(queue->Count(), 65535);
  // Room again after one is dropped; the indices wrap around the end.
  EXPECT_TRUE(queue->DeQueue());
  EXPECT_EQ(queue->Count(), 65534);
  EXPECT_TRUE(queue->EnQueue(1));
  EXPECT_EQ(queue->Count(), 65535);
  // The drain passes the wrap: it starts one past the first element and ends with the one added
  // after the drop.
  for (int i = 0; i < 65535; ++i) ASSERT_TRUE(queue->DeQueue());
  EXPECT_TRUE(queue->IsEmpty());
  EXPECT_EQ(queue->Count(), 0);
}

}  // namespace
}  // namespace devtools_test

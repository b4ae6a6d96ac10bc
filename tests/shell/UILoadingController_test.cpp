// The login scene's start-up screen: the logo and the hand-over to the network
// start-up fall on the first frame that begins at or past their delays.
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "shell/LoginHandOver.h"
#include "shell/SceneFlowSeams.h"
#include "shell/UILoadingController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace zarn::test {
namespace {

using ZarnDaemon::SceneFlowSeams;

// Writes into the fixture's list through a reference, so it must be uninstalled before that list
// is gone.
struct HandOver : ZarnDaemon::LoginHandOver {
  explicit HandOver(std::vector<std::string>& steps) : steps(steps) {}
  void ShowSwitchNetworkPanel() override { steps.push_back("network start-up"); }
  void InitGameAgain() override {}
  std::vector<std::string>& steps;
};

// Shares the same list as the hand-over, which lets the tests check the order between the two.
struct Gyroscope : ZarnDaemon::RenderSeam {
  explicit Gyroscope(std::vector<std::string>& steps) : steps(steps) {}
  void EnableGyroscope() override { steps.push_back("gyroscope"); }
  std::vector<std::string>& steps;
};

class StartUpScreenTest : public ::testing::Test {
protected:
  void SetUp() override {
    engine::EngineConfig config;
    config.resourcesFolder = (std::filesystem::path(ZARN_CONTENT_DIR) / "Resources").string();
    engine = std::make_unique<engine::Engine>(config);
    // Has to come before the installs below, since it would take them out again.
    SceneFlowSeams::Reset();
    ZarnDaemon::LoginHandOver::Install(std::make_shared<HandOver>(steps));
    SceneFlowSeams::InstallRender(std::make_shared<Gyroscope>(steps));
    // Traced steps carry the frame number; those pushed by the two classes above do not and are
    // placed by their order in the list alone.
    SceneFlowSeams::Trace = [this](const std::string& step) { steps.push_back(std::to_string(frame) + ": " + step); };
    container = &engine::SceneObject::Create("CanBeDestroyed");
    SceneFlowSeams::Daemon.DestroyableContainer = [this] { return container; };
    stage = &engine::SceneObject::Create("login_stage");
    // Added last, so that the seams and the container are in place before the controller gets its
    // first frame.
    controller = stage->AddComponent<ZarnAux::UILoadingController>();
  }
  void TearDown() override {
    // What was installed refers to this fixture's members, so it is removed while they still
    // exist.
    ZarnDaemon::LoginHandOver::Install(nullptr);
    SceneFlowSeams::Reset();
  }
  void Frame(double dt) {
    // Counted before the engine runs, so steps traced during the first frame read "1: ".
    ++frame;
    engine->Frame(dt);
  }

  std::unique_ptr<engine::Engine> engine;
  std::vector<std::string> steps;
  int frame = 0;
  engine::SceneObject* container = nullptr;
  engine::SceneObject* stage = nullptr;
  ZarnAux::UILoadingController* controller = nullptr;
};

TEST_F(StartUpScreenTest, SteadyEighthsOfASecondShowTheLogoOnFrameEightAndHandOverOnTwelve) {
  EXPECT_FLOAT_EQ(stage->GetTransform().Position().y, -30.0f);
  EXPECT_FLOAT_EQ(stage->GetTransform().Position().z, -80.0f);
  // Frame 8 begins after 7 * 0.125 = 0.875 s and frame 12 after 1.375 s. Eighths add up exactly in
  // binary, so rounding cannot move a step by a frame; the eight frames after the hand-over show
  // that nothing repeats.
  for (int i = 0; i < 20; ++i) Frame(0.125);
  const std::vector<std::string> expected{"8: UILoadingController: logo", "12: UILoadingController: hand-over",
                                          "network start-up", "gyroscope"};
  EXPECT_EQ(steps, expected);
  ASSERT_EQ(container->Children().size(), 1u);
  EXPECT_EQ(container->Children()[0]->Name(), "UI_Loading_Logo");
  // The slide ended at the origin before the hand-over stopped the tween.
  EXPECT_NEAR(stage->GetTransform().Position().z, 0.0f, 1e-4);
}

TEST_F(StartUpScreenTest, OneLongFirstFrameBringsBothStepsOnTheNextFrameTheLogoFirst) {
  // The first frame begins at 0 however long it lasts, so nothing is due in it. The second begins
  // at 2.0 s, past both delays, and runs both steps in order.
  Frame(2.0);
  EXPECT_TRUE(steps.empty());
  Frame(0.125);
  const std::vector<std::string> expected{"2: UILoadingController: logo", "2: UILoadingController: hand-over",
                                          "network start-up", "gyroscope"};
  EXPECT_EQ(steps, expected);
  for (int i = 0; i < 10; ++i) Frame(0.125);
  EXPECT_EQ(steps.size(), expected.size());  // each step once
}

}  // namespace
}  // namespace zarn::test

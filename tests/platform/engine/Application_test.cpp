/*
 * These tests check that the static functions of Application read and change state that belongs to
 * the running Engine. Facts about the device come from the EngineConfig, settings are recorded as
 * they are set, and both are gone once the engine is destroyed. Only one engine can exist at a
 * time, so the tests use block scopes to end one before building the next.
 */
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace zarn::engine;

namespace {

TEST(Application, FactsComeFromTheConfigAndDefaultToAnAndroidDevice) {
  {
    // The block ends this engine before the configured one below is built; two alive together
    // would throw.
    Engine engine;
    EXPECT_EQ(Application::Platform(), RuntimePlatform::Android);
  }
  EngineConfig config;
  config.application.persistentDataPath = "/data/persist";
  config.application.streamingAssetsPath = "/data/stream";
  config.application.version = "2.3.1";
  config.application.systemMemoryMB = 1024;
  config.application.screenWidth = 1280;
  config.application.screenHeight = 720;
  Engine engine(config);
  EXPECT_EQ(Application::PersistentDataPath(), "/data/persist");
  EXPECT_EQ(Application::StreamingAssetsPath(), "/data/stream");
  EXPECT_EQ(Application::Version(), "2.3.1");
  EXPECT_EQ(Application::SystemMemoryMB(), 1024);
  EXPECT_EQ(Application::ScreenWidth(), 1280);
  EXPECT_EQ(Application::ScreenHeight(), 720);

  // Facts are replaced as a whole, so one field of a copy is changed and the copy handed back.
  ApplicationFacts facts = Application::Facts();
  facts.platform = RuntimePlatform::IPhonePlayer;
  Application::SetFacts(facts);
  EXPECT_EQ(Application::Platform(), RuntimePlatform::IPhonePlayer);
}

TEST(Application, SettingsAreRecorded) {
  Engine engine;
  // The swap interval starts at 1, so reading back 2 shows that the call took effect.
  Application::SetSwapInterval(2);
  Application::SetTargetFrameRate(60);
  Application::SetBackgroundLoadingPriority(ThreadPriority::High);
  Application::SetScreenSleepTimeout(kSleepTimeoutNeverSleep);
  Application::SetAutoSimulation2D(false);
  Application::SetAutoSimulation3D(false);
  EXPECT_EQ(Application::SwapInterval(), 2);
  EXPECT_EQ(Application::TargetFrameRate(), 60);
  EXPECT_EQ(Application::BackgroundLoadingPriority(), ThreadPriority::High);
  EXPECT_EQ(Application::ScreenSleepTimeout(), kSleepTimeoutNeverSleep);
  EXPECT_FALSE(Application::AutoSimulation2D());
  EXPECT_FALSE(Application::AutoSimulation3D());

  LogCapture capture;
  Application::SetLogEnabled(false);
  EXPECT_FALSE(Application::LogEnabled());
  Log::Message("quiet");
  EXPECT_TRUE(capture.Contains("quiet"));  // captures see lines even with output off
}

TEST(Application, SettingsStartFreshWithEachEngine) {
  {
    Engine engine;
    Application::SetSwapInterval(2);
    Application::SetLogEnabled(false);
    Application::Quit();
  }
  Engine engine;
  EXPECT_EQ(Application::SwapInterval(), 1);
  EXPECT_FALSE(Application::IsQuitting());
  EXPECT_TRUE(Application::LogEnabled());
  // Log is asked directly as well, because output switched off under the first engine must not
  // stay off under the second.
  EXPECT_TRUE(Log::Enabled());
}

TEST(Application, WithoutAnEngineGettersGiveDefaultsAndSettersDoNothing) {
  // No engine runs here, so the 4 is dropped and the getter still answers 1.
  Application::SetSwapInterval(4);
  Application::Quit();
  EXPECT_EQ(Application::SwapInterval(), 1);
  EXPECT_EQ(Application::Platform(), RuntimePlatform::Android);
  EXPECT_FALSE(Application::IsQuitting());
}

TEST(Engine, OnlyOneRunsAtATime) {
  EXPECT_EQ(Engine::Current(), nullptr);
  {
    Engine first;
    EXPECT_EQ(Engine::Current(), &first);
    // The failed constructor must leave the first engine registered; no destructor runs for an
    // object whose constructor throws.
    EXPECT_THROW(Engine second, std::logic_error);
    EXPECT_EQ(Engine::Current(), &first);
  }
  EXPECT_EQ(Engine::Current(), nullptr);
}

}  // namespace

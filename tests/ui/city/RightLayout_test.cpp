// The main city's right bar and dock: the signal sprite by the gateway ping,
// the battery bar, their refresh timers, the red point's registration with
// the scripts' IGB events, and the dock's switch of the slide camera.
#include "platform/device/DeviceInfo.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Template.h"
#include "platform/engine/Transform.h"
#include "platform/ui/UIProgressBar.h"
#include "platform/ui/UISprite.h"
#include "render/SlideCamera.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/ScriptEventSink.h"
#include "ui/city/Dock.h"
#include "ui/city/RightLayout.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ZarnGameUI;
using zarn::engine::SceneObject;
using ZarnNotification::NotificationCenter;
using ZarnNotification::ScriptArgs;

TEST(RightLayoutSignal, ThePingChoosesTheSprite) {
  struct Case {
    int ping;
    const char* sprite;
  } cases[] = {{0, "wifi1"}, {59, "wifi1"}, {60, "wifi2"}, {149, "wifi2"}, {150, "wifi3"}, {900, "wifi3"}, {-1, "wifi3"}};
  for (const Case& c : cases) EXPECT_STREQ(RightLayout::SignalSpriteFor(c.ping), c.sprite) << c.ping;
}

TEST(RightLayoutSignal, AnUnknownBatteryLevelShowsFull) {
  EXPECT_EQ(RightLayout::BatteryBarValue(-1.0f), 1.0f);
  EXPECT_EQ(RightLayout::BatteryBarValue(0.25f), 0.25f);
  EXPECT_EQ(RightLayout::BatteryBarValue(0.0f), 0.0f);
}

// The scripts' numbered events, with the first argument when it is a number.
struct SeenEvents final : ZarnNotification::ScriptEventSink {
  std::vector<std::pair<int, int>> seen;  // id, first argument (or -1)
  std::vector<std::size_t> sizes;
  bool IsLuaStartupSuccess() const override { return true; }
  void DistributeCSEvents(int eventID, const ScriptArgs* param) override {
    int first = -1;
    if (param && !param->elements.empty()) {
      if (const auto* json = std::get_if<0>(&param->elements.front()); json && json->is_number_integer()) first = json->get<int>();
    }
    seen.emplace_back(eventID, first);
    sizes.push_back(param ? param->elements.size() : 0);
  }
  void DistributeIGBEvents(int, const ScriptArgs&) override {}
};

constexpr const char* kBar = R"({"name": "RightLayout", "layer": 8,
  "components": [{"type": "RightLayout", "fields": {"NetworkSignal": "Signal", "Electric": "Electric", "RedPoint": "Red", "IGBId": 7}}],
  "children": [{"name": "Signal", "layer": 8, "components": [{"type": "UISprite", "fields": {"spriteName": "none"}}]},
               {"name": "Electric", "layer": 8, "components": [{"type": "UIProgressBar", "fields": {"value": 0}}]},
               {"name": "Red", "layer": 8}]})";

class Bar : public ::testing::Test {
protected:
  void SetUp() override { NotificationCenter::GetInstance().SetScriptEventSink(events); }
  void TearDown() override {
    NotificationCenter::GetInstance().SetScriptEventSink(nullptr);
    zarn::device::DeviceInfo::Reset();
  }
  RightLayout& Make() {
    object = zarn::engine::SceneManager::Instantiate(zarn::engine::Template::Parse(kBar, "bar"), nullptr);
    return *object->GetComponent<RightLayout>();
  }
  std::string Sprite() const { return object->FindChild("Signal")->GetComponent<zarn::ui::UISprite>()->spriteName; }
  float Battery() const { return object->FindChild("Electric")->GetComponent<zarn::ui::UIProgressBar>()->Value(); }

  zarn::engine::Engine engine;
  std::shared_ptr<SeenEvents> events = std::make_shared<SeenEvents>();
  SceneObject* object = nullptr;
};

TEST_F(Bar, SignalAndBatteryRefreshOnTheFirstFrameThenEvery5And60Seconds) {
  zarn::device::DeviceFacts facts;
  facts.batteryLevel = 0.5f;
  zarn::device::DeviceInfo::SetFacts(facts);
  RightLayout& bar = Make();
  engine.Frame(0.25);
  EXPECT_EQ(Sprite(), "wifi3");  // no gateway ping
  EXPECT_EQ(Battery(), 0.5f);
  bar.NetworkSignal->spriteName = "stale";
  facts.batteryLevel = 0.25f;
  zarn::device::DeviceInfo::SetFacts(facts);
  // The signal timer starts at 1 of 5 s: its next refresh comes 4 s on.
  for (int i = 0; i < 15; ++i) engine.Frame(0.25);  // 4 s after the first frame
  EXPECT_EQ(Sprite(), "stale");
  engine.Frame(0.25);
  EXPECT_EQ(Sprite(), "wifi3");
  // The battery timer starts at 1 of 60 s: its next refresh comes 59 s on.
  for (int i = 0; i < 219; ++i) engine.Frame(0.25);  // 58.75 s after the first frame
  EXPECT_EQ(Battery(), 0.5f);
  engine.Frame(0.25);
  EXPECT_EQ(Battery(), 0.25f);
}

TEST_F(Bar, TheRedPointIsRegisteredWhileActiveAndUnloadedOnLogOutAndDestruction) {
  using ZarnNotification::Events;
  auto& bus = NotificationCenter::GetInstance();
  const std::size_t handlers = bus.HandlerCount();
  Make();
  EXPECT_THAT(events->seen, testing::ElementsAre(std::pair{Events::LUA_EVENT_IGB_INIT, 7}));
  EXPECT_EQ(events->sizes.back(), 2u);  // the id and the red point
  object->SetActive(false);
  object->SetActive(true);  // registered again, listened to once
  EXPECT_EQ(bus.HandlerCount(), handlers + 1);
  bus.PostNotification(Events::LOG_OUT_GAME);
  SceneObject::Destroy(object);
  engine.Frame(0.02);
  EXPECT_THAT(events->seen, testing::ElementsAre(std::pair{Events::LUA_EVENT_IGB_INIT, 7}, std::pair{Events::LUA_EVENT_IGB_INIT, 7},
                                                 std::pair{Events::LUA_EVENT_IGB_UNLOAD, 7}, std::pair{Events::LUA_EVENT_IGB_UNLOAD, 7}));
  EXPECT_EQ(bus.HandlerCount(), handlers);
}

TEST_F(Bar, TheMainButtonTellsTheScriptsWithAnEmptyArray) {
  RightLayout& bar = Make();
  events->seen.clear();
  events->sizes.clear();
  bar.OnMain();
  EXPECT_THAT(events->seen, testing::ElementsAre(std::pair{ZarnNotification::Events::LUA_EVENT_ONCLICK_HERDER_MAIN, -1}));
  EXPECT_EQ(events->sizes.back(), 0u);
}

TEST(CityDock, SwitchesTheCutSceneCameraBetweenSlidingAndTurning) {
  zarn::engine::Engine engine;
  SceneObject& camera = SceneObject::Create("camera_cutscenes");
  auto* slide = camera.AddComponent<ZarnRender::SlideCamera>();
  camera.SetActive(false);  // off on the dock's first frame: found at the switch
  auto* dock = SceneObject::Create("Dock").AddComponent<Dock>();
  engine.Frame(0.02);
  EXPECT_EQ(dock->slideCamera.Get(), nullptr);
  dock->OnSwitchSlideMode();  // nothing to switch yet
  camera.SetActive(true);
  dock->OnSwitchSlideMode();
  EXPECT_EQ(slide->SlideMode, ZarnRender::SlideCamera::SlideType::Rotation);
  dock->OnSwitchSlideMode();
  EXPECT_EQ(slide->SlideMode, ZarnRender::SlideCamera::SlideType::Horizontal);
}

}  // namespace

#pragma once
// The widgets over the actors: an engine per test, a real-time clock the test moves by hand, and helpers
// that build the HUD widgets' objects in code.
#include "battle/heroes/Hero.h"
#include "battle/hud/FloatingTextList.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/io/TestSupport.h"
#include "shell/TimeManagerClockFake.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace widgets_test {

// A hero with a maximum health of its own (no attributes to prepare).
class BarHero : public ZarnGamePlay::Hero {
public:
  explicit BarHero(int id = 1) : Hero(id) {}
  [[nodiscard]] float MaxHP() const override { return max; }
  float max = 1000;
};

class WidgetTest : public ::testing::Test {
protected:
  WidgetTest() {
    zarn::engine::EngineConfig config;
    config.application.persistentDataPath = folder.Path().string();
    engine = std::make_unique<zarn::engine::Engine>(config);
  }

  // A floating-text list object under `parent`, on the test's clock.
  ZarnGameUI::FloatingTextList& MakeList(const std::string& name, zarn::engine::SceneObject* parent = nullptr) {
    auto& object = zarn::engine::SceneObject::Create(name, parent);
    auto* list = object.AddComponent<ZarnGameUI::FloatingTextList>();
    list->SetClock(clock);
    return *list;
  }
  // One frame of dt seconds of engine time, with `realSeconds` passing on the clock first.
  void Frame(double realSeconds, double dt = 0.02) {
    clock->AdvanceSeconds(realSeconds);
    engine->Frame(dt);
  }

  zarn::io::testing::TempFolder folder;
  std::unique_ptr<zarn::engine::Engine> engine;
  std::shared_ptr<zarn::test::TimeManagerClockFake> clock = std::make_shared<zarn::test::TimeManagerClockFake>();
};

}  // namespace widgets_test

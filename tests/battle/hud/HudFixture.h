#pragma once
// An engine per test, a real-time clock the test moves by hand, and helpers
// that build the HUD widgets' objects in code.
#include "battle/hud/FloatingTextList.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "shell/TimeManagerClockFake.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace hud_test {

class HudTest : public ::testing::Test {
protected:
  HudTest() : engine(std::make_unique<zarn::engine::Engine>()) {}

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

  std::unique_ptr<zarn::engine::Engine> engine;
  std::shared_ptr<zarn::test::TimeManagerClockFake> clock = std::make_shared<zarn::test::TimeManagerClockFake>();
};

}  // namespace hud_test

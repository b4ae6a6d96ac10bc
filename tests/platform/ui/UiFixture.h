#pragma once
// An engine per test with a 1280 x 720 screen and, on demand, a UI made from a
// description: "camera_ui" with a UIRoot of active height 720 (so one UI unit
// is one pixel and the screen's centre is the UI origin) and its camera
// "camera_ui/Camera", the given objects under the root.
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Vector2.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace zarn::ui::testing {

class UiTest : public ::testing::Test {
protected:
  UiTest();
  ~UiTest() override;

  // Makes "camera_ui" with its camera and the children (a JSON array of
  // object descriptions, all on layer 8 unless they say otherwise).
  engine::SceneObject& MakeUi(const std::string& childrenJson);
  // Makes an object from a description (a JSON object), under `parent` if given.
  engine::SceneObject& Make(const std::string& json, engine::SceneObject* parent = nullptr);
  // The object at a path under "camera_ui" ("Panel/Button"), inactive ones included.
  [[nodiscard]] static engine::SceneObject& At(const std::string& path);
  // The screen point of a UI point.
  [[nodiscard]] static engine::Vector2 Screen(float x, float y) { return {640.0f + x, 360.0f + y}; }
  void Frames(int n, double dt = 0.25);
  // A fresh engine with another screen (for tables of cases).
  void Restart(int screenWidth = 1280, int screenHeight = 720);

  std::unique_ptr<engine::Engine> engine;
};

}  // namespace zarn::ui::testing

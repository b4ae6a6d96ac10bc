/*
 * Builds the engine that a UI test runs on and fills it with objects described in JSON text. The
 * constructor and Restart both set up the engine. After that, MakeUi wraps the given children in a
 * root and a camera and passes the whole tree to Make as text, and At looks objects up by path
 * below that root. A description that yields no object, or a path that leads nowhere, ends in an
 * exception, so callers get a reference and never test for null.
 */
#include "UiFixture.h"

#include "platform/engine/SceneManager.h"
#include "platform/engine/Template.h"
#include "platform/io/JsonFwd.h"

#include <nlohmann/json.hpp>

namespace zarn::ui::testing {

using engine::SceneObject;

namespace {

// Puts every object of a description tree on layer 8 unless it names a layer.
void OnWidgetLayer(zarn::io::Json& object) {
  if (!object.contains("layer")) object["layer"] = 8;
  if (object.contains("children")) {
    for (auto& child : object["children"]) OnWidgetLayer(child);
  }
}

}  // namespace

UiTest::UiTest() { Restart(); }

void UiTest::Restart(int screenWidth, int screenHeight) {
  // The old engine is destroyed first; the assignment below alone would construct the second one
  // while the first still lived.
  engine.reset();
  engine::EngineConfig config;
  config.application.screenWidth = screenWidth;
  config.application.screenHeight = screenHeight;
  engine = std::make_unique<engine::Engine>(config);
}

UiTest::~UiTest() { engine.reset(); }

SceneObject& UiTest::MakeUi(const std::string& childrenJson) {
  auto children = zarn::io::Json::parse(childrenJson);
  // Only the given children get the default layer; the root and its camera are added afterwards
  // and keep layer 5.
  for (auto& child : children) OnWidgetLayer(child);
  zarn::io::Json root = {
      {"name", "camera_ui"},
      {"layer", 5},
      {"components", {{{"type", "UIRoot"}, {"fields", {{"manualHeight", 720}}}}}},
      {"children", zarn::io::Json::array()}};
  root["children"].push_back({{"name", "Camera"}, {"layer", 5}, {"components", {{{"type", "UICamera"}}}}});
  for (auto& child : children) root["children"].push_back(child);
  return Make(root.dump());
}

SceneObject& UiTest::Make(const std::string& json, SceneObject* parent) {
  const auto description = engine::Template::Parse(json, "test");
  // EXPECT records the failure with the JSON but lets the function run on; the throw below is what
  // prevents a null dereference.
  EXPECT_TRUE(description) << json;
  SceneObject* made = engine::SceneManager::Instantiate(description, parent);
  if (!made) throw std::runtime_error("description not made: " + json);
  return *made;
}

SceneObject& UiTest::At(const std::string& path) {
  SceneObject* root = SceneObject::Find("camera_ui");
  SceneObject* o = root ? root->FindChild(path) : nullptr;
  if (!o) throw std::runtime_error("no object at camera_ui/" + path);
  return *o;
}

void UiTest::Frames(int n, double dt) {
  for (int i = 0; i < n; ++i) engine->Frame(dt);
}

}  // namespace zarn::ui::testing

/*
 * Runs map and mini-game components on a real engine while a recording fake stands in for the
 * client's services. A test builds scene objects, acts on their components, moves time on with
 * Frames, and then compares the texts in calls. The engine is made before the fake is installed
 * and destroyed before it is removed, so components can still reach the services while they are
 * torn down.
 */
#pragma once
// An engine for the map and mini-game components, with a fake of the
// client's services that writes down each call.
#include "world/maps/MapServices.h"

#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Template.h"
#include "platform/engine/Transform.h"

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace maps_test {

using zarn::engine::SceneObject;
using zarn::engine::Vector3;

// Calls are kept as text in the order they came. Tests compare these strings exactly, so a change
// of wording here breaks them.
class FakeMapServices : public ZarnAux::MapServices {
public:
  std::vector<std::string> calls;
  // Borrowed pointers: storing an object here neither hides nor destroys it.
  std::vector<SceneObject*> pooled;
  std::map<std::string, std::string> templates;  // path -> description
  // Null unless a test sets it, so MainCamera returns no camera by default.
  zarn::engine::Camera* camera = nullptr;

  void ShowLuaPanel(const std::string& name, bool canBeDestroyed, const ZarnGameUI::PanelParams& params) override {
    std::string text = fmt::format("panel {} {}", name, canBeDestroyed ? "destroyable" : "resident");
    for (const auto& p : params) {
      // Only integer parameters are written down; parameters of other types leave no trace in the
      // text.
      if (const auto* i = std::get_if<std::int64_t>(&p)) text += fmt::format(" {}", *i);
    }
    calls.push_back(text);
  }
  void CloseTopPanel(bool clearStack, bool waitingNextPanel) override {
    calls.push_back(fmt::format("close top {} {}", clearStack, waitingNextPanel));
  }
  void SetCurrentMapLevel(int levelId) override { calls.push_back(fmt::format("level {}", levelId)); }
  void LoadScene(const std::string& name) override { calls.push_back("scene " + name); }
  void StoreToPool(SceneObject& object) override {
    calls.push_back("pool " + object.Name());
    pooled.push_back(&object);
  }
  zarn::engine::Camera* MainCamera() override { return camera; }
  void SwitchCameraToStatic(SceneObject& anchor) override {
    const Vector3 p = anchor.GetTransform().Position();
    calls.push_back(fmt::format("static view {},{},{}", p.x, p.y, p.z));
  }
  void SetCutSceneCamera(SceneObject* c) override { calls.push_back("cut-scene camera " + (c ? c->Name() : std::string("none"))); }
  zarn::engine::Template LoadTemplate(const std::string& path) override {
    // Recorded before the lookup, so requests for unknown paths show up too; those get an empty
    // template.
    calls.push_back("template " + path);
    auto found = templates.find(path);
    return found == templates.end() ? zarn::engine::Template() : zarn::engine::Template::Parse(found->second, path);
  }
};

class MapsTest : public ::testing::Test {
protected:
  void SetUp() override {
    engine = std::make_unique<zarn::engine::Engine>(zarn::engine::EngineConfig{});
    services = std::make_shared<FakeMapServices>();
    ZarnAux::MapServices::Install(services);
  }
  void TearDown() override {
    engine.reset();
    ZarnAux::MapServices::Install(nullptr);
  }
  // With dt 0 the components update but no time passes.
  void Frames(int n, double dt = 0.1) {
    for (int i = 0; i < n; ++i) engine->Frame(dt);
  }
  static SceneObject& At(const char* name, Vector3 p, SceneObject* parent = nullptr) {
    // The position is local, so it equals the world position only for an object without a parent.
    SceneObject& o = SceneObject::Create(name, parent);
    o.GetTransform().SetLocalPosition(p);
    return o;
  }

  std::unique_ptr<zarn::engine::Engine> engine;
  std::shared_ptr<FakeMapServices> services;
};

}  // namespace maps_test

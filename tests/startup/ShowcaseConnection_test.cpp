// The level map's panel in the running client: its grids are the world
// maps' level grids, whose buttons open their levels.
#include "startup/ShowcaseConnection.h"

#include "ui/showcase/LevelMapUI.h"
#include "world/maps/ChapterMaps.h"
#include "world/maps/MapServices.h"

#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Template.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/UIEvents.h"

#include "../SourceDir.h"

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using zarn::engine::SceneObject;
using Strings = std::vector<std::string>;

// Takes the place of the map services and writes each request into one list, so that tests can
// check the order across different kinds of calls.
class RecordingMapServices : public ZarnAux::MapServices {
public:
  Strings calls;
  void ShowLuaPanel(const std::string& name, bool, const ZarnGameUI::PanelParams& params) override {
    std::string text = "panel " + name;
    for (const auto& p : params) {
      // Only integer parameters are added to the text, so a panel opened with level 7 reads "panel
      // MapLevelInfoPanel 7"; a parameter of another type leaves no trace.
      if (const auto* i = std::get_if<std::int64_t>(&p)) text += fmt::format(" {}", *i);
    }
    calls.push_back(text);
  }
  void CloseTopPanel(bool, bool) override { calls.push_back("close top"); }
  void SetCurrentMapLevel(int levelId) override { calls.push_back(fmt::format("level {}", levelId)); }
};

TEST(ShowcaseConnection, ALevelButtonOfTheLevelMapOpensItsLevel) {
  zarn::engine::Engine engine{zarn::engine::EngineConfig{}};
  auto maps = std::make_shared<RecordingMapServices>();
  ZarnAux::MapServices::Install(maps);
  ZarnDaemon::ConnectShowcase();

  SceneObject& panel = SceneObject::Create("LevelMap");
  // Builds the path Map_Panel/Grid under the panel; the chapter with its level list goes below the
  // grid.
  SceneObject& grid = SceneObject::Create("Grid", &SceneObject::Create("Map_Panel", &panel));
  auto* levels = SceneObject::Create("chapter_1", &grid).AddComponent<ZarnAux::GameLevelsBehaviour>();
  // Scenes and LevelBtns are matched by index: button 0 opens level 7 and button 1 opens level 8.
  levels->Scenes = {7, 8};
  // The buttons stand outside the panel's tree, so they are tied to their levels through LevelBtns
  // alone.
  SceneObject& first = SceneObject::Create("level_0");
  SceneObject& second = SceneObject::Create("level_1");
  levels->LevelBtns = {&first, &second};
  SceneObject& scene = SceneObject::Create("map_scene");
  panel.AddComponent<ZarnGameUI::LevelMapUI>()->MainScene = &scene;
  // A frame has to pass before the checks: after it the grid holds the panel's MainScene and the
  // buttons answer clicks.
  engine.Frame(0.02);
  EXPECT_EQ(levels->MainSceneRoot.Get(), &scene);

  zarn::ui::UIEventListener::Get(first).OnClick();
  // The order matters: the level is made current first, then the top panel is closed, and the info
  // panel opens last with the level id.
  EXPECT_EQ(maps->calls, (Strings{"level 7", "close top", "panel MapLevelInfoPanel 7"}));
  maps->calls.clear();
  zarn::ui::UIEventListener::Get(second).OnClick();
  EXPECT_EQ(maps->calls.front(), "level 8");

  // The connection and the installed services are global, so both are undone for the tests that
  // follow.
  ZarnDaemon::DisconnectShowcase();
  ZarnAux::MapServices::Install(nullptr);
}

// The sample content's level map: its chapter grid's first button opens the
// grid's first map level.
TEST(ShowcaseConnection, TheSampleLevelMapsFirstButtonOpensItsFirstLevel) {
  zarn::engine::Engine engine{zarn::engine::EngineConfig{}};
  auto maps = std::make_shared<RecordingMapServices>();
  ZarnAux::MapServices::Install(maps);
  ZarnDaemon::ConnectShowcase();

  std::ifstream file(zarn::testing::SourceDir() / "content/bundles/ui/panels/LevelMapPanel.prefab");
  // Without the prefab file there is nothing to test, so the test stops here instead of parsing
  // empty text.
  ASSERT_TRUE(file);
  std::stringstream text;
  text << file.rdbuf();
  SceneObject* panel =
      zarn::engine::SceneManager::Instantiate(zarn::engine::Template::Parse(text.str(), "LevelMapPanel"), nullptr);
  ASSERT_NE(panel, nullptr);
  // As with the hand-built panel, one frame passes before a button is clicked.
  engine.Frame(0.02);
  SceneObject* first = panel->FindChild("Map_Panel/Grid/Chapter_1/level_0");
  ASSERT_NE(first, nullptr);
  zarn::ui::UIEventListener::Get(*first).OnClick();
  EXPECT_EQ(maps->calls, (Strings{"level 9801", "close top", "panel MapLevelInfoPanel 9801"}));
  auto* levels = panel->FindChild("Map_Panel/Grid/Chapter_1")->GetComponent<ZarnAux::GameLevelsBehaviour>();
  // The grid's scene root is the panel's own MapScene child, so the reference stored in the prefab
  // was resolved inside the new instance.
  EXPECT_EQ(levels->MainSceneRoot.Get(), panel->FindChild("MapScene"));

  ZarnDaemon::DisconnectShowcase();
  ZarnAux::MapServices::Install(nullptr);
}

}  // namespace

// The level map's panel hands every level grid under "Map_Panel/Grid" the
// map's scene root and initialises it, on its first frame.
#include "ShowcaseFixture.h"

#include "ui/showcase/LevelMapUI.h"

namespace showcase_test {
namespace {

using ZarnGameUI::LevelMapUI;

TEST_F(ShowcaseTest, TheLevelMapInitialisesEveryGridOnItsFirstFrame) {
  SceneObject& panel = SceneObject::Create("LevelMap");
  SceneObject& grid = SceneObject::Create("Grid", &SceneObject::Create("Map_Panel", &panel));
  for (const char* name : {"chapter_1", "not a grid", "chapter_2"}) SceneObject::Create(name, &grid);
  SceneObject::Create("elsewhere", &panel);
  SceneObject& scene = SceneObject::Create("map_scene");
  auto* map = panel.AddComponent<LevelMapUI>();
  map->MainScene = &scene;
  EXPECT_TRUE(services->calls.empty()) << "not before the first frame";
  Frames(1);
  EXPECT_EQ(services->calls, (Strings{"grid chapter_1 map_scene", "grid not a grid map_scene", "grid chapter_2 map_scene"}));
  Frames(1);
  EXPECT_EQ(services->calls.size(), 3u) << "once";
}

TEST_F(ShowcaseTest, ALevelMapWithoutItsGridInitialisesNothing) {
  SceneObject& panel = SceneObject::Create("LevelMap");
  SceneObject::Create("Grid", &panel);  // not under "Map_Panel"
  panel.AddComponent<LevelMapUI>();
  Frames(1);
  EXPECT_TRUE(services->calls.empty());
}

}  // namespace
}  // namespace showcase_test

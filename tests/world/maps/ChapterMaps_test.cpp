// The chapter map and the level grid opening the level information panel,
// the demonstration world map, the fog-of-war glue and the named templates.
#include "MapsFixture.h"

#include "world/maps/ChapterMaps.h"
#include "world/maps/FogOfWarGlue.h"
#include "world/maps/GameTemplates.h"

#include "platform/engine/FogOfWar.h"
#include "platform/engine/Log.h"
#include "platform/io/Json.h"
#include "platform/ui/UIEvents.h"

namespace maps_test {
namespace {

using namespace ZarnAux;
using zarn::ui::UIEventListener;
using Strings = std::vector<std::string>;

// Calls the listener's handler directly, so these tests need no pointer, camera or collider to
// make a click.
void Click(SceneObject& o) { UIEventListener::Get(o).OnClick(); }

// The node already has a click handler when Init runs. Init has to replace it rather than add to
// it, or "old handler" would appear in the recorded calls.
TEST_F(MapsTest, AClickOnAChapterNodeOpensTheLevelPanelWithItsMapLevel) {
  auto* chapter = SceneObject::Create("chapter").AddComponent<ChapterLevelBehaviour>();
  auto* node = SceneObject::Create("node_a").AddComponent<ChapterNodeBehaviour>();
  node->SceneId = 12;
  UIEventListener::Get(node->Object()).onClick = [this](SceneObject&) { services->calls.push_back("old handler"); };
  chapter->Nodes.emplace_back(node);
  chapter->Init();
  Click(node->Object());
  // Comparing the whole list shows that nothing else was called. The 12 is the node's SceneId,
  // passed to the panel as an integer parameter.
  EXPECT_EQ(services->calls, Strings{"panel MapLevelInfoPanel destroyable 12"});
}

// The level comes from the number in the button's name, not from the button's place in LevelBtns.
// "level_3" is second in the list, yet it opens Scenes[3] = 10; going by place would give 8.
TEST_F(MapsTest, ALevelButtonSetsItsLevelClosesTheTopPanelAndOpensTheLevelPanel) {
  auto* grid = SceneObject::Create("grid").AddComponent<GameLevelsBehaviour>();
  grid->Scenes = {7, 8, 9, 10};
  SceneObject& first = SceneObject::Create("btn_0");
  SceneObject& fourth = SceneObject::Create("level_3");
  grid->LevelBtns = {&first, &fourth};
  grid->Init();
  Click(first);
  // The order is part of the check: the level is set first, then the top panel closes with
  // clearStack false and waitingNextPanel true, and the level panel opens last.
  EXPECT_EQ(services->calls, (Strings{"level 7", "close top false true", "panel MapLevelInfoPanel destroyable 7"}));
  services->calls.clear();
  Click(fourth);
  EXPECT_EQ(services->calls.front(), "level 10");
}

// An unusable name must leave the current level, the open panels and everything else alone, so no
// service call may be recorded at all.
TEST_F(MapsTest, ALevelButtonWithoutAUsableIndexChangesNothing) {
  auto* grid = SceneObject::Create("grid").AddComponent<GameLevelsBehaviour>();
  grid->Scenes = {7, 8};
  // The names cover no "_", nothing after it, a letter, trailing text, an index one past the end
  // (two scenes allow 0 and 1), a sign and a leading space. The whole suffix has to be plain
  // digits.
  for (const char* name : {"button", "btn_", "btn_x", "btn_1x", "btn_2", "btn_-1", "btn_ 1"}) {
    grid->ShowHeroSelectUI(SceneObject::Create(name));
    EXPECT_TRUE(services->calls.empty()) << name;
  }
  // Only the text after the first "_" counts.
  EXPECT_EQ(LevelButtonIndex("a_1_2"), std::nullopt);
  // The text before the "_" is free: "level_3" is read just as "btn_3" would be.
  EXPECT_EQ(LevelButtonIndex("level_3"), 3);
}

// A bad entry costs only itself: 3 and 6 keep their order around the two that are dropped. 5.5 is
// left out and not cut down to 5.
TEST_F(MapsTest, MalformedLevelIdsInADescriptionAreLoggedAndLeftOut) {
  auto* grid = SceneObject::Create("grid").AddComponent<GameLevelsBehaviour>();
  grid->Deserialize(zarn::io::Json::parse(R"({"Scenes": [3, "four", 5.5, 6]})"));
  EXPECT_EQ(grid->Scenes, (std::vector<int>{3, 6}));
}

// Handlers pile up on the region's button. Two clicks on the region leave two handlers, so a
// single press of the button loads the scene twice.
TEST_F(MapsTest, TheWorldMapAddsAHandlerOnEveryClick) {
  SceneObject& map = SceneObject::Create("WorldMap");
  // The map starts hidden, so finding it active after one frame shows that the manager turned it
  // on.
  map.SetActive(false);
  SceneObject& region = SceneObject::Create("region", &map);
  SceneObject& detail = SceneObject::Create("detail", &region);
  detail.SetActive(false);
  auto* button = SceneObject::Create("go", &region).AddComponent<zarn::ui::UIButton>();
  SceneObject& close = SceneObject::Create("CloseMap Sprite", &map);
  auto* manager = SceneObject::Create("maps").AddComponent<MapManager>();
  manager->WorldMap = &map;
  Frames(1);  // the first frame shows the map
  EXPECT_TRUE(map.ActiveSelf());
  // Showing the map puts no click handler on the close sprite; the test closes the map by calling
  // CloseWorldMap itself.
  EXPECT_FALSE(UIEventListener::Get(close).onClick);

  // The first click on the region does two things: it shows the hidden detail child and adds a
  // handler to the button below the region.
  Click(region);
  EXPECT_TRUE(detail.ActiveSelf());
  ASSERT_EQ(button->onClick.size(), 1u);
  Click(region);
  EXPECT_EQ(button->onClick.size(), 2u);
  button->OnClick();
  EXPECT_EQ(services->calls, (Strings{"scene Demo_scene", "scene Demo_scene"}));
  manager->CloseWorldMap();
  EXPECT_FALSE(map.ActiveSelf());
}

// ---------------------------------------------------------------- fog of war

class FogOfWarTest : public MapsTest {
protected:
  // The manager handle and the two map positions are statics, so they outlive a test's engine.
  // They are put back before the base class destroys the engine; otherwise the next test would
  // start with a shifted map.
  void TearDown() override {
    Pellumar_FogOfWar::FogOfWarController::fowm = nullptr;
    zarn::fog::FogOfWarManager::MapOriginalWorldPosition = Vector3();
    zarn::fog::FogOfWarManager::MapCurrentWorldPosition = Vector3();
    MapsTest::TearDown();
  }
};

// InitSelf looks for a manager at the moment it is called. The first call finds none and leaves
// fowm empty, so it has to be called again once a manager exists, and InitFogOfWarMap comes after
// that.
TEST_F(FogOfWarTest, TheControllerOnlyLogsWithoutAManager) {
  using Pellumar_FogOfWar::FogOfWarController;
  FogOfWarController::InitFogOfWarMap();  // before InitSelf: logged, nothing else
  FogOfWarController::InitSelf();
  EXPECT_FALSE(FogOfWarController::fowm.Get());

  auto* fog = SceneObject::Create("FogOfWarManager").AddComponent<zarn::fog::FogOfWarManager>();
  fog->cellsPerSide = 8;
  FogOfWarController::InitSelf();
  EXPECT_EQ(FogOfWarController::fowm.Get(), fog);
  FogOfWarController::InitFogOfWarMap();
  EXPECT_TRUE(fog->Initialized());
}

// Revealers stand in the world, while the grid stays where the map first was. The map's shift has
// to be taken off a world position before its cell is looked up.
TEST_F(FogOfWarTest, ARevealerUncoversTheCellsAroundItInMapSpace) {
  using Pellumar_FogOfWar::FogOfWarController;
  auto* fog = SceneObject::Create("FogOfWarManager").AddComponent<zarn::fog::FogOfWarManager>();
  fog->cellsPerSide = 20;
  fog->cellSize = 1.0f;
  // The grid starts at (2, 3) on the ground; the map has since moved 5 along x.
  FogOfWarController::SetMapOriginalWorldPosition(Vector3(2, 0, 3));
  // The shift is current minus original, (7, 0, 3) - (2, 0, 3) = (5, 0, 0), which is the 5 that
  // the cell helper adds to x.
  FogOfWarController::SetMapCurrentWorldPosition(Vector3(7, 0, 3));
  FogOfWarController::InitSelf();
  FogOfWarController::InitFogOfWarMap();
  // World point of the centre of grid cell (column, row).
  auto cell = [](int column, int row) { return Vector3(2.5f + column + 5.0f, 0.0f, 3.5f + row); };
  // Cell (3, 10) has its centre at x = 2.5 + 3 + 5 = 10.5 and z = 3.5 + 10 = 13.5.
  SceneObject& hero = At("Revealer", cell(3, 10));
  // With cells of size 1, the centres of the four side cells are exactly 1 away and still count,
  // so the radius is inclusive. The diagonal centres are about 1.41 away and stay fogged.
  hero.AddComponent<zarn::fog::FogOfWarRevealer>()->radius = 1.0f;
  Frames(1);
  // The cells whose centres lie within the radius: the cell and its four sides.
  EXPECT_EQ(fog->RevealedCellCount(), 5);
  for (auto [c, r] : {std::pair{3, 10}, {2, 10}, {4, 10}, {3, 9}, {3, 11}}) EXPECT_TRUE(fog->IsRevealed(cell(c, r))) << c << "," << r;
  // Two diagonal cells, two cells at distance 2, and (10, 3), which is the revealer's own cell
  // with column and row swapped and so catches a mix-up of the axes.
  for (auto [c, r] : {std::pair{4, 11}, {2, 9}, {3, 12}, {5, 10}, {10, 3}}) EXPECT_FALSE(fog->IsRevealed(cell(c, r))) << c << "," << r;
  EXPECT_FALSE(fog->IsRevealed(Vector3(0, 0, 0)));  // outside the grid
  // The revealer is switched off before the map is made again; if it stayed active, the next frame
  // would uncover its cells once more and the count would not be 0.
  hero.SetActive(false);
  FogOfWarController::InitFogOfWarMap();  // a new map is fogged again
  Frames(1);
  EXPECT_EQ(fog->RevealedCellCount(), 0);
}

// One cell per side is accepted. Asking for zero cells afterwards clears the initialized state and
// does not keep the earlier map. A cell size of zero is refused as well.
TEST_F(FogOfWarTest, AGridOfNoCellsIsRefused) {
  auto* fog = SceneObject::Create("FogOfWarManager").AddComponent<zarn::fog::FogOfWarManager>();
  fog->cellsPerSide = 1;
  fog->InitializeVisibilityMaps();
  EXPECT_TRUE(fog->Initialized());
  fog->cellsPerSide = 0;
  fog->InitializeVisibilityMaps();
  EXPECT_FALSE(fog->Initialized());
  fog->cellsPerSide = 4;
  fog->cellSize = 0.0f;
  fog->InitializeVisibilityMaps();
  EXPECT_FALSE(fog->Initialized());
}

// The starter overrides what the templates say: "sys" and "hero" are renamed, and the revealer's
// described position (4, 5, 6) gives way to the origin.
TEST_F(FogOfWarTest, TheStarterMakesTheSystemAndTheRevealerAtTheOrigin) {
  services->templates[FowsStarter::kSystemTemplate] = R"({"name": "sys"})";
  services->templates[FowsStarter::kRevealerTemplate] = R"({"name": "hero", "position": [4, 5, 6]})";
  auto* starter = SceneObject::Create("starter").AddComponent<FowsStarter>();
  // The starter makes its objects during the first frame, not while the component is being added.
  Frames(1);
  ASSERT_TRUE(starter->fowsObj.Get());
  EXPECT_EQ(starter->fowsObj->Name(), "FogOfWarSystem");
  ASSERT_TRUE(starter->fowsRevealerObj.Get());
  EXPECT_EQ(starter->fowsRevealerObj->Name(), "Revealer");
  EXPECT_EQ(starter->fowsRevealerObj->GetTransform().Position().x, 0.0f);
  EXPECT_EQ(starter->fowsRevealerObj->GetTransform().Position().y, 0.0f);
}

// No description is stored under the revealer's path, so the fake hands back an empty template.
// The revealer handle stays null, and the system made from the other template is kept.
TEST_F(FogOfWarTest, TheStarterKeepsWhatItMadeWhenTheHeroIsNoTemplate) {
  services->templates[FowsStarter::kSystemTemplate] = R"({"name": "sys"})";
  auto* starter = SceneObject::Create("starter").AddComponent<FowsStarter>();
  Frames(1);
  EXPECT_TRUE(starter->fowsObj.Get());
  EXPECT_FALSE(starter->fowsRevealerObj.Get());
}

// ---------------------------------------------------------------- templates

TEST_F(MapsTest, TheLaterOfTwoTemplatesNamedAlikeWinsAndEntriesWithoutATemplateAreSkipped) {
  // Each template is named after its own path, so the name of a template found later tells which
  // path it was loaded from. The doubled braces are fmt's escape for literal ones.
  for (const char* path : {"hero", "boss", "fx"}) services->templates[path] = fmt::format(R"({{"name": "{}"}})", path);
  SceneObject& o = SceneObject::Create("templates");
  // The object stays inactive while its lists are filled and is activated before the first lookup.
  o.SetActive(false);
  auto* templates = o.AddComponent<GameTemplates>();
  // A new component already has two hero entries of its own, before any description is read.
  EXPECT_EQ(templates->Heroes.size(), 2u);
  templates->Deserialize(zarn::io::Json::parse(R"({
    "Heroes": [{"Name": "shared", "Template": "hero"}, {"Name": "missing", "Template": "nowhere"}],
    "Bosses": [{"Name": "shared", "Template": "boss"}, {"Name": "", "Template": "boss"}],
    "ParticleFXs": [{"Name": "fx", "Template": "fx"}, 7]})"));
  o.SetActive(true);
  // "shared" is in both Heroes and Bosses. The boss list is entered after the hero list, so its
  // template replaces the hero's.
  EXPECT_EQ(GameTemplates::Get("shared").Name(), "boss");
  EXPECT_TRUE(GameTemplates::Contains("fx"));
  // Four kinds of bad entry are passed over without harming the good ones: a path that yields no
  // template, an empty name, an entry that is no object, and a name never given.
  EXPECT_FALSE(GameTemplates::Contains("missing"));
  EXPECT_FALSE(GameTemplates::Get("nobody"));
}

}  // namespace
}  // namespace maps_test

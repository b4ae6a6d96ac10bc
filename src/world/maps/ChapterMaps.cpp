/*
 * Turns clicks on chapter nodes, level buttons and the world map into panels and scene loads
 * through MapServices. Deserialize stores child paths and OnCreated resolves them against the
 * finished object, so Init has to run after both, as it hooks the resolved references. Click
 * handlers capture a Handle to their behaviour and do nothing once it is gone. Chapter nodes and
 * level buttons lead to the same info panel, which receives the scene or level id.
 */
#include "world/maps/ChapterMaps.h"

#include "world/maps/MapServices.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/io/Json.h"
#include "platform/ui/UIEvents.h"
#include "platform/ui/UIFields.h"

#include <charconv>
#include <cstdint>

namespace ZarnAux {

using zarn::engine::Handle;
using zarn::engine::Log;
using zarn::engine::SceneObject;
using zarn::ui::UIEventListener;

namespace {

// Appends a click handler to the object's listener, after the ones it has.
void AddClick(SceneObject& object, std::function<void(SceneObject&)> handler) {
  UIEventListener& listener = UIEventListener::Get(object);
  if (!listener.onClick) {
    listener.onClick = std::move(handler);
    return;
  }
  // The old handler is moved into the new closure before the assignment replaces it, and it runs
  // first. Adding B to A gives A, B; adding C then wraps that pair and gives A, B, C.
  listener.onClick = [before = std::move(listener.onClick), handler = std::move(handler)](SceneObject& go) {
    before(go);
    handler(go);
  };
}

void AddToAllUnder(SceneObject& root, const std::function<void(SceneObject&)>& f) {
  f(root);
  // The loop walks a copy of the child list, so f may add or reparent children without upsetting
  // the iteration. A parent is handled before its children.
  for (SceneObject* child : std::vector<SceneObject*>(root.Children())) AddToAllUnder(*child, f);
}

}  // namespace

void ChapterNodeBehaviour::Deserialize(const zarn::io::Json& fields) {
  const zarn::ui::Fields f(fields, "ChapterNodeBehaviour");
  f.Read("SceneId", SceneId);
  // A name's position in the list selects the enum value, so the list must keep the enum's order,
  // including the empty first entry.
  f.ReadEnum("Type", Type, {"", "Normal", "Elite", "Boss", "Box"});
}

// ---------------------------------------------------------------- chapter map

void ChapterLevelBehaviour::Init() {
  const Handle<ChapterLevelBehaviour> self(this);
  for (const ChapterNodeRef& node : Nodes) {
    if (!node.Get()) continue;
    // Assigning replaces the handler already there, so a second Init still leaves one per node.
    // Nodes that did not resolve are skipped above.
    UIEventListener::Get(node->Object()).onClick = [self](SceneObject& btn) {
      if (self.Get()) self->ShowMapLevelInfo(btn);
    };
  }
}

void ChapterLevelBehaviour::ShowMapLevelInfo(SceneObject& btn) {
  Log::Message("ShowMapLevelInfo {}", btn.Name());
  const auto* node = btn.GetComponent<ChapterNodeBehaviour>();
  if (!node) {
    Log::Error("ShowMapLevelInfo: {} is not a chapter node", btn.Name());
    return;
  }
  MapServices::Current().ShowLuaPanel(kLevelInfoPanel, true, {static_cast<std::int64_t>(node->SceneId)});
}

void ChapterLevelBehaviour::Deserialize(const zarn::io::Json& fields) {
  ReadPaths(fields, "Nodes", "ChapterLevelBehaviour", nodePaths_);
  ReadPaths(fields, "Boxes", "ChapterLevelBehaviour", boxPaths_);
  ReadPaths(fields, "Roots", "ChapterLevelBehaviour", rootPaths_);
}

void ChapterLevelBehaviour::OnCreated() {
  ResolveComponents(Object(), nodePaths_, Nodes);
  ResolveComponents(Object(), boxPaths_, Boxes);
  // Roots are matched by position: path 0 goes to NormalRoot and path 4 to MainSceneRoot. With
  // three paths BoxRoot and MainSceneRoot are left alone, and a sixth path is ignored.
  ObjectRef* roots[] = {&NormalRoot, &EliteRoot, &BossRoot, &BoxRoot, &MainSceneRoot};
  for (std::size_t i = 0; i < rootPaths_.size() && i < std::size(roots); ++i) *roots[i] = ResolveRef(Object(), rootPaths_[i]);
}

// ---------------------------------------------------------------- level grid

std::optional<int> LevelButtonIndex(std::string_view name) {
  const auto underscore = name.find('_');
  if (underscore == std::string_view::npos) return std::nullopt;
  const std::string_view digits = name.substr(underscore + 1);
  int index = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
  // The whole rest of the name must be one number that fits an int. "Level_3" and "Level_03" give
  // 3; "Level_", "Level_1_2" and "Level_3a" give nullopt. "Level_-1" gives -1, which the caller's
  // range check turns away.
  if (error != std::errc() || end != digits.data() + digits.size() || digits.empty()) return std::nullopt;
  return index;
}

void GameLevelsBehaviour::Init() {
  const Handle<GameLevelsBehaviour> self(this);
  for (const ObjectRef& btn : LevelBtns) {
    if (!btn.Get()) continue;
    UIEventListener::Get(*btn).onClick = [self](SceneObject& go) {
      if (self.Get()) self->ShowHeroSelectUI(go);
    };
  }
}

// The button's name picks the level, not its place in LevelBtns. With Scenes holding 101, 102 and
// 103, a button "Btn_2" opens level 103, so renaming a button changes its level.
void GameLevelsBehaviour::ShowHeroSelectUI(SceneObject& btn) {
  const std::optional<int> index = LevelButtonIndex(btn.Name());
  if (!index) {
    Log::Error("level button {}: no level index after its first \"_\"", btn.Name());
    return;
  }
  Log::Message("level button index {}", *index);
  // The negative test also protects the cast to size_t below, where -1 would become a huge index.
  if (*index < 0 || *index >= static_cast<int>(Scenes.size())) {
    Log::Error("level button {}: index {} is outside the {} levels", btn.Name(), *index, Scenes.size());
    return;
  }
  const int levelId = Scenes[static_cast<std::size_t>(*index)];
  Log::Message("level id {}", levelId);
  MapServices& services = MapServices::Current();
  // The top panel is closed before the info panel opens, because CloseTopPanel acts on whatever is
  // on top and could otherwise take the new panel.
  services.SetCurrentMapLevel(levelId);
  services.CloseTopPanel(false, true);
  Log::Message("OnMapLevelInfo");
  services.ShowLuaPanel(ChapterLevelBehaviour::kLevelInfoPanel, true, {static_cast<std::int64_t>(levelId)});
}

void GameLevelsBehaviour::Deserialize(const zarn::io::Json& fields) {
  ReadPaths(fields, "LevelBtns", "GameLevelsBehaviour", btnPaths_);
  ReadPaths(fields, "LevelIcons", "GameLevelsBehaviour", iconPaths_);
  const zarn::ui::Fields f(fields, "GameLevelsBehaviour");
  // A missing "Scenes" field is accepted without a report and adds no levels.
  if (const auto* scenes = f.Find("Scenes")) {
    if (!scenes->is_array()) {
      f.Bad("Scenes", "not a list");
      return;
    }
    for (const auto& id : *scenes) {
      if (id.is_number_integer()) {
        Scenes.push_back(id.get<int>());
      } else {
        // A bad entry is reported and left out, so later ids move down: 101, "x", 103 makes index
        // 1 mean 103. A value such as 101.0 also counts as bad.
        f.Bad("Scenes", "an entry is not a whole number");
      }
    }
  }
}

void GameLevelsBehaviour::OnCreated() {
  ResolvePaths(Object(), btnPaths_, LevelBtns);
  ResolvePaths(Object(), iconPaths_, LevelIcons);
}

// ---------------------------------------------------------------- world map

void MapManager::ShowWorldMap() {
  if (!WorldMap.Get()) {
    Log::Error("MapManager: no world map");
    return;
  }
  WorldMap->SetActive(true);
  for (SceneObject* child : WorldMap->Children()) child->SetActive(true);
  const Handle<MapManager> self(this);
  AddToAllUnder(*WorldMap, [self](SceneObject& o) {
    // This object gets no map click, but the walk still goes on to its children, which do.
    if (o.Name() == "CloseMap Sprite") return;
    AddClick(o, [self](SceneObject& go) {
      if (self.Get()) self->str(go);
    });
  });
}

// First of two clicks: it shows the object's first child and hooks the buttons found under the
// object, and a click on one of those leads to PrintName.
void MapManager::str(SceneObject& go) {
  if (!go.Children().empty()) go.Children().front()->SetActive(true);
  const Handle<MapManager> self(this);
  for (zarn::ui::UIButton* button : go.GetComponentsInChildren<zarn::ui::UIButton>(true)) {
    // The button's object has its own handle because it may be destroyed apart from the manager;
    // both are checked at click time.
    const ObjectRef target(&button->Object());
    button->onClick.emplace_back([self, target] {
      if (self.Get() && target.Get()) self->PrintName(*target);
    });
  }
}

// Besides logging, this loads kDemoScene whichever object was clicked; go serves the log line
// alone.
void MapManager::PrintName(SceneObject& go) {
  Log::Message("world map: {}", go.Name());
  MapServices::Current().LoadScene(kDemoScene);
}

void MapManager::CloseWorldMap() {
  if (WorldMap.Get()) WorldMap->SetActive(false);
}

void MapManager::Deserialize(const zarn::io::Json& fields) { zarn::ui::Fields(fields, "MapManager").Read("WorldMap", worldMapPath_); }
void MapManager::OnCreated() { WorldMap = ResolveRef(Object(), worldMapPath_); }

// A behaviour needs its line here to be known to the component registry.
ZARN_COMPONENT(ChapterNodeBehaviour);
ZARN_COMPONENT(ChapterLevelBehaviour);
ZARN_COMPONENT(GameLevelsBehaviour);
ZARN_COMPONENT(MapManager);
ZARN_COMPONENT(ClickMoveBehaviour);

}  // namespace ZarnAux

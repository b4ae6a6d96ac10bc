#pragma once
// The chapter map and the level grid, whose buttons open the level
// information panel, and a demonstration world map.
#include "world/maps/MapGraph.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ZarnAux {

enum class ChapterNodeType : int { Normal = 1, Elite = 2, Boss = 3, Box = 4 };

class ChapterNodeBehaviour : public zarn::engine::Component {
public:
  int SceneId = 0;  // the map level of the node
  ChapterNodeType Type = ChapterNodeType::Normal;
  void Deserialize(const zarn::io::Json& fields) override;
};

using ChapterNodeRef = zarn::engine::Handle<ChapterNodeBehaviour>;

// Description fields: "Nodes", "Boxes" (paths of chapter nodes) and "Roots"
// (paths of the normal, elite, boss, box and main-scene roots, in this order).
class ChapterLevelBehaviour : public zarn::engine::Component {
public:
  static constexpr const char* kLevelInfoPanel = "MapLevelInfoPanel";

  std::vector<ChapterNodeRef> Nodes;
  std::vector<ChapterNodeRef> Boxes;
  ObjectRef NormalRoot, EliteRoot, BossRoot, BoxRoot, MainSceneRoot;
  ObjectRef _rootParent;

  // Each node's click handler becomes ShowMapLevelInfo (replacing any).
  void Init();
  // Opens the level information panel with the clicked node's map level; a
  // button without a chapter node is logged and ignored.
  void ShowMapLevelInfo(zarn::engine::SceneObject& btn);

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnCreated() override;

private:
  std::vector<std::string> nodePaths_, boxPaths_;
  std::vector<std::string> rootPaths_;  // normal, elite, boss, box, main scene
};

class GameLevelsBehaviour : public zarn::engine::Component {
public:
  ObjectRefs LevelBtns;
  ObjectRefs LevelIcons;
  std::vector<int> Scenes;  // map level ids
  ObjectRef LevelIconList, LevelBtnList, MainSceneRoot;
  ObjectRef _rootParent;

  // Each level button's click handler becomes ShowHeroSelectUI (replacing any).
  void Init();
  // The button named "<anything>_<index>" picks Scenes[index]: it becomes the
  // current map level, the top panel closes and the level information panel
  // opens with it. A name without a whole number after its first "_", or an
  // index outside Scenes, is logged and changes nothing.
  void ShowHeroSelectUI(zarn::engine::SceneObject& btn);
  void OnSkillSelectBtn(zarn::engine::SceneObject& go) {}

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnCreated() override;

private:
  std::vector<std::string> btnPaths_, iconPaths_;
};

// The index a level button's name carries after its first "_", or none.
[[nodiscard]] std::optional<int> LevelButtonIndex(std::string_view name);

class MapManager : public zarn::engine::Component {
public:
  static constexpr const char* kDemoScene = "Demo_scene";

  ObjectRef WorldMap;

  // Shows the world map and adds `str` to the click handlers of every object
  // under it (itself included) but those named "CloseMap Sprite".
  void ShowWorldMap();
  // Shows the first child of the clicked object and adds PrintName to every
  // button under it (one more on each click).
  void str(zarn::engine::SceneObject& go);
  // Starts loading the demonstration scene.
  void PrintName(zarn::engine::SceneObject& go);
  void CloseWorldMap();

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnCreated() override;
  void OnFirstFrame() override { ShowWorldMap(); }

private:
  std::string worldMapPath_;
};

class ClickMoveBehaviour : public zarn::engine::Component {
public:
  float Height = 0.3f;
};

}  // namespace ZarnAux

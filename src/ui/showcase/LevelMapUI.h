#pragma once
// The panel of the chapter level map. On its first frame it hands each level
// grid (every child of "Map_Panel/Grid") the map's scene root and initialises
// it, so that the grid's level buttons open their levels.
//
// Scene field: "MainScene" (path of the map's scene root). Main thread.
#include "ui/TemplatePanel.h"

#include <string>

namespace ZarnGameUI {

class LevelMapUI : public TemplatePanel {
public:
  static constexpr const char* kGridPath = "Map_Panel/Grid";

  zarn::engine::Handle<zarn::engine::SceneObject> MainScene;

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnCreated() override;
  void OnFirstFrame() override;

private:
  std::string mainScenePath_;
};

}  // namespace ZarnGameUI

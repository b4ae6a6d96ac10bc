#pragma once
// What the server battle manager asks of the parts above it: the signed-in
// player (its id, diamonds and inventory), the UI container of the scene's
// widgets and the main camera's controller. The start-up library
// installs the real ones; each default answers "none" and logs once that it
// is not connected. The battle coordinator, its panel services, the room
// client and the bus the manager reaches directly. Main thread only.
namespace zarn::engine {
class SceneObject;
}
namespace ZarnRender {
class MainCameraController;
}

namespace ZarnServerBattle {

class ServerBattleServices {
public:
  virtual ~ServerBattleServices() = default;
  // The signed-in player's id; 0 when unknown.
  [[nodiscard]] virtual int PlayerUid() const;
  // The UI container of the widgets destroyed with the scene; null when none.
  [[nodiscard]] virtual zarn::engine::SceneObject* WidgetContainer() const;
  // The player's diamonds and inventory count of an item; 0 when unknown.
  [[nodiscard]] virtual int PlayerDiamonds() const;
  [[nodiscard]] virtual int InventoryCount(int itemId) const;
  // The main camera's controller, which the battle's camera set-up steers;
  // null when none.
  [[nodiscard]] virtual ZarnRender::MainCameraController* CameraController() const;
};

}  // namespace ZarnServerBattle

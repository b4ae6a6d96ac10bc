#pragma once
// What the HUD's widgets need of the floors above them and of the running
// client: the cameras and the container the widgets over actors hang under
// (the start-up registry), the facts of a server-driven battle (owners, team
// numbers and tags, the players' names, the battle room for an "act"
// message), the object pool, and the battle panel's parts that flights and
// the boss's buff icons reach (BattlePanelParts). The start-up library sets them with
// SetServices; the defaults describe no client and log once when used.
#include "platform/engine/Vector3.h"
#include "platform/io/JsonFwd.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zarn::engine {
class Camera;
class SceneObject;
}  // namespace zarn::engine
namespace zarn::ui {
class UIFollowTarget;
class UIRoot;
}  // namespace zarn::ui

namespace ZarnGamePlay {
class Actor;
class ActorAvatarSource;
}  // namespace ZarnGamePlay

namespace ZarnGameUI {

class BattlePanelParts;

class HudView {
public:
  virtual ~HudView() = default;
  // The camera that sees the battle, the one that draws the widgets, the UI
  // root and the container of the widgets that a scene change destroys.
  [[nodiscard]] virtual zarn::engine::Camera* GameCamera() const;
  [[nodiscard]] virtual zarn::engine::Camera* WidgetCamera() const;
  [[nodiscard]] virtual zarn::ui::UIRoot* Root() const;
  [[nodiscard]] virtual zarn::engine::SceneObject* WidgetContainer() const;
  // The signed-in player's name.
  [[nodiscard]] virtual std::string PlayerName() const { return {}; }
  // The server clock's time stamp in seconds.
  [[nodiscard]] virtual std::int64_t ServerTimeStamp() const { return 0; }

  // A battle-scene point as the game camera sees it, turned into a world
  // point of the widget camera at depth 0; the point itself without cameras.
  [[nodiscard]] virtual zarn::engine::Vector3 SceneToWidgetWorld(const zarn::engine::Vector3& point) const;
  // The follower sees `target` through the game camera and its widget
  // through the widget camera.
  void Aim(zarn::ui::UIFollowTarget& follow, zarn::engine::SceneObject* target) const;
  // The same, placed at once.
  void Follow(zarn::ui::UIFollowTarget& follow, zarn::engine::SceneObject* target) const;
  // A widget over an actor: under the widget container at scale 1, its
  // follower (if any) on `target`.
  void AttachOverActor(zarn::engine::SceneObject& widget, zarn::ui::UIFollowTarget* follow,
                       zarn::engine::SceneObject* target) const;

private:
  mutable bool warned_ = false;
  void Warn() const;
};

class HudServerBattle {
public:
  virtual ~HudServerBattle() = default;
  // The actor is driven by the server's reports.
  [[nodiscard]] virtual bool IsServerActor(const ZarnGamePlay::Actor& actor) const { return false; }
  // The owning player's id of a server-driven actor; 0 for any other actor.
  [[nodiscard]] virtual std::int64_t OwnerUID(const ZarnGamePlay::Actor& actor) const { return 0; }
  // The team tag of a server-driven actor; 0 for none.
  [[nodiscard]] virtual int TeamTag(const ZarnGamePlay::Actor& actor) const { return 0; }
  // The team number of a player in the running server battle; 0 when unknown.
  [[nodiscard]] virtual int GetTeamNumberByUID(std::int64_t uid) const { return 0; }
  // The players of the running server battle and the "roleName" of one.
  [[nodiscard]] virtual int CurrentBattlePlayerCount() const { return 0; }
  [[nodiscard]] virtual std::string PlayerRoleName(int index) const { return {}; }
  // Sends a message to the battle room.
  virtual void SendAct(const zarn::io::Json& message);

private:
  bool warned_ = false;
};

struct HudServices {
  std::shared_ptr<HudView> View = std::make_shared<HudView>();
  std::shared_ptr<HudServerBattle> Server = std::make_shared<HudServerBattle>();
  // Unset: the object pool (PoolAvatarSource).
  std::shared_ptr<ZarnGamePlay::ActorAvatarSource> Pool;
  // Unset: no panel (the start-up library sets the coordinator's).
  std::shared_ptr<BattlePanelParts> Panel;
};

class Hud {
public:
  static void SetServices(HudServices services);
  [[nodiscard]] static HudServices& Services();
  // The pool of the services (the object pool when none is set).
  [[nodiscard]] static ZarnGamePlay::ActorAvatarSource& Pool();
};

}  // namespace ZarnGameUI

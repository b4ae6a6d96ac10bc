/*
 * Keeps the single set of services the HUD widgets draw on, and the behaviour of the default view
 * and server. SetServices swaps the whole set and fills in a missing view or server; the pool is
 * made on first use, and the panel may stay null. With the default view, points pass through
 * unconverted and widgets keep their parent.
 */
#include "battle/hud/HudServices.h"

#include "battle/actors/PoolAvatarSource.h"
#include "battle/hud/BattlePanelParts.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/UIFollowTarget.h"

#include <nlohmann/json.hpp>

namespace ZarnGameUI {

namespace {
// Built on the first call, so it is ready whichever code asks first.
HudServices& Current() {
  static HudServices services;
  return services;
}
}  // namespace

// One flag serves all four getters, so a view logs once however many of them are asked.
void HudView::Warn() const {
  if (warned_) return;
  warned_ = true;
  zarn::engine::Log::Warning("the HUD has no cameras or widget container connected: widgets over actors stay in place");
}

zarn::engine::Camera* HudView::GameCamera() const {
  Warn();
  return nullptr;
}
zarn::engine::Camera* HudView::WidgetCamera() const {
  Warn();
  return nullptr;
}
zarn::ui::UIRoot* HudView::Root() const {
  Warn();
  return nullptr;
}
zarn::engine::SceneObject* HudView::WidgetContainer() const {
  Warn();
  return nullptr;
}

zarn::engine::Vector3 HudView::SceneToWidgetWorld(const zarn::engine::Vector3& point) const {
  const zarn::engine::Camera* game = GameCamera();
  const zarn::engine::Camera* widgets = WidgetCamera();
  if (!game || !widgets) return point;
  zarn::engine::Vector3 screen = game->WorldToScreenPoint(point);
  // The projected z belongs to the game camera's view and means nothing to the widget camera, so
  // it is dropped before converting back.
  screen.z = 0;
  return widgets->ScreenToWorldPoint(screen);
}

void HudView::Aim(zarn::ui::UIFollowTarget& follow, zarn::engine::SceneObject* target) const {
  follow.gameCamera = GameCamera();
  follow.uiCamera = WidgetCamera();
  follow.target = target;
}

void HudView::Follow(zarn::ui::UIFollowTarget& follow, zarn::engine::SceneObject* target) const {
  Aim(follow, target);
  follow.Place();
}

void HudView::AttachOverActor(zarn::engine::SceneObject& widget, zarn::ui::UIFollowTarget* follow,
                              zarn::engine::SceneObject* target) const {
  if (zarn::engine::SceneObject* container = WidgetContainer()) widget.SetParent(container, false);
  // Set after the parenting, so the scale of 1 is relative to the container.
  widget.GetTransform().SetLocalScale(zarn::engine::Vector3::One());
  if (follow) Follow(*follow, target);
}

void HudServerBattle::SendAct(const zarn::io::Json& message) {
  if (warned_) return;
  warned_ = true;
  zarn::engine::Log::Warning("no battle room is connected to the HUD: message {} and later ones are not sent", message.dump());
}

void Hud::SetServices(HudServices services) {
  HudServices& current = Current();
  current = std::move(services);
  // Callers use View and Server without a null check, so neither may stay empty.
  if (!current.View) current.View = std::make_shared<HudView>();
  if (!current.Server) current.Server = std::make_shared<HudServerBattle>();
}

HudServices& Hud::Services() { return Current(); }

ZarnGamePlay::ActorAvatarSource& Hud::Pool() {
  HudServices& services = Current();
  if (!services.Pool) services.Pool = std::make_shared<ZarnGamePlay::PoolAvatarSource>();
  return *services.Pool;
}

}  // namespace ZarnGameUI

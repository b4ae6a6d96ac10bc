#pragma once
// The process-wide side of plots, a component beside the persistent start-up
// object (Daemon.PlotManager): the avatars that plot battles spawn, by actor
// id, the services every plot component uses, and the battle camera's set-up
// of a plot battle. Avatars are only added: the first one registered under an
// id keeps it (a destroyed one counts as absent). While active it hears the
// player's drags: the lift of one in a client battle is the player's move
// released ("plot_move_released"), which the plots' PlayerMove events wait for.
#include "platform/device/GestureRecognizer.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

#include <map>
#include <memory>
#include <optional>

namespace zarn::engine {
class SceneObject;
class Transform;
}  // namespace zarn::engine

namespace ZarnGamePlay {

class PlotServices;

class PlotManager : public zarn::engine::Component {
public:
  static inline zarn::engine::Handle<PlotManager> Instance;

  std::map<int, zarn::engine::Handle<zarn::engine::SceneObject>> PlotAvatarDic;

  // Spawns the avatar of hero config itemId at trans, named "Plot_avatar_"
  // and trans's name, and registers it under actorId unless the id has one.
  // Null (logged) when the avatar cannot be made.
  zarn::engine::SceneObject* InstantiateAvatar(int itemId, int actorId, zarn::engine::Transform& trans);
  // The avatar registered under the id, or null.
  [[nodiscard]] zarn::engine::SceneObject* Avatar(int actorId) const;
  // The battle camera of a plot battle, once its scene has loaded.
  void SetCameraState();

  // Posts "plot_move_released" when a client battle runs.
  void OnPlayerMoveReleased();

  // The services of every plot component (the defaults until one is set).
  static void SetServices(std::shared_ptr<PlotServices> services);
  [[nodiscard]] static PlotServices& Services();

protected:
  void OnCreated() override { Instance = zarn::engine::Handle<PlotManager>(this); }
  void OnActivated() override;
  void OnDeactivated() override;

private:
  std::optional<zarn::device::GestureRecognizer> gestures_;
  zarn::device::GestureRecognizer::Subscription dragEnd_;
};

}  // namespace ZarnGamePlay

#pragma once
// The small scene components of plots: the move-trigger volume of a part,
// the camera-path trigger, the avatar marker of plot battles and the way-point
// marker (authoring only).
//
// Fields: PlotMoveTrigger "pp" (path of the part); PlayCameraPath "CamPath",
// "CloseLastTrigger" (paths), "SpeedThreshold" (1.2), "IsFollowingActor";
// NpcPoint "ItemId", "ActorId", "AvatarName".
#include "platform/engine/Component.h"
#include "platform/engine/ContactVolume.h"
#include "platform/engine/Handle.h"

#include <string>

namespace ZarnGamePlay {

class PlotPartBehaviour;

// Entered by any volume, it is used up; a "Player" or "Enemy" (or the part's
// trigger object) starts the part.
class PlotMoveTrigger : public zarn::engine::Component, public zarn::engine::ContactReceiver {
public:
  zarn::engine::Handle<PlotPartBehaviour> pp;

  void OnContactEntered(zarn::engine::ContactVolume& other) override;
  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnCreated() override;

private:
  std::string ppPath_;
};

// A "Player" entering it, with a camera path set, switches the battle camera
// to following the path.
class PlayCameraPath : public zarn::engine::Component, public zarn::engine::ContactReceiver {
public:
  zarn::engine::Handle<zarn::engine::SceneObject> CamPath;
  zarn::engine::Handle<zarn::engine::SceneObject> CloseLastTrigger;
  float SpeedThreshold = 1.2f;
  bool IsFollowingActor = false;

  void OnContactEntered(zarn::engine::ContactVolume& other) override;
  void Deserialize(const zarn::io::Json& fields) override;
  [[nodiscard]] bool Found() const noexcept { return _flag; }

protected:
  void OnCreated() override;
  void OnFirstFrame() override;

private:
  bool _flag = false;
  zarn::engine::Handle<zarn::engine::SceneObject> _camera;
  std::string camPathPath_, closeLastPath_;
};

// On its first frame it hides itself and spawns the plot avatar of ItemId,
// registered under ActorId, at its own place.
class NpcPoint : public zarn::engine::Component {
public:
  int ItemId = 0;
  int ActorId = 0;
  std::string AvatarName;

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnFirstFrame() override;
};

class PlotWayPoint : public zarn::engine::Component {};

}  // namespace ZarnGamePlay

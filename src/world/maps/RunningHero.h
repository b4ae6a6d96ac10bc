#pragma once
// The running-hero mini-game: heroes that run in place and jump, obstacles
// that come towards them, and a two-tile background that scrolls past. The
// rules live in the scripts; these components move things, report a hero's
// contact through the manager's defeat action and own the game's camera.
#include "world/maps/MapGraph.h"

#include "platform/engine/ContactVolume.h"
#include "platform/engine/Template.h"
#include "platform/engine/Vector3.h"

#include <any>
#include <functional>
#include <vector>

namespace zarn::engine {
class Animator;
class Camera;
}  // namespace zarn::engine
namespace zarn::ui {
class TweenPosition;
}
namespace ZarnNotification {
class ZarnEventArgs;
}

class RunningHeroActor;
class ScrollableBackground;
class HideByBoundary;

class RunningHeroManager : public zarn::engine::Component {
public:
  static constexpr float kGameOrthographicSize = 13.0f;
  // The live manager: set when created, cleared when destroyed.
  static inline zarn::engine::Handle<RunningHeroManager> Instance;

  std::vector<zarn::engine::Template> ObstaclesTemplates;
  ZarnAux::ObjectRefs ObstaclesSpawnPoints;
  std::vector<zarn::engine::Handle<RunningHeroActor>> RunningHeroActors;
  zarn::engine::Handle<::ScrollableBackground> ScrollableBackground;
  zarn::engine::Handle<::HideByBoundary> HideByBoundary;
  ZarnAux::ObjectRef Camera;  // the pose of the game's camera view
  std::function<void(RunningHeroActor*)> OnDefeatAction;
  float RunningSpeed = 20.0f;
  float _createBostaclesInterval = 4.0f;

  [[nodiscard]] float Speed() const noexcept { return speed_; }
  // Also the background's scroll speed.
  void SetSpeed(float speed);
  // The background and every hero reset; every spawned obstacle back in the
  // pool, the last child of each spawn point first.
  void Reset();
  // Stops the background.
  void Defeat();

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  // Takes the camera: the static view at Camera's pose, Camera as the
  // cut-scene camera, the main camera orthographic at size 13.
  void OnCreated() override;
  // Gives the main camera back as it was.
  void OnDestroyed() override;

private:
  float speed_ = 0.0f;
  float _orthographicSize = 0.0f;
  zarn::engine::Handle<zarn::engine::Camera> mainCamera_;
  std::vector<std::string> spawnPaths_, actorPaths_;
  std::string backgroundPath_, boundaryPath_, cameraPath_;
};

class RunningHeroActor : public zarn::engine::Component, public zarn::engine::ContactReceiver {
public:
  zarn::engine::Handle<zarn::ui::TweenPosition> Tween;
  zarn::engine::Handle<zarn::engine::Animator> Animator;

  // False while a jump runs; otherwise starts one (trigger "Jump", the tween
  // from its beginning) and returns true.
  bool Jump();
  void JumpFinished() { _isJumping = false; }
  [[nodiscard]] bool IsJumping() const noexcept { return _isJumping; }
  // The tween back at its beginning and stopped, no jump, the animator
  // restarted, the avatar's material consoles back to the plain look.
  void Reset();

  void OnContactEntered(zarn::engine::ContactVolume& other) override;

protected:
  void OnCreated() override;

private:
  bool _isJumping = false;
};

class Obstacles : public zarn::engine::Component {
public:
  // Runs (again) at the speed along the direction.
  void StartRun(float speed, const zarn::engine::Vector3& forward);
  // Back to the pool at once.
  void Store();
  [[nodiscard]] bool Paused() const noexcept { return _pause; }

protected:
  void OnActivated() override;
  void OnDeactivated() override;
  void OnFrame() override;

private:
  void PauseRunning(const std::any* sender, ZarnNotification::ZarnEventArgs* e);

  float _speed = 1.0f;
  zarn::engine::Vector3 _forward;
  bool _pause = false;
};

class ScrollableBackground : public zarn::engine::Component {
public:
  [[nodiscard]] float ScrollSpeed() const noexcept { return _scrollSpeed; }
  void SetScrollSpeed(float speed) noexcept { _scrollSpeed = speed; }
  [[nodiscard]] const zarn::engine::Vector3& Forward() const noexcept { return m_forward; }
  // Both tiles back at their first positions.
  void Reset();

  ZarnAux::ObjectRef _cachedTransform1, _cachedTransform2;
  zarn::engine::Vector3 _startPosition, _endPosition;

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnCreated() override;
  void OnFirstFrame() override;
  // Scrolls both tiles; a tile that reached the end jumps one gap behind the
  // other.
  void OnFrame() override;

private:
  float _scrollSpeed = -0.25f;
  zarn::engine::Vector3 m_forward, _initialPosition1, _initialPosition2, _gapPosition;
  std::string tile1Path_, tile2Path_;
};

// Returns every volume that leaves its trigger volume to the pool.
class HideByBoundary : public zarn::engine::Component, public zarn::engine::ContactReceiver {
public:
  void OnContactExited(zarn::engine::ContactVolume& other) override;
};

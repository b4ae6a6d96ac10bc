#pragma once
// The avatar-less unit that stands for one player's team in a server-run team
// battle (MPVE): it carries the team's own skills (a ServerHero of its own),
// stands where its team stands, and for the local player's team takes the
// battle's touch gestures. In battle mode B a sideways drag of more than 10
// pixels turns the team around the boss; the first finger past the threshold
// owns the drag until it lifts, and the turn speed goes to the battle on the
// physics step while the drag lasts (the server takes over when it ends; no
// slide is handed over). While the player chooses a skill target, a second
// finger picks the unit under it. Main thread only.
#include "platform/device/GestureRecognizer.h"
#include "platform/engine/Vector2.h"
#include "serverbattle/ServerActor.h"

#include <map>
#include <memory>
#include <vector>

namespace ZarnServerBattle {

class ServerTeamSoulActor : public ServerActor {
public:
  // Pixels a finger must move sideways before the team turns.
  static constexpr float kDragThreshold = 10.0f;
  // Speeds of at most this magnitude count as still.
  static constexpr float kStillSpeed = 0.000001f;

  // The soul's id, owner and hero; its skills are initialised without an avatar.
  void Birth(const Data::ActorBirthData& data);
  void AwakenSoul(int teamUID);
  void SleepSoul() noexcept { _isAwakened = false; }
  // The second-finger target choice, for the local player's soul only.
  void AddFingerDownDelegate();
  // The drag handlers (once), for the local player's soul in battle mode B only.
  void AddFingerDragDelegate();
  // Every skill of the soul enters its initial cool-down.
  void StartUpSkills();
  // Ends any drag and the team's turn.
  void StopMoveAround();

  void HandleOnDragBegin(int fingerIndex, zarn::engine::Vector2 fingerPos, zarn::engine::Vector2 startPos);
  void HandleOnDragMove(int fingerIndex, zarn::engine::Vector2 fingerPos, zarn::engine::Vector2 delta);
  void HandleOnDragEnd(int fingerIndex, zarn::engine::Vector2 fingerPos);
  void HandleOnFingerDown(int fingerIndex, zarn::engine::Vector2 fingerPos);
  void DoHandleOnDragEndJob();
  // One physics step of the drag: a changed speed goes to the battle.
  void HandleDragBehaviour();
  // Mode A: the mean place of the living local heroes in formation; mode B:
  // the team's centre from the circling state.
  void RefreshSoulPosition();
  [[nodiscard]] bool CanMoveTeamInBattle() const;

  [[nodiscard]] bool IsSliding() const noexcept { return !_isBeganDrag && _isSliding; }
  [[nodiscard]] bool IsAwakened() const noexcept { return _isAwakened; }
  [[nodiscard]] bool IsDragging() const noexcept { return _isBeganDrag; }
  [[nodiscard]] int DirectionFlag() const noexcept { return _directionFlag; }
  [[nodiscard]] int DragFingerIndex() const noexcept { return _dragFingerIndex; }
  [[nodiscard]] int TeamUID() const noexcept { return _teamUID; }
  [[nodiscard]] bool HasFingerDownHandler() const noexcept { return static_cast<bool>(_fingerDown); }
  [[nodiscard]] bool HasDragHandlers() const noexcept { return _isFingerDelegateAdded; }
  // The recogniser the soul listens to (made on first use).
  zarn::device::GestureRecognizer& Gestures();

  // Every body part is the soul itself.
  [[nodiscard]] zarn::engine::Transform* GetActorPartByIndex(int index) const override;

  // The signed turn speed of the team; read when a team turn starts.
  float Speed = 0;

protected:
  void OnDeactivated() override;
  void OnPhysicsStep() override;

private:
  void OnRefreshTeamMoveSpeed(const std::any* sender, ZarnNotification::ZarnEventArgs* e);
  void InstantiateTeamSoulCallBack();
  [[nodiscard]] bool IsLocalPlayers() const;
  [[nodiscard]] bool NeedCheckFingerDown() const;

  int _teamUID = 0;
  bool _isAwakened = false;
  bool _isBeganDrag = false;
  bool _isSliding = false;
  float _oldSpeed = 0;
  int _directionFlag = 0;
  zarn::engine::Vector2 _dragBeginPosition;
  int _dragFingerIndex = 0;
  bool _isFingerDelegateAdded = false;
  std::unique_ptr<zarn::device::GestureRecognizer> _gestures;
  zarn::device::GestureRecognizer::Subscription _dragBegin, _dragMove, _dragEnd, _fingerDown;
};

}  // namespace ZarnServerBattle

#pragma once
// The avatar-less unit that stands for the player's team as a whole in a
// client battle: it holds the team's artifact skills, keeps itself at the
// team's centre, and in battle mode B turns the whole team around the boss
// when the local player drags a finger sideways by more than 10 screen units
// (each new speed is sent once; after the drag the team may slide on at its
// drift speed). While the player chooses a skill target, a second finger
// picks the unit under it. Touches come from the platform's gesture
// recogniser. Main thread only.
#include "battle/actors/Actor.h"
#include "platform/device/GestureRecognizer.h"
#include "platform/engine/Vector2.h"

#include <memory>

namespace ZarnGamePlay {

class TeamSoulActor : public Actor {
public:
  // Screen units a finger must move sideways before the team turns.
  static constexpr float kDragThreshold = 10.0f;
  // Speeds of at most this magnitude count as still.
  static constexpr float kStillSpeed = 0.000001f;

  // Side, battle id and hero (the team's mean attack); the skills load, then `callBack`.
  void Birth(BattleSide side, int actorId, std::shared_ptr<Hero> hero, AvatarCallback callBack);
  // The soul becomes active for the team of `teamUID`.
  void AwakenSoul(int teamUID);
  // The second-finger target choice, for the local player's soul only.
  void AddFingerDownDelegate();
  // The drag handlers (once), for the local player's soul in battle mode B only.
  void AddFingerDragDelegate();

  void HandleOnDragBegin(int fingerIndex, zarn::engine::Vector2 fingerPos, zarn::engine::Vector2 startPos);
  void HandleOnDragMove(int fingerIndex, zarn::engine::Vector2 fingerPos, zarn::engine::Vector2 delta);
  void HandleOnDragEnd(int fingerIndex, zarn::engine::Vector2 fingerPos);
  void HandleOnFingerDown(int fingerIndex, zarn::engine::Vector2 fingerPos);
  // One physics step of the team's turning: sends the speed when it changed.
  void HandleDragBehaviour();
  // The soul stands at the team's centre (mode B) or its formation's mean place (mode A).
  void RefreshSoulPosition();

  // No drag is in progress and the team drifts by itself.
  [[nodiscard]] bool IsSliding() const noexcept { return !_isBeganDrag && _isSliding; }
  [[nodiscard]] bool IsAwakened() const noexcept { return _isAwakened; }
  [[nodiscard]] bool IsDragging() const noexcept { return _isBeganDrag; }
  [[nodiscard]] int DirectionFlag() const noexcept { return _directionFlag; }

  // Casts a team skill on `targets` (none: the skill's own search).
  void CastSkill(const std::shared_ptr<Skill>& skill, const ActorList& targets);
  // The initial cool-downs; in a crusade a skill the crusade already used starts disabled.
  void StartUpSkills();

  void StartStandby() override { SetActorState(States::StandBy); }
  void StartCheckPointBattle() override;
  void ReleaseSkillToChoosedTarget(Actor& target) override;
  // Every body part is the soul itself.
  [[nodiscard]] zarn::engine::Transform* GetActorPartByIndex(int index) const override;

  // The signed turning speed of the team (sign: the sense).
  float Speed = 0;

protected:
  void OnActivated() override {}
  void OnDeactivated() override;
  void OnPhysicsStep() override;
  void OnFrame() override;

private:
  void OnRefreshTeamMoveSpeed(const std::any* sender, ZarnNotification::ZarnEventArgs* e);
  [[nodiscard]] bool IsLocalPlayers() const;
  [[nodiscard]] bool NeedCheckFingerDown() const;
  void PostSkillDisabled(int skillId);
  zarn::device::GestureRecognizer& Gestures();

  int _teamUID = 0;
  bool _isAwakened = false;
  bool _isBeganDrag = false;
  bool _isSliding = false;
  float _oldSpeed = 0;
  int _directionFlag = 0;
  zarn::engine::Vector2 _dragBeginPosition;
  bool _isFingerDelegateAdded = false;
  bool _isCheckedBattle = false;
  int _dragFingerIndex = 0;
  std::unique_ptr<zarn::device::GestureRecognizer> _gestures;
  zarn::device::GestureRecognizer::Subscription _dragBegin, _dragMove, _dragEnd, _fingerDown;
};

}  // namespace ZarnGamePlay

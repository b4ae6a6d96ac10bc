#pragma once
// The player's team walking around the boss in fighting mode B: the drag
// commands go to the client or the server battle, the team-centre marker
// stands on the circle of AroundRadius facing the boss and turns by
// AroundAngle per physics step unless an air wall blocks that way, and the
// team buffs set the circling speeds. Reads and writes the coordinator's
// fields (TeamCenterLocator, AroundAngle, AroundRadius, AirWallBlockFlag,
// TeamBuffAffectAttributes).
#include "platform/engine/Vector3.h"

namespace ZarnGamePlay {

class BattleManager;

class TeamCircling {
public:
  static constexpr float kRadiusMargin = 5.5f;

  explicit TeamCircling(BattleManager& manager) noexcept : manager_(manager) {}

  void MoveTeamInBattleModeB(float angle);
  void StopMoveTeamInModeB();
  // One living player actor is free to move.
  [[nodiscard]] bool CanMoveTeamInBattle() const;
  [[nodiscard]] bool IsBlockedByAirWall(float angle) const;
  // The centre's step of a physics step while the heroes circle.
  void CalculateCenterLocatorPos();
  // The centre's first placement of a battle (with a boss only).
  void CaculateTeamCenterLocatorPos();
  [[nodiscard]] zarn::engine::Vector3 GetBattleTeamCenterPosition() const;
  // The mean position of the living player actors; (0, 0, 0) with none.
  [[nodiscard]] zarn::engine::Vector3 GetplayerTeamCenterPos() const;

  // Each hero's share of the team buffs' sums, and the speeds they give.
  [[nodiscard]] float TeamMoveSpeedPercent() const;
  [[nodiscard]] int TeamDisturbDirection() const;
  [[nodiscard]] float GetClockwiseTeamMoveSpeed() const;
  [[nodiscard]] float GetAnticlockwiseTeamMoveSpeed() const;
  [[nodiscard]] float InitialMovepeed() const;

private:
  [[nodiscard]] float PerLivingPlayer(int attribute) const;

  BattleManager& manager_;
};

}  // namespace ZarnGamePlay

#pragma once
// What the battle camera and its triggers read of the battle: the battle
// type, whether the client battle patrols, the first living hero of the
// player's team, the team centres, the map level's boss introduction, whether
// the battle is replayed, and the plot's avatars. The battle flow stands above
// this module; the start-up library installs the answers (Set). Until then the
// default answers "no battle" and logs once that it is not connected.
//
// Main thread only.
#include "platform/engine/Vector3.h"

#include <memory>

namespace zarn::engine {
class SceneObject;
class Transform;
}  // namespace zarn::engine

namespace ZarnRender {

class CameraBattleFacts {
public:
  // The battle types the triggers act for.
  static constexpr int kPve = 1;
  static constexpr int kPlot = 5;

  virtual ~CameraBattleFacts() = default;

  // The current battle type (0 outside battles).
  [[nodiscard]] virtual int CurrentBattleType() const;
  // The client battle is in its patrolling state.
  [[nodiscard]] virtual bool IsPatrolling() const;
  // The first hero of the player's team that is not dead, or null.
  [[nodiscard]] virtual zarn::engine::Transform* FirstLivingHero() const;
  // Both teams' living actors' average while a section is fought, else the
  // first living hero's position ((0, 0, 0) when none lives).
  [[nodiscard]] virtual zarn::engine::Vector3 BattleTeamCenterPosition() const;
  // The average position of the player team's living actors ((0, 0, 0) when none lives).
  [[nodiscard]] virtual zarn::engine::Vector3 PlayerTeamCenterPosition() const;
  // The current map level asks for the boss introduction.
  [[nodiscard]] virtual bool NeedBossIntroduce() const;
  // The battle is being replayed after the player chose to play it again.
  [[nodiscard]] virtual bool IsPlayAgain() const;
  // The plot's avatar of that id, or null.
  [[nodiscard]] virtual zarn::engine::SceneObject* PlotAvatar(int actorId) const;

  [[nodiscard]] static CameraBattleFacts& Get();
  // Installs the answers; null goes back to the default.
  static void Set(std::shared_ptr<CameraBattleFacts> facts);
};

}  // namespace ZarnRender

#pragma once
// Held-back actors (NPCActors, by avatar id) that the story inserts into a
// running battle: in fighting mode A they join the player's team near its
// centre, in mode B they stand as allies on a circle around the boss; either
// way they land alone and join the camps.
#include "platform/engine/Vector2.h"

#include <optional>
#include <vector>

namespace ZarnGamePlay {

class Actor;
class BattleManager;

class InsertedAllies {
public:
  explicit InsertedAllies(BattleManager& manager) noexcept : manager_(manager) {}

  // `offsets[i]` places monsterIds[i] when given and long enough, else (0, 0).
  // Ids without a held-back actor are skipped.
  void InsertAvatarToBattle(const std::vector<int>& monsterIds, const std::optional<std::vector<zarn::engine::Vector2>>& offsets);
  void ConfigNPCAvatarState(Actor& actor, float offset_x, float offset_y);
  // Mode A: tagged "Player", turned against the battle direction, placed by
  // the offset in its own right and forward directions from the team centre.
  void InitNPCInModeA(Actor& actor, float offset_x, float offset_y);
  // Mode B: tagged "Alliance", at its attack range plus the boss's radius
  // from the boss on the bearing offset_x (random for a (0, 0) offset), at
  // the team's height, facing the boss.
  void InitNPCInModeB(Actor& actor, float offset_x, float offset_y);

private:
  void Tag(Actor& actor, const char* tag);

  BattleManager& manager_;
};

}  // namespace ZarnGamePlay

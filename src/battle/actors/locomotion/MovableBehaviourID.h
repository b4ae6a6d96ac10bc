#pragma once
// The keys of a unit's steering behaviours: the registry index of each
// behaviour and its flag bit (1 shifted left by the index). Only Arrival and
// PathFollowing have behaviours.
#include <cstdint>

namespace AILocomotion {

enum class MovableBehaviourID : std::int32_t {
  None = -1,
  Seek = 0,
  Flee = 1,
  Arrival = 2,
  Pursuit = 3,
  Evade = 4,
  Wander = 5,
  PathFollowing = 6,
  ObstacleAvoidance = 7,
  Separation = 8,
  Alignment = 9,
  Cohesion = 10,
};

enum class MovableBehaviourType : std::int32_t {
  None = 0,
  Seek = 1,
  Flee = 2,
  Arrival = 4,
  Pursuit = 8,
  Evade = 16,
  Wander = 32,
  PathFollowing = 64,
  ObstacleAvoidance = 128,
  Separation = 256,
  Alignment = 512,
  Cohesion = 1024,
};

}  // namespace AILocomotion

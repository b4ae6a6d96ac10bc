#pragma once
// The kind codes of projectiles as the templates store them: the warhead
// class a template carries, its contact class, its rotation settings, the
// launcher's event kinds and the flight curves (RotationTypes is with the
// skill enumerations).
#include "records/vocabulary/SkillEnum.h"

#include <cstdint>

namespace ZarnGamePlay {

// The warhead kind; each value names one class (0 and unknown values: none).
enum class DamageJudgeTypes : std::int32_t {
  None = 0,
  BaseOnCollider = 1,
  BaseOnTime = 2,
  BaseOnCollider_Distance = 3,
  BaseOnCollider_Eject = 4,
  BaseOnRotation = 5,
  BaseOnLink = 6,
  BaseOnPosition = 7,
  BaseOnChain = 8,
  BaseOnSpread = 9,
  BaseOnSourcesChain = 10,
  BaseOnRay = 11,
  BaseOnCollider_EjectEncircle = 12,
  BaseOnSourceScatterChain = 13,
  WarHeadBaseOnSpecialFly = 14,
  WarHeadBaseOnLinkPassage = 15,
  WarHeadBaseOnChainBind = 16,
};

// A CollideDisappear warhead ends when it touches a CollideNormal one.
enum class WarHeadColliderType : std::int32_t { None = 0, CollideNormal = 1, CollideDisappear = 2 };
// Warheads' contact volumes are on this contact layer. Only a CollideDisappear
// warhead wants contacts with it (no other warhead reacts to a warhead), so
// other pairs of warheads are never tested.
inline constexpr int kWarheadContactLayer = 1;
enum class RotationModes : std::int32_t { None = 0, Revolution = 1, SelfRotation = 2, RevolutionAndRotation = 3 };
enum class AttackEventTypes : std::int32_t { None = 0, PlayParticleFX = 1, PlayAudio = 2 };
// None: the projectile jumps to its target point in one step.
enum class BallisticCurveType : std::int32_t {
  None = 0, Linear = 1, Parabolic = 2, Arc = 3, Snake = 4, Spiral = 5, Bezier = 6, BezierPower3 = 7,
};

}  // namespace ZarnGamePlay

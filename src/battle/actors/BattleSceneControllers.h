#pragma once
// Small controllers that animate pieces of the battle scene or of a boss,
// each on a template or scene object and running from its own frame hook:
// - BossSummonAnimationController: an object a boss summoned plays "Attack01"
//   every 3 to 10 s (drawn from the cosmetic stream) and its death pose once
//   any actor tagged "Boss" dies;
// - GargoyleAnimationController: the gear animation of a turning scene piece,
//   from the sense it turned in since the last frame (the gear turns against
//   the piece; a piece at rest freezes it);
// - BossRotationController: holds a boss part at a fixed world yaw.
// The last two run only while a battle runs.
#include "platform/engine/Component.h"
#include "platform/engine/Quaternion.h"

#include <any>
#include <cstdint>

namespace zarn::engine {
class Animator;
}

namespace ZarnNotification {
class ZarnEventArgs;
}

namespace ZarnGamePlay {

class BossSummonAnimationController : public zarn::engine::Component {
public:
  static constexpr float MIN_INTERVAL = 3.0f;
  static constexpr float MAX_INTERVAL = 10.0f;

  void OnActorIsDead(const std::any* sender, ZarnNotification::ZarnEventArgs* e);
  [[nodiscard]] float Interval() const noexcept { return _interval; }

protected:
  void OnFirstFrame() override;
  void OnActivated() override;
  void OnDeactivated() override;
  void OnFrame() override;

private:
  zarn::engine::Animator* _animator = nullptr;
  float _interval = 0;
  float _timer = 0;
  bool _listening = false;
};

class GargoyleAnimationController : public zarn::engine::Component {
public:
  enum class RotateType : std::int32_t { None = 0, Clockwise = 1, AntiClockwise = 2, Fast = 3 };
  static constexpr const char* ANIMATION_CLOCKWISW = "RotateClockwise";
  static constexpr const char* ANIMATION_ANTI_CLOCKWISW = "RotateAntiClockwise";
  static constexpr const char* ANIMATION_ROTATE_FAST = "RotateFast";
  static constexpr const char* ANIMATION_IDLE = "Idle";

  // The sense of a turn by `d` degrees (old yaw minus new yaw).
  [[nodiscard]] static RotateType DirectionOf(float d) noexcept;
  [[nodiscard]] RotateType CurrentRotateType() const noexcept { return _curRotateType; }

protected:
  void OnFirstFrame() override;
  void OnFrame() override;

private:
  void CalculateDiretion();
  void PlayGearAnimation();

  zarn::engine::Animator* _animator = nullptr;
  zarn::engine::Quaternion _oldRotation = zarn::engine::Quaternion::Identity();
  float _rotateFlag = 0;
  RotateType _curRotateType = RotateType::None;
  RotateType _oldRotateType = RotateType::None;
};

class BossRotationController : public zarn::engine::Component {
public:
  // Template value: the world yaw in degrees.
  float RotationEulerY = 0;
  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnFrame() override;
};

}  // namespace ZarnGamePlay

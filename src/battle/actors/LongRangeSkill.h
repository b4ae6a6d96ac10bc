#pragma once
// The ranged action: for each target and bullet of an attack job it works
// out where the warhead starts, which way it faces and where it aims (at the
// launch point, at the attacker or at the target; or, for skills with fixed
// bullet positions, scattered around the caster or fanned by the boss's
// dice), takes the warhead template from the pool there and hands it to the
// actors' warhead launcher. The placement fields persist between warheads,
// jobs and performances: a later warhead may start where the last one did.
#include "battle/actors/ActorServices.h"
#include "battle/actors/SkillBehaviour.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"

#include <functional>
#include <vector>

namespace ZarnGamePlay {

class LongRangeSkill : public SkillBehaviour {
public:
  struct RandomBulletPosInfo {
    zarn::engine::Vector3 Postion;
    zarn::engine::Quaternion Rotation = zarn::engine::Quaternion::Identity();
  };
  // Dice-rule bullets of one target fan out this many degrees apart.
  static constexpr float kDiceFanDegrees = 60.0f;

  // The first dice bullet's aim from the attacker's position, in place of
  // the template's dice behaviour (GamblerSkillBehaviour::GetBulletPos).
  std::function<zarn::engine::Vector3(const zarn::engine::Vector3& attacker)> DiceBulletPos;

  // The placement of the warhead in hand (for the launcher and tests).
  [[nodiscard]] const zarn::engine::Vector3& StartPosition() const noexcept { return _pos; }
  [[nodiscard]] const zarn::engine::Quaternion& StartRotation() const noexcept { return _rot; }
  [[nodiscard]] const zarn::engine::Vector3& AimedPosition() const noexcept { return _oldPos; }
  [[nodiscard]] const zarn::engine::Quaternion& CalculatedRotation() const noexcept { return _calculateRotation; }

  void InstantiateWarHead(int explosionFlag, int bulletFlag, int targetFlag) override;
  void Deserialize(const zarn::io::Json& fields) override;
  void CalculateWarHeadPosition();
  RandomBulletPosInfo GetRandomBulletPos();

private:
  void ConfigPosInfoByRule(RandomBulletPosInfo& info);
  void ConfigPosInfoByDiceRule(RandomBulletPosInfo& info);
  [[nodiscard]] Actor* TargetAt(int index) const;

  zarn::engine::Quaternion _rot = zarn::engine::Quaternion::Identity();
  zarn::engine::Vector3 _pos;
  zarn::engine::Vector3 _oldPos;
  zarn::engine::Quaternion _calculateRotation = zarn::engine::Quaternion::Identity();
  int _curExplosionFlag = 0;
  int _bulletPosFlag = 0;
  int _targetFlag = 0;
  std::vector<zarn::engine::Vector3> _preExplosionPos;
  zarn::engine::Vector3 _preBulletPos;
  std::vector<float> _preExplosionRadius;
  float _preBulletRadius = 0;
  zarn::engine::Transform* _curLaunchTrans = nullptr;
  RandomBulletPosInfo _preDicePosInfo;
  // The launch handed over, kept so that its template path reuses its storage.
  WarheadLaunch _launch;
};

}  // namespace ZarnGamePlay

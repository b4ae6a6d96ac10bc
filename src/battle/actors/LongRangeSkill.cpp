/*
 * Works out where a skill's warheads start, which way they face and what they aim at, then hands
 * each one to the warhead service. InstantiateWarHead stores the explosion, bullet and target
 * flags, CalculateWarHeadPosition turns them into a placement, and the reused launch record
 * carries the result. Skills with fixed bullet positions take theirs from a dice rule or a radius
 * rule. Both rules build on positions remembered from earlier calls, so the calls of a series must
 * come in order, starting with bullet 0.
 */
#include "battle/actors/LongRangeSkill.h"

#include "battle/actors/Actor.h"
#include "battle/actors/BossSkillBehaviour.h"
#include "battle/skills/Skill.h"
#include "platform/engine/Transform.h"
#include "shell/CtrlUtilities.h"

namespace ZarnGamePlay {

using zarn::engine::Quaternion;
using zarn::engine::Vector3;


namespace {

constexpr int kFootLocator = static_cast<int>(Actor::Locators::Foot);

// The rotation that looks from `from` toward `to` in the ground plane.
Quaternion Facing(const Vector3& from, const Vector3& to) { return ZarnAux::CtrlUtilities::LookRotationForXZ(to, from); }

// `q` turned by `degrees` about the vertical axis, kept a unit yaw rotation.
Quaternion Turn(const Quaternion& q, float degrees) { return Quaternion::YawOnly(Quaternion::Euler(0, degrees, 0) * q); }

Vector3 Ahead(const Quaternion& q) { return q * Vector3::Forward(); }

// Draws come from the battle's own generator, so adding, dropping or reordering them changes the
// values that later draws get.
float Draw(float min, float max) { return Actor::Services().Battle->Random().Range(min, max); }

Vector3 FootOf(const Actor& actor) {
  const zarn::engine::Transform* foot = actor.GetActorPartByIndex(kFootLocator);
  return foot ? foot->Position() : actor.GetTransform().Position();
}

}  // namespace

// An index outside the list falls back to the first locked target: with two locked, index 1 gives
// the second, and 5 or -1 the first. Null only when nothing is locked.
Actor* LongRangeSkill::TargetAt(int index) const {
  if (index >= 0 && static_cast<std::size_t>(index) < _lockedTargets.size()) return _lockedTargets[static_cast<std::size_t>(index)];
  return _lockedTargets.empty() ? nullptr : _lockedTargets.front();
}

void LongRangeSkill::Deserialize(const zarn::io::Json& fields) {
  SkillBehaviour::Deserialize(fields);
  // The launch carries the warhead in hand's name: room for the longest.
  _launch.Template.reserve(CurrentWarHead.capacity());
}

void LongRangeSkill::InstantiateWarHead(int explosionFlag, int bulletFlag, int targetFlag) {
  if (CurrentWarHead.empty() || !_attackerActor) return;
  // The launch point and flags are set first because CalculateWarHeadPosition reads them from the
  // members.
  _curLaunchTrans = GetCurrentLaunch();
  _curExplosionFlag = explosionFlag;
  _bulletPosFlag = bulletFlag;
  _targetFlag = targetFlag;
  CalculateWarHeadPosition();
  WarheadLaunch& launch = _launch;
  launch.Template = CurrentWarHead;
  launch.Position = _pos;
  launch.Rotation = _rot;
  launch.Visible = _attackerActor->CanBeRenderer();
  launch.Attacker = _avatar;
  launch.CurrentSkill = _currentSkill;
  launch.LaunchPointTrans = _curLaunchTrans;
  launch.OldTargetPos = _oldPos;
  launch.CalculateRotation = _calculateRotation;
  // Read after the position is calculated, since that step can switch guidance off.
  launch.IsGuidance = IsGuidance;
  launch.ExplosionFlag = _curExplosionFlag;
  launch.AttackTarget = TargetAt(targetFlag);
  Actor::Services().Warheads->Launch(launch);
  // The record outlives this call, so it lets go of the skill here.
  launch.CurrentSkill.reset();
}

void LongRangeSkill::CalculateWarHeadPosition() {
  const Actor* target = TargetAt(_targetFlag);
  const Vector3 t = target ? target->GetTransform().Position() : Vector3();
  const Vector3 a = _avatar ? _avatar->GetTransform().Position() : Vector3();
  if (_currentSkill && _skillItem->NeedFixedBulletPos) {
    // Called even when a launch point supplies the start, because the result is still the aim and
    // the call moves the remembered series forward.
    const RandomBulletPosInfo info = GetRandomBulletPos();
    if (_curLaunchTrans) {
      _pos = _curLaunchTrans->Position();
      _rot = Facing(a, t);
    } else {
      _pos = info.Postion;
      _rot = info.Rotation;
    }
    _oldPos = info.Postion;
    _calculateRotation = info.Rotation;
    IsGuidance = false;
    return;
  }
  if (WarheadOnAttacker) {
    _pos = _oldPos = a;
    IsGuidance = false;
  } else if (_curLaunchTrans) {
    _pos = _curLaunchTrans->Position();
    // Only explosion 0 takes the target's position as the aim; later ones keep the old aim even if
    // the target has moved.
    if (_curExplosionFlag == 0) _oldPos = t;
  } else if (IsGuidance) {
    _pos = t;
  } else if (_curExplosionFlag == 0) {
    _pos = _oldPos = t;
  }  // else the previous warhead's start and aim stay
  _rot = Facing(a, t);
}

LongRangeSkill::RandomBulletPosInfo LongRangeSkill::GetRandomBulletPos() {
  RandomBulletPosInfo info;  // the origin, facing forward, for other kinds
  if (_skillItem->SpecialType == SkillSpecialArgTypes::GamblerBossDice) ConfigPosInfoByDiceRule(info);
  else if (_skillItem->SpecialType == SkillSpecialArgTypes::BulletPosInfo) ConfigPosInfoByRule(info);
  return info;
}

void LongRangeSkill::ConfigPosInfoByRule(RandomBulletPosInfo& info) {
  const SkillItemData& s = *_skillItem;
  const Vector3 f = FootOf(*_attackerActor);
  const float birth = Draw(s.MinRadius, s.MaxRadius);
  const float range = s.IsUseBirthRadius ? birth : Draw(s.MinOffsetRadius, s.MaxOffsetRadius);
  // Drawn on every call, even where the angle goes unused below.
  const float angle = Draw(s.DirectMinDegree, s.DirectMaxDegree);
  const auto target = static_cast<std::size_t>(_targetFlag);
  if (!s.NeedDependLastBullet || (_curExplosionFlag == 0 && _bulletPosFlag == 0)) {
    // Target 0 starts the lists afresh; with targets taken in the order 0, 1, 2, each push below
    // lands at its target's own index.
    if (_targetFlag == 0) {
      _preExplosionPos.clear();
      _preExplosionRadius.clear();
    }
    Quaternion q = Quaternion::Identity();
    if (s.NeedDependAttackerRotation) {
      const Actor* locked = TargetAt(_targetFlag);
      q = Facing(f, locked ? FootOf(*locked) : f);
    }
    q = Turn(q, Draw(s.MinBirthAngle, s.MaxBirthAngle));
    _preBulletPos = f + Ahead(q) * birth;
    _preExplosionPos.push_back(_preBulletPos);
    _preExplosionRadius.push_back(birth);
    _preBulletRadius = birth;
  } else if (_bulletPosFlag == 0) {
    // The data must start a series at target 0; a missing entry starts anew.
    if (target >= _preExplosionPos.size()) {
      _preExplosionPos.resize(target + 1, f);
      _preExplosionRadius.resize(target + 1, 0);
    }
    // Radii add up from the attacker's foot, not from the last explosion: a first radius of 2 and
    // a draw of 1.5 put the next one 3.5 from the foot, in the previous direction turned by the
    // drawn angle.
    _preExplosionRadius[target] += Draw(s.NextExplosionMinRadius, s.NextExplosionMaxRadius);
    _preBulletRadius = _preExplosionRadius[target];
    const Quaternion q = Turn(Facing(f, _preExplosionPos[target]), Draw(s.NextExplosionMinDegree, s.NextExplosionMaxDegree));
    _preBulletPos = f + Ahead(q) * _preBulletRadius;
    _preExplosionPos[target] = _preBulletPos;
  } else {
    // Later bullets continue from the bullet before and leave the explosion lists alone. With
    // bullets at radii 4, 5 and 6, the target's next explosion still builds on 4.
    _preBulletRadius += Draw(s.NextBulletMinRadius, s.NextBulletMaxRadius);
    const Quaternion q = Turn(Facing(f, _preBulletPos), Draw(s.NextBulletMinDegree, s.NextBulletMaxDegree));
    _preBulletPos = f + Ahead(q) * _preBulletRadius;
  }
  const Vector3 p = _preBulletPos;
  if (WarheadOnAttacker) {
    info = {f, Facing(f, p)};
    return;
  }
  // By default the bullet faces back to the foot. A nonzero angle moves the aim off the line from
  // foot to bullet: angle 30 with range 0 aims 1 unit from the foot, 30 degrees off that line. The
  // 1 stands in for 0 because a zero range would put the aim back on the foot and lose the angle.
  Vector3 aim = f;
  if (angle != 0 && !s.BulletNeedRotate) aim = f + Ahead(Turn(Facing(f, p), angle)) * (range != 0 ? range : 1.0f);
  info = {p, Facing(p, aim)};
}

void LongRangeSkill::ConfigPosInfoByDiceRule(RandomBulletPosInfo& info) {
  const Vector3 a = _avatar ? _avatar->GetTransform().Position() : Vector3();
  if (_bulletPosFlag != 0) {
    // Each later bullet turns the previous rotation by one more fan step, so bullet 2 is two steps
    // from bullet 0.
    info = {a, Turn(_preDicePosInfo.Rotation, kDiceFanDegrees)};
  } else {
    Vector3 b = a;
    // DiceBulletPos, when set, takes precedence over the boss behaviour; with neither, the aim
    // stays at the avatar's own position.
    if (DiceBulletPos) b = DiceBulletPos(a);
    else if (auto* gambler = dynamic_cast<GamblerSkillBehaviour*>(BossBehaviour())) b = gambler->GetBulletPos(a);
    info = {a, Facing(a, b)};
  }
  // Saved after each bullet, because the next one turns from it.
  _preDicePosInfo = info;
}

}  // namespace ZarnGamePlay

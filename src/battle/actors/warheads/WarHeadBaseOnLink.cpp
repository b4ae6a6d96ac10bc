#include "battle/actors/warheads/WarHeadBaseOnLink.h"

#include "battle/actors/Actor.h"
#include "battle/actors/warheads/AttackBehaviour.h"
#include "battle/skills/Skill.h"
#include "platform/engine/LineDrawer.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

namespace ZarnGamePlay {

using zarn::engine::Quaternion;
using zarn::engine::SceneObject;
using zarn::engine::Vector3;

namespace {

constexpr int kBodyBone = 2;  // Actor::Locators::Body_Bone

bool Alive(const Actor* a) { return a && !a->IsDead(); }

Vector3 PartPosition(const Actor& a, int part) {
  const zarn::engine::Transform* t = a.GetActorPartByIndex(part);
  return t ? t->Position() : a.GetTransform().Position();
}

}  // namespace

// --- the link

void WarHeadBaseOnLink::Launch() {
  WarHead::Launch();
  if (IsEnded()) return;
  _isLaunching = true;
  SpawnHitMark(_explosion);
  PulseEffect(Target.Get());
  float life = DestroyWarHeadTimePoint;
  if (CurrentSkill && CurrentSkill->Item->IsCanExpedite && CurrentSkill->ExpediteSpeed > 0) life /= CurrentSkill->ExpediteSpeed;
  StartRoutine(TimeToDestroyWarHead(life));
}

zarn::engine::Routine WarHeadBaseOnLink::TimeToDestroyWarHead(float seconds) {
  co_await zarn::engine::WaitSeconds(seconds);
  DestroyCurrentWarHead();
}

void WarHeadBaseOnLink::OnFrame() {
  WarHead::OnFrame();
  if (_isLaunching && !IsEnded()) RefreshWarHeadLinkLength();
}

void WarHeadBaseOnLink::RefreshWarHeadLinkLength() {
  const Actor* target = Target.Get();
  if (!Alive(target) || !Alive(OwnerActor())) {
    DestroyCurrentWarHead();
    return;
  }
  const Vector3 targetPos = PartPosition(*target, _bodyPartFlag);
  const zarn::engine::Transform* launch = LaunchPointTrans();
  const Vector3 from = launch ? launch->Position() : GetTransform().Position();
  _warHeadLength = Vector3::Distance(from, targetPos);
  zarn::engine::Transform& self = GetTransform();
  self.SetPosition(from);
  self.SetLocalScale(Vector3(1, 1, _warHeadLength));
  if (targetPos != from) self.SetRotation(Quaternion::LookRotation(targetPos - from));
}

void WarHeadBaseOnLink::DestroyCurrentWarHead() {
  _isLaunching = false;
  DestoryWarHead(GetTransform().Position(), true, 0);
}

void WarHeadBaseOnLink::ReturnSpawned() {
  _isLaunching = false;
  StoreObject(_explosion.Get(), 0);
  _explosion.Reset();
}

void WarHeadBaseOnLink::OnStopSkillAttack(const std::any*, ZarnNotification::ZarnEventArgs* e) {
  if (!StopSkillAttackMatches(e) || IsEnded()) return;
  DestroyCurrentWarHead();
}

// --- the link passage

void WarHeadBaseOnLinkPassage::Launch() {
  _timer = 0;
  _isLaunching = true;
  WarHead::Launch();
}

void WarHeadBaseOnLinkPassage::DoGSLaunchJob() {
  SpawnHitMark(_explosion);
  RefreshWarheadPosition();
  StartRoutine(TimeToDestroyWarHead());
}

zarn::engine::Routine WarHeadBaseOnLinkPassage::TimeToDestroyWarHead() {
  co_await zarn::engine::WaitSeconds(DestroyWarHeadTimePoint);
  DestoryWarHead(GetTransform().Position(), true, 0);
}

void WarHeadBaseOnLinkPassage::OnFrame() {
  WarHead::OnFrame();
  if (!_isLaunching || IsEnded()) return;
  RefreshWarheadPosition();
  SendCurrentSkillEffect();
}

const std::vector<zarn::engine::LineDrawer*>& WarHeadBaseOnLinkPassage::GetLineRenderer() {
  SceneObject* visual = _attackBehaviour ? _attackBehaviour->WarHeadSceneObject() : nullptr;
  if (!visual) {
    _lineRenders.clear();
    _linesOf.Reset();
  } else if (_linesOf.Get() != visual) {
    _lineRenders = visual->GetComponentsInChildren<zarn::engine::LineDrawer>(true);
    _linesOf = visual;
  }
  return _lineRenders;
}

void WarHeadBaseOnLinkPassage::RefreshWarheadPosition() {
  const Actor* target = Target.Get();
  const Actor* owner = OwnerActor();
  if (!target) return;
  const zarn::engine::Transform* launch = LaunchPointTrans();
  const Vector3 start = launch ? launch->Position() : owner ? PartPosition(*owner, kBodyBone) : GetTransform().Position();
  const Vector3 end = PartPosition(*target, kBodyBone);
  GetTransform().SetPosition(end);
  if (start != end) GetTransform().SetRotation(Quaternion::LookRotation(start - end));
  for (zarn::engine::LineDrawer* line : GetLineRenderer()) line->SetPositions({start, end});
}

void WarHeadBaseOnLinkPassage::SendCurrentSkillEffect() {
  if (!Alive(Target.Get()) || !Alive(OwnerActor())) {
    DestoryWarHead(GetTransform().Position(), false, 0);
    return;
  }
  _timer += zarn::engine::Time::DeltaTime();
  if (_timer < _interval) return;
  _timer = 0;
  if (CurrentSkill) SendCommonEffect(Target.Get());
}

void WarHeadBaseOnLinkPassage::ReturnSpawned() {
  _isLaunching = false;
  StoreObject(_explosion.Get(), 0);
  _explosion.Reset();
  for (zarn::engine::LineDrawer* line : GetLineRenderer()) line->SetPositionCount(0);
}

}  // namespace ZarnGamePlay

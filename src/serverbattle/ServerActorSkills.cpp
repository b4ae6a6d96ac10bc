// The skill side of the server actor: the display of reported skill releases,
// their target changes and the bullets the server fires.
#include "serverbattle/ServerActor.h"

#include "battle/actors/ActorSkillManager.h"
#include "battle/actors/FindAttackTargetsAI.h"
#include "battle/actors/LocatingActor.h"
#include "battle/actors/SkillBehaviour.h"
#include "battle/flow/BattleManager.h"
#include "battle/heroes/Hero.h"
#include "battle/skills/Skill.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "records/StaticConfigManager.h"
#include "shell/CtrlUtilities.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/PoolManager.h"
#include "shell/ZarnEventArgs.h"

namespace ZarnServerBattle {

using zarn::engine::SceneObject;
using zarn::engine::Vector3;
using ZarnGamePlay::ActorList;
using ZarnGamePlay::ActorSkillManager;
using ZarnGamePlay::Skill;
using ZarnGamePlay::SkillBehaviour;
using ZarnGamePlay::SkillReleaseTypes;

namespace {

constexpr int kBulletLaunchBodyPart = 6;

// The pool's scratch list of actors, or a fresh one without a pool.
ActorList BorrowList() {
  // Fills a list a caller can append to; the release path hands it back through ReturnList.
  ZarnGamePlay::PoolManager* pool = ZarnGamePlay::PoolManager::Instance.Get();
  return pool ? pool->GetActorList() : ActorList{};
}

// Takes the list by value, so a caller moves its list in and must not read it afterwards. Without
// a pool the list simply ends here.
void ReturnList(ActorList list) {
  if (ZarnGamePlay::PoolManager* pool = ZarnGamePlay::PoolManager::Instance.Get()) pool->StoreActorList(std::move(list));
}

std::shared_ptr<Skill> FindIn(const ActorSkillManager::SkillTable& table, int id) {
  const auto* found = table.Find(id);
  return found ? *found : nullptr;
}

// Gives null at the first thing missing: the manager, an entry for the id, a first object in that
// entry, or the component on it. Callers therefore need only test the result.
SkillBehaviour* FirstBehaviour(const ActorSkillManager* skills, int skillId) {
  if (!skills) return nullptr;
  const auto found = skills->SkillBehaviours().find(skillId);
  if (found == skills->SkillBehaviours().end() || found->second.empty() || !found->second.front()) return nullptr;
  return found->second.front()->GetComponent<SkillBehaviour>();
}

}  // namespace

// Appends to the list without clearing it: first the actors found by id, then a marker actor for
// each position. An id without an actor adds nothing, so the list can end up shorter than the
// input.
void ServerActor::FillLockedTargets(ActorList& list, const std::vector<int>& ids,
                                    const std::vector<std::vector<float>>& positions) {
  const ZarnGamePlay::BattleManager* coordinator = Coordinator();
  for (const int id : ids) {
    if (Actor* target = coordinator ? coordinator->GetActorByActorId(id) : nullptr) list.push_back(target);
  }
  ZarnGamePlay::FindAttackTargetsAI* search = GetFindAttackTargetsAI();
  for (const std::vector<float>& position : positions) {
    // Only the first two values count, so a {x, z, 0} entry from a release works like {x, z}.
    if (position.size() < 2 || !search) continue;
    if (Actor* marker = search->GetLockTargetByPos(AtOwnHeight(position[0], position[1]))) list.push_back(marker);
  }
}

// Shows one reported release. It resolves the skill's static row and the targets, then takes one
// of several paths: the team soul, a buff skill, the job skill, a skill without an action, or a
// timed skill. Only the job skill and the timed skill reach the shared tail that sets the
// attacking state and starts the wait.
void ServerActor::ReleaseSkill(const Data::ActorReleaseSkillData& data) {
  if (!IsInstantiated() || !Object().ActiveInHierarchy()) return;
  ActorSkillManager* skills = ActorSkillManager::Of(*this);
  try {
    _skillItem = ZarnGamePlay::StaticConfigManager::GetInstance().GetSkillItemByItemID(data.SkillId);
  } catch (const std::exception& e) {
    zarn::engine::Log::Error("server actor {}: skill {} of a release cannot be read ({}); the release is not shown", ActorId,
                             data.SkillId, e.what());
    return;
  }
  ActorList list = BorrowList();
  // Ids are resolved alone first so that the next test sees only them. With ids {7}, no actor 7
  // and one valid position, the release is dropped; with no ids at all, the positions alone are
  // enough.
  FillLockedTargets(list, data.LockedTargets, {});
  if (!data.LockedTargets.empty() && list.empty()) {
    ReturnList(std::move(list));
    return;
  }
  FillLockedTargets(list, {}, data.LockedPositions);
  // Moves the list away, so every use of it has to come before this call, and a path may call it
  // only once.
  const auto done = [&] { ReturnList(std::move(list)); };
  const std::shared_ptr<Skill> skill = skills ? FindIn(skills->Skills(), data.SkillId) : nullptr;

  if (GetHero() && GetHero()->ItemID() == -1) {
    // A team soul performs the skill at once.
    SetLockedTargets(list);
    if (SkillBehaviour* behaviour = skill ? FirstBehaviour(skills, data.SkillId) : nullptr) {
      CurrentSkill = skill;
      skill->ExpediteSpeed = data.ExpediteSpeed;
      std::vector<std::shared_ptr<ZarnGamePlay::SkillCaster>> casters;
      for (Actor* target : GetLockedTargets()) casters.push_back(target->CasterView());
      // The callback captures the skill pointer and the caster list by value, because it may run
      // after this function's locals are gone.
      Actor::Services().Performances->PerformAtOnce(behaviour->Object(), skill, GetLockedTargets(),
                                                    [skill, casters] { skill->SendStartSkillEffect(casters); });
    }
    // A missing skill takes the else branch as well, so listeners still get the skill and actor
    // ids from the notification.
    if (skill && _skillItem->ReleaseType != SkillReleaseTypes::ArtifactSkill) {
      skill->SetToCDState(false);
    } else {
      ZarnNotification::ZarnEventArgs args;
      args.Data().Add(ZarnNotification::ArgKeys::skillId, data.SkillId);
      args.Data().Add(ZarnNotification::ArgKeys::actorId, ActorId);
      ZarnNotification::NotificationCenter::GetInstance().PostNotification(ZarnNotification::Events::SKILL_IS_DISABLE,
                                                                           nullptr, &args);
    }
    return done();
  }

  const SkillReleaseTypes kind = _skillItem->ReleaseType;
  // A buff skill leaves CurrentSkill, the locked targets and the attack wait alone, so it can come
  // in the middle of another attack.
  if (kind == SkillReleaseTypes::BuffSkill) {
    if (const auto buffSkill = skills ? FindIn(skills->BuffSkills(), data.SkillId) : nullptr) {
      buffSkill->OriginationBulletKey = data.OriginationBulletKey;
      skills->ReleaseBuffSkill(buffSkill, &list, data.ExpediteSpeed);
    }
    return done();
  }
  bool jobSkill = false;
  if (kind == SkillReleaseTypes::JobSkill) {
    SetLockedTargets(list);
    // The job skill comes from the manager's own slot, not from a lookup by the reported id.
    // StartNormalAttack is called even when that slot is empty.
    CurrentSkill = skills ? skills->JobSkill() : nullptr;
    if (CurrentSkill) {
      CurrentSkill->OriginationBulletKey = data.OriginationBulletKey;
      CurrentSkill->ExpediteSpeed = data.ExpediteSpeed;
    }
    StartNormalAttack();
    jobSkill = true;
  } else if (!skill) {
    SetLockedTargets(list);
    return done();
  } else if (skill->ActionDuration == 0) {
    skill->SetToCDState(false);
    skill->OriginationBulletKey = data.OriginationBulletKey;
    skills->ReleaseBuffSkill(skill, &list, data.ExpediteSpeed);
    return done();
  } else {
    SetLockedTargets(list);
    CurrentSkill = skill;
    skill->ExpediteSpeed = data.ExpediteSpeed;
    skill->OriginationBulletKey = data.OriginationBulletKey;
  }
  done();
  TurnOnBattleState(Bit::SkillAttacking);
  // The wait of an earlier release must stop first, or it would end this attack at the earlier
  // one's time. Clearing the handle keeps a stale one from being stopped later if no new wait
  // starts.
  if (_waitForSkillAttackEnd) StopRoutine(_waitForSkillAttackEnd);
  _waitForSkillAttackEnd = {};
  if (CurrentSkill && IsActiveAndEnabled()) _waitForSkillAttackEnd = StartRoutine(WaitForSkillAttackEnd(GetSkillReleaseRate(*CurrentSkill)));
  // StartNormalAttack has already begun the job skill, so only a timed skill goes on to the
  // cool-down call and the performance.
  if (jobSkill || !CurrentSkill) return;
  const ZarnGamePlay::BattleManager* coordinator = Coordinator();
  // In PVP this call is left out; without a battle manager it is still made.
  if (!coordinator || coordinator->CurrentBattleType() != ZarnGamePlay::BattleTypes::PVP) CurrentSkill->SetToCDState(false);
  StartPerformingSkill(0);
}

// Runs as a coroutine: after the given time it clears the performing flag and turns on the
// interval state. A new release stops it before that point.
zarn::engine::Routine ServerActor::WaitForSkillAttackEnd(float seconds) {
  co_await zarn::engine::WaitSeconds(seconds);
  _isStartPerforming = false;
  TurnOnBattleState(Bit::InAttackinterval);
}

// Applies only while the behaviour's current skill has the reported id; a change for another skill
// is ignored.
void ServerActor::ChangeCurrentSkillTargets(const Data::ChangeSkillTarget& data) {
  SkillBehaviour* behaviour = CurrentSkillBehaviour();
  if (!behaviour || !behaviour->CurrentSkill() || !behaviour->CurrentSkill()->Item.IsBuilt() ||
      behaviour->CurrentSkill()->Item->ItemID != data.SkillId)
    return;
  ActorList list;
  FillLockedTargets(list, data.LockedTargets, data.LockedPositions);
  SetLockedTargets(list);
  behaviour->SetLockedTargets(GetLockedTargets());
  if (behaviour->CurrentSkill()->Item->IsShuttle) behaviour->ChangeSkillTargets(GetLockedTargets());
}

// Launches one warhead for each reported bullet, using the first behaviour of the skill for
// templates, launch point and guidance.
void ServerActor::InstantiateBullets(const Data::BulletData& data) {
  ActorSkillManager* skills = ActorSkillManager::Of(*this);
  SkillBehaviour* behaviour = FirstBehaviour(skills, data.SkillId);
  if (!behaviour || behaviour->WarHeadTemplates.empty()) return;
  const auto& templates = behaviour->WarHeadTemplates;
  // Drawn once per report, so all its bullets share one template.
  const std::string& url = templates[static_cast<std::size_t>(
      Actor::Services().Battle->Random().Range(0, static_cast<int>(templates.size())))];
  // The manager cannot be null here, since FirstBehaviour gives null without one. The job skill is
  // the last resort, whatever id was reported.
  std::shared_ptr<Skill> skill = FindIn(skills->Skills(), data.SkillId);
  if (!skill) skill = FindIn(skills->BuffSkills(), data.SkillId);
  if (!skill) skill = skills->JobSkill();
  const bool reverse = skill && skill->Item.IsBuilt() && skill->Item->ReverseBulletPos;
  const ZarnGamePlay::BattleManager* coordinator = Coordinator();
  // The five lists run in parallel, one index per bullet; the shortest sets the count so that no
  // index runs past an end.
  const std::size_t count = std::min({data.Pos.size(), data.Direct.size(), data.RotateType.size(), data.Revolution.size(),
                                      data.BulletKey.size()});
  for (std::size_t i = 0; i < count; ++i) {
    Vector3 launch = data.Pos[i];
    if (behaviour->WarheadOnAttacker) {
      if (const zarn::engine::Transform* part = GetActorPartByIndex(kBulletLaunchBodyPart)) launch = part->Position();
    }
    // A reversed bullet swaps its ends: it appears at the reported target position, and its target
    // becomes a marker at the launch point.
    const Vector3 spawn = reverse ? data.TargetPos : launch;
    Actor* target = nullptr;
    ZarnGamePlay::FindAttackTargetsAI* search = GetFindAttackTargetsAI();
    if (reverse) {
      target = search ? search->GetLockTargetByPos(launch) : nullptr;
    } else {
      target = coordinator ? coordinator->GetActorByActorId(data.TargetActorId) : nullptr;
      // -1 is the record's default when the report gave no actor id, so only then does the
      // position stand in. Any other id without an actor leaves the target null.
      if (!target && data.TargetActorId == -1 && search) target = search->GetLockTargetByPos(data.TargetPos);
    }
    ZarnGamePlay::WarheadLaunch bullet;
    bullet.Template = url;
    bullet.Position = spawn;
    bullet.Rotation = ZarnAux::CtrlUtilities::LookRotationForXZ(data.Direct[i], spawn);
    bullet.Visible = !IsAlliance || Actor::Services().Battle->CanRendererAlliance();
    // Without an attacker on the behaviour, this actor's own object is named as the attacker.
    bullet.Attacker = behaviour->Attacker() ? &behaviour->Attacker()->Object() : &Object();
    bullet.CurrentSkill = skill;
    bullet.LaunchPointTrans = behaviour->LaunchPointTrans;
    bullet.OldTargetPos = spawn;
    bullet.IsGuidance = behaviour->IsGuidance;
    bullet.AttackTarget = target;
    bullet.ServerBullet = true;
    bullet.BulletKey = data.BulletKey[i];
    bullet.RotateValueInServer = data.RotateType[i];
    bullet.RevolutionValueInServer = data.Revolution[i];
    Actor::Services().Warheads->Launch(bullet);
  }
}

}  // namespace ZarnServerBattle

// The rows that act on the carrier's body and place, call new actors into the
// battle and drive the battle's presentation: forced moves, charge, teleport,
// knock-back and transfers, summons and traps, the avatar's looks, falling
// and dying, the widgets over the actor and the battle HUD, story lines, the
// survival score, voice lines, locked skill-effect targets and the turn of
// ray bullets. The work itself is the actor's (BuffCarrier) and the battle's
// (BuffBattleServices); these handlers decide what to ask and when.
#include "battle/heroes/buffs/SingleBuff.h"

#include "battle/heroes/Hero.h"
#include "battle/heroes/buffs/BuffBattleServices.h"
#include "battle/heroes/buffs/BuffCarrier.h"
#include "battle/heroes/buffs/BuffManager.h"
#include "battle/heroes/buffs/EffectRowValues.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Random.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/ZarnEventArgs.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace ZarnGamePlay {
namespace {

using zarn::engine::Quaternion;
using zarn::engine::Vector3;
using ZarnNotification::ArgKeys;
using ZarnNotification::Events;
using ZarnNotification::NotificationCenter;
using ZarnNotification::ZarnEventArgs;

BuffBattleServices& Services() { return BuffManager::BattleServices(); }

// Actor.InCheckPointBattleState bits the rows use.
constexpr int kNormalAttacking = 64;
constexpr int kSkillAttacking = 128;
constexpr int kMovingToTargetPosition = 1024;
// ActorType codes.
constexpr int kHeroType = 1;    // ActorType.Actor
constexpr int kSummonType = 2;  // ActorType.Summon

constexpr float kScaleTweenSeconds = 0.5f;

// Who the move rows 540 and 550 may move: in a client battle a summon or an
// "Alliance" or "Npc" actor; in the server-driven battle every carrier.
bool MayBeMoved(const BuffCarrier& carrier) {
  if (!Services().IsClientBattle()) return true;
  return carrier.ActorTypeCode() == kSummonType || carrier.CompareTag("Alliance") || carrier.CompareTag("Npc");
}

// Who may circle its target by 535: "Alliance" or "Npc" actors, and summons of the enemy side.
bool MayCircle(const BuffCarrier& carrier) {
  if (carrier.CompareTag("Alliance") || carrier.CompareTag("Npc")) return true;
  if (carrier.ActorTypeCode() != kSummonType) return false;
  const auto hero = carrier.GetHero();
  return hero && hero->Side == BattleSide::Enemy;
}

Vector3 Turned(const Vector3& direction, float degrees) { return Quaternion::AngleAxis(degrees, Vector3::Up()) * direction; }

}  // namespace

// --- forced moves

void SingleBuff::HandleNPCMove(const EffectRow& row, bool isAdd) {
  if (!_actor || !MayCircle(*_actor)) return;
  if (isAdd) {
    _buffManager->Moving_Around_Target_Counter += 1;
    _actor->StartAroundTargetBySpeed(static_cast<float>(RowInt(row, 1)) * RowFloat(row, 2));
    return;
  }
  if (!_isChangeLayer) {
    _actor->StopAroundTarget();
    if (!_actor->IsTurnedOn(kNormalAttacking) && !_actor->IsTurnedOn(kSkillAttacking)) _actor->AdjustActorBehaviour();
  }
  _buffManager->Moving_Around_Target_Counter -= 1;
}

void SingleBuff::HandleMoveToTargetPos(const EffectRow& row, bool isAdd) {
  if (!_actor || !MayBeMoved(*_actor)) return;
  if (!isAdd) {
    _actor->TurnOffBattleState(kMovingToTargetPosition);
    return;
  }
  Vector3 direction = Vector3::Forward();
  if (RowInt(row, 1) != 0) {
    if (const BuffCarrier* boss = Services().CurrentBoss()) {
      const Vector3 toBoss = boss->Position() - _actor->Position();
      if (toBoss.SqrMagnitude() > 0) direction = toBoss.Normalized();
    }
  }
  _actor->SetMoveToTargetPos(_actor->Position() + Turned(direction, RowFloat(row, 2)) * RowFloat(row, 3));
  _actor->TurnOnBattleState(kMovingToTargetPosition);
  _buffManager->Moving_To_Target_Pos_Counter += 1;
}

void SingleBuff::HandleMoveWithinBounds(const EffectRow& row, bool isAdd) {
  if (!_actor || !MayBeMoved(*_actor)) return;
  if (!isAdd) {
    _actor->TurnOffBattleState(kMovingToTargetPosition);
    return;
  }
  auto& random = zarn::engine::Random::Simulation();
  const float angle = random.Range(0.0f, 360.0f);
  const float distance = random.Range(0.0f, RowFloat(row, 1));
  _actor->SetMoveToTargetPos(_actorStartWorkPos + Turned(Vector3::Forward(), angle) * distance);
  _actor->TurnOnBattleState(kMovingToTargetPosition);
}

// --- charge, teleport, knock-back, transfers

// A charge without a living locked target does not start; its buff ends at once.
void SingleBuff::HandleChargeEffect(const EffectRow&) {
  if (_actor && !_actor->SetActorToCharge(_buffKey)) StopWork();
}

void SingleBuff::HandleTelesportEffect(const EffectRow& row) {
  if (_actor) _actor->SetActorToTeleSport(RowFloat(row, 1), _attacker);
}

void SingleBuff::HandleBeatBackEffect(const EffectRow& row) {
  if (_actor) _actor->SetActorBeatBackState(RowFloat(row, 1));
}

void SingleBuff::HandleTransferSingle(const EffectRow& row) {
  if (!_actor) return;
  Services().TransferSingle(RowInt(row, 1), RowFloat(row, 2), _actor->Node());
  _actor->NotifySingleEffectCheckSelf();
  _actor->ForcetRefreshDefaultAttackTarget();
  _actor->SetInTeamFormation(false);
}

void SingleBuff::HandleTransferTeam(const EffectRow& row) {
  BuffBattleServices& services = Services();
  for (BuffCarrier* member : services.PlayerTeam()) {
    if (!member || member->IsDead() || member->ActorTypeCode() != kHeroType) continue;
    services.TransferSingle(RowInt(row, 1), RowFloat(row, 2), member->Node());
    member->NotifySingleEffectCheckSelf();
    member->ForcetRefreshDefaultAttackTarget();
  }
  services.TransferSingle(RowInt(row, 1), RowFloat(row, 2), services.TeamCenterLocator());
  services.UpdateCameraForTransfer();
}

// --- summons and traps

void SingleBuff::HandleSummonActorEffect(const EffectRow& row) {
  Services().InstantiateSummonTeam(_attacker, _actor, row, _warHeadPos, SkillLevel(), false);
}

void SingleBuff::HandleBronActor(const EffectRow& row) {
  Services().InstantiateSummonTeam(_attacker, _actor, row, _warHeadPos, SkillLevel(), true);
}

void SingleBuff::HandleSummonTrapEffect(const EffectRow& row) { Services().InstantiateSummonTrap(_attacker, _warHeadPos, row); }

// --- looks, fall and death

void SingleBuff::HandleChangeActorStage(const EffectRow& row, int) {
  if (_actor) _actor->SetAvatarStage(RowInt(row, 1));
}

void SingleBuff::HandleChangeAavatar(const EffectRow& row, bool isAdd) {
  if (_actor) _actor->ChangeActorAvatar(isAdd ? RowInt(row, 1) : 0);
}

void SingleBuff::HandleChangeAvatarScale(const EffectRow& row, bool isAdd) {
  if (!_actor || !_actor->HasAvatar()) return;
  // The factor per layer to the power of the layer count: an undo takes back
  // exactly what the application of the same layer count gave.
  float factor = std::pow(RowFloat(row, 1), static_cast<float>(_layerCount));
  if (!std::isfinite(factor) || factor == 0) return;
  Vector3 from = _actor->OldLocalScale();
  if (!isAdd) {
    factor = 1.0f / factor;
  } else if (_isChangeLayer) {
    from = _actor->AvatarLocalScale();
  }
  _actor->ChangeAvatarScale(factor);
  _actor->TweenAvatarScale(from, _actor->OldLocalScale(), kScaleTweenSeconds);
}

void SingleBuff::HandleChangeColor(const EffectRow& row, bool isAdd) {
  if (!_actor) return;
  const bool withEffect = row.size() > 2;
  if (isAdd) {
    _actor->ChangeActorColor(RowInt(row, 1));
    if (withEffect) _actor->ChangeActorSpecialEffect(RowInt(row, 2));
  } else {
    _actor->ResetActorColor();
    if (withEffect) _actor->ResetSpecialEffect();
  }
}

void SingleBuff::HandlePlayDeadFXToggle(const EffectRow& row) {
  if (_actor) _actor->SetIsDisplayDeadFx(RowInt(row, 1) == 1);
}

void SingleBuff::HandleUseAttackRangeInModeB(const EffectRow& row) {
  if (_actor) _actor->SetUseAttackRangeInModeB(RowInt(row, 1) == 1);
}

void SingleBuff::HandleActorDrop(const EffectRow&, int) {
  if (_actor) _actor->SetActorDrop();
}

void SingleBuff::HandleActorToBeDie(const EffectRow&, int) {
  if (_actor) _actor->SetActorToDead();
}

// --- widgets and the battle HUD

void SingleBuff::HandleChatBubble(const EffectRow& row, bool isAdd) {
  if (!_actor) return;
  if (isAdd) {
    _actor->ShowChatBubble(Services().LocaleText("chat_bubble_" + std::to_string(RowInt(row, 2))), RowInt(row, 1) == 1);
  } else {
    _actor->DisableChatBubble();
  }
}

// The bar stays hidden after the end as well; a later 554 shows it.
void SingleBuff::HandleHideHpBar(const EffectRow&, bool) {
  if (_actor) (void)_actor->SetStatusBarAlpha(0);
}

void SingleBuff::HandleShowHpBarAndFloating(const EffectRow&, bool) {
  if (!_actor) return;
  (void)_actor->SetStatusBarAlpha(1);
  (void)_actor->SetNumberFloatingAlpha(1);
}

void SingleBuff::HandleBeMarked(const EffectRow& row, bool isAdd) { (void)Services().SetMarkdeEffect(isAdd, RowInt(row, 1)); }

void SingleBuff::HandleClearEnergyBall(const EffectRow&, int) { Services().ClearEnergyBall(); }

void SingleBuff::HandleShowEnergyBall(const EffectRow& row, int) { Services().ConfigEnergyBallContainer(RowInt(row, 1)); }

void SingleBuff::HandleItemFlyToUI(const EffectRow& row, int) {
  for (std::size_t i = 1; i < row.size(); ++i) Services().FlyToUIByTypeID(RowInt(row, i), _warHeadPos);
}

void SingleBuff::HandlePlayViolentEffect(const EffectRow&, bool isAdd) {
  if (!isAdd) return;  // the panel stays when the buff ends
  Services().ShowTipPanel("AllianceBossViolentEffectPanel");
  Services().NotifyScripts(83);
}

// --- battle flow and sound

void SingleBuff::HandleTriggerStoryLineEffect(const EffectRow& row) { Services().ExcuteStoryLine(RowInt(row, 1)); }

void SingleBuff::HandleChangeBattleSurvivalScore(const EffectRow& row) {
  Services().SubtractBattleSurvivalScore(RowFloat(row, 1));
}

void SingleBuff::HandlePalyAudio(const EffectRow& row) { Services().PlayActorDubById(RowInt(row, 1)); }

// --- locked skill-effect targets, ray bullets

void SingleBuff::HandleLockedTarget(const EffectRow& row, bool isAdd) {
  auto* locked = Services().LockedSkillEffectTargets();
  if (!locked || !_actor) return;
  for (std::size_t i = 1; i < row.size(); ++i) {
    const int effectId = RowInt(row, i);
    if (isAdd) {
      // Listed once per buff that locks it, so it stays locked until the
      // last of them ends (each buff undoes its row once).
      (*locked)[effectId].push_back(_actor);
      continue;
    }
    const auto found = locked->find(effectId);
    if (found == locked->end()) continue;
    auto& list = found->second;
    if (const auto at = std::find(list.begin(), list.end(), _actor); at != list.end()) list.erase(at);
    if (list.empty()) locked->erase(found);
  }
}

void SingleBuff::HandleRotationBulletAngle(const EffectRow& row) {
  if (!_actor) return;
  ZarnEventArgs e;
  e.Data().Add(ArgKeys::actorId, _actor->ActorId());
  e.Data().Add(ArgKeys::angle, RowFloat(row, 1));
  e.Data().Add(ArgKeys::duration, RowFloat(row, 2));
  NotificationCenter::GetInstance().PostNotification(Events::ROTATE_BULLET_BASE_ANGLE, nullptr, &e);
}

}  // namespace ZarnGamePlay

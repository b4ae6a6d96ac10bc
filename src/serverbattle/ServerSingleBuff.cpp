/*
 * Applies what the server reports about a buff to the unit that carries it, choosing by effect
 * code which rows take effect. Both entry points, one for the record's rows and one for a report's
 * rows, first resolve the carrier into _serverActor and then send each row through the code table
 * to a handler. Handlers read that pointer rather than looking the unit up, so they depend on an
 * entry point having run. Several of them change state that outlives the mirror: the hero's
 * shield, the team attributes, the buff manager's circling counter and the alliance's moving
 * state. State rows therefore need an undo call with the same row values that started them.
 */
#include "serverbattle/ServerSingleBuff.h"

#include "battle/actors/ActorBuffCarrier.h"
#include "battle/actors/ActorServices.h"
#include "battle/actors/ActorSkillManager.h"
#include "battle/flow/BattleManager.h"
#include "battle/heroes/HeroAttributes.h"
#include "battle/heroes/buffs/BuffBattleServices.h"
#include "battle/heroes/buffs/BuffManager.h"
#include "battle/heroes/buffs/EffectRowValues.h"
#include "battle/hud/BattleMainUI.h"
#include "battle/hud/BattlePanelLink.h"
#include "battle/hud/ItemFlyToUIController.h"
#include "battle/skills/Skill.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "serverbattle/ServerActor.h"
#include "serverbattle/ServerBattleManager.h"
#include "serverbattle/ServerBattleServices.h"
#include "serverbattle/ServerHero.h"
#include "serverbattle/ServerUnitActions.h"
#include "shell/CtrlUtilities.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"

#include <algorithm>

namespace ZarnGamePlay {

using zarn::engine::Vector3;
using ZarnServerBattle::ServerActor;
using ZarnServerBattle::ServerBattleManager;

namespace {

// This timing code is absent from the add path's list below, so only an effect report brings it
// in, with isAdd set to true.
constexpr int kMoveWithinBounds = 550;
constexpr int kFirstFlyingItem = 3;  // item-flight rows list item types from element 3

BattleManager* Coordinator() { return BattleManager::Instance.Get(); }

Actor* ActorById(int actorId) {
  const BattleManager* coordinator = Coordinator();
  return coordinator ? coordinator->GetActorByActorId(actorId) : nullptr;
}

// Without a manager this gives 0, so an ownership test then matches only a unit whose owner id is
// 0.
int PlayerUid() {
  const ServerBattleManager* manager = ServerBattleManager::Instance.Get();
  return manager ? manager->Services().PlayerUid() : 0;
}

float LocatorHeight(const BattleManager& coordinator) {
  return coordinator.TeamCenterLocator ? coordinator.TeamCenterLocator->GetTransform().Position().y : 0.0f;
}

// `transform` turns on the ground plane to face the boss.
void FaceBoss(zarn::engine::Transform& transform) {
  const BattleManager* coordinator = Coordinator();
  const zarn::engine::SceneObject* boss = coordinator ? coordinator->CurrentBoss() : nullptr;
  // The direction is taken from the transform's present position, so callers move it before
  // turning it. Without a boss the rotation stays as it was.
  if (boss)
    transform.SetRotation(ZarnAux::CtrlUtilities::LookRotationForXZ(boss->GetTransform().Position(), transform.Position()));
}

}  // namespace

bool ServerSingleBuff::IsMirroredTimingCode(int code) noexcept {
  // One list decides both the start and the undo of a timing row, so a code added or removed here
  // changes both together and the pair stays balanced. The search is linear, so the order of the
  // codes does not matter.
  static constexpr int kCodes[] = {501, 522, 524, 525, 531, 532, 535, 536, 537, 539, 540, 542, 552, 553, 554, 556};
  return std::ranges::find(kCodes, code) != std::end(kCodes);
}

bool ServerSingleBuff::IsMirroredDirectCode(int code) noexcept {
  // The gaps between the ranges count: 127 and 129 are applied, while 128 matches no part of the
  // test and its row is dropped.
  return (code >= 101 && code <= 109) || code == 117 || code == 119 || code == 120 || code == 126 || code == 127 ||
         (code >= 129 && code <= 136) || code == 141;
}

bool ServerSingleBuff::IsMirroredSpecialCode(int code) noexcept {
  return code == 703 || code == 709 || code == 711 || code == 712 || code == 715 || code == 716;
}

void ServerSingleBuff::ResetMirror() { ResetData(true); }

void ServerSingleBuff::TakeServerActor() {
  // The cast yields null both for a carrier of another class and for no carrier at all, so one
  // null test in a handler covers both.
  _serverActor = dynamic_cast<ServerActor*>(ActorBuffCarrier::ActorOf(Actor()));
}

// --- the add path

void ServerSingleBuff::HandleBuffEffects(bool isAdd) {
  TakeServerActor();
  if (isAdd) ShowBuffIcon();
  const EffectRows& rows = GetBuffItem()->Effects;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const EffectRow& row = rows[i];
    const int code = EffectCodeOf(row);
    BuffTypes category = BuffTypes::None;
    // A code the table does not know skips only its own row; the rows after it are still handled.
    if (!BuffTypeDic::TryGetBuffType(code, category)) continue;
    switch (category) {
      case BuffTypes::AbnormalType:
      case BuffTypes::GainType:
        HandleAbnormalBuffEffect(row, isAdd);
        // Runs after the row has been applied, because it asks the buff manager whether the unit
        // can still move and has to see the new state.
        HandleActorAroundMoveState(isAdd);
        break;
      case BuffTypes::TimingType:
        if (IsMirroredTimingCode(code)) HandleTimingBuffEffect(row, isAdd, static_cast<int>(i));
        break;
      default: break;
    }
  }
}

void ServerSingleBuff::HandleActorAroundMoveState(bool isAdd) {
  BuffManager* manager = GetBuffManager();
  // Only the start of a row can stop the circling. Undoing one does not resume it here.
  if (isAdd && _serverActor && manager && manager->CanNotMove()) _serverActor->StopAroundTarget();
}

// --- the effect path

void ServerSingleBuff::HandleDirectBuffEffect(const EffectRows& effectValue) {
  TakeServerActor();
  ShowBuffEffectFloating();
  for (std::size_t i = 0; i < effectValue.size(); ++i) {
    const EffectRow& row = effectValue[i];
    const int code = EffectCodeOf(row);
    BuffTypes category = BuffTypes::None;
    if (code <= 0 || !BuffTypeDic::TryGetBuffType(code, category)) continue;
    const int index = static_cast<int>(i);
    switch (category) {
      case BuffTypes::DirectType:
        // The qualified name selects the client buff's handler for a single row, not this class's
        // overload for a whole list. Virtual handlers called from there still resolve to the
        // overrides in this class.
        if (IsMirroredDirectCode(code)) SingleBuff::HandleDirectBuffEffect(row, index);
        break;
      case BuffTypes::TimingType:
        if (code == kMoveWithinBounds) HandleTimingBuffEffect(row, true, index);
        break;
      // The flag and the index are ignored by this class's version, which overwrites values
      // instead of adding to them, so there is nothing to undo later.
      case BuffTypes::AttributeType: HandleAttributeBuffEffect(row, false, index); break;
      case BuffTypes::SpecialType:
        if (IsMirroredSpecialCode(code)) HandleSpecialBuffEffect(row);
        break;
      default: break;
    }
  }
}

void ServerSingleBuff::HandleAttributeBuffEffect(const EffectRow& row, bool, int) {
  if (!_serverActor || RowInt(row, 1) != static_cast<int>(HeroAttributes::MaxHp)) return;
  ZarnGamePlay::Actor& unit = *_serverActor;
  ZarnServerBattle::ServerHero* hero = _serverActor->GetServerHero();
  if (!hero) return;
  // The maximum goes in first, so anything that reads MaxHP while the health is being set already
  // sees the new one. A row with 5000 in element 2 and 3200 in element 3 sets a maximum of 5000
  // and then a health of 3200.
  hero->SetMaxHP(RowFloat(row, 2));
  hero->SetHP(RowFloat(row, 3));
  if (ZarnGamePlay::Actor::Services().Hud->HasStatusInfoBar(unit)) unit.SetHpProgressValue();
}

void ServerSingleBuff::DoChangeSkillCDJob(const EffectRow& row) {
  if (!_serverActor) return;
  const ActorSkillManager* skills = ActorSkillManager::Of(*_serverActor);
  // Find returns a pointer to the table's entry, and that entry may itself be empty, hence the two
  // tests before the skill is used.
  const auto* skill = skills ? skills->AllSkills().Find(RowInt(row, 1)) : nullptr;
  // The skill counts in seconds: a row value of 1500 is passed on as 1.5.
  if (skill && *skill) (*skill)->ChangeSkillLeftCD(RowFloat(row, 2) / 1000.0f);
}

// --- the server versions of the handlers

void ServerSingleBuff::HandleDamageEffect(const EffectRow& row, int) {
  if (!_serverActor) return;
  // The amounts are passed on as reported, with nothing computed here. Element 0, the effect code
  // itself, doubles as the effect type, and the attacker can be null when no battle manager
  // exists.
  _serverActor->GetDamage(RowFloat(row, 2), RowFloat(row, 3), ActorById(AttackerActorId),
                          static_cast<DamageResultTypes>(RowInt(row, 1)), static_cast<BuffEffectType>(RowInt(row, 0)));
}

void ServerSingleBuff::HandleSkillInterrupt(const EffectRow&, int) {
  if (!_serverActor || !_serverActor->CurrentSkill) return;
  // The count is lowered before the interruption runs, so it reaches the skill being interrupted
  // whatever the next call does to CurrentSkill.
  _serverActor->CurrentSkill->AddInterruptCount(-1);
  _serverActor->GetSkillInterrupted();
}

void ServerSingleBuff::HandleCKLEffect(const EffectRow& row, int) {
  // The value is replaced, not added to, so the same report arriving twice has the effect of one.
  if (_serverActor && _serverActor->GetHero()) _serverActor->GetHero()->CKLValue = RowFloat(row, 1);
}

// Three codes share one path, because whichever of them arrives, the row names one skill and the
// change to its cool-down.
void ServerSingleBuff::HandleResetSkillCD(const EffectRow& row, int) { DoChangeSkillCDJob(row); }
void ServerSingleBuff::HandleChangeSkillCD(const EffectRow& row, int) { DoChangeSkillCDJob(row); }
void ServerSingleBuff::HandleChangeSkillCDByType(const EffectRow& row, int) { DoChangeSkillCDJob(row); }

void ServerSingleBuff::HandleChangeActorStage(const EffectRow& row, int) {
  if (_serverActor) _serverActor->SetAvatarStage(RowInt(row, 1));
}

void ServerSingleBuff::HandleActorDrop(const EffectRow&, int) {
  if (_serverActor) _serverActor->SetActorDrop();
}

void ServerSingleBuff::HandleItemFlyToUI(const EffectRow& row, int) {
  const BattleManager* coordinator = Coordinator();
  if (!coordinator) return;
  const Vector3 start(RowFloat(row, 1), LocatorHeight(*coordinator), RowFloat(row, 2));
  // Each further element launches one item. A row {code, 4, 7, 11, 12} sends types 11 and 12 from
  // x 4, z 7 at the locator's height; a row of three elements or fewer sends none.
  for (std::size_t k = kFirstFlyingItem; k < row.size(); ++k)
    ZarnGameUI::ItemFlyToUIController::FlyToUIByTypeID(RowInt(row, k), start);
}

// The shield's amount comes with the shield reports; the buff sets its kinds
// and, when it ends, empties it.
void ServerSingleBuff::HandleShieldEffect(const EffectRow& row, bool isAdd) {
  if (!_serverActor || !_serverActor->GetHero()) return;
  Hero::ShieldDataStruct& shield = _serverActor->GetHero()->ShieldData;
  if (isAdd) {
    shield.ShieldType = RowInt(row, 6);
    shield.DamageType = RowInt(row, 7);
  } else {
    // Only the amount is cleared. The two kinds keep their last values until another shield row
    // sets them.
    shield.ShieldValue = 0;
  }
  _serverActor->SetProgressValue();
}

void ServerSingleBuff::HandleChangeTeamAttributes(const EffectRow& row, bool isAdd) {
  BattleManager* coordinator = Coordinator();
  // The team attributes belong to the local player's team, so a buff on another player's unit or
  // on the enemy side must not reach them.
  if (!_serverActor || !coordinator || _serverActor->Side != BattleSide::Player || _serverActor->OwnerUID() != PlayerUid())
    return;
  const int k = RowInt(row, 1);
  std::vector<float>& team = coordinator->TeamBuffAffectAttributes;
  // The index comes from row data, so it is checked against the table before use; a bad one is
  // logged and changes nothing.
  if (k < 0 || static_cast<std::size_t>(k) >= team.size()) {
    zarn::engine::Log::Error("server buff {}: team attribute {} does not exist", GetBuffItem()->ItemID, RowValue(row, 1));
    return;
  }
  // Level 1 gives the base value and each further level adds element 3: at level 3 with base 10
  // and step 2 the value is 2 * 2 + 10 = 14. The undo computes it again, so BuffLevel must be the
  // same as at the start for the total to return to where it was.
  const float value = static_cast<float>(BuffLevel - 1) * RowFloat(row, 3) + RowFloat(row, 2);
  team[static_cast<std::size_t>(k)] += isAdd ? value : -value;
  // Posted after the total has changed, so listeners that recompute their speed read the new
  // value. Other indices post nothing.
  if (k >= 1 && k <= 3)
    ZarnNotification::NotificationCenter::GetInstance().PostNotification(ZarnNotification::Events::REFRESH_TEAM_MOVE_SPEED);
}

void ServerSingleBuff::HandleNPCMove(const EffectRow& row, bool isAdd) {
  BuffManager* manager = GetBuffManager();
  if (!_serverActor || !manager) return;
  ServerActor& unit = *_serverActor;
  if (isAdd) {
    const BattleManager* coordinator = Coordinator();
    if (const zarn::engine::SceneObject* boss = coordinator ? coordinator->CurrentBoss() : nullptr)
      unit.RecordPosInfoToCenter(boss->GetTransform().Position());
    // Counts the circling buffs now on the unit, since several can overlap.
    ++manager->Moving_Around_Target_Counter;
    // Element 1 gives the sign and element 2 the size: -1 and 30 make a speed of -30.
    unit.MoveAroundBuffDirection = static_cast<float>(RowInt(row, 1)) * RowFloat(row, 2);
    unit.BuffCirclesBoss = true;
    unit.StartAroundTargetBySpeed(unit.MoveAroundBuffDirection);
  } else {
    // Held at zero, because an undo without a matching start would otherwise leave a negative
    // count that swallows the next start. The flag below stays set while another circling buff is
    // still counted.
    manager->Moving_Around_Target_Counter = std::max(0, manager->Moving_Around_Target_Counter - 1);
    unit.BuffCirclesBoss = manager->Moving_Around_Target_Counter > 0;
    unit.StopAroundTarget();
  }
}

void ServerSingleBuff::HandleMoveWithinBounds(const EffectRow& row, bool isAdd) {
  if (!_serverActor) return;
  if (isAdd) {
    // The row has only ground coordinates, so the height is 0. The target is stored before the
    // state is turned on, so movement never begins towards an old one.
    _serverActor->MoveToTargetPos = Vector3(RowFloat(row, 1), 0, RowFloat(row, 2));
    _serverActor->BuffMovesToTarget = true;
    _serverActor->TurnOnBattleState(ServerActor::Bit::MovingToTargetPosition);
  } else {
    _serverActor->TurnOffBattleState(ServerActor::Bit::MovingToTargetPosition);
  }
}

void ServerSingleBuff::HandleBeMarked(const EffectRow& row, bool isAdd) {
  BattleManager* coordinator = Coordinator();
  // Element 1 or 2 is read below depending on the owner, so a shorter row is refused.
  if (!_serverActor || !coordinator || row.size() < 3) return;
  ZarnGameUI::BattleMainUI* panel = ZarnGameUI::BattlePanelLink::PanelOf(*coordinator);
  if (!panel) return;
  const bool own = _serverActor->OwnerUID() == PlayerUid();
  // For a row {code, 5, 8} the panel gets 5 when the unit is the local player's and 8 when it is
  // someone else's.
  panel->SetMarkdeEffect(isAdd, RowInt(row, own ? 1 : 2));
}

void ServerSingleBuff::HandleTelesportEffect(const EffectRow& row) {
  if (_serverActor) _serverActor->SetActorToTeleSport(row, ActorById(AttackerActorId));
}

void ServerSingleBuff::HandleTransferSingle(const EffectRow& row) {
  ServerBattleManager* manager = ServerBattleManager::Instance.Get();
  if (!_serverActor || !manager) return;
  zarn::engine::Transform& transform = _serverActor->GetTransform();
  const Vector3 to = manager->CalculateBattlePosition(RowFloat(row, 1), RowFloat(row, 2));
  // The row says nothing about height, so the unit keeps its own. The turn towards the boss
  // follows the move, because it is worked out from the new place.
  transform.SetPosition(Vector3(to.x, transform.Position().y, to.z));
  FaceBoss(transform);
}

void ServerSingleBuff::HandleTransferTeam(const EffectRow& row) {
  ServerBattleManager* manager = ServerBattleManager::Instance.Get();
  BattleManager* coordinator = Coordinator();
  if (!_serverActor || !manager || !coordinator || !manager->AllianceMovingState) return;
  const int owner = _serverActor->OwnerUID();
  const auto team = manager->AllianceMovingState->find(owner);
  if (team == manager->AllianceMovingState->end()) return;
  // A reference, so the writes below land in the shared moving state, which the team soul also
  // follows in battle mode B.
  auto& state = team->second;
  state.ServerPosX = RowFloat(row, 1);
  state.ServerPosZ = RowFloat(row, 2);
  state.Pos = Vector3(state.ServerPosX, state.Pos.y, state.ServerPosZ);
  // Another player's team has no part in the local locator or camera, so only its units are
  // placed.
  if (owner != PlayerUid() || !coordinator->TeamCenterLocator) {
    ZarnServerBattle::ServerUnitActions::AdjustActorPosition(*manager, owner);
    return;
  }
  zarn::engine::Transform& locator = coordinator->TeamCenterLocator->GetTransform();
  locator.SetPosition(state.Pos);
  FaceBoss(locator);
  // The units are placed once the locator has both its new place and its new rotation, and the
  // camera is updated last, when everything stands where it should.
  ZarnServerBattle::ServerUnitActions::AdjustActorPosition(*manager, owner);
  BuffManager::BattleServices().UpdateCameraForTransfer();
}

}  // namespace ZarnGamePlay

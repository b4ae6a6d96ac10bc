// The abnormal and gain states a buff puts on its carrier, the interruptions
// of its skill and the rows that control how it is targeted.
#include "battle/heroes/buffs/BuffBattleServices.h"
#include "battle/heroes/buffs/BuffCarrier.h"
#include "battle/heroes/buffs/BuffManager.h"
#include "battle/heroes/buffs/SingleBuff.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/ZarnEventArgs.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string_view>

namespace ZarnGamePlay {
namespace {

using ZarnNotification::ArgKeys;
using ZarnNotification::Events;
using ZarnNotification::NotificationCenter;
using ZarnNotification::ZarnEventArgs;

BuffBattleServices& Services() { return BuffManager::BattleServices(); }

// Material presets of the frozen and the petrified look.
constexpr int kFrozenPreset = 14;
constexpr int kPetrifiedPreset = 12;
// Handed to AddAbnormalState by the stun, sleep and soar-in-air handlers; the other handlers that
// refresh the actor's state pass kNoAction.
const std::string kStunAction = "BeStun";
const std::string kNoAction;

// Lets a handler apply and undo with one statement, so both directions touch the same counters by
// the same amount.
int Sign(bool isAdd) { return isAdd ? 1 : -1; }

// Movement, attack and cast together.
void ChangeThreeCounters(BuffManager& manager, int d) {
  // The counters are added to, not set, because states overlap: a stun on top of a freeze brings
  // each to 2, and when one ends the remaining 1 still holds the carrier.
  manager.CanNotAttack_Counter += d;
  manager.CanNotMove_Counter += d;
  manager.CanNotCast_Counter += d;
}

void PostSilence(std::string_view event, int actorId) {
  ZarnEventArgs e;
  e.Data().Add(ArgKeys::actorId, actorId);
  // The arguments live on this stack frame, so a listener may read them during the call but must
  // not keep the pointer.
  NotificationCenter::GetInstance().PostNotification(event, nullptr, &e);
}

}  // namespace

void SingleBuff::HandleAbnormalBuffEffect(const EffectRow& row, bool isAdd) {
  const int code = EffectCodeOf(row);
  // The handler for the code is a member function pointer. This method wraps its call with the
  // shared work: the count per state, the floor at zero, the silence notice and the stop of the
  // team. A code without a handler changes nothing.
  const LastingHandler handler = AbnormalHandlerOf(code);
  if (!handler || !_buffManager) return;
  BuffManager& manager = *_buffManager;
  // The server-driven battle applies what its reports say, with no count.
  if (Services().IsClientBattle()) {
    // The application marks the code just before; an undo needs the mark.
    if (!IsEffective(code)) return;
    // AbnormalBuffs counts the applications of each state in force. An entry is removed once its
    // count falls below 1, so finding a code there means that at least one application still
    // stands.
    const auto type = static_cast<BuffEffectType>(code);
    if (isAdd) {
      manager.AbnormalBuffs[type] += 1;
    } else {
      // Clearing the mark makes a repeated undo return at the check above, before it can lower the
      // counters a second time.
      _effectiveTypes[code] = false;
      if (int* count = manager.AbnormalBuffs.Find(type); count && --*count < 1) manager.AbnormalBuffs.Remove(type);
    }
  }
  // Remembered before the handler runs, so that the team stop at the end can tell whether this
  // very call raised the counter.
  const int couldNotMove = manager.CanNotMove_Counter;
  (this->*handler)(row, isAdd);
  // An undo without a matching application, which the server-driven branch does not filter out,
  // could take a counter to -1. The next stun would then bring it only to 0 and would not hold the
  // carrier.
  for (int* counter : {&manager.CanNotAttack_Counter, &manager.CanNotMove_Counter, &manager.CanNotCast_Counter,
                       &manager.Invincible_Counter}) {
    *counter = std::clamp(*counter, 0, INT_MAX);
  }
  if (!_actor) return;
  // Read after the clamp and compared with what the actor last recorded, so only a change is
  // passed on. Stun, freeze and the like raise this counter too: a silence added during a stun
  // moves it from 1 to 2 and posts nothing, and the end is posted when the counter is back at 0.
  const bool silenced = manager.CanNotCast_Counter >= 1;
  if (silenced != _actor->CanNotCastSkill()) {
    // The actor's flag changes before the event goes out, so a listener that asks the actor does
    // not meet the previous state.
    _actor->SetCanNotCastSkill(silenced);
    PostSilence(silenced ? Events::SKILL_IS_SILENCE : Events::SKILL_SILENCE_END, _actor->ActorId());
  }
  // A state that leaves movement alone, such as blind or charm, does not get past the counter
  // comparison. An undo does not either, as it must not stop the team.
  if (isAdd && manager.CanNotMove_Counter > couldNotMove && Services().IsBattleModeB() && _actor->CompareTag("Player") &&
      !Services().CanMoveTeamInBattle()) {
    Services().StopMoveTeamInModeB();
  }
}

// The action is used only when a state is added; the removal takes no argument, so an undo may
// pass the same action without effect.
void SingleBuff::RefreshActorAbnormalState(bool isAdd, const std::string& action) {
  if (!_actor) return;
  if (isAdd) {
    _actor->AddAbnormalState(action);
  } else {
    _actor->RemoveAbnormalState();
  }
}

void SingleBuff::HandleSheepEffect(int id) {
  if (!_actor) return;
  // HandleAbnormalSheep passes -1 as the fallback for element 1 of its row; here it means turning
  // back instead of a shape to take.
  if (id == -1) {
    _actor->OnChangeSheepEnd();
  } else {
    _actor->ChangeActorToSheep(id);
  }
}

// --- the abnormal and gain handlers

void SingleBuff::HandleAbnormalStun(const EffectRow&, bool isAdd) {
  ChangeThreeCounters(*_buffManager, Sign(isAdd));
  RefreshActorAbnormalState(isAdd, kStunAction);
}

void SingleBuff::HandleAbnormalSheep(const EffectRow& row, bool isAdd) {
  ChangeThreeCounters(*_buffManager, Sign(isAdd));
  if (_actor) {
    if (isAdd) {
      _actor->ShowBuffEffectFloating("sheep");
      HandleSheepEffect(IntElementOf(row, 1, -1));
    } else {
      // The undo ends the change directly and needs no id from the row.
      _actor->OnChangeSheepEnd();
    }
  }
  RefreshActorAbnormalState(isAdd, kNoAction);
}

void SingleBuff::HandleAbnormalBlind(const EffectRow&, bool isAdd) {
  _buffManager->CanNotAttack_Counter += Sign(isAdd);
  RefreshActorAbnormalState(isAdd, kNoAction);
}

void SingleBuff::HandleAbnormalFreeze(const EffectRow&, bool isAdd) {
  ChangeThreeCounters(*_buffManager, Sign(isAdd));
  // Freeze_Counter is kept besides the three action counters and is shared with immobile and
  // petrify, so it tells these holds from a plain stun.
  _buffManager->Freeze_Counter += Sign(isAdd);
  if (_actor) {
    if (isAdd) {
      _actor->ChangeActorColor(kFrozenPreset);
    } else {
      _actor->ResetActorColor();
    }
  }
  RefreshActorAbnormalState(isAdd, kNoAction);
}

void SingleBuff::HandleAbnormalSleep(const EffectRow&, bool isAdd) {
  ChangeThreeCounters(*_buffManager, Sign(isAdd));
  RefreshActorAbnormalState(isAdd, kStunAction);
}

void SingleBuff::HandleAbnormalWind(const EffectRow&, bool isAdd) {
  const int d = Sign(isAdd);
  ChangeThreeCounters(*_buffManager, d);
  // Both immunity counters move by the same d as the three action counters, so the undo gives back
  // exactly what was added.
  _buffManager->Immune_All_Effect_Counter += d;
  _buffManager->Immune_All_Buff_Counter += d;
  if (_actor) {
    _actor->Wind(d);
    // Only the start lifts the actor, for the effect's duration; the undo has no call of its own
    // to bring it down.
    if (isAdd) _actor->SoarInAir(_effectDuration);
  }
  RefreshActorAbnormalState(isAdd, kNoAction);
}

void SingleBuff::HandleAbnormalSilence(const EffectRow&, bool isAdd) {
  _buffManager->CanNotCast_Counter += Sign(isAdd);
  RefreshActorAbnormalState(isAdd, kNoAction);
}

void SingleBuff::HandleAbnormalFetter(const EffectRow&, bool isAdd) {
  _buffManager->CanNotMove_Counter += Sign(isAdd);
  RefreshActorAbnormalState(isAdd, kNoAction);
}

void SingleBuff::HandleAbnormalCharm(const EffectRow&, bool isAdd) {
  _buffManager->BeCharmed_Counter += Sign(isAdd);
  _buffManager->CanNotCast_Counter += Sign(isAdd);
  RefreshActorAbnormalState(isAdd, kNoAction);
  // Runs on the undo as well, and after BeCharmed_Counter has changed, so the target is chosen
  // under the new state both when the charm starts and when it ends.
  if (_actor) _actor->ConfirmDefaultAttackTarget();  // the sides it sees have swapped
}

void SingleBuff::HandleAbnormalDisarm(const EffectRow&, bool isAdd) {
  // The same counter as for blind, so a carrier under both can attack again only after both have
  // ended.
  _buffManager->CanNotAttack_Counter += Sign(isAdd);
  RefreshActorAbnormalState(isAdd, kNoAction);
}

void SingleBuff::HandleAbnormalStrikeToFly(const EffectRow&, bool isAdd) {
  ChangeThreeCounters(*_buffManager, Sign(isAdd));
  if (isAdd && _actor) _actor->SoarInAir(_effectDuration);
  RefreshActorAbnormalState(isAdd, kNoAction);
}

void SingleBuff::HandleAbnormalImmobile(const EffectRow&, bool isAdd) {
  ChangeThreeCounters(*_buffManager, Sign(isAdd));
  // Counts exactly as a freeze does, but leaves the actor's colour alone.
  _buffManager->Freeze_Counter += Sign(isAdd);
  RefreshActorAbnormalState(isAdd, kNoAction);
}

void SingleBuff::HandleAbnormalSoarInAir(const EffectRow&, bool isAdd) {
  ChangeThreeCounters(*_buffManager, Sign(isAdd));
  if (isAdd && _actor) _actor->SoarInAir(_effectDuration);
  RefreshActorAbnormalState(isAdd, kStunAction);
}

void SingleBuff::HandleAbnormalPetrify(const EffectRow&, bool isAdd) {
  ChangeThreeCounters(*_buffManager, Sign(isAdd));
  _buffManager->Freeze_Counter += Sign(isAdd);
  RefreshActorAbnormalState(isAdd, kNoAction);
  if (!_actor) return;
  if (isAdd) {
    _actor->ChangeActorColor(kPetrifiedPreset);
  } else {
    _actor->ResetActorColor();
  }
}

// No abnormal state is set on the actor here; the counter alone carries the effect.
void SingleBuff::HandleAbnormalInvincible(const EffectRow&, bool isAdd) { _buffManager->Invincible_Counter += Sign(isAdd); }

void SingleBuff::HandleNotDie(const EffectRow&, bool isAdd) { _buffManager->NotDie_Counter += Sign(isAdd); }

// --- interruptions and attack control

void SingleBuff::HandleSkillInterrupt(const EffectRow&, int) {
  if (_actor && _actor->CurrentSkillItemId() != 0) _actor->InterruptCurrentSkill(false);
}

// Differs from HandleSkillInterrupt only in the flag it passes on.
void SingleBuff::HandleSkillInterruptForce(const EffectRow&, int) {
  if (_actor && _actor->CurrentSkillItemId() != 0) _actor->InterruptCurrentSkill(true);
}

void SingleBuff::HandleSkillInterruptById(const EffectRow& row, int) {
  if (!_actor) return;
  const int current = _actor->CurrentSkillItemId();
  // The test against 0 comes first because an idle carrier reports 0, which would otherwise match
  // a row whose id is 0.
  if (current != 0 && current == IntElementOf(row, 1)) _actor->InterruptCurrentSkill(false);
}

void SingleBuff::HandleResetNormalAttack(const EffectRow&, int) {
  if (_actor) _actor->SetActorResetNormalAttack();
}

void SingleBuff::HandleActorBeTaunt(const EffectRow&, int) {
  // Points the carrier at whoever gave the buff. There is no undo branch, so the end of the buff
  // does not restore the earlier target through this method.
  if (_actor) _actor->SetActorDefaultTarget(_attacker);
}

// --- target and skill control

void SingleBuff::HandlePushPrecedenceTargets(const EffectRow&, bool isAdd) {
  if (!_actor) return;
  if (isAdd) {
    Services().AddPrecedenceCampTargets(*_actor);
  } else {
    Services().RemovePrecedenceCampTargets(*_actor);
  }
}

void SingleBuff::HandleFilterSkillByType(const EffectRow& row, bool isAdd) {
  // Element 1 picks the counter, 1 for initiative and 2 for passivity skills. The undo reads the
  // same element, so a row must not change between its application and its undo.
  switch (IntElementOf(row, 1)) {
    case 1: _buffManager->Filter_Initiative_Skill_Counter += Sign(isAdd); break;
    case 2: _buffManager->Filter_Passivity_Skill_Counter += Sign(isAdd); break;
    default: break;
  }
}

void SingleBuff::HandleNotSelectedByAutoRelease(const EffectRow&, bool isAdd) {
  _buffManager->CanNot_Selected_By_Auto_Release += Sign(isAdd);
}

void SingleBuff::HandleNotSelectable(const EffectRow& row, bool isAdd) {
  BuffManager& manager = *_buffManager;
  int* counter = nullptr;
  switch (IntElementOf(row, 1)) {
    case 1: counter = &manager.CanNot_BeSelected_Except_Self_Counter; break;
    case 2: counter = &manager.CanNot_BeSelected_By_Allies_Counter; break;
    case 3: counter = &manager.CanNot_BeSelected_By_Enemy_Counter; break;
    case 4: counter = &manager.CanNot_BeSelected_Counter; break;
    // An unknown kind leaves before the pointer is used, so counter is not null below.
    default: return;
  }
  *counter += Sign(isAdd);
}

void SingleBuff::HandleCanNotSelectedByRandom(const EffectRow&, bool isAdd) {
  _buffManager->CanNot_BeSelected_By_Random_Counter += Sign(isAdd);
}

}  // namespace ZarnGamePlay

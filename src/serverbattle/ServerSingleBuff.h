#pragma once
// The display mirror of one buff that the game server reports on a server
// unit. It never runs the buff's own clock or rules: the server buff manager
// fills it (carrier, manager, record, key, layers, giver, level) and calls
// the entry points below, which reuse the client buff's presentation (icons,
// sounds, particles, floating names) and shared handlers, while the values
// that matter (damage, health, cool-downs, positions) come from the report.
//
// The add path (HandleBuffEffects) starts or undoes the record's state rows:
// abnormal and gain rows, and the timing rows of a fixed list of codes. The
// effect path (HandleDirectBuffEffect with the report's rows) applies one
// application the server computed: direct, attribute, a few special rows and
// code 550. Seventeen handlers are replaced by server versions; the rest are
// the client buff's. Mirrors are pooled (the pool's server-buff queue) and
// reset when taken. Main thread only.
//
// The class lives beside SingleBuff's namespace because the object pool
// queues it under that name.
#include "battle/heroes/buffs/SingleBuff.h"

namespace ZarnServerBattle {
class ServerActor;
}

namespace ZarnGamePlay {

class ServerSingleBuff : public SingleBuff {
public:
  // The timing codes whose rows the add path starts and undoes.
  [[nodiscard]] static bool IsMirroredTimingCode(int code) noexcept;
  // The direct codes an effect report applies.
  [[nodiscard]] static bool IsMirroredDirectCode(int code) noexcept;
  // The special codes an effect report applies.
  [[nodiscard]] static bool IsMirroredSpecialCode(int code) noexcept;

  // Empties what an earlier life of this mirror left (applied rows, shown
  // sounds), for the record set last. Called when it is taken from the pool.
  void ResetMirror();

  // Starts (isAdd) or undoes the state rows of the record, showing or
  // refreshing the icons first.
  void HandleBuffEffects(bool isAdd);
  // Applies the rows of an effect report (the server's values), after the
  // buff's floating name.
  using SingleBuff::HandleDirectBuffEffect;
  void HandleDirectBuffEffect(const EffectRows& effectValue);
  // A state row that roots the unit ends its circling.
  void HandleActorAroundMoveState(bool isAdd);
  // Only the maximum health row is shown: row[2] the maximum, row[3] the health.
  void HandleAttributeBuffEffect(const EffectRow& row, bool isAdd, int index);
  // row[1] the skill id, row[2] the change in milliseconds (positive shortens).
  void DoChangeSkillCDJob(const EffectRow& row);

  // The caster of an effect report and the level of an add report.
  int AttackerActorId = 0;
  int BuffLevel = 0;

  // --- the server versions of the handlers
  void HandleDamageEffect(const EffectRow& row, int index) override;
  void HandleSkillInterrupt(const EffectRow& row, int index) override;
  void HandleCKLEffect(const EffectRow& row, int index) override;
  void HandleResetSkillCD(const EffectRow& row, int index) override;
  void HandleChangeActorStage(const EffectRow& row, int index) override;
  void HandleActorDrop(const EffectRow& row, int index) override;
  void HandleItemFlyToUI(const EffectRow& row, int index) override;
  void HandleChangeSkillCD(const EffectRow& row, int index) override;
  void HandleChangeSkillCDByType(const EffectRow& row, int index) override;
  void HandleShieldEffect(const EffectRow& row, bool isAdd) override;
  void HandleChangeTeamAttributes(const EffectRow& row, bool isAdd) override;
  void HandleNPCMove(const EffectRow& row, bool isAdd) override;
  void HandleMoveWithinBounds(const EffectRow& row, bool isAdd) override;
  void HandleBeMarked(const EffectRow& row, bool isAdd) override;
  void HandleTelesportEffect(const EffectRow& row) override;
  void HandleTransferSingle(const EffectRow& row) override;
  void HandleTransferTeam(const EffectRow& row) override;

private:
  // The carrier as a server unit, taken afresh at each handling; null when
  // the carrier is no server unit or is being retired.
  void TakeServerActor();

  ZarnServerBattle::ServerActor* _serverActor = nullptr;
};

}  // namespace ZarnGamePlay

#pragma once
// The buffs of one server unit as the game server reports them. It keeps one
// display mirror (ServerSingleBuff) per buff reported added, under the exact
// (attacker actor id, buff id) pair, and ends it when the server reports it
// deleted, when its unit dies or when it is cleared; a second add of a
// mirrored pair and a delete of one not mirrored change nothing. An effect
// report plays through a transient mirror that is never kept. Nothing is
// decided here: which buff holds, for how long and with what values is the
// server's.
//
// It is the unit's BuffManager (the ServerActor installs it in its buff
// carrier), so the buff state counters that the shared handlers raise are
// the ones the unit's moves and target search read. Main thread only.
#include "battle/heroes/buffs/BuffManager.h"
#include "serverbattle/ServerBattleData.h"

#include <map>
#include <memory>
#include <utility>

namespace ZarnGamePlay {
class ServerSingleBuff;
}

namespace ZarnServerBattle {

class ServerActor;

class ServerBuffManager : public ZarnGamePlay::BuffManager {
public:
  using Mirror = ZarnGamePlay::ServerSingleBuff;
  // (attacker actor id, buff id)
  using MirrorKey = std::pair<int, int>;

  explicit ServerBuffManager(ZarnGamePlay::BuffCarrier* carrier);
  ~ServerBuffManager() override;

  // Mirrors a buff the server added: start sound and lasting particles for
  // the giver's skin, then its state rows. An unknown buff id is logged.
  void DoAddBuffJob(int buffId, int attackerId, int layer, int level);
  void AddBuff(const ServerBattleData::ActorAddBuffData& record);
  // One application the server computed: the immunity hint for immune states
  // 1 to 3; otherwise, for a buff id other than 0, the effect sound and
  // particles and the reported rows.
  void EffectBuff(const ServerBattleData::ActorEffectBuffData& record);
  // Ends a mirror with its end sound and particles, undoing its state rows.
  void DeleteBuff(const ServerBattleData::ActorDeleteBuffData& record);

  // The unit's own death clears its mirrors.
  void OnActorIsDead(const std::any* sender, ZarnNotification::ZarnEventArgs* e) override;
  // Every mirror stops its sounds and particles, undoes its state rows and
  // goes back to the pool.
  void ClearAllBuffs() override;

  [[nodiscard]] const std::map<MirrorKey, std::shared_ptr<Mirror>>& AllServerBuffs() const noexcept {
    return _allServerBuffs;
  }
  [[nodiscard]] Mirror* FindMirror(int attackerId, int buffId) const;
  // The unit carrying this manager; null while it is being retired.
  [[nodiscard]] ServerActor* GetServerActor() const;

private:
  // A mirror from the pool (a new one when it has none), filled for `item`.
  [[nodiscard]] std::shared_ptr<Mirror> TakeMirror(const ZarnGamePlay::BuffItem& item, int attackerId);
  static void StoreMirror(std::shared_ptr<Mirror> mirror);
  void EndMirror(Mirror& mirror);

  std::map<MirrorKey, std::shared_ptr<Mirror>> _allServerBuffs;
};

}  // namespace ZarnServerBattle

#pragma once
// The bouncing warheads. The eject kind hits its target, then bounces to a
// random living target within EjectRange of the one it hit (which may be one
// it hit before) until TotalEjectCount hits; the encircle kind never hits an
// actor twice and after its last hit flies back to its owner, where it ends
// (after an end animation when DestroyWarHeadTimePoint is positive). In
// client battles they choose their next targets from the battle's seeded
// stream; in server-driven battles they fly to the targets the server queues
// and wait on the last hit actor meanwhile.
#include "battle/actors/warheads/WarHead.h"

#include <deque>
#include <vector>

namespace ZarnGamePlay {

using ActorList = std::vector<Actor*>;

class WarHeadBaseOnEject : public WarHead {
public:
  int TotalEjectCount = 0;
  float EjectRange = 0;

  void Launch() override;
  void OnContactEntered(zarn::engine::ContactVolume& other) override;
  void OnContactStaying(zarn::engine::ContactVolume& other) override;
  void ChangeBulletTarget(const std::vector<int>& actorIds) override;
  [[nodiscard]] int EjectCount() const noexcept { return _ejectCount; }

protected:
  void OnPhysicsStep() override;
  // While it flies to a target (not while it waits on the one it hit for the server).
  [[nodiscard]] bool NeedsTargetsBody() const override { return _isEjecting; }
  [[nodiscard]] Actor* NextTarget() override;
  void ExcuteWarHeadEffect();
  virtual void HandleEffectInClientBattle();
  void HandleEffectInServerBattle();
  // Whether a server-driven flight goes on after `_ejectCount` hits.
  [[nodiscard]] virtual bool MayContinue() const { return _ejectCount < TotalEjectCount; }
  // The server has nothing more and nothing is queued: the waiting warhead ends.
  virtual void EndWhileWaiting();
  void EjectWarheadReLaunch();
  void EjectWarheadRelaunchForServerBattle();
  [[nodiscard]] Actor* FindNext(const ActorList* excluded) const;

  zarn::engine::Handle<Actor> _oldTarget;
  bool _isEjecting = true;
  bool _isFinished = false;
  std::deque<zarn::engine::Handle<Actor>> targetActors;
};

class WarHeadBaseOnEjectEncircle : public WarHeadBaseOnEject {
public:
  static constexpr std::size_t kLockedTargetCapacity = 10;

  void Launch() override;
  void ChangeBulletTarget(const std::vector<int>& actorIds) override;
  void BackToOwnerActor();
  [[nodiscard]] bool IsBackToOwner() const noexcept { return _isBackToOwner; }

protected:
  [[nodiscard]] Actor* NextTarget() override;
  // Its end animation at the owner runs out whatever its target does (a
  // server-driven one has none by then).
  [[nodiscard]] bool NeedsTargetsBody() const override { return WarHeadBaseOnEject::NeedsTargetsBody() && !_isPlayingEnd; }
  void HandleEffectInClientBattle() override;
  [[nodiscard]] bool MayContinue() const override { return _ejectCount <= TotalEjectCount; }
  void EndWhileWaiting() override;

private:
  zarn::engine::Routine TimeToDestroyWarHead();
  void EndAtOwner();

  bool _isBackToOwner = false;
  bool _isPlayingEnd = false;
  ActorList _lockedTargets;
};

}  // namespace ZarnGamePlay

#pragma once
// The source chains keep live links from the caster for the warhead's whole
// life (DestroyWarHeadTimePoint), examined ten times a second. The source
// chain runs caster -> T1 -> T2 ... and grows by one actor near the last
// every ChainDelayTime; a link whose far actor dies or leaves ChainRange
// drops the rest of the chain, which may grow again. The scatter chain is a
// fan of beams from the launch point, each with an explosion object on its
// target; its targets are looked for, and kept in range, around the caster
// (ChainCount 0: no limit). Without IsBaseOnSkillExplosion each new link
// sends the common effect to its new actor; with it the effect is pulsed on
// all linked actors when the skill limits its bullets. In server-driven
// battles the server sends the whole target list. Every end path returns
// every link and explosion object.
#include "battle/actors/warheads/WarHeadBaseOnChain.h"

namespace ZarnGamePlay {

class WarHeadBaseOnSourceChain : public WarHeadChainLinks {
public:
  static constexpr float kCheckInterval = 0.1f;

  void Launch() override;
  void OnPlayAgain(const std::any* sender, ZarnNotification::ZarnEventArgs* e) override;
  void ChangeBulletTarget(const std::vector<int>& actorIds) override;
  void OnStopSkillAttack(const std::any* sender, ZarnNotification::ZarnEventArgs* e) override;

protected:
  void OnFrame() override;
  void ReturnSpawned() override { DestoryWarheads(); }
  // The scatter chain's differences: its beams start at the launch point,
  // its targets are measured from the caster, and each beam has an explosion object.
  [[nodiscard]] virtual bool IsScatter() const { return false; }

  void InitData();
  void GenerateWarheadBetweenTargets(bool first);
  void RefreshWarheadPosition(std::size_t i);
  void CheckTargetsState();
  void FindNextAttackTarget();
  void BlockChainAtIndex(std::size_t i);
  void DestoryWarheads();
  void SendSkillEffect();
  void EndWithEffects();
  // Where link i starts.
  [[nodiscard]] zarn::engine::Vector3 LinkStart(std::size_t i) const;

private:
  void RemoveLinkAt(std::size_t i);
  // The scatter's explosion object for a new beam.
  void AddExplosionObject(bool visible);
  zarn::engine::Routine TimeToDestroyWarHead();
  zarn::engine::Routine WaitForSendSkillEffect();

  float _refreshTimer = 0;
  float _checkTargetStateTimer = kCheckInterval;
  float _findNextTargetTimer = 0;
  float _effectInterval = 0;
  std::vector<zarn::engine::Handle<zarn::engine::SceneObject>> _explosions;
};

class WarHeadBaseOnSourceScatterChain final : public WarHeadBaseOnSourceChain {
protected:
  [[nodiscard]] bool IsScatter() const override { return true; }
};

}  // namespace ZarnGamePlay

#pragma once
// How the battle subsystems make the data objects that the pool queues. The
// object types belong to those subsystems; the pool only holds them. The
// battle flow connects its implementation to PoolManager::DataObjects; until
// then the pool makes none of these objects.
#include <memory>

namespace ZarnGamePlay {

class SingleSkillEffect;
class SingleBuff;
class ServerSingleBuff;
struct BuffData;

class BattleDataObjects {
public:
  virtual ~BattleDataObjects() = default;
  // Each made with its default construction.
  [[nodiscard]] virtual std::shared_ptr<SingleSkillEffect> NewSingleSkillEffect() = 0;
  [[nodiscard]] virtual std::shared_ptr<SingleBuff> NewSingleBuff() = 0;
  [[nodiscard]] virtual std::shared_ptr<ServerSingleBuff> NewServerSingleBuff() = 0;
  // A record with its two routine-handle slots empty and a new empty
  // EffectiveTypes map, reset as ResetBuffData does.
  [[nodiscard]] virtual std::shared_ptr<BuffData> NewBuffData() = 0;
  // Attacker and CurrentSkill absent, key 0, SkillType None, LayerCount 1,
  // ReleaseCount 0, EffectiveCount 0, ParticleFX absent, both routine-handle
  // slots empty, EffectiveTypes emptied; Item, TargetsCount and WarHeadPos kept.
  virtual void ResetBuffData(BuffData& data) = 0;
  // Whether the coming battle is simulated on the client (else the server runs it).
  [[nodiscard]] virtual bool IsClientBattle() const = 0;
};

}  // namespace ZarnGamePlay

#pragma once
// The buff engine's services on the game's object pool: buff instances come
// from and go back to the pool's first-in first-out queue, and particle and
// link-line objects are pooled template copies. The battle flow derives from
// this for the battle facts; without a pool object the instances come from
// the base's own queue and no effect object is made (an error is logged).
// Effects keep their scale until a particle scaler (the renderer's) is
// connected by overriding ScaleParticle.
#include "battle/heroes/buffs/BuffBattleServices.h"

namespace ZarnGamePlay {

class PoolBuffBattleServices : public BuffBattleServices {
public:
  [[nodiscard]] std::shared_ptr<SingleBuff> GetSingleBuff() override;
  void StoreSingleBuff(std::shared_ptr<SingleBuff> buff) override;

  void InstantiateTemplate(const std::string& path, const zarn::engine::Vector3& pos, const zarn::engine::Quaternion& rot,
                           bool visible, ObjectReady ready) override;
  void StoreObject(zarn::engine::SceneObject* object, float delay) override;
  // The effect's "Dispappear" trigger, then back to the pool.
  void FadeOutObject(zarn::engine::SceneObject& object) override;
};

}  // namespace ZarnGamePlay

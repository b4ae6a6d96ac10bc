#include "battle/heroes/buffs/BuffBattleServices.h"

#include "battle/heroes/buffs/SingleBuff.h"
#include "platform/engine/Time.h"

namespace ZarnGamePlay {

float BuffBattleServices::FrameDeltaTime() const { return zarn::engine::Time::DeltaTime(); }

std::shared_ptr<SingleBuff> BuffBattleServices::GetSingleBuff() {
  if (_pool.empty()) return NewSingleBuff();
  auto buff = std::move(_pool.front());
  _pool.pop_front();
  return buff;
}

void BuffBattleServices::StoreSingleBuff(std::shared_ptr<SingleBuff> buff) {
  if (buff) _pool.push_back(std::move(buff));
}

std::shared_ptr<SingleBuff> BuffBattleServices::NewSingleBuff() { return std::make_shared<SingleBuff>(); }

}  // namespace ZarnGamePlay

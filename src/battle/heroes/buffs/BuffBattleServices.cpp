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

void BuffBattleServices::AddAverageDamageLinkByKey(int buffKey) { ++_averageLinks[buffKey]; }

void BuffBattleServices::RemoveAverageDamageLinkByKey(int buffKey) {
  // An undo without its application (a buff ended twice) leaves no negative count.
  const auto found = _averageLinks.find(buffKey);
  if (found != _averageLinks.end() && --found->second < 1) _averageLinks.erase(found);
}

int BuffBattleServices::GetAverageDamageLinkActorsCountByBuffKey(int buffKey) const {
  const auto found = _averageLinks.find(buffKey);
  return found == _averageLinks.end() ? 0 : found->second;
}

std::shared_ptr<SingleBuff> BuffBattleServices::NewSingleBuff() { return std::make_shared<SingleBuff>(); }

}  // namespace ZarnGamePlay

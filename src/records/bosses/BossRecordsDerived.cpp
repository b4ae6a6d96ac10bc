// The boss records that derive values from their cells.
#include "records/bosses/BossRecordFields.h"

#include "config/Configs.h"

namespace ZarnGamePlay {

namespace {

// The entries of the `items` map as [key, value] pairs; a key that is not a
// decimal integer fails the record.
void ReadRewardPairs(const RecordRow& row, AllianceBossRewardItemData& d) {
  for (const auto& [key, value] : row.Map<int>(alliance_boss_reward_item::M::items))
    d.Reward.push_back({row.DecimalKey(key, "items"), value});
}

}  // namespace

AllianceBossRewardItem::AllianceBossRewardItem(int id)
    : ValueRecord(
          ReadRecord<DataType>(Configs::BossRewardItem, id, alliance_boss_reward_item::kFields, ReadRewardPairs)) {}

}  // namespace ZarnGamePlay

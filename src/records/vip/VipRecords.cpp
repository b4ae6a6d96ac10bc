/*
 * Builds the plain records of this group, whose fields come straight from table cells. Each
 * constructor pairs one Configs table with its own field list, hands both to ReadRecord and stores
 * the result in the ValueRecord base.
 */
#include "records/vip/VipRecords.h"

#include "records/vip/VipRecordFields.h"

#include "config/Configs.h"

namespace ZarnGamePlay {

// The id is passed on unchanged; the change from 0 to -1 is in CacheKey.
VipItem::VipItem(int id) : ValueRecord(ReadRecord<DataType>(Configs::VipLevel, id, vip_item::kFields)) {}

DiamondCardItem::DiamondCardItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::CardDiamond, id, diamond_card_item::kFields)) {}

DiamondCardAdvItem::DiamondCardAdvItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::CardDiamondAdv, id, diamond_card_adv_item::kFields)) {}

CoinCardItem::CoinCardItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::CardCoin, id, coin_card_item::kFields)) {}

CoinCardAdvItem::CoinCardAdvItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::CardCoinAdv, id, coin_card_adv_item::kFields)) {}

VipCardItem::VipCardItem(int id) : ValueRecord(ReadRecord<DataType>(Configs::CardVip, id, vip_card_item::kFields)) {}

PayRewardItem::PayRewardItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::PayReward, id, pay_reward_item::kFields)) {}

}  // namespace ZarnGamePlay

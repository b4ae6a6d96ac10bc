#pragma once
// VIP levels, month cards, the card draws, gift packs and pay rewards.
// Each record is built from its row of one table and cached by the record
// cache; its properties never change after construction.
#include "records/OrderedMap.h"
#include "records/RecordTime.h"
#include "records/ValueRecord.h"

#include "config/TableObject.h"

#include <string>
#include <vector>

namespace ZarnGamePlay {

// table "vip_level"; VIP level 0 is the row of id -1
struct VipItemData {
  int ItemID = 0;
  int Point = 0;
  int ArenaBuyBattleCount = 0;
  int CrusadeMaxResetCount = 0;
  int EliteMissionResetCount = 0;
  int EnergyBuyCount = 0;
  int CoinBuyCount = 0;
  int BuyBossChallengeCount = 0;
  int BuyEndlessRewardCount = 0;
  int BuyRaceRewardCount = 0;
  int BuyProfessionRewardCount = 0;
  int RewardCost = 0;
  int RewardOriginalCost = 0;
  int ShowCondition = 0;
  int AllianceDonateFreeCount = 0;
  int FriendMaxCount = 0;
  int DailyGetEnergyCount = 0;
  int ShopRefreshCount = 0;
  float SkillPointTimeReduce = 0;
  float ResourceMissionXpBonus = 0;
  float ResourceMissionCoinBonus = 0;
  float ResourceMissionTalentBonus = 0;
  float ResourceMissionDustBonus = 0;
  std::string Desc;
  std::string PrerogativeDesc;
  TableObject<int> Rewards;
  TableObject<int> WeekWelfare;
};
class VipItem : public ValueRecord<VipItemData> {
public:
  VipItem() = default;
  explicit VipItem(int id);

  // VIP level 0 is the row of id -1, and is cached under -1.
  [[nodiscard]] static constexpr int CacheKey(int id) noexcept { return id == 0 ? -1 : id; }
};

// table "month_card". Each `privilege` row [key, value] is kept in Privilege and
// its key, truncated toward zero, maps to its value in DicPrivilege; a short row
// or a repeated key fails the record
struct ActivityMonthCardData {
  int ItemID = 0;
  std::string Name;
  int Duration = 0;
  std::vector<std::vector<int>> Rewards;
  std::vector<std::vector<int>> DailyRewards;
  int MaxTime = 0;
  std::string BackGround;
  std::string ICON;
  std::string NumberImage;
  std::vector<std::vector<float>> Privilege;
  int PrivilegeCount = 0;
  OrderedMap<int, float> DicPrivilege;
};
class ActivityMonthCard : public ValueRecord<ActivityMonthCardData> {
public:
  static constexpr const char* kScriptNamespace = "";
  ActivityMonthCard() = default;
  explicit ActivityMonthCard(int id);
};

// table "card_diamond"
struct DiamondCardItemData {
  int ItemID = 0;
  std::string StartTime;
  std::string EndTime;
  int RewardId = 0;
  int ConditionType = 0;
  int ConditionValue = 0;
  int MinLevel = 0;
  int MaxLevel = 0;
  int PreviewLevel = 0;
};
class DiamondCardItem : public ValueRecord<DiamondCardItemData> {
public:
  static constexpr const char* kScriptNamespace = "";
  DiamondCardItem() = default;
  explicit DiamondCardItem(int id);
};

// table "card_diamond_adv"
struct DiamondCardAdvItemData {
  int ItemID = 0;
  std::string StartTime;
  std::string EndTime;
  int RewardId = 0;
  int ConditionType = 0;
  int ConditionValue = 0;
};
class DiamondCardAdvItem : public ValueRecord<DiamondCardAdvItemData> {
public:
  static constexpr const char* kScriptNamespace = "";
  DiamondCardAdvItem() = default;
  explicit DiamondCardAdvItem(int id);
};

// The coin card draws and their advanced kind (tables "card_coin" and
// "card_coin_adv"). The dates of the card records stay texts.
struct CoinCardData {
  int ItemID = 0;
  std::string StartTime;
  std::string EndTime;
  int RewardId = 0;
  int MinLevel = 0;
  int MaxLevel = 0;
  int PreviewLevel = 0;
};
class CoinCardItem : public ValueRecord<CoinCardData> {
public:
  static constexpr const char* kScriptNamespace = "";
  CoinCardItem() = default;
  explicit CoinCardItem(int id);
};
class CoinCardAdvItem : public ValueRecord<CoinCardData> {
public:
  static constexpr const char* kScriptNamespace = "";
  CoinCardAdvItem() = default;
  explicit CoinCardAdvItem(int id);
};

// table "card_vip"
struct VipCardItemData {
  int ItemID = 0;
  std::string StartTime;
  std::string EndTime;
  std::vector<int> ShowItems;
};
class VipCardItem : public ValueRecord<VipCardItemData> {
public:
  static constexpr const char* kScriptNamespace = "";
  VipCardItem() = default;
  explicit VipCardItem(int id);
};

// table "activity_gift". The discount dates are time stamps of the server
// zone's wall-clock texts (none for an empty cell); StartTime and EndTime are
// always empty (the table has no such columns)
struct ActivityGiftItemData {
  int ItemID = 0;
  int Tag = 0;
  int CurrencyType = 0;
  int Price = 0;
  int VipLimit = 0;
  int BuyLimitType = 0;
  int BuyLimitCount = 0;
  int ShowItemId = 0;
  float Discount = 0;
  std::string Name;
  std::string Desc;
  RecordTime DiscountStartTime;
  RecordTime DiscountEndTime;
  std::string StartTime;
  std::string EndTime;
  std::vector<int> MonthCardLimit;
  std::vector<std::vector<int>> Items;
};
class ActivityGiftItem : public ValueRecord<ActivityGiftItemData> {
public:
  static constexpr const char* kScriptNamespace = "";
  ActivityGiftItem() = default;
  explicit ActivityGiftItem(int id);
};

// table "money_gift"; Name is the Name of the item record of the same id
struct MoneyGiftItemData {
  int ItemID = 0;
  std::string Name;
  std::string Desc;
  std::vector<int> MonthCardLimit;
  std::vector<std::vector<int>> Items;
};
class MoneyGiftItem : public ValueRecord<MoneyGiftItemData> {
public:
  static constexpr const char* kScriptNamespace = "";
  MoneyGiftItem() = default;
  explicit MoneyGiftItem(int id);
};

// table "pay_reward"
struct PayRewardItemData {
  int ItemID = 0;
  int Type = 0;
  int Day = 0;
  std::vector<std::vector<int>> Reward;
};
class PayRewardItem : public ValueRecord<PayRewardItemData> {
public:
  static constexpr const char* kScriptNamespace = "";
  PayRewardItem() = default;
  explicit PayRewardItem(int id);
};

}  // namespace ZarnGamePlay

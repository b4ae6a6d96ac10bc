#pragma once
// The data of one fighting unit: which hero it is (its star-form record and its
// character), its level, experience, quality and skin, the growth sources the
// player gave it, and thirteen attribute arrays from which its panel and
// battle values are computed. A hero has no scene object; the battle actor
// owns one and reads its values, buffs write its battle array and per-battle
// values, and the screens read its panel values.
//
// Heroes are made through InstanceDataObject::Create<Hero>(id) (or a derived
// kind), so that LoadData of the most-derived kind runs once the whole object
// exists. Main thread only.
#include "battle/heroes/HeroAttributes.h"
#include "battle/heroes/HeroBattleFacts.h"
#include "battle/heroes/HeroSkillSet.h"
#include "net/data/InstanceDataObject.h"
#include "platform/io/JsonNode.h"
#include "records/equipment/EquipmentRecords.h"
#include "records/heroes/HeroCharacterItem.h"
#include "records/heroes/HeroGrowthRecords.h"
#include "records/heroes/HeroItem.h"
#include "records/vocabulary/HeroEnum.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ZarnGamePlay {

class HeroBattleFacts;

// One equipment slot; Id 0 is an empty slot.
struct EquipData {
  int Id = 0;
  int Level = 0;
  int Quality = 0;  // 1-based index into the item's quality list
  int Star = 0;     // 0-based index into its star list
  int Enchant = 0;
  bool Critical = false;
  EquipmentItem Item;
};

class Hero : public InstanceDataObject, public std::enable_shared_from_this<Hero> {
public:
  struct ShieldDataStruct {
    float ShieldValue = 0;
    float MaxShieldValue = 0;
    int ShieldType = 0;
    int DamageType = 0;
  };
  struct ShieldSuckCureStruct {
    float ShieldValue = 0;
    float MaxShieldValue = 0;
  };
  struct ShieldDataForClick {
    int ShieldValue = 0;
    int MaxShieldValue = 0;
    float ClickDamage = 0;
    float DamageGrow = 0;
  };
  struct CountShieldDataClick {
    int ShieldValue = 0;
    int MaxShieldValue = 0;
    int buffDataKey = 0;
  };
  // The actor that shares damage is the battle's (not owned); its battle id.
  struct DamageShareData {
    float PercentValue = 0;
    int Attacker = 0;
  };
  struct HolyStoneData {
    int Count = 0;
    int StoneUnitQuality = 0;
  };
  // Insertion-ordered small maps of the sources.
  using SkillReplacements = std::vector<std::pair<int, int>>;

  explicit Hero(int id);
  ~Hero() override = default;

  // --- loading (server record, display hero)
  // Fills the hero from the server's hero record. False, with a log line and
  // the hero unchanged, for a record without one of the required keys.
  bool SetHeroData(const zarn::io::JsonNode& data, bool isMyHero);
  // A display hero from its star-form record alone.
  void SetItem(int heroId);
  // Entry i of the array (each number parsed from its text) into Attributes[i];
  // entries past the array's end keep their values, entries past 42 are ignored.
  void SetAttributes(const zarn::io::JsonNode& attrs);
  virtual void SetLevel(int level);
  void SetXP(int xp) { XP_ = xp; }

  // --- battle preparation and per-battle values
  virtual float InitialHPPercent() { return 1.0f; }
  virtual void InitHeroInfo(BattleSide side, bool isReset);
  void ClearBattleData();
  virtual void RefreshBattleStartAttributes();
  virtual void RefreshHeroAttributes();
  void ResetHeroHp() { SetHeroHP(); }
  void AnalysisTemporaryData(int releaseType, float damage);
  void SetBattleAttributes(int index, float attrValue);
  [[nodiscard]] float HP();
  void SetHP(float value);
  [[nodiscard]] virtual float MaxHP() const;
  // A unit of a server-run battle: the server names its skills, so a swap
  // back may bring in a skill it does not use yet.
  [[nodiscard]] virtual bool IsServerDriven() const { return false; }
  // The map-enemy record that sizes and colours the avatar of a unit that
  // names it by id; 0 for none.
  [[nodiscard]] virtual int MapEnemyItemId() const { return 0; }

  // Battle getters.
  [[nodiscard]] float AttackDamage() const;
  [[nodiscard]] float AbilityPower() const;
  [[nodiscard]] float ArmorClass() const;
  [[nodiscard]] float SpellResist() const;
  [[nodiscard]] float HitChance() const;
  [[nodiscard]] float DodgeChance() const;
  [[nodiscard]] float CriticalChance() const;
  [[nodiscard]] float ResistCriticalChance() const;
  [[nodiscard]] float CriticalEffect() const;
  [[nodiscard]] float AttackRange() const;
  [[nodiscard]] float AttackInterval() const;
  // The plain sums s[k] + b[k] + t[k].
  [[nodiscard]] float BattleSum(HeroAttributes k) const;
  [[nodiscard]] float PhyDmgReducePercent() const { return BattleSum(HeroAttributes::PhyDmgReducePercent); }
  [[nodiscard]] float SpeDmgReducePercent() const { return BattleSum(HeroAttributes::SpeDmgReducePercent); }
  [[nodiscard]] float BlockChance() const { return BattleSum(HeroAttributes::BlockChancePercent); }
  [[nodiscard]] float BlockDamage() const { return BattleSum(HeroAttributes::BlockDamage); }
  [[nodiscard]] float AttackIntervalPercent() const { return BattleSum(HeroAttributes::AttackIntervalPercent); }
  [[nodiscard]] float DamageReduction() const { return BattleSum(HeroAttributes::DamageReducePercent); }
  [[nodiscard]] float AOEDmgReducePercent() const { return BattleSum(HeroAttributes::AOEDmgReducePercent); }
  [[nodiscard]] float DamageBonus() const { return BattleSum(HeroAttributes::DamagePercent); }
  [[nodiscard]] float CureBonus() const { return BattleSum(HeroAttributes::CurePercent); }
  [[nodiscard]] float BeCuredBonus() const { return BattleSum(HeroAttributes::BeCurePercent); }
  [[nodiscard]] float PhyThrough() const { return BattleSum(HeroAttributes::PhyThroughPercent); }
  [[nodiscard]] float SpeThrough() const { return BattleSum(HeroAttributes::SpeThroughPercent); }
  [[nodiscard]] float PhySuckBloodPercent() const { return BattleSum(HeroAttributes::PhySuckBloodPercent); }
  [[nodiscard]] float SpeSuckBloodPercent() const { return BattleSum(HeroAttributes::SpeSuckBloodPercent); }
  [[nodiscard]] float Hatred() const { return BattleSum(HeroAttributes::Hatred); }
  [[nodiscard]] float ChangeSkillCdPercent() const { return BattleSum(HeroAttributes::ChangeSkillCdPercent); }
  [[nodiscard]] float TenacityPercent() const { return BattleSum(HeroAttributes::TenacityPercent); }
  [[nodiscard]] float MoveSpeed() const { return BattleSum(HeroAttributes::MoveSpeed); }
  [[nodiscard]] float BuffHitChance() const { return BattleSum(HeroAttributes::BuffHitChancePercent); }
  [[nodiscard]] float BuffResistChance() const { return BattleSum(HeroAttributes::BuffResistChancePercent); }
  [[nodiscard]] float NormalAttackCriticalChance() const { return BattleSum(HeroAttributes::NormalAttackCriticalChance); }

  // --- panel values
  void RefreshHeroBaseAttr();
  // The panel value of an index in its display format: the growth formula for
  // 1 to 5, the chance formulas for 13, 14, 17, 18 and 19, base + q + e for the
  // rest; 0 for index 0, 6 to 10, 33 and 38 to 41, which have no panel getter.
  [[nodiscard]] float PanelAttribute(HeroAttributes k) const;
  [[nodiscard]] float PanelAttackDamage() const { return PanelAttribute(HeroAttributes::AttackDamage); }
  [[nodiscard]] float PanelAbilityPower() const { return PanelAttribute(HeroAttributes::AbilityPower); }
  [[nodiscard]] float PanelArmorClass() const { return PanelAttribute(HeroAttributes::ArmorClass); }
  [[nodiscard]] float PanelSpellResist() const { return PanelAttribute(HeroAttributes::SpellResist); }
  [[nodiscard]] float PanelMaxHP() const { return PanelAttribute(HeroAttributes::MaxHp); }
  [[nodiscard]] float PanelHitChance() const { return PanelAttribute(HeroAttributes::HitChancePercent); }
  [[nodiscard]] float PanelDodgeChance() const { return PanelAttribute(HeroAttributes::DodgeChancePercent); }
  [[nodiscard]] float PanelCriticalChance() const { return PanelAttribute(HeroAttributes::CriticalChancePercent); }
  [[nodiscard]] float PanelResistCriticalChance() const { return PanelAttribute(HeroAttributes::ResistCriticalChancePercent); }
  [[nodiscard]] float PanelCriticalEffect() const { return PanelAttribute(HeroAttributes::CriticalEffectPercent); }
  [[nodiscard]] float PanelPhyDmgReducePercent() const { return PanelAttribute(HeroAttributes::PhyDmgReducePercent); }
  [[nodiscard]] float PanelSpeDmgReducePercent() const { return PanelAttribute(HeroAttributes::SpeDmgReducePercent); }
  [[nodiscard]] float PanelBlockChance() const { return PanelAttribute(HeroAttributes::BlockChancePercent); }
  [[nodiscard]] float PanelBlockDamage() const { return PanelAttribute(HeroAttributes::BlockDamage); }
  [[nodiscard]] float PanelAttackIntervalPercent() const { return PanelAttribute(HeroAttributes::AttackIntervalPercent); }
  [[nodiscard]] float PanelDamageReduction() const { return PanelAttribute(HeroAttributes::DamageReducePercent); }
  [[nodiscard]] float PanelAOEDmgReducePercent() const { return PanelAttribute(HeroAttributes::AOEDmgReducePercent); }
  [[nodiscard]] float PanelDamageBonus() const { return PanelAttribute(HeroAttributes::DamagePercent); }
  [[nodiscard]] float PanelCureBonus() const { return PanelAttribute(HeroAttributes::CurePercent); }
  [[nodiscard]] float PanelBeCuredBonus() const { return PanelAttribute(HeroAttributes::BeCurePercent); }
  [[nodiscard]] float PanelPhyThrough() const { return PanelAttribute(HeroAttributes::PhyThroughPercent); }
  [[nodiscard]] float PanelSpeThrough() const { return PanelAttribute(HeroAttributes::SpeThroughPercent); }
  [[nodiscard]] float PanelPhySuckBloodPercent() const { return PanelAttribute(HeroAttributes::PhySuckBloodPercent); }
  [[nodiscard]] float PanelSpeSuckBloodPercent() const { return PanelAttribute(HeroAttributes::SpeSuckBloodPercent); }
  [[nodiscard]] float PanelHatred() const { return PanelAttribute(HeroAttributes::Hatred); }
  [[nodiscard]] float PanelMoveSpeed() const { return PanelAttribute(HeroAttributes::MoveSpeed); }
  [[nodiscard]] float PanelChangeSkillCdPercent() const { return PanelAttribute(HeroAttributes::ChangeSkillCdPercent); }
  [[nodiscard]] float PanelTenacityPercent() const { return PanelAttribute(HeroAttributes::TenacityPercent); }
  [[nodiscard]] float PanelBuffHitChance() const { return PanelAttribute(HeroAttributes::BuffHitChancePercent); }
  [[nodiscard]] float PanelBuffResistChance() const { return PanelAttribute(HeroAttributes::BuffResistChancePercent); }
  [[nodiscard]] float PanelNormalAttackCriticalChance() const { return PanelAttribute(HeroAttributes::NormalAttackCriticalChance); }
  [[nodiscard]] float GetPanelExtraAttributesByType(int attrType) const;
  [[nodiscard]] float GetPanelTeamAttribute(int index) const;
  [[nodiscard]] float GetTeamAttributesMod(int index) const;

  // --- battle point and previews (HeroBattlePoint.cpp)
  // The server's value for a hero of the player; for any other hero the
  // formula on Attributes with the own unlocked skills' points.
  [[nodiscard]] int BattlePoint() const;
  // The formula on FutureAttributes: the own unlocked skills' points, or while
  // a next-star preview is on, the points of the skills the next star unlocks.
  [[nodiscard]] int FutureBattlePoint() const;
  // The rating as if the hero were not the player's (no panel team values).
  [[nodiscard]] int BaseBattlePoint();
  // The rating with the main formation's attack and health shares added.
  [[nodiscard]] int BattlePointForAlliance();
  // How much of BattlePoint the holy stones are worth.
  [[nodiscard]] int GetHolyStoneBattlePoint();
  void RefreshFutureAttributes();
  // Previews into FutureAttributes; the hero's level, star record, quality and
  // every other array stay as they were. The next-star preview leaves the
  // next-star rating of FutureBattlePoint on until another preview runs.
  void CalculateNextLevelAttributes(int level);
  void CalculateNextStarAttributes(int starItemId);
  void CalculateNextQualityAttributes(int qualityId);
  [[nodiscard]] bool IsCalculateNextStar() const noexcept { return _isCalculateNextStar; }

  // --- growth sources
  void SetHeroQuality(int id);
  void CalculateQualityAttributes(const HeroUpgradeItem& item);
  void SetEquips(const zarn::io::JsonNode& equips);
  void RefreshEquipmentsAttributes();
  void SetEquipmentsAttributes();
  void SetTalents(const zarn::io::JsonNode& data);
  void UpgradeTalent(const std::string& id, int level);
  void SetFriendship(const zarn::io::JsonNode& data);
  void ActivateFriendship(int id);
  void SetHolyPlate(const zarn::io::JsonNode& data);
  void CalculateHolyStoneAttributes();
  void SetDivineSoul(int soulId);
  void CalculateDivineSoulEffect();
  void SetSkin();

  // --- properties
  [[nodiscard]] int Level() const noexcept { return _level; }
  [[nodiscard]] int XP() const noexcept { return XP_; }
  [[nodiscard]] const zarn::io::JsonNode& Talents() const noexcept { return Talents_; }
  [[nodiscard]] const zarn::io::JsonNode& Friendships() const noexcept { return Friendships_; }
  [[nodiscard]] const zarn::io::JsonNode& HolyPlate() const noexcept { return HolyPlate_; }
  [[nodiscard]] int SuitId() const noexcept { return SuitId_; }
  [[nodiscard]] bool IsMyHero() const noexcept { return _isMyHero; }
  [[nodiscard]] int SkinId() const noexcept { return _skinId; }
  void SetSkinId(int skinId) noexcept { _skinId = skinId; }
  void SetBattlePoint(int value) noexcept { _battlePoint = value; }
  [[nodiscard]] float TalentBattlePoint() const noexcept { return _talentBattlePoint; }
  [[nodiscard]] bool NeedHolyStoneAttr() const noexcept { return _needHolyStoneAttr; }
  void SetNeedHolyStoneAttr(bool on) noexcept { _needHolyStoneAttr = on; }
  [[nodiscard]] const AttributeArray& TeamAttributes() const noexcept { return _teamAttributes; }
  [[nodiscard]] float LevelMapAttackerRatio() const noexcept { return _levelMapAttackerRatio; }
  [[nodiscard]] float LevelMapAbilityRatio() const noexcept { return _levelMapAbilityRatio; }
  [[nodiscard]] float LevelMapHPRatio() const noexcept { return _levelMapHPRatio; }

  // What the growth sources grant (read when the battle skill list is built).
  struct SourceSkills {
    std::vector<int> NewSkills;
    SkillReplacements IntensiveSkills;
  };
  [[nodiscard]] const SourceSkills& TalentSkills() const noexcept { return sourceSkills_[0]; }
  [[nodiscard]] const SourceSkills& FriendshipSkills() const noexcept { return sourceSkills_[1]; }
  [[nodiscard]] const SourceSkills& HolyStoneSkills() const noexcept { return sourceSkills_[2]; }
  [[nodiscard]] const SourceSkills& SkinSkills() const noexcept { return sourceSkills_[3]; }
  [[nodiscard]] const std::vector<int>& SuitNewSkills() const noexcept { return _suitNewSkills; }
  [[nodiscard]] const std::vector<std::pair<int, HolyStoneData>>& HolyStoneGroups() const noexcept { return _holyStoneGroup; }

  // --- public fields read and written by the battle code
  HeroItem Item;
  HeroCharacterItem CharacterItem;
  HeroUpgradeItem QualityItem;
  BattleSide Side = BattleSide::AllSide;
  int ActorId = 0;
  int Quality = 0;
  int CrusadeIndex = 0;
  float JobSkillActionDuration = 0;
  std::array<EquipData, 6> Equips{};
  std::optional<std::vector<int>> UsingSkills;  // unset until the battle skill list is built
  // The own, shown and battle skills (made in LoadData when a maker is installed).
  std::shared_ptr<HeroSkillSet> SkillSet;

  AttributeArray QualityAttributes;
  AttributeArray EquipmentsAttributes;
  AttributeArray TalentAttributes;
  AttributeArray FriendshipAttributes;
  AttributeArray SuitAttributes;
  AttributeArray HolyStoneAttributes;
  AttributeArray SkinAttributes;
  AttributeArray HieronAttributes;
  AttributeArray Attributes;
  AttributeArray BattleStartAttributes;
  AttributeArray BattleAttributes;
  AttributeArray FutureAttributes;

  ShieldDataStruct ShieldData;
  ShieldSuckCureStruct ShieldSuckCureData;
  ShieldDataForClick ClickShieldData;
  CountShieldDataClick CountShieldData;
  DamageShareData DamageShare;
  float JobSkillRealDamage = 0;
  float DamageRebouncePercent = 0;
  float DamageRebounceValue = 0;
  float CKLValue = 0;
  float DamageTransferPercent = 0;
  std::vector<int> SummonTrapEffectIds;

protected:
  void LoadData() override;
  void InitAttributesData();
  void SetLevelQuietly(int level) noexcept { _level = level; }
  virtual void ConfigRecommandAttributes();
  // Builds UsingSkills from the hero's skill set; without one the list stays as it is.
  virtual void ConfigUsingSkills() {
    if (SkillSet) SkillSet->ConfigUsingSkills();
  }
  void ConfirmTeamAttributes();
  void SetHeroHP();
  // True for the summoned kind, whose start values are always its own.
  [[nodiscard]] virtual bool IsSummonHero() const { return false; }
  [[nodiscard]] BattleModules CurrentModule() const;
  // Posts a guide-trigger event with the character id, for a hero of the player.
  void PostGuideEvent(int eventId) const;

  std::shared_ptr<HeroBattleFacts> _battleManager;
  bool _isMyHero = false;

private:
  struct PreviewBackup;  // the state a preview changes for its time, put back after it

  [[nodiscard]] int RateAttributes(const std::vector<float>& attrs, bool nextStarSkills) const;
  void DoRefreshAttributesJob(std::vector<float>& attrs);
  void ConfigMapLevelDebuffAttributes();
  [[nodiscard]] float HandleMapLevelAttrModEffect(float totalValue, int index) const;
  [[nodiscard]] float GrowthPanelValue(HeroAttributes k) const;
  [[nodiscard]] float UnformattedPanelValue(HeroAttributes k) const;
  void DoFuncEffectJob(int funcType, const std::vector<float>& effect, int level, bool isUpgrade);
  void ApplyTalentRows(int talentId, int level, bool isUpgrade);
  void ApplyFriendshipRows(int id);
  [[nodiscard]] float Start(HeroAttributes k) const { return AttributeAt(*BattleStartAttributes, static_cast<int>(k)); }
  [[nodiscard]] float Battle(HeroAttributes k) const { return AttributeAt(*BattleAttributes, static_cast<int>(k)); }
  [[nodiscard]] float Team(HeroAttributes k) const { return _teamAttributes ? AttributeAt(*_teamAttributes, static_cast<int>(k)) : 0.0f; }
  [[nodiscard]] int CharacterId() const { return CharacterItem->ItemID; }

  int _level = 1;
  int XP_ = 0;
  zarn::io::JsonNode Talents_ = zarn::io::JsonNode::Missing();
  zarn::io::JsonNode Friendships_ = zarn::io::JsonNode::Missing();
  zarn::io::JsonNode HolyPlate_ = zarn::io::JsonNode::Missing();
  int SuitId_ = 0;
  int _skinId = 0;
  int _battlePoint = 0;
  float _talentBattlePoint = 0;
  bool _needHolyStoneAttr = true;
  bool _isCalculateNextStar = false;
  float _baseAttackDamage = 0, _baseAbilityPower = 0, _baseArmorClass = 0, _baseSpellResist = 0, _baseHP = 0;
  float _levelMapAttackerRatio = 0, _levelMapAbilityRatio = 0, _levelMapHPRatio = 0;
  float _hp = 0;
  bool arenaFactorApplied_ = false;  // the start values carry the arena HP factor
  float _oldMaxHP = 0;
  AttributeArray _teamAttributes;
  std::array<SourceSkills, 4> sourceSkills_{};  // talents, friendship, holy stones, skins
  std::vector<int> _suitNewSkills;
  std::vector<std::pair<int, HolyStoneData>> _holyStoneGroup;
};

}  // namespace ZarnGamePlay

// The battle point of a hero and the previews of its next level, star form and
// quality. Previews write only FutureAttributes (and the next-star flag): what
// they change of the hero or of the hieron arrays for their time is put back.
#include "battle/heroes/BattleAttributeManager.h"
#include "battle/heroes/BattlePointFormula.h"
#include "battle/heroes/Hero.h"
#include "battle/heroes/HeroJson.h"
#include "battle/heroes/PlayerDataReads.h"
#include "config/GlobalSetting.h"
#include "net/data/InstanceDataManager.h"

namespace ZarnGamePlay {

// A scope guard for previews: the constructor copies the fields a preview may change and the
// destructor writes them back, on early returns and exceptions too. A preview that changes any
// other member must add it here or restore it itself, as CalculateNextStarAttributes does with the
// hieron arrays.
struct Hero::PreviewBackup {
  explicit PreviewBackup(Hero& hero)
      : hero_(hero), level_(hero._level), item_(hero.Item), quality_(*hero.QualityAttributes), isMyHero_(hero._isMyHero),
        needHolyStones_(hero._needHolyStoneAttr),
        bases_{hero._baseAttackDamage, hero._baseAbilityPower, hero._baseArmorClass, hero._baseSpellResist, hero._baseHP} {}
  ~PreviewBackup() {
    hero_._level = level_;
    hero_.Item = item_;
    *hero_.QualityAttributes = quality_;
    hero_._isMyHero = isMyHero_;
    hero_._needHolyStoneAttr = needHolyStones_;
    hero_._baseAttackDamage = bases_[0], hero_._baseAbilityPower = bases_[1], hero_._baseArmorClass = bases_[2];
    hero_._baseSpellResist = bases_[3], hero_._baseHP = bases_[4];
  }
  // A copy would run the restore a second time, possibly after the hero has moved on.
  PreviewBackup(const PreviewBackup&) = delete;
  PreviewBackup& operator=(const PreviewBackup&) = delete;

private:
  Hero& hero_;
  int level_;
  HeroItem item_;
  // The values, not the handle: they go back into the same array object, so other holders of that
  // array see the old numbers again.
  std::vector<float> quality_;
  bool isMyHero_;
  bool needHolyStones_;
  // Attack damage, ability power, armor class, spell resist and HP; the constructor and the
  // destructor must keep this order.
  float bases_[5];
};

int Hero::RateAttributes(const std::vector<float>& attrs, bool nextStarSkills) const {
  const ZarnAux::GlobalSetting& settings = ZarnAux::GlobalSetting::GetInstance();
  BattlePointInputs inputs;
  inputs.damageType = CharacterItem->DamageType;
  inputs.attackCycle = JobSkillActionDuration + Item->AttackInterval;
  // A hero without a skill set is still rated, with no skill points.
  inputs.skillPoints = SkillSet ? SkillSet->OwnSkillBattlePoints(nextStarSkills) : 0.0f;
  inputs.talentPoints = _talentBattlePoint;
  inputs.exponent = settings.BattlePointAdjustMod;
  inputs.armorClassMod = settings.ArmorClassMod1;
  inputs.attrWeights = &settings.BattlePointAttrMod;
  return ComputeBattlePoint(attrs, inputs);
}

// The player's own hero answers with its stored number, which does not follow later changes of
// Attributes; any other hero is rated afresh on each call.
int Hero::BattlePoint() const { return _isMyHero ? _battlePoint : RateAttributes(*Attributes, false); }

int Hero::FutureBattlePoint() const { return RateAttributes(*FutureAttributes, _isCalculateNextStar); }

void Hero::RefreshFutureAttributes() { DoRefreshAttributesJob(*FutureAttributes); }

// The result is worked out before the backup is destroyed, so the rating still sees the hero as
// not the player's own.
int Hero::BaseBattlePoint() {
  const PreviewBackup backup(*this);
  _isMyHero = false;
  RefreshFutureAttributes();
  return FutureBattlePoint();
}

int Hero::GetHolyStoneBattlePoint() {
  _isCalculateNextStar = false;
  {
    // The inner block puts the holy stone flag back before the subtraction. With a battle point of
    // 1200 and 1050 without stones, the result is 150.
    const PreviewBackup backup(*this);
    _needHolyStoneAttr = false;
    RefreshFutureAttributes();
  }
  return BattlePoint() - FutureBattlePoint();
}

int Hero::BattlePointForAlliance() {
  float attack = 0, health = 0;
  const InstanceDataManager& instances = InstanceDataManager::GetInstance();
  for (const zarn::io::JsonNode& entry : JsonEntries(ReadUserData("user_formation&&d1&&heros"))) {
    const auto cid = JsonInt(entry);
    const auto member = cid ? std::dynamic_pointer_cast<Hero>(instances.GetHeroByInstanceID(*cid)) : nullptr;
    if (!member) continue;
    // A zero modifier of a member skips its term.
    if (const float m = member->GetTeamAttributesMod(1); m != 0) attack += AttributeAt(*Attributes, 1) / m;
    if (const float m = member->GetTeamAttributesMod(2); m != 0) attack += AttributeAt(*Attributes, 2) / m;
    if (const float m = member->GetTeamAttributesMod(5); m != 0) health += AttributeAt(*Attributes, 5) / m * GetTeamAttributesMod(5);
  }
  RefreshFutureAttributes();
  AddAttribute(*FutureAttributes, 1, attack * GetTeamAttributesMod(1));
  AddAttribute(*FutureAttributes, 2, attack * GetTeamAttributesMod(2));
  // Health was already scaled by this hero's modifier inside the loop, while attack is scaled only
  // in the two lines above.
  AddAttribute(*FutureAttributes, 5, health);
  return FutureBattlePoint();
}

void Hero::CalculateNextLevelAttributes(int level) {
  _isCalculateNextStar = false;
  const PreviewBackup backup(*this);
  // The level is back to its old value on return; only FutureAttributes keep the result, ready for
  // FutureBattlePoint.
  _level = level;
  RefreshFutureAttributes();
}

void Hero::CalculateNextStarAttributes(int starItemId) {
  _isCalculateNextStar = true;
  const auto next = FindRecord<HeroItem>(&StaticConfigManager::GetHeroItemByItemID, starItemId, "next star form");
  if (!next) return;
  BattleAttributeManager& manager = BattleAttributeManager::GetInstance();
  // Saved before the recalculation below overwrites them, since PreviewBackup does not cover the
  // manager's arrays.
  const BattleAttributeManager::SavedArrays hierons = manager.SaveHieronArraysOf(CharacterId());
  {
    const PreviewBackup backup(*this);
    Item = *next;
    manager.CalculateSingleHeroHieronAttrbuteByHeroCid(CharacterId());
    RefreshFutureAttributes();
  }
  BattleAttributeManager::RestoreArrays(hierons);
}

void Hero::CalculateNextQualityAttributes(int qualityId) {
  _isCalculateNextStar = false;
  const auto quality = FindRecord<HeroUpgradeItem>(&StaticConfigManager::GetHeroUpgradeItemByItemID, qualityId, "quality");
  // An unknown quality leaves FutureAttributes as they were.
  if (!quality) return;
  const PreviewBackup backup(*this);
  CalculateQualityAttributes(*quality);
  RefreshFutureAttributes();
}

}  // namespace ZarnGamePlay

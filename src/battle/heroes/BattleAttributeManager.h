#pragma once
// Attribute bonuses that belong to no single hero: the team bonuses of both
// sides in the current battle, the percentage scalings a map level applies to
// both sides, the attribute base of allied non-player heroes, and the
// account-wide arrays the hero panels add. Every attribute array is indexed by
// HeroAttributes; the side arrays are shared objects that the heroes of a side
// bind to. One instance for the whole client, created on first use (under a
// lock) and never destroyed; everything else runs on the main thread.
//
// The battle flow clears the side arrays and map-level values between battles
// (ClearBattleTeamData) and calls CalculateBattleTeamAttributes, then
// CalculateMapLevelAttributes, while it prepares a battle; the calculators add
// to what is there.
#include "battle/heroes/HeroAttributes.h"
#include "battle/heroes/HeroBattleFacts.h"
#include "platform/io/JsonNode.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace ZarnGamePlay {

class Hero;

class BattleAttributeManager : public std::enable_shared_from_this<BattleAttributeManager> {
public:
  [[nodiscard]] static BattleAttributeManager& GetInstance();

  BattleAttributeManager();

  // The battle flow's facts; null restores the no-battle default.
  void SetBattleFacts(std::shared_ptr<HeroBattleFacts> facts);
  [[nodiscard]] const std::shared_ptr<HeroBattleFacts>& BattleFacts() const noexcept { return facts_; }

  void InitBattleTeamAttributes();
  // What the battle flow does when it clears a battle's data: both side arrays
  // zeroed in place (the heroes keep their binding), the five map-level values
  // 0 and the enemy team skills emptied.
  void ClearBattleTeamData();

  void CalculateBattleTeamAttributes();
  void CalculateMapLevelAttributes();
  void CalculateNPCAttributeBonus(const std::vector<std::shared_ptr<Hero>>& playerHeroes);
  void DoSecretAttributesJob(int auraId);
  void CalculateCrusadeTeamAttributes();
  void CalculateTrainingTeamAttributes();
  void CalculateSecretTeamAttributes();
  void CalculateWorldBossTeamAttributes();
  void CalculateRaceBattleTeamAttributes();

  [[nodiscard]] static float Median(float k1, float k2, float k3) noexcept;

  // The level of one holy stone from its player data. The stone upgrade table
  // walk belongs to the panel team attributes; until they connect it through
  // SetHolyStoneLevelSource, a stone counts as level 1.
  [[nodiscard]] int GetHolyStoneLevel(const zarn::io::JsonNode& userStone) const;
  void SetHolyStoneLevelSource(std::function<int(const zarn::io::JsonNode&)> source) { holyStoneLevel_ = std::move(source); }

  // The out-of-battle team bonuses (recomputed by the account-wide bonus
  // calculators of the artifacts, supports, handbook, academy and hierons,
  // which connect here when they are built; until then these change nothing).
  void CalculatePanelTeamAttributes();
  void RefreshStarSoulAttributes();
  void SetPanelTeamCalculators(std::function<void()> panelTeam, std::function<void()> starSoul);

  static constexpr int AttributesCount = kAttributesCount;

  AttributeArray PlayerTeamAttributes;
  AttributeArray EnemyTeamAttributes;
  AttributeArray TrainingTeamAttributes;
  AttributeArray StarSoulAttributes;
  AttributeArray SoulGroupAttributes;
  AttributeArray ArtifactAttributes;
  AttributeArray HieronSuperAttributes;
  AttributeArray HeroSupportAttributes;
  AttributeArray MagicAcademyAttributes;
  AttributeArray PanelTeamAttributes;
  std::map<int, AttributeArray> HandBookAttributes;  // by profession type 1 to 6
  std::vector<int> HandBookXP;                       // one per profession type name, 6
  std::map<int, std::vector<int>> EnemyTeamSkills;   // by effect target type
  std::array<float, 3> NPCAttributesBonus{};         // attack, ability power, max HP

  float MapLevelDebuffAttackPercent = 0;
  float MapLevelDebuffHpPercent = 0;
  float MapLevelEnemyDebuffAttackPercent = 0;
  float MapLevelEnemyDebuffAbilityPercent = 0;
  float MapLevelEnemyDebuffHpPercent = 0;

private:
  [[nodiscard]] BattleModules CurrentModule() const { return facts_->CurrentBattleModule(); }

  std::shared_ptr<HeroBattleFacts> facts_;
  std::function<int(const zarn::io::JsonNode&)> holyStoneLevel_;
  std::function<void()> panelTeam_;
  std::function<void()> starSoul_;
};

}  // namespace ZarnGamePlay

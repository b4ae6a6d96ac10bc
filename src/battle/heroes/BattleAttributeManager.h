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
#include "platform/engine/OrderedDictionary.h"
#include "platform/io/JsonNode.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace ZarnGamePlay {

class ArtifactItem;
class ArtifactStarItem;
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

  // The out-of-battle team bonuses (BattleAttributeManagerPanel.cpp): the
  // artifacts, heroes in support positions, the handbook, the magic academy
  // and the hierons, from the player's data, then their total. Missing player
  // data gives zeros; an entry whose records cannot be read is skipped with a
  // log line.
  void CalculatePanelTeamAttributes();
  // PanelTeamAttributes = the artifact, support and academy arrays plus every
  // handbook array, slot by slot.
  void RefreshPanelTeamAttributes();
  void RefreshHeroSupportAttributes();
  void RefreshMagicAcademyAttributes();
  void CalculateHeroSupportAttributes();
  void CalculateSingleSupportAttrbute(const zarn::io::JsonNode& obj);
  void CalculateHandBookAttributes();
  // The handbook level of a score, from the handbook level table in its order.
  [[nodiscard]] int GetHandBookLevel(int xp) const;
  // One handbook entry replaced (old 0: none) in its profession's score and array.
  void ActivateSingleHandBook(int oldHeroId, int newHeroId);
  void CalculateMagicAcademyAttribute();
  [[nodiscard]] float GetMagicAcademyAttributeById(int id, int level) const;
  // Every hieron of the player, then the hero-to-hieron map from the table.
  void CalculateHieronAttributes();
  // One hieron's bonus, written into the HieronAttributes of its owned members.
  void CalculateSingleHeroHieronAttrbute(int id);
  void CalculateSingleHeroHieronAttrbuteByHeroCid(int cid);
  // The level of one holy stone from its player data and the stone upgrade table.
  [[nodiscard]] int GetHolyStoneLevel(const zarn::io::JsonNode& userStone) const;
  // How much of the player's battle power a source is worth: the power minus
  // the main formation's future battle points without the source, 0 when
  // negative. The formation heroes' future attributes stay as computed then.
  [[nodiscard]] int GetHeroSupportBattlePoint();
  [[nodiscard]] int GetHandBookBattlePoint();
  [[nodiscard]] int GetMagicAcademyBattlePoint();

  // Arrays with their contents, to put back after a preview.
  using SavedArrays = std::vector<std::pair<AttributeArray, std::vector<float>>>;
  // What recomputing a character's hieron writes: the super array and the
  // HieronAttributes of the hieron's owned members.
  [[nodiscard]] SavedArrays SaveHieronArraysOf(int cid) const;
  static void RestoreArrays(const SavedArrays& saved);

  // Artifacts and suit parts (BattleAttributeManagerArtifacts.cpp). Missing
  // player data ends the step that reads it; an artifact or suit part whose
  // records or player entry cannot be read is skipped with a log line.
  //
  // EachArtifactAttribute and ArtifactAttributes from "user_artifact".
  void CalculateAllArtifactAttributes();
  // One artifact's array (and its skill-granting group rows) from its entry.
  void CalculateSingleArtifactAttrbute(const zarn::io::JsonNode& data);
  // After one artifact changed: its share of ArtifactAttributes replaced, then
  // the panel total refreshed.
  void StrengthArtifactAttribute(int artifactId);
  // What the artifact would give at the next stage or the next star, in a new
  // array; no stored array or group list changes.
  [[nodiscard]] std::vector<float> GetNextLevelArtifactAttribute(int artifactId);
  [[nodiscard]] std::vector<float> GetNextStarArtifactAttribute(int artifactId);
  // StarSoulAttributes and SoulGroupAttributes from the parts inserted in
  // every artifact (a suit counts the parts of one artifact only).
  void CalculateStarSoulAttributes();
  // The same, then the panel total refreshed.
  void RefreshStarSoulAttributes();
  // The suit groups that SoulGroupState reaches, into SoulGroupAttributes.
  void CalculateSoulGroupAttriutes();
  // Every row adds its element 2 at the index element 1, whatever its type.
  void DoSoulGroupEffectJob(const std::vector<std::vector<float>>& effects);
  // Previews of one suit part in the shared scratch array, which the next
  // preview overwrites.
  const std::vector<float>& GetStarSoulByStrengthLevel(int suitPartId, int level, int overLimitLevel);
  const std::vector<float>& GetStarSoulByStarLevel(int suitPartId, int starId);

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
  std::map<int, AttributeArray> EachArtifactAttribute;                     // by artifact id
  std::map<int, std::vector<std::vector<float>>> ArtifactStarSoulGroup;    // skill-granting group rows by artifact id
  zarn::engine::OrderedDictionary<int, int> SoulGroupState;                // inserted parts per suit id, one artifact
  std::map<int, int> HieronCidDic;                                         // hero character id -> hieron id
  std::array<float, 3> NPCAttributesBonus{};         // attack, ability power, max HP

  float MapLevelDebuffAttackPercent = 0;
  float MapLevelDebuffHpPercent = 0;
  float MapLevelEnemyDebuffAttackPercent = 0;
  float MapLevelEnemyDebuffAbilityPercent = 0;
  float MapLevelEnemyDebuffHpPercent = 0;

private:
  // The parts of one artifact, as the suits count them.
  using SuitCounts = zarn::engine::OrderedDictionary<int, int>;
  // Where a computation lists the skill-granting group rows; none for a preview.
  using GroupRows = std::vector<std::vector<float>>;

  [[nodiscard]] BattleModules CurrentModule() const { return facts_->CurrentBattleModule(); }

  // The steps of one artifact, on the given array, at star item, level and stage.
  void ComputeArtifact(const ArtifactItem& artifact, const ArtifactStarItem* star, int level, int stage, std::vector<float>& array,
                       GroupRows* groups);
  void DoCalculateArtifactAttributeJob(const ArtifactStarItem& star, int level, int stage, std::vector<float>& array);
  void DoCalculateArtifactEvolutionAttributeJob(const ArtifactItem& artifact, std::vector<float>& array);
  void DOCalculateArtifactStarSoulAttributeJob(int artifactId, std::vector<float>& array, GroupRows* groups);
  void DOCalculateArtifactStarSoulGroupAttributeJob(std::vector<float>& array, const std::vector<std::vector<float>>& rows,
                                                    GroupRows* groups);
  // Adds one inserted part's rows and quality map and counts it under its
  // suit; a part or record that is missing is logged and skipped.
  void AddInsertedSuitPart(const zarn::io::JsonNode& entry, std::vector<float>& array, SuitCounts& counts);
  // The group rows that count reaches in each counted suit, in counting order.
  void ForEachSuitGroup(const SuitCounts& counts, const std::function<void(const std::vector<std::vector<float>>&)>& apply);
  std::vector<float>& ZeroedStarSoulScratch();
  std::vector<float> PreviewArtifact(int artifactId, int stageStep, int starStep);
  // A hero id's handbook score and profession; none (logged) without records.
  struct HandBookScore {
    int profession = 0;
    int xp = 0;
  };
  [[nodiscard]] std::optional<HandBookScore> HandBookScoreOf(int heroId) const;
  void FillHandBookAttributes(int profession);
  [[nodiscard]] int SourceBattlePointWorth(const std::vector<const AttributeArray*>& source);

  std::shared_ptr<HeroBattleFacts> facts_;
  AttributeArray _singleStarSoulAttr;  // preview scratch, created on first use
};

}  // namespace ZarnGamePlay

#pragma once
// The skill set of one hero: its own skills from the character record and the
// star content of every star form (with the unlocked ones marked), the skills
// it uses in a battle (own unlocked skills, the map level's battle skills and
// the skills that growth sources grant or replace), and the intensive rows that
// change single skills' parameters.
//
// The hero owns it (Hero::SkillSet) and holds it weakly back; its skills reach
// the hero through a HeroSkillOwner. InstallHeroSkillSets makes every new hero
// get one. Main thread only.
#include "battle/heroes/HeroSkillSet.h"
#include "battle/skills/Skill.h"
#include "platform/engine/OrderedDictionary.h"

#include <memory>
#include <vector>

namespace ZarnGamePlay {

class Hero;

// The intensive row kinds: row [r0, r1, type, value, a, b].
enum class IntensiveSkillType : int {
  None = 0,
  SkillEffect = 1,
  SkillCD = 2,
  SkillInintialCD = 3,
  SkillEffectCount = 4,
  SkillEffectInterval = 5,
  SkillTargetCount = 6,
  ChangeSkillEffect = 7,
  ChangeActionDuration = 8,
  ChangeSingDuration = 9,
  ChangeGuideDuration = 10,
};

class HeroSkills : public HeroSkillSet {
public:
  using SkillMap = zarn::engine::OrderedDictionary<int, std::shared_ptr<Skill>>;

  explicit HeroSkills(Hero& hero);

  // The skill set of a hero; null when it has none or another kind of set.
  [[nodiscard]] static HeroSkills* Of(const Hero& hero);

  // --- HeroSkillSet
  void BuildSkillSet(const zarn::io::JsonNode& skillData) override;
  void ConfigUsingSkills() override;
  void ClearSkills() override { Skills.Clear(); }
  void AddSkill(int id, int level) override;
  void ConfigBattleSkills(std::vector<int>& list) override { ConfigBattleSkills(list, ExtraSkills); }
  [[nodiscard]] std::vector<int> SkillIds() const override { return Skills.Keys(); }
  [[nodiscard]] const std::vector<int>& UnLockSkillIds() const override { return _unLockSkillIds; }
  [[nodiscard]] int CurrentSmallSkillId() const override { return _currentSmallSkillId; }
  [[nodiscard]] int CurrentBigSkillId() const override { return _currentBigSkillId; }
  [[nodiscard]] float OwnSkillBattlePoints(bool nextStar) const override;

  // --- building
  // Rebuilds Skills and ShowSkills only (levels from skillData, 1 where absent).
  void ConfigHeroSkills(const zarn::io::JsonNode& skillData);
  void ConfigHeroStarContent();
  void ConfigEquipmentContent();
  void ConfigUnlockSkills();
  // A race-challenge story unit rebuilds the battle skills of the player's hero it stands for.
  void ConfigUsingSkillsForPveRace() { ConfigUsingSkills(); }
  // A new skill of the hero (owner set, then the level).
  [[nodiscard]] std::shared_ptr<Skill> InstantiateSkill(int id, int level);
  void ConfigInitiativeSkills(const Skill& skill);
  void ConfigBattleSkills(std::vector<int>& list, SkillMap& skillDic);
  void AddNewExtraSkill(std::vector<int>& list, const std::vector<int>& granted);
  void IntensiveExtraSkill(std::vector<int>& list, const std::vector<std::pair<int, int>>& replacements);

  // A hero whose skill list the server names: every use of `oldId` becomes
  // `newId`, and the skill `newId` is made at level 1 when the hero has none.
  // Returns the skill `newId`.
  std::shared_ptr<Skill> ChangeUsingSkill(int oldId, int newId);
  // --- lookups
  [[nodiscard]] std::shared_ptr<Skill> GetSkillByItemId(int itemId) const;
  [[nodiscard]] std::shared_ptr<Skill> GetUsingSkillByItemId(int itemId) const;
  // The own skill, or a new unregistered one at the own big or small skill's level.
  [[nodiscard]] std::shared_ptr<Skill> GetSkillByID(int id);

  // --- intensive rows
  void IntensiveEffectBySkill(Skill& skill);
  // Applies (isAdd) or removes one row layerCount times; with no skill, the
  // skill named by row[1].
  void IntensiveSkill(const std::vector<float>& effect, Skill* skill, bool isAdd, int layerCount);
  [[nodiscard]] static std::vector<int> RemoveValueInArray(const std::vector<int>& currentEffects, int value);
  [[nodiscard]] static bool CheckSkillUnlock(int heroQuality, int skillQuality) { return heroQuality >= skillQuality; }

  [[nodiscard]] int SmallSkillId() const noexcept { return _smallSkillId; }
  [[nodiscard]] int BigSkillId() const noexcept { return _bigSkillId; }
  [[nodiscard]] const std::vector<int>& UsingSkillsList() const noexcept { return _usingSkillsList; }

  SkillMap Skills;
  SkillMap ShowSkills;
  SkillMap ExtraSkills;

private:
  std::shared_ptr<Skill> ConfigHeroSkills(int skillId, int curSkillLevel);
  static void AddTo(SkillMap& map, const std::shared_ptr<Skill>& skill, const char* what);

  Hero& hero_;
  std::shared_ptr<SkillOwner> owner_;
  std::vector<int> _unLockSkillIds;
  std::vector<int> _usingSkillsList;
  int _smallSkillId = 0;
  int _bigSkillId = 0;
  int _currentSmallSkillId = 0;
  int _currentBigSkillId = 0;
};

// Makes every hero made from now on get a HeroSkills (HeroSkillSet::SetMaker).
void InstallHeroSkillSets();

}  // namespace ZarnGamePlay

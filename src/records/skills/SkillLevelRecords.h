#pragma once
// The small records around skills: the cost of each upgrade step of a skill
// (table "skill_level"), the text key of a skill's level-by-level description
// (no table), the friendship skills that a hero unlocks by talent level (table
// "friendship_skill") and the skill sets of the five-player challenge (table
// "team_5p_challenge_skill").
#include "records/ValueRecord.h"

#include <string>
#include <vector>

namespace ZarnGamePlay {

struct SkillLevelItemData {
  int ItemID = 0;
  int Cost1 = 0;
  int Cost2 = 0;
  int Cost3 = 0;
  int Cost4 = 0;
  int Cost5 = 0;
};

class SkillLevelItem : public ValueRecord<SkillLevelItemData> {
public:
  SkillLevelItem() = default;
  explicit SkillLevelItem(int id);
};

struct SkillDescriptionItemData {
  int ItemID = 0;
  std::string DescByLevel;  // the text key, looked up by its users with the level's parameters
};

class SkillDescriptionItem : public ValueRecord<SkillDescriptionItemData> {
public:
  SkillDescriptionItem() = default;
  // Reads no table, so it never fails.
  explicit SkillDescriptionItem(int id);
};

struct FriendshipSkillItemData {
  int ItemID = 0;
  std::string Name;
  std::string Desc;
  std::string Icon;
  int UnlockTalentLevel = 0;
  std::vector<int> UnlockCondition;
  std::vector<std::vector<float>> Effect;
};

class FriendshipSkillItem : public ValueRecord<FriendshipSkillItemData> {
public:
  FriendshipSkillItem() = default;
  explicit FriendshipSkillItem(int id);
};

struct Team5pChallengeSkillItemData {
  int ItemID = 0;
  std::vector<std::vector<int>> SkillData;
};

class Team5pChallengeSkillItem : public ValueRecord<Team5pChallengeSkillItemData> {
public:
  Team5pChallengeSkillItem() = default;
  explicit Team5pChallengeSkillItem(int id);
};

}  // namespace ZarnGamePlay

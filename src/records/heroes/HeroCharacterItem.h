#pragma once
// A hero character (table "hero_character"): what every star level of a hero
// shares — names, models, skills, battle behaviour, death, sounds and
// presentation. A skin replaces parts of the presentation: each ...BySkin
// operation gives the character's own value for skin id 0 and the skin
// record's value (as stored, even when empty) for any other skin id.
#include "records/vocabulary/HeroEnum.h"
#include "config/TableObject.h"
#include "records/ValueRecord.h"

#include <string>
#include <vector>

namespace ZarnGamePlay {

class HeroCharacterSkinItem;

struct HeroCharacterItemData {
  int ItemID = 0;
  std::string Name;
  std::string CharacterName;
  std::string Desc;  // the stored text itself
  std::string Picture;
  std::vector<int> SkillIds;
  std::vector<int> ExtraSkillIds;
  std::vector<std::vector<int>> TalentSkillIds;
  std::vector<int> Talent;
  std::vector<int> RoleType;
  float FormationNumber = 0;
  float PositionRadius = 0;
  int JobType = 0;
  int RoleClass = 0;
  int ProfessionType = 0;
  int InitTalent = 0;
  int InitialId = 0;
  int HiddenTalent = 0;
  HeroDamageTypes DamageType{};
  std::string TemplateURL;      // the avatar that the battle loads
  std::string HighTemplateURL;  // the model of the main scene's hero display
  std::vector<std::string> EvolveTemplateURL;
  std::string Icon;
  std::string RoundIcon;
  std::string TalentPath;
  BattleSide DefaultTargetSide = BattleSide::AllSide;
  std::vector<std::vector<int>> TargetRules;
  std::vector<int> FriendshipSkill;
  float AttackRange = 0;
  ZarnGamePlay::AttackRangeType AttackRangeType{};
  std::vector<DeathModes> DeathMode;
  std::string BirthParticleFX;
  std::string DeadParticleFX;
  std::vector<std::string> DisplayActions;
  std::string RelaxActionPath;
  std::vector<std::string> DrunbyActionPath;
  std::string ShowActionPath;
  int QualityId = 0;
  int PieceId = 0;
  int MaxStarLevel = 0;  // the quality record's, 0 for quality 0
  int Quality = 0;
  bool CanMove = false;
  CKLTypes CKLType = CKLTypes::None;
  float DeathDuration = 0;
  std::vector<std::vector<float>> LocalScale;
  int BirthAudio = 0;  // the `characterAudio` entry "1", else 0
  int DeathAudio = 0;  // the `characterAudio` entry "2", else 0
  std::string Synopsis;
  std::string Story;
  // From the text list `InitialAnimation`: element 0 as a number and element 1,
  // when it has at least two.
  CharacterInitialState InitialState = CharacterInitialState::None;
  std::string InitialBehaviour;
  std::vector<int> UpgradeLines;
  std::vector<int> DisplayLines;
  int ProfessionMissionGroup = 0;
  std::string BattleStrategy;
  std::string Introduce;
  std::vector<int> RecommemdFormation;
  std::vector<int> HolyStone;
  int HeroRole = 0;
  std::vector<int> HeroTypeForUltimate;
  std::vector<int> Skin;
  std::vector<int> HeroBaseArray;  // the "hero_base" ids of the character's star levels
  int ExclusiveEquipment = 0;
  TableObject<float> TeamAttributesMod;
  TableObject<float> BattleTypeAttributesMod;
};

class HeroCharacterItem : public ValueRecord<HeroCharacterItemData> {
public:
  HeroCharacterItem() = default;
  // Builds the record and, for a quality other than 0, takes the quality record
  // from the cache. Throws MalformedCell when element 0 of `InitialAnimation`
  // is not a decimal integer, and the quality record's error when it cannot be
  // built; nothing is cached then.
  explicit HeroCharacterItem(int id);

  // The character's own value for skin id 0; otherwise the value of the skin
  // record, taken from the cache (its error when it cannot be built).
  [[nodiscard]] std::string NameBySkin(int skinId) const;
  [[nodiscard]] std::string HighTemplateURLBySkin(int skinId) const;
  [[nodiscard]] std::string TemplateURLBySkin(int skinId) const;
  // The same, written into `into`'s storage (nothing allocated when it fits).
  void CopyTemplateURLBySkin(int skinId, std::string& into) const;
  [[nodiscard]] std::vector<std::string> EvolveTemplateURLBySkin(int skinId) const;
  [[nodiscard]] int BirthAudioBySkin(int skinId) const;
  [[nodiscard]] int DeathAudioBySkin(int skinId) const;
  [[nodiscard]] std::string PictureBySkin(int skinId) const;
  [[nodiscard]] std::string ShowActionPathBySkin(int skinId) const;
  [[nodiscard]] std::string RelaxActionPathBySkin(int skinId) const;
  [[nodiscard]] std::vector<int> UpgradeLinesBySkin(int skinId) const;
  [[nodiscard]] std::vector<int> DisplayLinesBySkin(int skinId) const;
};

}  // namespace ZarnGamePlay

// The script bindings of the skill level, mode buff, hero and map level
// records: each bound in its scripts' namespace with its field table's
// properties, read-only.
#include "records/RecordScriptAccess.h"

#include "records/RecordBinding.h"
#include "records/buffs/ModeBuffFields.h"
#include "records/heroes/HeroFields.h"
#include "records/heroes/HeroGrowthFields.h"
#include "records/heroes/HeroSupportFields.h"
#include "records/skills/SkillLevelFields.h"

#include "config/TableObjectScript.h"

namespace ZarnGamePlay {

namespace {

template <class Record, const auto& Fields> auto Bind(lua_State* L, std::string_view name) {
  return BindValueRecord<Record, Fields>(L, ScriptNamespaceOf<Record>(), name);
}
template <class Record, const auto& Fields> void BindShared(lua_State* L, std::string_view name) {
  BindSharedRecord<Record, Fields>(L, ScriptNamespaceOf<Record>(), name);
}

void RegisterSkillLevelRecords(lua_State* L) {
  using namespace skill_level_fields;
  Bind<SkillLevelItem, kSkillLevel>(L, "SkillLevelItem");
  Bind<SkillDescriptionItem, kSkillDescription>(L, "SkillDescriptionItem");
  Bind<FriendshipSkillItem, kFriendshipSkill>(L, "FriendshipSkillItem");
  Bind<Team5pChallengeSkillItem, kTeam5pChallengeSkill>(L, "Team5pChallengeSkillItem");
}

void RegisterModeBuffRecords(lua_State* L) {
  using namespace mode_buff_fields;
  Bind<CrusadeBuffItem, kCrusadeBuff>(L, "CrusadeBuffItem");
  Bind<RaceBuffItem, kRaceBuff>(L, "RaceBuffItem");
  Bind<TrainingBuffItem, kTrainingBuff>(L, "TrainingBuffItem");
  Bind<DifficultyAuraItem, kDifficultyAura>(L, "DifficultyAuraItem");
}

void RegisterHeroRecords(lua_State* L) {
  using namespace hero_fields;
  using C = HeroCharacterItem;
  Bind<HeroItem, hero::kFields>(L, "HeroItem");
  Bind<HeroCharacterItem, character::kFields>(L, "HeroCharacterItem")
      .Method("NameBySkin", &C::NameBySkin)
      .Method("HighTemplateURLBySkin", &C::HighTemplateURLBySkin)
      .Method("TemplateURLBySkin", &C::TemplateURLBySkin)
      .Method("EvolveTemplateURLBySkin", &C::EvolveTemplateURLBySkin)
      .Method("BirthAudioBySkin", &C::BirthAudioBySkin)
      .Method("DeathAudioBySkin", &C::DeathAudioBySkin)
      .Method("PictureBySkin", &C::PictureBySkin)
      .Method("ShowActionPathBySkin", &C::ShowActionPathBySkin)
      .Method("RelaxActionPathBySkin", &C::RelaxActionPathBySkin)
      .Method("UpgradeLinesBySkin", &C::UpgradeLinesBySkin)
      .Method("DisplayLinesBySkin", &C::DisplayLinesBySkin);
  Bind<HeroCharacterSkinItem, skin::kFields>(L, "HeroCharacterSkinItem");
  Bind<HeroAttributeItem, attribute::kFields>(L, "HeroAttributeItem");
  Bind<HeroQualityItem, quality::kFields>(L, "HeroQualityItem");
}

void RegisterHeroGrowthRecords(lua_State* L) {
  using namespace hero_growth_fields;
  Bind<HeroUpgradeItem, kHeroUpgrade>(L, "HeroUpgradeItem");
  Bind<HeroLevelItem, kHeroLevel>(L, "HeroLevelItem");
  Bind<LevelParamItem, level_param::kFields>(L, "LevelParamItem");
  BindShared<TalentLevelItem, kTalentLevel>(L, "TalentLevelItem");
  Bind<LevelParam2Item, kLevelParam2>(L, "LevelParam2Item");
  Bind<LevelParam3Item, kLevelParam3>(L, "LevelParam3Item");
  Bind<UserLevelItem, kUserLevel>(L, "UserLevelItem");
  Bind<KnowledgeLevelItem, kKnowledgeLevel>(L, "KnowledgeLevelItem");
  Bind<HeroSynthetiseItem, kHeroSynthetise>(L, "HeroSynthetiseItem");
  Bind<HeroHandbookLevelItem, kHeroHandbookLevel>(L, "HeroHandbookLevelItem");
  Bind<SoulPartItem, kSoulPart>(L, "SoulPartItem");
  Bind<SoulPartPieceItem, kSoulPartPiece>(L, "SoulPartPieceItem");
}

void RegisterHeroSupportRecords(lua_State* L) {
  using namespace hero_support_fields;
  Bind<HeroStrategyItem, kHeroStrategy>(L, "HeroStrategyItem");
  Bind<HeroSupportItem, kHeroSupport>(L, "HeroSupportItem");
  BindShared<TalentItem, kTalent>(L, "TalentItem");
  Bind<RecommendHeroItem, kRecommendHero>(L, "RecommendHeroItem");
  Bind<RecommendFormationItem, kRecommendFormation>(L, "RecommendFormationItem");
}

}  // namespace

void RegisterBattleRecordScriptAccess(lua_State* L) {
  RegisterSkillLevelRecords(L);
  RegisterModeBuffRecords(L);
  RegisterHeroRecords(L);
  RegisterHeroGrowthRecords(L);
  RegisterHeroSupportRecords(L);
}

}  // namespace ZarnGamePlay

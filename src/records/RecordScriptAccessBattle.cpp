// The script bindings of the skill level, mode buff, hero and map level
// records: each bound in its scripts' namespace with its field table's
// properties, read-only.
#include "records/RecordScriptAccess.h"

#include "records/RecordBinding.h"
#include "records/buffs/ModeBuffFields.h"
#include "records/heroes/HeroFields.h"
#include "records/heroes/HeroGrowthFields.h"
#include "records/heroes/HeroSupportFields.h"
#include "records/maps/MapLevelFields.h"
#include "records/maps/MapRecordFields.h"
#include "records/skills/SkillLevelFields.h"

#include "config/TableObjectBinding.h"
#include "platform/script/Enum.h"

#include <map>
#include <memory>
#include <vector>

namespace ZarnGamePlay {

namespace {

template <class Record, const auto& Fields> auto Bind(lua_State* L, std::string_view name) {
  return BindValueRecord<Record, Fields>(L, ScriptNamespaceOf<Record>(), name);
}
// Counterpart of Bind for kinds derived from SharedRecord, which cannot be copied. It returns
// nothing, so no extra methods or properties can be chained onto a shared kind through this
// helper.
template <class Record, const auto& Fields> void BindShared(lua_State* L, std::string_view name) {
  BindSharedRecord<Record, Fields>(L, ScriptNamespaceOf<Record>(), name);
}

// The using directive makes the tables reachable by their short names. The string is what scripts
// look the record up by and is independent of the C++ type: renaming the type leaves scripts
// working, while changing the string breaks them.
void RegisterSkillLevelRecords(lua_State* L) {
  using namespace skill_level_fields;
  Bind<SkillLevelItem, kSkillLevel>(L, "SkillLevelItem");
  Bind<SkillDescriptionItem, kSkillDescription>(L, "SkillDescriptionItem");
  Bind<FriendshipSkillItem, kFriendshipSkill>(L, "FriendshipSkillItem");
  Bind<Team5pChallengeSkillItem, kTeam5pChallengeSkill>(L, "Team5pChallengeSkillItem");
}

// Follows the same pattern as the skill level records: one record type, the field table that
// describes it, and its script name.
void RegisterModeBuffRecords(lua_State* L) {
  using namespace mode_buff_fields;
  Bind<CrusadeBuffItem, kCrusadeBuff>(L, "CrusadeBuffItem");
  Bind<RaceBuffItem, kRaceBuff>(L, "RaceBuffItem");
  Bind<TrainingBuffItem, kTrainingBuff>(L, "TrainingBuffItem");
  Bind<DifficultyAuraItem, kDifficultyAura>(L, "DifficultyAuraItem");
}

// The tables here sit in namespaces nested in hero_fields, one per record, and all are called
// kFields. The qualifier before it is therefore what picks the right table.
void RegisterHeroRecords(lua_State* L) {
  using namespace hero_fields;
  using C = HeroCharacterItem;
  Bind<HeroItem, hero::kFields>(L, "HeroItem");
  // The table supplies the fields, but the by-skin operations are member functions, which are
  // chained on one at a time. A new one stays invisible to scripts until it gets a .Method line
  // here, under the name scripts should call.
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

// Talent levels are the exception in this group: they go through BindShared, the others through
// Bind.
void RegisterHeroGrowthRecords(lua_State* L) {
  using namespace hero_growth_fields;
  Bind<HeroUpgradeItem, kHeroUpgrade>(L, "HeroUpgradeItem");
  Bind<HeroLevelItem, kHeroLevel>(L, "HeroLevelItem");
  Bind<LevelParamItem, level_param::kFields>(L, "LevelParamItem");
  // Bound as shared because the cache hands out one object per id for this kind. Scripts and C++
  // callers then hold the same talent level, not copies of it.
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

// TalentItem is the shared kind here, like TalentLevelItem among the growth records; the other
// four are value records.
void RegisterHeroSupportRecords(lua_State* L) {
  using namespace hero_support_fields;
  Bind<HeroStrategyItem, kHeroStrategy>(L, "HeroStrategyItem");
  Bind<HeroSupportItem, kHeroSupport>(L, "HeroSupportItem");
  BindShared<TalentItem, kTalent>(L, "TalentItem");
  Bind<RecommendHeroItem, kRecommendHero>(L, "RecommendHeroItem");
  Bind<RecommendFormationItem, kRecommendFormation>(L, "RecommendFormationItem");
}

// Publishes the enumeration by hand, since C++ cannot list its own enumerators: one added to
// MapLevelTypes reaches scripts only after it is added to this list too.
void RegisterMapLevelTypes(lua_State* L) {
  using T = MapLevelTypes;
// Builds the script name and the number from the same enumerator, so the two cannot drift apart.
// ZARN_MAP_TYPE(Map_Arena) becomes the text "Map_Arena" paired with the integer value of
// T::Map_Arena, and a misspelt name fails to compile. It relies on the alias T above.
#define ZARN_MAP_TYPE(name) zarn::script::EnumMember{#name, static_cast<int>(T::name)}
  zarn::script::Enum(L, "ZarnGamePlay", "MapLevelTypes",
                     {ZARN_MAP_TYPE(None),
                      ZARN_MAP_TYPE(Map_General),
                      ZARN_MAP_TYPE(Map_Elite),
                      ZARN_MAP_TYPE(Map_Arena),
                      ZARN_MAP_TYPE(Map_Team_Instance),
                      ZARN_MAP_TYPE(Map_Team3p_Instance),
                      ZARN_MAP_TYPE(Map_Secret),
                      ZARN_MAP_TYPE(Map_Crusade_Monster),
                      ZARN_MAP_TYPE(Map_Crusade_Hero),
                      ZARN_MAP_TYPE(Map_Training),
                      ZARN_MAP_TYPE(Map_Resources),
                      ZARN_MAP_TYPE(Map_BossChallenge),
                      ZARN_MAP_TYPE(Map_EndlessChallenge),
                      ZARN_MAP_TYPE(Map_AllianceBoss),
                      ZARN_MAP_TYPE(Map_RPVP),
                      ZARN_MAP_TYPE(Map_Race),
                      ZARN_MAP_TYPE(Map_Profession),
                      ZARN_MAP_TYPE(Map_Teach),
                      ZARN_MAP_TYPE(Map_DareArea),
                      ZARN_MAP_TYPE(Map_World_Boss),
                      ZARN_MAP_TYPE(Map_UltimateTraining),
                      ZARN_MAP_TYPE(Map_RaceChallenge),
                      ZARN_MAP_TYPE(Map_AllianceTeam),
                      ZARN_MAP_TYPE(Map_HolyTemple),
                      ZARN_MAP_TYPE(Map_Festival),
                      ZARN_MAP_TYPE(Map_MPVP),
                      ZARN_MAP_TYPE(Map_RichMan),
                      ZARN_MAP_TYPE(Map_AlliancePVP),
                      ZARN_MAP_TYPE(Map_TalentTemple),
                      ZARN_MAP_TYPE(Map_XPTemple),
                      ZARN_MAP_TYPE(Map_Spiling),
                      ZARN_MAP_TYPE(Map_EndlessTower),
                      ZARN_MAP_TYPE(Map_Bounty),
                      ZARN_MAP_TYPE(Map_RunningHero),
                      ZARN_MAP_TYPE(Map_AllianceBattle),
                      ZARN_MAP_TYPE(Map_Team5p_Instance),
                      ZARN_MAP_TYPE(Map_Team5p_Challenge),
                      ZARN_MAP_TYPE(Map_Chaos)});
#undef ZARN_MAP_TYPE
}

// The plot hooks of an enemy, which the scripts may replace on their copy.
std::optional<PlotMap> PlotsOf(const MapEnemyItem& enemy) {
  // Returns a copy of the map, so changing the result leaves the record as it was; an enemy
  // without plots gives nullopt.
  return enemy.PlotDic ? std::optional(*enemy.PlotDic) : std::nullopt;
}
// The map is taken by value and moved into a new object, and the record is pointed at that. The
// old map is never modified, so another record still pointing at it keeps its plots. Passing an
// empty map does not clear PlotDic: PlotsOf then returns an empty map, not nullopt.
void ReplacePlots(MapEnemyItem& enemy, PlotMap plots) {
  enemy.PlotDic = std::make_shared<const PlotMap>(std::move(plots));
}

void RegisterMapRecords(lua_State* L) {
  using namespace map_record_fields;
  RegisterMapLevelTypes(L);
  // Bound directly with Class, because its two properties are listed here and not taken from a
  // field table. No New is added for it in this chain.
  zarn::script::Class<SubSectionInfo>(L, "ZarnGamePlay", "SubSectionInfo")
      .ReadOnly("Type", &SubSectionInfo::Type)
      .ReadOnly("TypeValue", &SubSectionInfo::TypeValue);
  // The table is qualified in full because it lives in map_level_fields, outside the namespace
  // opened above.
  Bind<MapLevelItem, map_level_fields::kFields>(L, "MapLevelItem");
  // PlotDic goes through a getter and setter pair in place of a plain field, which is what makes
  // it replaceable from scripts.
  Bind<MapEnemyItem, enemy::kFields>(L, "MapEnemyItem").Property("PlotDic", &PlotsOf, &ReplacePlots);
  Bind<BattleStarRuleItem, kBattleStarRule>(L, "BattleStarRuleItem");
  Bind<MapTaskItem, kMapTask>(L, "MapTaskItem");
  Bind<MapChapterItem, chapter::kFields>(L, "MapChapterItem");
  Bind<MapEndlessMissionItem, endless::kFields>(L, "MapEndlessMissionItem");
  Bind<MapResourcesItem, kMapResources>(L, "MapResourcesItem");
  Bind<MapTrainingItem, kMapTraining>(L, "MapTrainingItem");
  Bind<MapAchievementItem, kMapAchievement>(L, "MapAchievementItem");
  Bind<MapProgressRewardItem, kMapProgressReward>(L, "MapProgressRewardItem");
}

}  // namespace

// The one function here visible to other sources. The group functions are local to this file, so a
// new group has no effect until it is called from here with the same script state.
void RegisterBattleRecordScriptAccess(lua_State* L) {
  RegisterSkillLevelRecords(L);
  RegisterModeBuffRecords(L);
  RegisterHeroRecords(L);
  RegisterHeroGrowthRecords(L);
  RegisterHeroSupportRecords(L);
  RegisterMapRecords(L);
}

}  // namespace ZarnGamePlay

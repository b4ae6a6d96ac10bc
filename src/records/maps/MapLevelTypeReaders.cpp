/*
 * Fills the part of a map level that depends on its map type. MapLevelTypeReaderFor turns the type
 * into a constant MapLevelTypeReader, which pairs a table handle with a read function; ReadDerived
 * in MapLevelItem.cpp opens the row of the level's id in that table and hands it to the function.
 * The functions write straight into the shared MapLevelItemData and leave members they do not name
 * untouched. Column groups that several tables have in common are read by templates over the index
 * mapper, which supplies the column numbers. ReadBattleSections unpacks the `sections` cell into
 * paths.
 */
#include "records/maps/MapLevelTypeReaders.h"

#include "records/FieldTable.h"
#include "records/PackedCell.h"

#include "config/Configs.h"
#include "config/IndexMappers.h"

#include <array>
#include <cmath>

namespace ZarnGamePlay {

namespace {

using D = MapLevelItemData;

// Waves: the enemy ids and their locators, row by row.
template <class M> void ReadWaves(const RecordRow& row, D& d) {
  // M is the index mapper of the table that `row` belongs to; with another table's mapper the same
  // names would pick the wrong columns. Row k of Locations places the enemies in row k of
  // EnemyIds.
  d.EnemyIds = row.Rows<int>(M::enemyIds);
  d.Locations = row.Rows<int>(M::locations);
}

// For tables that also have a `sections` column. A malformed sections cell throws out of here, so
// the whole level record fails to build rather than lacking its sections.
template <class M> void ReadWavesAndSections(const RecordRow& row, D& d) {
  ReadWaves<M>(row, d);
  d.BattleSections = ReadBattleSections(row, M::sections);
}

// One locator row holding 0: every enemy at its wave's default spawn point.
void SetSingleLocator(D& d) { d.Locations = std::vector<std::vector<int>>{{0}}; }

// Serves four map types, so a change here reaches all of them. `preId` is a list in this table and
// goes to PreLevelID; the tables where it is a single number fill PreId instead.
void ReadGeneral(const RecordRow& row, D& d) {
  using M = MapGeneralIndexMapper;
  d.UnlockLevel = row.Int(M::unlockLevel);
  d.Energy = row.Int(M::energy);
  d.HeroXP = row.Int(M::heroXP);
  d.PlayerXP = row.Int(M::playerXP);
  d.AttackCountLimit = row.Int(M::attackLimit);
  d.PreLevelID = row.List<int>(M::preId);
  ReadWavesAndSections<M>(row, d);
  d.NormalRewards = row.Rows<int>(M::normalRewards);
  d.FirstWinRewards = row.Map<int>(M::firstRewards);
  d.BoxRewards = row.Map<int>(M::boxRewards);
  d.StarRules = row.List<int>(M::starRules);
}

// Fills no reward member, so those keep having no value for this type.
void ReadResources(const RecordRow& row, D& d) {
  using M = MapResourcesIndexMapper;
  ReadWavesAndSections<M>(row, d);
  d.StarRules = row.List<int>(M::starRules);
}

void ReadTeam(const RecordRow& row, D& d) {
  using M = MapTeamIndexMapper;
  const std::vector<std::vector<int>> enemies = row.Rows<int>(M::enemyIds);
  // The enemy cell is not kept as waves: just the first value of its first row is taken, so {{501,
  // 502}} gives BossId 501. EnemyIds and Locations stay without a value for these levels.
  d.BossId = PackedCell(row, "enemyIds", enemies).At(0, 0);
  d.NormalRewards = row.Rows<int>(M::normalRewards);
  d.BattleSketch = row.List<std::string>(M::battleSketch);
  d.Notices = row.List<std::string>(M::notices);
  d.StageSkills = row.Rows<int>(M::stageSkills);
  d.Icon = row.Text(M::icon);
  d.QuickChat = row.List<int>(M::quickChat);
  d.SpecialRewards = row.List<int>(M::specialRewards);
}

void ReadCrusade(const RecordRow& row, D& d) {
  using M = MapCrusadeIndexMapper;
  ReadWaves<M>(row, d);
  d.Difficulty = row.Int(M::difficulty);
  // This reader takes no sections from the table and gives the level one path, index 0, with one
  // default sub-section. The emplace has to come first, because BattleSections starts with no
  // value and must hold a map before Add is called on it.
  d.BattleSections.emplace();
  d.BattleSections->Add(0, {SubSectionInfo{}});
}

void ReadSecret(const RecordRow& row, D& d) {
  using M = MapSecretIndexMapper;
  ReadWavesAndSections<M>(row, d);
  d.Icon = row.Text(M::icon);
}

void ReadEndlessChallenge(const RecordRow& row, D& d) {
  using M = MapEndlessIndexMapper;
  d.EndlessChallengeCeil = row.Int(M::ceil);
  // Not read from a cell: the text is asked for by this prefix and the row's id, so it follows the
  // level id alone.
  d.CeilName = field::LocalTextOf("map_endless_ceilName_", row.Id());
  ReadWavesAndSections<M>(row, d);
  d.EndlessChallengeReward = row.Map<int>(M::reward);
  d.EndlessChallengeExtraReward = row.Map<int>(M::extraReward);
  d.EndlessChallengeBoxReward = row.Rows<int>(M::boxReward);
  d.BattleTips = row.List<int>(M::battleTips);
  d.EndlessCommonBatchCost = row.Int(M::commonBatchEndlessCost);
  d.EndlessGreateBatchCost = row.Int(M::greatBatchEndlessCost);
  d.EndlessBatchMissiionId = row.Int(M::batchMissionId);
  d.UnlockLevel = row.Int(M::unlockLevel);
}

void ReadAllianceBoss(const RecordRow& row, D& d) {
  using M = MapAllianceIndexMapper;
  // All rows of the enemy cell are kept, but under AllianceBossId; EnemyIds stays without a value,
  // so code that walks the waves finds none here.
  d.AllianceBossId = row.Rows<int>(M::enemyIds);
  d.AllianceBossHeroTypeLimit = row.List<int>(M::heroTypeLimit);
  d.AllianceBossIcon = row.Text(M::bossIcon);
  d.QuickChat = row.List<int>(M::quickChat);
}

void ReadRace(const RecordRow& row, D& d) {
  using M = MapRaceIndexMapper;
  ReadWavesAndSections<M>(row, d);
  d.RecommendHeros = row.List<int>(M::recommendHeros);
  // Here `npc` is a flat list of ids; the profession table's counterpart has rows and goes to
  // ProfessionNPC. NPCAttributeRatio is filled by both readers.
  d.NPC = row.List<int>(M::npc);
  d.Buff = row.List<int>(M::buff);
  d.SweepParams = row.List<int>(M::sweepParams);
  d.HeroTypeLimit = row.List<int>(M::heroTypeLimit);
  d.AttrAddition = row.List<float>(M::attrAddition);
  d.NPCAttributeRatio = row.Float(M::NPCAttributeRatio);
}

void ReadProfessionChallenge(const RecordRow& row, D& d) {
  using M = MapProfessionIndexMapper;
  ReadWavesAndSections<M>(row, d);
  // Several columns change name on the way: `reward` becomes the box reward and `scoreParams` the
  // point modifiers.
  d.ProfessionChallengeBoxReward = row.Map<int>(M::reward);
  d.StarLevel = row.Int(M::starLevel);
  d.ProfessionChallengePointMod = row.List<float>(M::scoreParams);
  d.ProfessionNPC = row.Rows<int>(M::professionNPC);
  d.NPCAttributeRatio = row.Float(M::NPCAttributeRatio);
  d.SpecialRewards = row.List<int>(M::specialRewards);
}

void ReadTeach(const RecordRow& row, D& d) {
  using M = MapTeachIndexMapper;
  ReadWavesAndSections<M>(row, d);
  d.PlayerTeam = row.List<int>(M::playerTeam);
  d.TeachNpc = row.List<int>(M::teachNpc);
  // Despite the column's name, `rewards` is read as one number, not as a list or map of rewards.
  d.TeachRewardNum = row.Int(M::rewards);
  d.UnlockMissionId = row.Int(M::teachUnlockMissionId);
  d.UnlockLevel = row.Int(M::teachUnlockLevel);
  d.OrderId = row.Int(M::orderId);
  d.Texture = row.Text(M::texture);
}

// Uses members of its own even where a general one exists: `enemyIds` goes to DarkAreaHeroID and
// `recommendHeros` to DarkAreaSupportHeroIDs, so EnemyIds and RecommendHeros stay without a value.
void ReadDareArea(const RecordRow& row, D& d) {
  using M = MapDarkAreaIndexMapper;
  d.DarkAreaHeroID = row.Rows<int>(M::enemyIds);
  d.DarkAreaRootReward = row.Rows<int>(M::leaderRewards);
  d.DarkAreaHelpReward = row.Rows<int>(M::supporterRewards);
  d.DarkAreaNormalReward = row.Rows<int>(M::normalRewards);
  d.DarkAreaExterReward = row.Rows<int>(M::extraRewards);
  d.DarkAreaSupportHeroIDs = row.List<int>(M::recommendHeros);
  d.QuickChat = row.List<int>(M::quickChatIDs);
  d.DarkAreaHeroCID = row.Int(M::cid);
}

void ReadUltimateTraining(const RecordRow& row, D& d) {
  using M = MapUltimateIndexMapper;
  d.EnemyIds = row.Rows<int>(M::enemyIds);
  // The heroes named by this table fill PlayerTeam, the same member that ReadTeach fills from its
  // `playerTeam` column.
  d.PlayerTeam = row.List<int>(M::heroIds);
  d.UnlockLevel = row.Int(M::unlockLevel);
  d.StarRules = row.List<int>(M::starRules);
  d.TrainingStarReward1 = row.Map<int>(M::starReward1);
  d.TrainingStarReward2 = row.Map<int>(M::starReward2);
  d.TrainingStarReward3 = row.Map<int>(M::starReward3);
  d.TrainingHeadIcon = row.Text(M::icon);
  // Locations gets one row however many waves there are: with three rows in EnemyIds it is still
  // {{0}}, so here it must not be indexed by wave. The same holds for the other callers of
  // SetSingleLocator.
  SetSingleLocator(d);
}

void ReadWorldBoss(const RecordRow& row, D& d) {
  using M = MapWorldBossIndexMapper;
  d.EnemyIds = row.Rows<int>(M::enemyIds);
  d.NormalRewards = row.Rows<int>(M::normalRewards);
  d.Energy = row.Int(M::energy);
  d.PlayerXP = row.Int(M::playerXP);
  SetSingleLocator(d);
}

void ReadRaceChallenge(const RecordRow& row, D& d) {
  using M = MapRaceChallengeIndexMapper;
  d.EnemyIds = row.Rows<int>(M::enemyIds);
  d.NPC = row.List<int>(M::npc);
  SetSingleLocator(d);
  d.HeroRole = row.Int(M::heroRole);
  d.BossIcon = row.Text(M::bossIcon);
  d.QuickChat = row.List<int>(M::quickChat);
}

// Sets EnemyIds but neither Locations nor BattleSections, so both stay without a value, which
// differs from the single 0 locator that SetSingleLocator writes. ReadPostReward and the two
// Team5p readers do the same.
void ReadAllianceTeam(const RecordRow& row, D& d) {
  using M = MapAllianceTeamIndexMapper;
  d.EnemyIds = row.Rows<int>(M::enemyIds);
  d.PreId = row.Int(M::preId);
  d.MinPlayerLevel = row.Int(M::minPlayerLevel);
  d.NormalRewards = row.Rows<int>(M::normalRewards);
  d.FirstWinRewards = row.Map<int>(M::firstRewards);
  d.QuickChat = row.List<int>(M::quickChat);
  d.Recommend = row.Map<int>(M::recommend);
  d.Icon = row.Text(M::icon);
  d.RewardCount = row.Int(M::rewardCount);
}

// The fields that the holy, talent and XP temples share.
template <class M> void ReadTemple(const RecordRow& row, D& d) {
  // Leaves ShowReward to the callers, because the column has rows in one temple table and a single
  // list in the others. BattleSections is not filled for any temple.
  d.PlayerMode = row.Int(M::playerMode);
  d.MinPlayerLevel = row.Int(M::minPlayerLevel);
  d.PreId = row.Int(M::preId);
  ReadWaves<M>(row, d);
  d.ChapterId = row.Int(M::chapterId);
  d.Level = row.Int(M::level);
  d.StarBox1 = row.Map<int>(M::starBox1);
  d.StarBox2 = row.Map<int>(M::starBox2);
  d.StarBox3 = row.Map<int>(M::starBox3);
  d.StarRules = row.List<int>(M::starRules);
  d.QuickChat = row.List<int>(M::quickChat);
  d.Icon = row.Text(M::icon);
  d.Recommend = row.Map<int>(M::recommend);
}

void ReadHolyTemple(const RecordRow& row, D& d) {
  using M = MapHolyTempleIndexMapper;
  ReadTemple<M>(row, d);
  // Entry k of `rewards` is the member that receives the column in entry k of `columns`, so both
  // arrays must keep the same order and length: k = 0 reads normalRewards1 into NormalRewards1.
  // The loop is bounded by `rewards` alone, so a further pair has to be added to both.
  const std::array rewards{&D::NormalRewards1, &D::NormalRewards2, &D::NormalRewards3, &D::NormalRewards4,
                           &D::NormalRewards5, &D::NormalRewards6, &D::NormalRewards7};
  const std::array columns{&M::normalRewards1, &M::normalRewards2, &M::normalRewards3, &M::normalRewards4,
                           &M::normalRewards5, &M::normalRewards6, &M::normalRewards7};
  for (std::size_t k = 0; k < rewards.size(); ++k) d.*rewards[k] = row.Rows<int>(*columns[k]);
  d.ShowReward = row.Rows<int>(M::showReward);
}

// The talent and XP temples: their `showReward` is one list, shown as one row.
template <class M> void ReadTempleWithOneRewardRow(const RecordRow& row, D& d) {
  ReadTemple<M>(row, d);
  // Wrapping the list gives ShowReward the same shape as in the holy temple: {7, 8, 9} becomes
  // {{7, 8, 9}}. An empty list becomes one empty row, not zero rows, so a count of rows is 1
  // either way.
  d.ShowReward = std::vector<std::vector<int>>{row.List<int>(M::showReward)};
}

void ReadFestival(const RecordRow& row, D& d) {
  using M = MapFestivalIndexMapper;
  d.FestivalEnemyIDs = row.Rows<int>(M::enemyIds);
  d.FestivalMissionJoinLimit = row.Int(M::minMemberLimit);
  d.QuickChat = row.List<int>(M::chatIds);
  // Replaces the member's default of 1 with whatever the cell holds, so a stored 0 stays 0.
  d.DefficultType = row.Int(M::difficultType);
}

void ReadSpiling(const RecordRow& row, D& d) {
  using M = MapSpilingIndexMapper;
  ReadWavesAndSections<M>(row, d);
  // Looked up by the row's id, like CeilName in ReadEndlessChallenge.
  d.SpilingDesc = field::LocalTextOf("map_spiling_desc_", row.Id());
  d.OrderId = row.Int(M::orderId);
}

void ReadEndlessTower(const RecordRow& row, D& d) {
  using M = MapEndlessChildrenMissionIndexMapper;
  ReadWavesAndSections<M>(row, d);
  d.BuffDesc = field::LocalTextOf("map_endless_children_mission_buffDesc_", row.Id());
  d.BattleTips = row.List<int>(M::battleTips);
}

void ReadPostReward(const RecordRow& row, D& d) {
  using M = MapBountyRewardIndexMapper;
  d.PreId = row.Int(M::preId);
  d.MinPlayerLevel = row.Int(M::minPlayerLevel);
  // The three reward columns are kept in separate members, and NormalRewards is left without a
  // value.
  d.PostRewardReward = row.Rows<int>(M::reward);
  d.PostRewardReward2 = row.Rows<int>(M::reward2);
  d.PostRewardReward3 = row.Rows<int>(M::reward3);
  d.EnemyIds = row.Rows<int>(M::enemyIds);
  d.QuickChat = row.List<int>(M::quickChat);
  d.Recommend = row.Map<int>(M::recommend);
  d.BattleFields = row.List<int>(M::battleFields);
}

void ReadAllianceBattle(const RecordRow& row, D& d) {
  using M = MapAllianceBattleMissionIndexMapper;
  ReadWaves<M>(row, d);
  d.Icon = row.Text(M::icon);
}

void ReadTeam5pInstance(const RecordRow& row, D& d) {
  using M = Team5pInstanceIndexMapper;
  d.EnemyIds = row.Rows<int>(M::enemyIds);
  // `showReward` is a flat list in this table and goes to DisplayRewards; ShowReward, which holds
  // rows, is filled by the temple readers.
  d.DisplayRewards = row.List<int>(M::showReward);
  d.QuickChat = row.List<int>(M::quickChat);
  d.Recommend = row.Map<int>(M::recommend);
  d.Icon = row.Text(M::icon);
}

void ReadTeam5pChallenge(const RecordRow& row, D& d) {
  using M = Team5pChallengeIndexMapper;
  d.EnemyIds = row.Rows<int>(M::enemyIds);
  d.RecordReward = row.Rows<int>(M::recordReward);
  // The plain `reward` column becomes FinishReward, beside the separate RecordReward.
  d.FinishReward = row.Rows<int>(M::reward);
  d.QuickChat = row.List<int>(M::quickChat);
  d.Recommend = row.Map<int>(M::recommend);
  d.Icon = row.Text(M::icon);
}

// The readers, one per table; several map types may share one.
const MapLevelTypeReader kGeneral{"ConfigMapGeneralItem", "map_general", &Configs::MapGeneral, &ReadGeneral};
// Each entry stores the address of its table handle, not the handle's value; ReadDerived follows
// it when a level is built, so these constants can exist before the table is loaded.
const MapLevelTypeReader kTeam{"ConfigMapTeamItem", "map_team", &Configs::MapTeam, &ReadTeam};
// The order matters: MapLevelTypeReaderFor picks entries by position, from 0 for map_secret to 22
// for team_5p_challenge. Append new tables at the end, since an entry put in the middle would make
// later map types read the wrong table.
const MapLevelTypeReader kReaders[] = {
    {"ConfigMapSecretItem", "map_secret", &Configs::MapSecret, &ReadSecret},
    {"ConfigMapCrusadeItem", "map_crusade", &Configs::MapCrusade, &ReadCrusade},
    {"ConfigMapResourcesItem", "map_resources", &Configs::MapResources, &ReadResources},
    {"ConfigEndlessChallengeItem", "map_endless", &Configs::MapEndless, &ReadEndlessChallenge},
    {"ConfigAllianceBossItem", "map_alliance", &Configs::MapAlliance, &ReadAllianceBoss},
    {"ConfigRaceItem", "map_race", &Configs::MapRace, &ReadRace},
    {"ConfigProfessionChallengeItem", "map_profession", &Configs::MapProfession, &ReadProfessionChallenge},
    {"ConfigTeachItem", "map_teach", &Configs::MapTeach, &ReadTeach},
    {"ConfigDareArea", "map_dark_area", &Configs::MapDarkArea, &ReadDareArea},
    {"ConfigWorldBossItem", "map_world_boss", &Configs::MapWorldBoss, &ReadWorldBoss},
    {"ConfigUltimateTraining", "map_ultimate", &Configs::MapUltimate, &ReadUltimateTraining},
    {"ConfigRaceChallengeItem", "map_race_challenge", &Configs::MapRaceChallenge, &ReadRaceChallenge},
    {"ConfigAllianceTeamItem", "map_alliance_team", &Configs::MapAllianceTeam, &ReadAllianceTeam},
    {"ConfigHolyTempleItem", "map_holy_temple", &Configs::MapHolyTemple, &ReadHolyTemple},
    {"ConfigMapFestivalMissionItem", "map_festival", &Configs::MapFestival, &ReadFestival},
    {"ConfigTalentTempleItem", "map_talent", &Configs::MapTalent, &ReadTempleWithOneRewardRow<MapTalentIndexMapper>},
    {"ConfigXPTempleItem", "map_xp", &Configs::MapXp, &ReadTempleWithOneRewardRow<MapXpIndexMapper>},
    {"ConfigMapSpilingMissionItem", "map_spiling", &Configs::MapSpiling, &ReadSpiling},
    {"ConfigMapEndlessTowerItem", "map_endless_children_mission", &Configs::MapEndlessChildrenMission,
     &ReadEndlessTower},
    {"ConfigPostRewardItem", "map_bounty_reward", &Configs::MapBountyReward, &ReadPostReward},
    {"ConfigAllianceBattleItem", "map_alliance_battle_mission", &Configs::MapAllianceBattleMission,
     &ReadAllianceBattle},
    {"ConfigTeam5pInstanceItem", "team_5p_instance", &Configs::Team5pInstance, &ReadTeam5pInstance},
    {"ConfigTeam5pChallengeItem", "team_5p_challenge", &Configs::Team5pChallenge, &ReadTeam5pChallenge},
};

// A section number or sub-section type: a cell number truncated toward zero,
// which must lie within int.
int WholeNumber(const RecordRow& row, std::size_t k, float value) {
  // Written as a negated "less than" so that NaN, for which every such comparison is false, is
  // rejected too. The bound is 2 to the power 31, which float holds exactly; int's minimum has
  // that same magnitude and is refused as well. The check must precede the conversion, because
  // converting a float outside int's range is undefined. Within range, 2.9 gives 2 and -2.9 gives
  // -2.
  if (!(std::fabs(value) < 2147483648.0f))
    throw MalformedCell(
        fmt::format("{}, sections: row {} holds {}, not a whole number within int", row.Name(), k, value));
  return Truncate(value);
}

}  // namespace

// Returns a pointer to one of the constants above, which the caller must not free and which stays
// valid while the program runs. Null means that no reader belongs to the type; ReadDerived then
// uses IsMapLevelType to tell a mode without its own table from an unknown number.
const MapLevelTypeReader* MapLevelTypeReaderFor(int mapType) noexcept {
  using T = MapLevelTypes;
  switch (static_cast<T>(mapType)) {
    case T::Map_General:
    case T::Map_Elite:
    case T::Map_Training:
    case T::Map_BossChallenge:
      // All four types look up their level id in map_general.
      return &kGeneral;
    case T::Map_Team_Instance:
    case T::Map_Team3p_Instance:
      return &kTeam;
    case T::Map_Secret:
      return &kReaders[0];
    case T::Map_Crusade_Monster:
      return &kReaders[1];
    case T::Map_Resources:
      return &kReaders[2];
    case T::Map_EndlessChallenge:
      return &kReaders[3];
    case T::Map_AllianceBoss:
      return &kReaders[4];
    case T::Map_Race:
      return &kReaders[5];
    case T::Map_Profession:
      return &kReaders[6];
    case T::Map_Teach:
      return &kReaders[7];
    case T::Map_DareArea:
      return &kReaders[8];
    case T::Map_World_Boss:
      return &kReaders[9];
    case T::Map_UltimateTraining:
      return &kReaders[10];
    case T::Map_RaceChallenge:
      return &kReaders[11];
    case T::Map_AllianceTeam:
      return &kReaders[12];
    case T::Map_HolyTemple:
      return &kReaders[13];
    case T::Map_Festival:
      return &kReaders[14];
    case T::Map_TalentTemple:
      return &kReaders[15];
    case T::Map_XPTemple:
      return &kReaders[16];
    case T::Map_Spiling:
      return &kReaders[17];
    // Reads map_endless_children_mission; map_endless belongs to Map_EndlessChallenge.
    case T::Map_EndlessTower:
      return &kReaders[18];
    case T::Map_Bounty:
      return &kReaders[19];
    case T::Map_AllianceBattle:
      return &kReaders[20];
    case T::Map_Team5p_Instance:
      return &kReaders[21];
    case T::Map_Team5p_Challenge:
      return &kReaders[22];
    // Takes both listed types without a reader and numbers outside the enumeration, so any int may
    // be passed.
    default:
      return nullptr;
  }
}

// Each row is [section number from 1, sub-section type, value]. Rows with the same number form one
// path, in the order they stand in the cell: {1, 2, 30}, {1, 3, 0}, {2, 2, 45} give path 0 two
// sub-sections and path 1 one. An empty cell gives an empty map, so BattleSections then has a
// value but no paths.
BattleSectionMap ReadBattleSections(const RecordRow& row, int column) {
  const std::vector<std::vector<float>> rows = row.Rows<float>(column);
  const PackedCell cell(row, "sections", rows);
  BattleSectionMap sections;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const float value = cell.At(k, 2);                      // the row's length checked first
    const int number = WholeNumber(row, k, cell.At(k, 0));  // above int's minimum, so number - 1 fits
    // Indexing creates the path when its number first appears, so rows of one path need not be
    // adjacent. A number that is skipped gets no entry: sections 1 and 3 give the keys 0 and 2.
    sections[number - 1].push_back(SubSectionInfo{WholeNumber(row, k, cell.At(k, 1)), value});
  }
  return sections;
}

}  // namespace ZarnGamePlay

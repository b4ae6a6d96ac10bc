/*
 * Assembles the skills and start attributes of a hero that has no record of its own. LoadData
 * prepares the attributes and an empty skill set, then fills the set from the placed artifacts,
 * the star-soul groups and the map level. RefreshAttributes is a separate, later step that
 * overwrites the start attributes with values taken from the player team.
 */
#include "battle/heroes/TeamSoulHero.h"

#include "battle/heroes/AttributeMaps.h"
#include "battle/heroes/BattleAttributeManager.h"
#include "battle/heroes/HeroJson.h"
#include "battle/heroes/MapHeroBattle.h"
#include "battle/heroes/PlayerDataReads.h"
#include "net/data/DataCenterManager.h"
#include "platform/engine/Log.h"
#include "records/StaticConfigManager.h"
#include "records/artifacts/ArtifactRecords.h"

#include <algorithm>
#include <set>
#include <string>

namespace ZarnGamePlay {

using zarn::engine::Log;
using zarn::io::JsonNode;

// Does not call Hero::LoadData. The battle facts and the skill set must be in place before
// ConfigSkills, which reads both.
void TeamSoulHero::LoadData() {
  _battleManager = BattleAttributeManager::GetInstance().BattleFacts();
  InitAttributesData();
  SkillSet = HeroSkillSet::MakeFor(*this);
  ConfigSkills();
}

void TeamSoulHero::ConfigSkills() {
  auto& data = DataCenterManager::GetInstance();
  const JsonNode artifacts = data.GetUserDataByKey("user_artifact");
  if (!artifacts || !artifacts.IsObject() || !SkillSet) {
    // Ends with an empty list; the map level's skills below are not added in this case either.
    UsingSkills = std::vector<int>{};
    return;
  }
  if (MapHeroBattle::Get().CanUseArtifactSkill()) {
    const JsonNode formation = data.GetUserDataByKey("extra_data&&artifactFormation");
    std::set<int> placed;
    for (std::size_t i = 0; formation && i < formation.Size(); ++i) {
      // An unreadable slot counts as 0, which is an empty slot.
      const int artifactId = JsonInt(formation.At(i)).value_or(0);
      if (artifactId == 0) continue;
      // Recorded before the checks below, so an artifact whose own skill is left out still counts
      // as placed for the star-soul rows.
      placed.insert(artifactId);
      const JsonNode entry = artifacts.Get(std::to_string(artifactId));
      const auto evolution = JsonInt(entry ? entry.Get("evolution") : JsonNode::Missing());
      const auto star = JsonInt(entry ? entry.Get("star") : JsonNode::Missing());
      const auto artifact = FindRecord<ArtifactItem>(&StaticConfigManager::GetArtifactItemByItemID, artifactId, "placed artifact");
      if (!artifact) continue;
      // The evolution is the index into Skill: with three entries, 0 to 2 pass and 3 is refused.
      if (!evolution || !star || *evolution < 0 || *evolution >= static_cast<int>((*artifact)->Skill.size())) {
        Log::Warning("team soul: placed artifact {} has no usable evolution and star; its skill is left out", artifactId);
        continue;
      }
      SkillSet->AddSkill((*artifact)->Skill[*evolution], *star);
    }
    AddStarSoulSkills(artifacts, placed);
  }
  if (_battleManager) {
    for (const auto& row : _battleManager->CurrentMapLevelItem()->BattleSkills) {
      if (row.empty() || row[0] != 1) continue;
      // After the leading 1 the row holds pairs of skill id and level. {1, 7001, 2, 7002} adds
      // 7001 at level 2 and ignores 7002, which has no level.
      for (std::size_t i = 1; i + 1 < row.size(); i += 2) SkillSet->AddSkill(row[i], row[i + 1]);
    }
  }
  UsingSkills = SkillSet->SkillIds();
}

void TeamSoulHero::AddStarSoulSkills(const JsonNode& artifacts, const std::set<int>& placed) {
  const auto& groups = BattleAttributeManager::GetInstance().ArtifactStarSoulGroup;
  for (const std::string& key : artifacts.Keys()) {
    const auto artifactId = DecimalKey(key);
    // A key that is not a decimal number is treated like an artifact without a group, so
    // artifactId holds a value wherever it is read below.
    const auto rows = artifactId ? groups.find(*artifactId) : groups.end();
    if (rows == groups.end()) continue;
    for (const std::vector<float>& row : rows->second) {
      if (row.size() < 3) continue;
      const int kind = static_cast<int>(row[1]);
      if (kind == 2 || (kind == 1 && placed.contains(*artifactId))) SkillSet->AddSkill(static_cast<int>(row[2]), 1);
    }
  }
}

void TeamSoulHero::RefreshAttributes() {
  // Outside a client battle the start attributes stay as they are.
  if (!MapHeroBattle::Get().IsClientBattle()) return;
  std::vector<float>& start = *BattleStartAttributes;
  std::fill(start.begin(), start.end(), 0.0f);
  const auto team = MapHeroBattle::Get().PlayerTeamHeroes();
  float sum = 0;
  for (const auto& hero : team) {
    if (!hero) continue;
    // A hero of neither damage type adds nothing to the sum but still counts in the divisor. A
    // spell hero with 300 ability power and a physical one with 100 attack give a mean of 200.
    if (hero->CharacterItem->DamageType == HeroDamageTypes::Spell) sum += hero->AbilityPower();
    else if (hero->CharacterItem->DamageType == HeroDamageTypes::Physical) sum += hero->AttackDamage();
  }
  // No division by zero: a team without actors gives the soul no damage.
  const float mean = team.empty() ? 0.0f : sum / static_cast<float>(team.size());
  start[static_cast<int>(HeroAttributes::AttackDamage)] = mean;
  start[static_cast<int>(HeroAttributes::AbilityPower)] = mean;
  start[static_cast<int>(HeroAttributes::HitChancePercent)] = 1;
}

}  // namespace ZarnGamePlay

/*
 * Builds a server-driven hero from the birth record that the battle manager keeps under the unit's
 * instance id. LoadData copies the record, sets level and HP, makes the skills and then lets
 * talents and friendships change them, so the skills must exist first. ResetHeroData repeats only
 * the copy and the basic values. An id that cannot be read is logged and the rest still loads.
 */
#include "serverbattle/ServerHero.h"

#include "battle/skills/HeroSkills.h"
#include "battle/skills/Skill.h"
#include "platform/engine/Log.h"
#include "records/StaticConfigManager.h"
#include "records/heroes/HeroSupportRecords.h"
#include "records/skills/SkillLevelRecords.h"
#include "serverbattle/ServerBattleManager.h"

#include <exception>

namespace ZarnServerBattle {

using zarn::engine::Log;
using ZarnGamePlay::HeroSkills;
using ZarnGamePlay::StaticConfigManager;

namespace {

// The effect rows of this kind change skills.
constexpr int kSkillRowKind = 4;

}  // namespace

void ServerHero::LoadData() {
  Hero::LoadData();
  if (!ReadRecord()) return;
  SetHeroInfo();
  ConfigHeroSkills();
  HandleTalents();
  HandleFriendship();
}

bool ServerHero::ReadRecord() {
  const ServerBattleManager* manager = ServerBattleManager::Instance.Get();
  const auto* records = manager ? &manager->AllActorsData : nullptr;
  const auto record = records ? records->find(InstanceID()) : decltype(records->find(0)){};
  // Without a manager the iterator belongs to no map; the null test comes first, so it is never
  // compared.
  if (!records || record == records->end()) {
    Log::Error("server hero {}: the battle holds no birth record of the unit; the hero keeps what it has", InstanceID());
    return false;
  }
  // A copy: later changes to the manager's record reach the hero only through another read.
  _heroData = record->second;
  _itemId = _heroData.ItemId;
  return true;
}

void ServerHero::ResetHeroData() {
  if (ReadRecord()) SetHeroInfo();
}

void ServerHero::SetHeroInfo() {
  if (_itemId != -1) {
    try {
      Item = StaticConfigManager::GetInstance().GetHeroItemByItemID(_itemId);
      CharacterItem = Item->CharacterItem;
    } catch (const std::exception& e) {
      Log::Error("server hero {}: hero record {} cannot be read ({}); the unit keeps its records", InstanceID(), _itemId,
                 e.what());
    }
  }
  // Level and HP are taken from the record even when the hero item could not be read.
  SetLevelQuietly(_heroData.Level);
  SetHP(_heroData.HP);
}

void ServerHero::ConfigHeroSkills() {
  HeroSkills* set = HeroSkills::Of(*this);
  if (!set) return;
  set->ClearSkills();
  // One slot a row, so positions stay aligned. Rows {101, 0, 3}, {} and {205} give 101, 0, 205,
  // with skill 101 made at level 3 and 205 at level 1. A skill that cannot be made still keeps its
  // id in the list.
  std::vector<int> using_(_heroData.UsingSkills.size(), 0);
  for (std::size_t i = 0; i < _heroData.UsingSkills.size(); ++i) {
    const std::vector<float>& row = _heroData.UsingSkills[i];
    if (row.empty()) continue;
    const int id = static_cast<int>(row[0]);
    using_[i] = id;
    try {
      // A skill made at level 1 unless the row names its level; AddSkill
      // remembers a small or big skill, the last row of a kind winning.
      set->AddSkill(id, row.size() >= 3 ? static_cast<int>(row[2]) : 1);
    } catch (const std::exception& e) {
      Log::Error("server hero {}: skill {} cannot be made ({}); it is left out", InstanceID(), id, e.what());
    }
  }
  UsingSkills = std::move(using_);
}

void ServerHero::IntensiveRows(const std::vector<std::vector<float>>& rows) {
  HeroSkills* set = HeroSkills::Of(*this);
  if (!set) return;
  for (const std::vector<float>& row : rows) {
    if (row.empty() || static_cast<int>(row[0]) != kSkillRowKind) continue;
    set->IntensiveSkill(row, nullptr, true, 1);
  }
}

void ServerHero::HandleTalents() {
  for (const int id : _heroData.Talents) {
    try {
      // Each id has its own try, so a bad talent does not stop those after it.
      IntensiveRows((*StaticConfigManager::GetInstance().GetTalentItemByItemId(id))->Effect);
    } catch (const std::exception& e) {
      Log::Error("server hero {}: talent {} cannot be read ({}); it is left out", InstanceID(), id, e.what());
    }
  }
}

void ServerHero::HandleFriendship() {
  for (const int id : _heroData.Friendships) {
    try {
      IntensiveRows(StaticConfigManager::GetInstance().GetFriendshipSkillItemByItemID(id)->Effect);
    } catch (const std::exception& e) {
      Log::Error("server hero {}: friendship skill {} cannot be read ({}); it is left out", InstanceID(), id, e.what());
    }
  }
}

void ServerHero::ConfigSkillData() {
  const HeroSkills* set = HeroSkills::Of(*this);
  if (!set) return;
  for (const std::vector<float>& row : _heroData.UsingSkills) {
    if (row.size() < 2) continue;
    // The second number of a row is the cooldown: {101, 2.5} sets 2.5 on skill 101. Skills not in
    // the set are passed over, so this has an effect only after ConfigHeroSkills has made them.
    if (const auto skill = set->GetSkillByItemId(static_cast<int>(row[0]))) skill->SetServerBattleCDTimer(row[1]);
  }
}

std::shared_ptr<ZarnGamePlay::Skill> ServerHero::ChangeUsingSkill(int oldId, int newId) {
  HeroSkills* set = HeroSkills::Of(*this);
  return set ? set->ChangeUsingSkill(oldId, newId) : nullptr;
}

}  // namespace ZarnServerBattle

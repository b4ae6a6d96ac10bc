/*
 * Builds a hero's skills from its records and works out which of them it takes into battle.
 * BuildSkillSet creates the own skills, applies star, equipment and intensive content to them and
 * gathers the unlocked ids. ConfigUsingSkills starts from those ids, so it has to run after
 * BuildSkillSet; it adds map-level and granted skills, applies replacements and hands the finished
 * list to the hero. Own skills live in Skills and battle additions in ExtraSkills, both keyed by
 * skill id, and the lookups search these maps.
 */
#include "battle/skills/HeroSkills.h"

#include "battle/heroes/BattleAttributeManager.h"
#include "battle/heroes/Hero.h"
#include "battle/heroes/TeamSoulHero.h"
#include "battle/skills/SkillOwner.h"
#include "platform/engine/Log.h"
#include "records/StaticConfigManager.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace ZarnGamePlay {

using zarn::engine::Log;

namespace {

// What a hero's skills read of it; the hero is held weakly (it owns the skills).
class HeroSkillOwner : public SkillOwner {
public:
  // Once the hero is gone, lock() returns null and the getters fall back to neutral answers such
  // as 0, so a skill that outlives its hero can still be asked.
  explicit HeroSkillOwner(std::weak_ptr<Hero> hero) : hero_(std::move(hero)) {}

  std::shared_ptr<Hero> GetHero() const override { return hero_.lock(); }
  float ChangeSkillCdPercent() const override {
    const auto hero = hero_.lock();
    return hero ? hero->ChangeSkillCdPercent() : 0.0f;
  }
  int StarLevel() const override {
    const auto hero = hero_.lock();
    return hero ? hero->Item->StarLevel : 0;
  }
  int CharacterQuality() const override {
    const auto hero = hero_.lock();
    return hero ? hero->CharacterItem->Quality : 0;
  }
  BattleSide Side() const override {
    const auto hero = hero_.lock();
    // AllSide is neither Player nor Enemy, so a skill whose hero is gone finds no stored crusade
    // cool-down by side.
    return hero ? hero->Side : BattleSide::AllSide;
  }
  int InstanceID() const override {
    const auto hero = hero_.lock();
    return hero ? hero->InstanceID() : 0;
  }
  int CrusadeIndex() const override {
    const auto hero = hero_.lock();
    return hero ? hero->CrusadeIndex : 0;
  }
  // A dynamic_cast of a null pointer yields null, so a hero that is gone counts as no team soul.
  bool IsTeamSoul() const override { return dynamic_cast<const TeamSoulHero*>(hero_.lock().get()) != nullptr; }
  bool IsSkillUnlocked(int skillId) const override {
    const auto hero = hero_.lock();
    if (!hero || !hero->SkillSet) return false;
    // This is the list ConfigUnlockSkills gathered last, not a fresh check of the skill's unlock
    // rule.
    const auto& ids = hero->SkillSet->UnLockSkillIds();
    return std::ranges::find(ids, skillId) != ids.end();
  }
  void SetJobSkillActionDuration(float duration) override {
    if (const auto hero = hero_.lock()) hero->JobSkillActionDuration = duration;
  }

private:
  std::weak_ptr<Hero> hero_;
};

// Entry i of an intensive row; a short row reads 0 past its end.
float RowAt(const std::vector<float>& row, std::size_t i) { return i < row.size() ? row[i] : 0.0f; }
// The cast drops the fraction: 2.9 reads as 2 and -2.9 as -2.
int RowInt(const std::vector<float>& row, std::size_t i) { return static_cast<int>(RowAt(row, i)); }

// The effect list an intensive row names: 1 start, 2 common, 3 warhead-disappear.
Skill::EffectLists* EffectListOf(Skill& skill, int which) {
  switch (which) {
    case 1: return &skill.StartEffect;
    case 2: return &skill.CommonEffect;
    case 3: return &skill.WarheadDisEffect;
    default: return nullptr;
  }
}

}  // namespace

// The hero must already be held by a shared_ptr when its set is made. Before that weak_from_this
// is empty, and the owner would answer as for a hero that is gone.
HeroSkills::HeroSkills(Hero& hero) : hero_(hero), owner_(std::make_shared<HeroSkillOwner>(hero.weak_from_this())) {}

HeroSkills* HeroSkills::Of(const Hero& hero) { return dynamic_cast<HeroSkills*>(hero.SkillSet.get()); }

void InstallHeroSkillSets() {
  HeroSkillSet::SetMaker([](Hero& hero) { return std::make_shared<HeroSkills>(hero); });
}

void HeroSkills::AddTo(SkillMap& map, const std::shared_ptr<Skill>& skill, const char* what) {
  if (!map.Add(skill->InstanceID(), skill))
    Log::Error("skill {} is listed twice among the {}; the second is left out", skill->InstanceID(), what);
}

// --- building

void HeroSkills::BuildSkillSet(const zarn::io::JsonNode& skillData) {
  // The order matters: star content looks its skills up in Skills and writes their unlock rules,
  // and the unlocked ids are gathered by those rules.
  ConfigHeroSkills(skillData);
  ConfigHeroStarContent();
  ConfigUnlockSkills();
}

void HeroSkills::ConfigHeroSkills(const zarn::io::JsonNode& skillData) {
  Skills.Clear();
  ShowSkills.Clear();
  auto levelOf = [&](int id) {
    if (!skillData) return 1;
    const zarn::io::JsonNode level = skillData.Get(std::to_string(id));
    if (!level) return 1;
    if (const auto value = level.AsInt()) return *value;
    Log::Warning("hero {}: level of skill {} is not a whole number; level 1", hero_.InstanceID(), id);
    return 1;
  };
  // A shown skill sits in both maps as one shared object, so later changes to its level or
  // parameters appear in both. A duplicate id comes back null and is not shown again.
  for (int id : hero_.CharacterItem->SkillIds) {
    if (auto skill = ConfigHeroSkills(id, levelOf(id))) AddTo(ShowSkills, skill, "shown skills");
  }
  // These become own skills as well, but stay out of ShowSkills.
  for (int id : hero_.CharacterItem->ExtraSkillIds) ConfigHeroSkills(id, levelOf(id));
}

// Makes one own skill and registers it. The small and big skill ids and the hero's job-skill
// duration are set after the duplicate check, so a rejected skill leaves them alone.
std::shared_ptr<Skill> HeroSkills::ConfigHeroSkills(int skillId, int curSkillLevel) {
  auto skill = InstantiateSkill(skillId, curSkillLevel);
  if (!Skills.Add(skillId, skill)) {
    Log::Error("hero {}: skill {} is listed twice in its character; the second is left out", hero_.InstanceID(), skillId);
    return nullptr;
  }
  ConfigInitiativeSkills(*skill);
  if (skill->Item->ReleaseType == SkillReleaseTypes::JobSkill) hero_.JobSkillActionDuration = skill->Item->ActionDuration;
  return skill;
}

std::shared_ptr<Skill> HeroSkills::InstantiateSkill(int id, int level) {
  auto skill = InstanceDataObject::Create<Skill>(id);
  // SetOwner picks the battle point factors by the hero's quality; SetLevel then works out the
  // cool-downs for the level.
  skill->SetOwner(owner_);
  skill->SetLevel(level);
  return skill;
}

// Notes the hero's small or big skill by its release type; other types change nothing. If several
// skills share a type, the one configured last is kept.
void HeroSkills::ConfigInitiativeSkills(const Skill& skill) {
  switch (skill.Item->ReleaseType) {
    case SkillReleaseTypes::SmallSkill: _smallSkillId = _currentSmallSkillId = skill.InstanceID(); break;
    case SkillReleaseTypes::BigSkill: _bigSkillId = _currentBigSkillId = skill.InstanceID(); break;
    default: break;
  }
}

// The unlocked ids are not gathered again here, so a skill added after BuildSkillSet joins the
// battle list once ConfigUnlockSkills and ConfigUsingSkills have run.
void HeroSkills::AddSkill(int id, int level) {
  auto skill = InstantiateSkill(id, level);
  ConfigInitiativeSkills(*skill);
  AddTo(Skills, skill, "own skills");
}

// Walks the star content of the hero's forms, with rows of the shape [kind, skill id, ...]. Kind 1
// sets the star that unlocks the skill, kind 2 gives it a level and kind 4 swaps its record. Rows
// for skills the hero doesn't own are skipped.
void HeroSkills::ConfigHeroStarContent() {
  auto& records = StaticConfigManager::GetInstance();
  const int heroStar = hero_.Item->StarLevel;
  for (int formId : hero_.CharacterItem->HeroBaseArray) {
    const HeroItem form = records.GetHeroItemByItemID(formId);
    for (const auto& row : form->StarContent) {
      if (row.size() < 2) continue;
      std::shared_ptr<Skill>* found = Skills.Find(row[1]);
      if (!found) continue;
      Skill& skill = **found;
      switch (row[0]) {
        case 1:
          skill.UnlockStarLevel = form->StarLevel;
          skill.UnlockType = Skill::UnlockTypes::HeroStarLevel;
          break;
        case 2:
          // The level rises if the hero has reached both the skill's unlock star and this form's
          // star. With hero star 5 and kind 2 rows in forms of star 3 and 7, a level 1 skill
          // unlocked at star 1 ends at level 2. The unlock star is read as set so far, so the kind
          // 1 row has to come first.
          if (heroStar >= skill.UnlockStarLevel && heroStar >= form->StarLevel) skill.SetLevel(skill.Level() + 1);
          // Counted even for stars the hero has not reached: LevelByStar tells BattleFuturePoint
          // which star brings the next level.
          ++skill.MaxLevel;
          skill.LevelByStar[skill.MaxLevel] = form->StarLevel;
          break;
        case 4:
          if (row.size() < 3) {
            Log::Warning("hero form {}: a skill swap row without the new skill id is skipped", formId);
          } else if (heroStar >= form->StarLevel) {
            // SetItem reloads the parameters from the new record but keeps the level. The instance
            // id and the key in Skills also stay, so the skill is still found under its old id.
            skill.SetItem(row[2]);
          }
          break;
        default: break;
      }
    }
  }
  // Runs after the star rows, so an equipment row replaces the unlock rule a star row gave the
  // same skill.
  ConfigEquipmentContent();
  // Has to come last. SetLevel and SetItem write cool-downs afresh from the record and would wipe
  // out these changes, and the rows are chosen by the final level.
  for (auto& [id, skill] : Skills) IntensiveEffectBySkill(*skill);
}

void HeroSkills::ConfigEquipmentContent() {
  const int equipmentId = hero_.CharacterItem->ExclusiveEquipment;
  if (equipmentId == 0) return;
  const ExclusiveEquipmentItem equipment = StaticConfigManager::GetInstance().GetExclusiveEquipmentItemByItemID(equipmentId);
  const auto& rows = equipment->SkillContent;
  // A row counts if it starts with 1 and names an own skill second. Its place gives the required
  // level, counted from 1: the row at index 2 sets 3.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].size() < 2 || rows[i][0] != 1) continue;
    if (std::shared_ptr<Skill>* skill = Skills.Find(rows[i][1])) {
      (*skill)->UnlockStarLevel = static_cast<int>(i) + 1;
      (*skill)->UnlockType = Skill::UnlockTypes::ExclusiveEquipment;
    }
  }
}

void HeroSkills::ConfigUnlockSkills() {
  _unLockSkillIds.clear();
  for (const auto& [id, skill] : Skills)
    if (skill->IsUnlock()) _unLockSkillIds.push_back(id);
}

// Rebuilds the battle list from scratch, so calling it again does not pile up extra skills. Swaps
// made by ChangeUsingSkill are lost, as the list starts from the unlocked ids.
void HeroSkills::ConfigUsingSkills() {
  ExtraSkills.Clear();
  _usingSkillsList = _unLockSkillIds;
  ConfigBattleSkills(_usingSkillsList, ExtraSkills);
  AddNewExtraSkill(_usingSkillsList, hero_.TalentSkills().NewSkills);
  AddNewExtraSkill(_usingSkillsList, hero_.SuitNewSkills());
  AddNewExtraSkill(_usingSkillsList, hero_.FriendshipSkills().NewSkills);
  AddNewExtraSkill(_usingSkillsList, hero_.HolyStoneSkills().NewSkills);
  AddNewExtraSkill(_usingSkillsList, hero_.SkinSkills().NewSkills);
  // Replacements follow the grants, so they can also replace a granted or map-level skill. A later
  // source may in turn replace an id that an earlier one put in.
  IntensiveExtraSkill(_usingSkillsList, hero_.TalentSkills().IntensiveSkills);
  IntensiveExtraSkill(_usingSkillsList, hero_.FriendshipSkills().IntensiveSkills);
  IntensiveExtraSkill(_usingSkillsList, hero_.HolyStoneSkills().IntensiveSkills);
  IntensiveExtraSkill(_usingSkillsList, hero_.SkinSkills().IntensiveSkills);
  // The hero gets its own copy of the list, which is why ChangeUsingSkill edits both.
  hero_.UsingSkills = _usingSkillsList;
}

void HeroSkills::ConfigBattleSkills(std::vector<int>& list, SkillMap& skillDic) {
  const auto& facts = BattleAttributeManager::GetInstance().BattleFacts();
  if (!facts) return;
  const MapLevelItem mapLevel = facts->CurrentMapLevelItem();
  // The first entry of a row says whose heroes it is for: 2 for the player's side, 3 for the
  // others.
  const int ownerKind = hero_.Side == BattleSide::Player ? 2 : 3;
  for (const auto& row : mapLevel->BattleSkills) {
    if (row.empty() || row[0] != ownerKind) continue;
    if (row.size() % 2 == 0)
      Log::Warning("map level {}: a battle-skill row of even length; its last id is left out", mapLevel->ItemID);
    // After the first entry come pairs of id and level: [2, 501, 3, 502, 1] gives the player's
    // hero skill 501 at level 3 and 502 at level 1. In [2, 501, 3, 502] the last id has no level,
    // and the bound i + 1 keeps the loop from reading past the row.
    for (std::size_t i = 1; i + 1 < row.size(); i += 2) {
      list.push_back(row[i]);
      AddTo(skillDic, InstantiateSkill(row[i], row[i + 1]), "battle skills");
    }
  }
}

void HeroSkills::AddNewExtraSkill(std::vector<int>& list, const std::vector<int>& granted) {
  for (int id : granted) {
    list.push_back(id);
    AddTo(ExtraSkills, InstantiateSkill(id, 1), "battle skills");
  }
}

// Swaps ids in place, so the new skill keeps the old one's position. One occurrence is replaced
// per pair, and an old id that is not in the list makes no skill.
void HeroSkills::IntensiveExtraSkill(std::vector<int>& list, const std::vector<std::pair<int, int>>& replacements) {
  for (const auto& [oldId, newId] : replacements) {
    const auto at = std::ranges::find(list, oldId);
    if (at == list.end()) continue;
    *at = newId;
    const std::shared_ptr<Skill>* own = Skills.Find(oldId);
    if (!own) Log::Error("hero {}: replaced skill {} is not an own skill; its replacement {} starts at level 1",
                         hero_.InstanceID(), oldId, newId);
    // The replacement inherits the own skill's level: if the old skill is at level 4, the new one
    // starts at 4.
    auto skill = InstantiateSkill(newId, own ? (*own)->Level() : 1);
    AddTo(ExtraSkills, skill, "battle skills");
    // If the replacement is a small or big skill, its id becomes the hero's current one.
    ConfigInitiativeSkills(*skill);
  }
}

// --- lookups

float HeroSkills::OwnSkillBattlePoints(bool nextStar) const {
  float sum = 0;
  for (const auto& [id, skill] : Skills) {
    // For the next star, this counts skills that would be unlocked one star higher, with their
    // future points; otherwise the ones unlocked now, with their present points.
    if (nextStar ? skill->IsUnlockByNextStarLeve() : skill->IsUnlock()) sum += nextStar ? skill->BattleFuturePoint() : skill->BattlePoint();
  }
  return sum;
}

// Own skills are searched first, so an own skill hides a battle skill with the same id.
std::shared_ptr<Skill> HeroSkills::GetSkillByItemId(int itemId) const {
  if (const auto* skill = Skills.Find(itemId)) return *skill;
  if (const auto* skill = ExtraSkills.Find(itemId)) return *skill;
  return nullptr;
}

std::shared_ptr<Skill> HeroSkills::ChangeUsingSkill(int oldId, int newId) {
  if (hero_.UsingSkills) std::ranges::replace(*hero_.UsingSkills, oldId, newId);
  std::ranges::replace(_usingSkillsList, oldId, newId);
  if (auto skill = GetSkillByItemId(newId)) return skill;
  auto skill = InstantiateSkill(newId, 1);
  AddTo(Skills, skill, "own skills");
  return skill;
}

// A skill the hero has but does not use gives null, and so does a hero whose battle list is not
// set yet.
std::shared_ptr<Skill> HeroSkills::GetUsingSkillByItemId(int itemId) const {
  if (!hero_.UsingSkills || std::ranges::find(*hero_.UsingSkills, itemId) == hero_.UsingSkills->end()) return nullptr;
  return GetSkillByItemId(itemId);
}

std::shared_ptr<Skill> HeroSkills::GetSkillByID(int id) {
  if (const auto* skill = Skills.Find(id)) return *skill;
  const SkillItem item = StaticConfigManager::GetInstance().GetSkillItemByItemID(id);
  int level = 1;
  // Falls back to level 1 if the hero has no such own skill. With an own big skill at level 5,
  // asking for a foreign big skill gives a new one at level 5.
  auto levelOf = [&](int ownId) {
    const auto* own = Skills.Find(ownId);
    return own ? (*own)->Level() : 1;
  };
  if (item->ReleaseType == SkillReleaseTypes::BigSkill) level = levelOf(_bigSkillId);
  else if (item->ReleaseType == SkillReleaseTypes::SmallSkill) level = levelOf(_smallSkillId);
  return InstantiateSkill(id, level);
}

// --- intensive rows

void HeroSkills::IntensiveEffectBySkill(Skill& skill) {
  for (const auto& row : skill.Item->IntensiveEffect) {
    // Here the row's second entry is the skill level it needs: a level 3 skill gets rows asking
    // for 3 but not for 4. The changes add up, so the parameters must be fresh from the record
    // before this runs.
    if (skill.Level() >= RowInt(row, 1)) IntensiveSkill(row, &skill, true, 1);
  }
}

// Takes out the first match and leaves further ones, so an id added twice has to be removed twice.
// A value that is not there gives an unchanged copy.
std::vector<int> HeroSkills::RemoveValueInArray(const std::vector<int>& currentEffects, int value) {
  std::vector<int> out = currentEffects;
  if (const auto at = std::ranges::find(out, value); at != out.end()) out.erase(at);
  return out;
}

void HeroSkills::IntensiveSkill(const std::vector<float>& effect, Skill* skill, bool isAdd, int layerCount) {
  std::shared_ptr<Skill> found;
  if (!skill) {
    // Without a skill, the second entry is a skill id, not the level it stands for in
    // IntensiveEffectBySkill.
    found = GetSkillByItemId(RowInt(effect, 1));
    if (!found) return;
    skill = found.get();
  }
  const float sign = isAdd ? 1.0f : -1.0f;
  const float d = RowAt(effect, 3) * sign * static_cast<float>(layerCount);
  // The fraction goes before the layers are multiplied in: a value of 1.5 at 2 layers changes
  // counts by 2, while d is 3.0.
  const int whole = layerCount * (isAdd ? 1 : -1) * RowInt(effect, 3);
  auto clampedAdd = [](float& value, float delta) { value = std::max(value + delta, 0.0f); };
  const auto type = static_cast<IntensiveSkillType>(RowInt(effect, 2));
  switch (type) {
    case IntensiveSkillType::SkillEffect: {
      const int which = RowInt(effect, 3);
      Skill::EffectLists* list = EffectListOf(*skill, which);
      if (!list) break;
      const int effectId = RowInt(effect, 4);
      // A position below 1 means the first entry (never the entry before it).
      const std::size_t index = which == 2 ? static_cast<std::size_t>(std::max(RowInt(effect, 5), 1) - 1) : 0;
      if (isAdd) {
        // An effect id goes to the front of its entry. If the list has no entry at that position,
        // a new one is appended at the end: position 4 in a list of two entries creates the third.
        if (!list->empty() && list->size() > index) {
          list->at(index).insert(list->at(index).begin(), effectId);
        } else {
          list->push_back({effectId});
        }
      } else if (!list->empty() && list->size() > index) {
        list->at(index) = RemoveValueInArray(list->at(index), effectId);
      }
      break;
    }
    // Changes the base value; a cycle already running keeps its CurrentCD until ConfigCDTime reads
    // the new one.
    case IntensiveSkillType::SkillCD: clampedAdd(skill->SkillCD, d); break;
    case IntensiveSkillType::SkillInintialCD: clampedAdd(skill->SkillInitCD, d); break;
    case IntensiveSkillType::SkillEffectCount: skill->EffectCount += whole; break;
    case IntensiveSkillType::SkillEffectInterval: clampedAdd(skill->EffectInterval, d); break;
    case IntensiveSkillType::SkillTargetCount: skill->TargetCount += whole; break;
    case IntensiveSkillType::ChangeSkillEffect: {
      Skill::EffectLists* list = EffectListOf(*skill, RowInt(effect, 3));
      if (!list) break;
      // Adding turns the fifth value into the sixth throughout the list; removing swaps the two
      // roles and turns it back.
      const int from = RowInt(effect, isAdd ? 4 : 5);
      const int to = RowInt(effect, isAdd ? 5 : 4);
      for (auto& entry : *list) std::ranges::replace(entry, from, to);
      break;
    }
    case IntensiveSkillType::ChangeActionDuration: skill->ActionDuration += d; break;
    case IntensiveSkillType::ChangeSingDuration:
      // The whole action grows with the singing, so the rest keeps its length: singing from 1 to
      // 1.5 takes an action of 3 to 3.5. Guiding works the same way.
      skill->SingDuration += d;
      skill->ActionDuration += d;
      break;
    case IntensiveSkillType::ChangeGuideDuration:
      skill->GuideDuration += d;
      skill->ActionDuration += d;
      break;
    default: break;
  }
  const bool durationChanged = type == IntensiveSkillType::ChangeActionDuration ||
                               type == IntensiveSkillType::ChangeSingDuration ||
                               type == IntensiveSkillType::ChangeGuideDuration;
  // The hero keeps its own copy of the job skill's duration, which has to follow the change.
  if (durationChanged && skill->Item->ReleaseType == SkillReleaseTypes::JobSkill)
    hero_.JobSkillActionDuration = skill->ActionDuration;
}

}  // namespace ZarnGamePlay

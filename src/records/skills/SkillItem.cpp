/*
 * Builds a skill record in steps: the plain cells, the packed cells, the special arguments, and
 * last the particle URLs, sounds and summons reached through the skill's effects and their buffs.
 * Later steps read members that earlier ones filled, so the order matters. Construction gathers
 * the resources of skin 0 only; those of another skin are gathered by the first ResourcesURLBySkin
 * call and kept in the record under the skin id. AudioIdsBySkin gathers nothing itself and sees
 * only what those steps have stored.
 */
#include "records/skills/SkillItem.h"

#include "records/ConditionRows.h"
#include "records/PackedCell.h"
#include "records/StaticConfigManager.h"
#include "records/buffs/BuffItem.h"
#include "records/skills/SkillEffectItem.h"
#include "records/skills/SkillEffectSkinItem.h"
#include "records/skills/SkillItemFields.h"
#include "records/skills/SkillSkinItem.h"

#include "records/vocabulary/BuffEnum.h"
#include "config/Configs.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace ZarnGamePlay {

namespace {

using skill_item::D;
using skill_item::M;

// The packed cells, after the plain ones.
void ReadPackedCells(const RecordRow& row, D& d) {
  ConditionRows conditions = ReadConditionRows(row, "condition", M::condition);
  d.ConditionType = conditions.type;
  d.Conditions = std::move(conditions.conditions);

  const std::vector<std::vector<int>> hints = row.Rows<int>(M::operationHint);
  const PackedCell hintCell(row, "operationHint", hints);
  // Every hint is listed, and one whose second value is 1 also becomes the boss bar's hint, the
  // last such row winning. Rows {3, 0} and {5, 1} give the list 3, 5 and the boss hint 5.
  for (std::size_t k = 0; k < hints.size(); ++k) {
    d.OperationHint.push_back(hintCell.At(k, 0));
    if (hintCell.At(k, 1) == 1) d.BossSkillBarOperationHint = static_cast<SkillOperationHint>(hintCell.At(k, 0));
  }

  d.SpecialEffect = row.Rows<int>(M::specialEffect);
  const PackedCell specialCell(row, "specialEffect", d.SpecialEffect);
  for (std::size_t k = 0; k < d.SpecialEffect.size(); ++k) {
    // A row that starts with 1 is also kept without that marker, so {1, 7, 9} stores {7, 9}. A
    // later row of this kind replaces an earlier one.
    if (specialCell.At(k, 0) == 1) d.CdRedayEffect.emplace(d.SpecialEffect[k].begin() + 1, d.SpecialEffect[k].end());
  }

  for (int type : row.List<int>(M::operateTypes)) {
    switch (type) {
      case 1: d.CanChooseTarget = true; break;
      case 2: d.CanTrigger = true; break;
      case 3: d.CanCancel = true; break;
      case 4: d.CanReleaseAll = true; break;
      default: break;
    }
  }

  const std::vector<int> effectArgs = row.List<int>(M::specialEffectArgs);
  // Only the first value counts, so at most one of the two flags can be set; an empty cell leaves
  // both at their defaults.
  if (!effectArgs.empty()) {
    d.BulletNeedRotate = effectArgs[0] == 1;
    d.EffectLocatorIsAttacker = effectArgs[0] == 2;
  }

  d.CanMoveAttackAlways = row.Int(M::canMoveAttack) == 1;
  // A count of 0 means one release. The plain cells must already be read, or this default would be
  // overwritten.
  if (d.ReleaseCount == 0) d.ReleaseCount = 1;
}

// The effect count of a rotating skill: the rotation's duration over the
// effect interval, which must come out a whole number at seven significant
// digits.
int RotationEffectCount(const RecordRow& row, float duration, float interval) {
  char text[32];
  // Seven digits round away the noise of float division, so 3 over 0.5 prints as "6" and is
  // accepted, while 1 over 0.3 prints as "3.333333" and is not.
  const int length = std::snprintf(text, sizeof text, "%.7g", static_cast<double>(duration / interval));
  int count = 0;
  const auto [end, error] = std::from_chars(text, text + length, count);
  // The whole text must be an integer. This also rejects an interval of 0, which prints as
  // infinity or not-a-number, and quotients from ten million up, which print with an exponent.
  if (length <= 0 || error != std::errc() || end != text + length)
    throw MalformedCell(fmt::format("{}: rotation duration {} over effect interval {} is {}, not a whole number",
                                    row.Name(), duration, interval, text));
  return count;
}

void ReadSpecialArgs(const RecordRow& row, D& d) {
  // Set before the early return, so that skills without special arguments use the birth radius
  // too.
  d.IsUseBirthRadius = true;
  const PackedCell cell(row, "specialArgs", d.SpecialArgs);
  if (d.SpecialArgs.empty()) return;
  // Row 0 holds the kind, and the meaning of the rows after it depends on that kind.
  d.SpecialType = static_cast<SkillSpecialArgTypes>(Truncate(cell.At(0, 0)));
  const auto v = [&cell](std::size_t k, std::size_t j) { return cell.At(k, j); };
  const auto pair = [&](std::size_t k, float& first, float& second) {
    first = v(k, 0);
    second = v(k, 1);
  };
  switch (d.SpecialType) {
    case SkillSpecialArgTypes::Rotation:
      d.NeedSelfRotation = true;
      d.RotateSpeed = v(1, 0);
      d.RotateDuration = v(2, 0);
      d.RotateType = static_cast<RotationTypes>(Truncate(v(3, 0)));
      // Replaces any effect count read from the row, and relies on EffectInterval having been read
      // with the plain cells.
      d.EffectCount = RotationEffectCount(row, d.RotateDuration, d.EffectInterval);
      break;
    case SkillSpecialArgTypes::BulletPosInfo:
      d.NeedFixedBulletPos = true;
      // Rows 1 to 3 are required. The later ones are optional but found by position, so a cell
      // that gives row 9 must also fill the places of rows 4 to 8.
      pair(1, d.MinBirthAngle, d.MaxBirthAngle);
      pair(2, d.MinRadius, d.MaxRadius);
      pair(3, d.DirectMinDegree, d.DirectMaxDegree);
      if (cell.Has(4)) pair(4, d.NextExplosionMinDegree, d.NextExplosionMaxDegree);
      if (cell.Has(5)) pair(5, d.NextBulletMinDegree, d.NextBulletMaxDegree);
      d.BulletCount = cell.Has(6) ? Truncate(v(6, 0)) : 1;
      // The defaults of the two flags are opposite: without its row the dependence on the last
      // bullet is on, and only a 0 turns it off, while the dependence on the attacker's rotation
      // needs an explicit 1.
      d.NeedDependLastBullet = !(cell.Has(7) && Truncate(v(7, 0)) == 0);
      d.NeedDependAttackerRotation = cell.Has(8) && Truncate(v(8, 0)) == 1;
      if (cell.Has(9)) {
        pair(9, d.MinOffsetRadius, d.MaxOffsetRadius);
        d.IsUseBirthRadius = false;
      } else {
        // Without row 9 the offsets copy the birth radii, so row 2 must be read first: radii 2 to
        // 5 give offsets 2 to 5.
        d.MinOffsetRadius = d.MinRadius;
        d.MaxOffsetRadius = d.MaxRadius;
      }
      if (cell.Has(10)) pair(10, d.NextExplosionMinRadius, d.NextExplosionMaxRadius);
      if (cell.Has(11)) pair(11, d.NextBulletMinRadius, d.NextBulletMaxRadius);
      d.ReverseBulletPos = cell.Has(12) && Truncate(v(12, 0)) == 1;
      break;
    case SkillSpecialArgTypes::LimitBulletCount: d.IsBulletCountLimit = Truncate(v(1, 0)) == 1; break;
    case SkillSpecialArgTypes::GamblerBossDice:
      d.NeedFixedBulletPos = true;
      // Row 1 is not read for this kind; a 1 in row 2 gives six bullets, and other values give
      // one.
      d.BulletCount = Truncate(v(2, 0)) == 1 ? 6 : 1;
      break;
    case SkillSpecialArgTypes::Shuttle:
      d.IsShuttle = true;
      d.FindNextTargetRange = v(1, 0);
      d.MoveToTargetDuration = v(2, 0);
      break;
    default: break;
  }
}

void AddAudio(const SkillItemData& d, int skinId, int audio) {
  // Id 0 means no sound. Returning before the map is touched keeps a skin without sounds out of
  // AudioIds, which AudioIdsBySkin reports as null.
  if (audio == 0) return;
  std::vector<int>& ids = d.AudioIds[skinId];
  // Each sound is kept once, in the order it was first met.
  if (std::find(ids.begin(), ids.end(), audio) == ids.end()) ids.push_back(audio);
}

// The first text of each particle row and the sounds of a buff or of its skin
// record (both have the same six properties).
template <class Source> void CollectBuffResources(const SkillItemData& d, int s, int buffId, const Source& source) {
  std::vector<std::string>& urls = d.ResourcesURL[s];
  for (const TextRows* rows : {&source.ParticleURL1, &source.ParticleURL2, &source.ParticleURL3}) {
    for (const std::vector<std::string>& row : *rows) {
      if (row.empty()) throw MalformedCell(fmt::format("buff_base {}: a particle row is empty", buffId));
      // Unlike the sounds, URLs are not checked for duplicates, so a particle shared by two buffs
      // is listed twice.
      urls.push_back(row.front());
    }
  }
  for (int audio : {source.Audio1, source.Audio2, source.Audio3}) AddAudio(d, s, audio);
}

// Counts each summon effect row of the buff under its summoned id.
void CountSummons(const BuffItem& buff, OrderedMap<int, int>& summons) {
  for (const std::vector<double>& row : buff->Effects) {
    if (row.empty()) throw MalformedCell(fmt::format("buff_base {}: an effect row is empty", buff->ItemID));
    const int code = Truncate(row[0]);
    if (code != static_cast<int>(BuffEffectType::Summon_Actor) && code != static_cast<int>(BuffEffectType::Summon_Trap))
      continue;
    if (row.size() < 2) throw MalformedCell(fmt::format("buff_base {}: a summon row names no summon", buff->ItemID));
    // Counts rows, not distinct buffs: two summon rows naming 501 add 2 to its count, and a buff
    // reached through two effects is counted both times.
    ++summons[Truncate(row[1])];
  }
}

// Collects the URLs and audio ids of skin s from the effects of CommonEffect
// and WarheadDisEffect and their buffs; for s = 0 also counts the summons.
void CollectResources(const SkillItemData& d, int s, OrderedMap<int, int>* summons) {
  StaticConfigManager& cache = StaticConfigManager::GetInstance();
  // Creates the skin's entry even if no URL follows, which marks the skin as collected and lets
  // ResourcesURLBySkin return an empty list.
  std::vector<std::string>& urls = d.ResourcesURL[s];
  for (const auto* lists : {&d.CommonEffect, &d.WarheadDisEffect}) {
    for (const std::vector<int>& effectIds : *lists) {
      for (int effectId : effectIds) {
        const SkillEffectItem effect = cache.GetSkillEffectItemByItemID(effectId);
        // The fallback is decided separately for each effect and each buff, so one skin can mix
        // its own resources with the default ones.
        const int* effectSkin = effect->Skin.Find(s);
        std::string url =
            effectSkin ? cache.GetSkillEffectSkinItemByItemID(*effectSkin)->ParticleURL : effect->ParticleURL;
        if (!url.empty()) urls.push_back(std::move(url));

        for (const auto* buffIds : {&effect->StartBuffs, &effect->EffectBuffs, &effect->EndBuffs}) {
          for (int buffId : *buffIds) {
            const BuffItem buff = cache.GetBuffItemByItemID(buffId);
            if (const int* buffSkin = buff->Skin.Find(s))
              CollectBuffResources(d, s, buffId, *cache.GetBuffSkinItemByItemID(*buffSkin));
            else
              CollectBuffResources(d, s, buffId, *buff);
            // Summons do not depend on the skin. Callers that collect another skin pass null, so
            // the totals are not added a second time.
            if (summons) CountSummons(buff, *summons);
          }
        }
      }
    }
  }
}

void Derive(const RecordRow& row, D& d) {
  ReadPackedCells(row, d);
  ReadSpecialArgs(row, d);
  // Comes last because it walks the effect lists of the filled record. It loads every effect and
  // buff of the skill, so a malformed buff row makes the skill's construction fail as well.
  CollectResources(d, 0, &d.SummonInfo);
}

}  // namespace

SkillItem::SkillItem(int id) : ValueRecord(ReadRecord<DataType>(Configs::SkillBase, id, skill_item::kFields, Derive)) {}

// Skin 0 and skins missing from the map get the skill's own actions; otherwise the map leads to a
// skin record, whose member is shared in the same way.
std::shared_ptr<const std::vector<std::string>> SkillItem::SkillActionBySkin(int skinId) const {
  if (skinId != 0) {
    if (const int* skin = (*this)->Skin.Find(skinId))
      return StaticConfigManager::GetInstance().GetSkillSkinItemByItemID(*skin).Share(&SkillSkinItemData::SkillAction);
  }
  return Share(&SkillItemData::SkillAction);
}

// Chooses between the skin record and the skill by the same rule as SkillActionBySkin.
std::shared_ptr<const TextRows> SkillItem::TargetWaringEffectBySkin(int skinId) const {
  if (skinId != 0) {
    if (const int* skin = (*this)->Skin.Find(skinId))
      return StaticConfigManager::GetInstance().GetSkillSkinItemByItemID(*skin).Share(
          &SkillSkinItemData::TargetWaringEffect);
  }
  return Share(&SkillItemData::TargetWaringEffect);
}

// Fills the record's stored resources although it is const: the first call for a skin walks the
// effects and buffs, and later calls return the stored list. Skin 0 is already there from
// construction.
const std::vector<std::string>& SkillItem::ResourcesURLBySkin(int skinId) const {
  const SkillItemData& d = **this;
  if (const auto it = d.ResourcesURL.find(skinId); it != d.ResourcesURL.end()) return it->second;
  try {
    CollectResources(d, skinId, nullptr);
  } catch (...) {
    // A failure can leave half-filled lists. Without erasing both, the next call would find the
    // entry and return it as complete.
    d.ResourcesURL.erase(skinId);
    d.AudioIds.erase(skinId);
    throw;
  }
  return d.ResourcesURL.at(skinId);
}

// For a skin other than 0, call ResourcesURLBySkin first. Null means either that the skin was not
// collected yet or that it has no sounds.
const std::vector<int>* SkillItem::AudioIdsBySkin(int skinId) const {
  const auto it = (*this)->AudioIds.find(skinId);
  return it == (*this)->AudioIds.end() ? nullptr : &it->second;
}

}  // namespace ZarnGamePlay

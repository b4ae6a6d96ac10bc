/*
 * Builds a skill effect from its row and picks the particle URL for a hero skin. The field table
 * fills the plain members, then ReadSpecialArgs decodes the rows of one packed cell into the
 * members marked as Derived. Members whose kind of row is absent keep the defaults of the data
 * struct.
 */
#include "records/skills/SkillEffectItem.h"

#include "records/FieldTable.h"
#include "records/PackedCell.h"
#include "records/StaticConfigManager.h"
#include "records/skills/SkillEffectSkinItem.h"

#include "config/Configs.h"
#include "config/IndexMappers.h"

namespace ZarnGamePlay {

namespace {

using D = SkillEffectItemData;
using M = SkillEffectIndexMapper;

// The specialArgs column has no entry, as its rows are decoded and then dropped.
constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    Derived("Desc", &D::Desc),
    Cell("SkillEffectType", &D::SkillEffectType, &M::skillEffectType),
    Cell("TargetSide", &D::TargetSide, &M::targetSide),
    Cell("TargetType", &D::TargetType, &M::targetType),
    Cell("TargetCount", &D::TargetCount, &M::targetCount),
    Cell("RangeType", &D::RangeType, &M::rangeType),
    Cell("RangePoint", &D::RangePoint, &M::rangePoint),
    Cell("RangeValue", &D::RangeValue, &M::rangeValue),
    Cell("EffectTimer", &D::EffectTimer, &M::effectTimer),
    Cell("EffectDuration", &D::EffectDuration, &M::effectDuration),
    Cell("EffectCount", &D::EffectCount, &M::effectCount),
    Cell("StartBuffs", &D::StartBuffs, &M::startBuffs),
    Cell("EffectBuffs", &D::EffectBuffs, &M::effectBuffs),
    Cell("EndBuffs", &D::EndBuffs, &M::endBuffs),
    Cell("ParticleURL", &D::ParticleURL, &M::particleURL),
    Derived("CanEffectTimes", &D::CanEffectTimes),
    Derived("DelayTime", &D::DelayTime),
    Derived("CanChangeRangeValue", &D::CanChangeRangeValue),
    Derived("ChangeRangeValueParams", &D::ChangeRangeValueParams),
    Derived("StopChangeRangeType", &D::StopChangeRangeType),
    Derived("IsProgressEffectType", &D::IsProgressEffectType),
    Derived("ProgressForwardTime", &D::ProgressForwardTime),
    Derived("ProgressReverseTime", &D::ProgressReverseTime),
    Derived("NeedDispappearedEffect", &D::NeedDispappearedEffect),
    Derived("ProgressMode", &D::ProgressMode),
    Derived("ProgressForwardTimeInversion", &D::ProgressForwardTimeInversion),
    Derived("ProgressReverseTimeInversion", &D::ProgressReverseTimeInversion),
    Derived("LowerLimitCount", &D::LowerLimitCount),
    Derived("IsCheckEffectByActorMove", &D::IsCheckEffectByActorMove),
    Cell("Skin", &D::Skin, &M::skin),
};

// Each row of `specialArgs`, in row order, by its first value; a later row of
// a kind overrides an earlier one. The rows themselves are not kept.
void ReadSpecialArgs(const RecordRow& row, D& d) {
  const std::vector<std::vector<float>> rows = row.Rows<float>(M::specialArgs);
  const PackedCell cell(row, "specialArgs", rows);
  for (std::size_t k = 0; k < rows.size(); ++k) {
    // Reads value j of the current row; position 0 is the kind, so the arguments start at 1.
    const auto v = [&](std::size_t j) { return cell.At(k, j); };
    switch (Truncate(v(0))) {
      case 1: d.CanEffectTimes = Truncate(v(1)); break;
      case 2: d.DelayTime = v(1); break;
      case 3:
        d.CanChangeRangeValue = true;
        // Reading position 4 first makes sure that the row has at least five values before it is
        // sliced. The parameters are everything after the kind, the stop type included: {3, 1, 2,
        // 0.5, 1} gives the parameters {1, 2, 0.5, 1} and stop type 1.
        d.StopChangeRangeType = Truncate(v(4));
        d.ChangeRangeValueParams.emplace(rows[k].begin() + 1, rows[k].end());
        break;
      case 4:
        d.IsProgressEffectType = true;
        d.ProgressForwardTime = v(1);
        d.ProgressReverseTime = v(2);
        d.ProgressMode = Truncate(v(3));
        // Positions 4 and 5 are required only in mode 1, so {4, 2, 1, 0} is a complete row with
        // forward time 2 and reverse time 1.
        if (d.ProgressMode == 1) {
          d.ProgressForwardTimeInversion = v(4);
          d.ProgressReverseTimeInversion = v(5);
        }
        // The limit is optional and is found by position, so a row that gives it must also fill
        // positions 4 and 5, whatever its mode. {4, 2, 1, 1, 0.5, 0.5, 3} sets it to 3.
        if (rows[k].size() > 6) d.LowerLimitCount = Truncate(v(6));
        break;
      case 6: d.IsCheckEffectByActorMove = true; break;
      case 7: d.NeedDispappearedEffect = true; break;
      // Kinds without a case, such as 5, are ignored rather than rejected.
      default: break;
    }
  }
}

}  // namespace

SkillEffectItem::SkillEffectItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::SkillEffect, id, kFields, ReadSpecialArgs)) {}

std::string SkillEffectItem::ParticleURLBySkin(int skinId) const {
  if (skinId != 0) {
    // The map gives the id of a skin record, not a URL. If it maps 3 to 12, skin 3 takes the URL
    // of record 12 and skin 4 falls through to the effect's own. An empty URL in the skin record
    // is returned as it is, with no fallback.
    if (const int* skin = (*this)->Skin.Find(skinId))
      return StaticConfigManager::GetInstance().GetSkillEffectSkinItemByItemID(*skin)->ParticleURL;
  }
  return (*this)->ParticleURL;
}

}  // namespace ZarnGamePlay

/*
 * Loads a skill condition in one pass: the constructor gives the column list to ReadRecord and the
 * filled struct to the ValueRecord base, with nothing derived afterwards.
 */
#include "records/skills/SkillCondition.h"

#include "records/FieldTable.h"

#include "config/Configs.h"
#include "config/IndexMappers.h"

namespace ZarnGamePlay {

namespace {

using D = SkillConditionData;
using M = SkillConditionIndexMapper;

// The unnamed namespace keeps this list private, so other source files can use the name kFields
// too.
constexpr std::tuple kFields{
    Cell("ConditionID", &D::ConditionID, &M::id),
    Cell("TargetSide", &D::TargetSide, &M::targetSide),
    Cell("TargetCount", &D::TargetCount, &M::targetCount),
    Cell("TargetType", &D::TargetType, &M::targetType),
    Cell("ConditionType", &D::ConditionType, &M::conditionType),
    Cell("ConditionValue", &D::ConditionValue, &M::conditionValue),
    Cell("Chance", &D::Chance, &M::chance),
};

}  // namespace

SkillCondition::SkillCondition(int id) : ValueRecord(ReadRecord<DataType>(Configs::SkillCondition, id, kFields)) {}

}  // namespace ZarnGamePlay

// The buff effect code categories that the buff records' effect rows use.
#include "records/vocabulary/BuffEnum.h"

#include <gtest/gtest.h>

namespace {

using ZarnGamePlay::BuffEffectType;
using ZarnGamePlay::BuffEnum;
using ZarnGamePlay::BuffTypes;

TEST(BuffEnum, ExactlyTheListedCodesHaveACategory) {
  int codes = 0;
  // Scans far past both ends of the listed codes, so a code added or dropped anywhere in the range
  // changes the total.
  for (int code = -1000; code <= 2000; ++code) codes += BuffEnum::IsCode(code) ? 1 : 0;
  EXPECT_EQ(codes, 121);

  // Codes outside the list fall back to None rather than to the category of their neighbours: 600
  // is an attribute code while 601 is nothing, and -101 is not taken for 101.
  const struct {
    int code;
    BuffTypes category;
  } cases[] = {
      {0, BuffTypes::None},           {116, BuffTypes::None},          {123, BuffTypes::None},
      {309, BuffTypes::None},         {503, BuffTypes::None},          {710, BuffTypes::None},
      {800, BuffTypes::None},         {101, BuffTypes::DirectType},    {141, BuffTypes::DirectType},
      {321, BuffTypes::AbnormalType}, {401, BuffTypes::GainType},      {403, BuffTypes::GainType},
      {521, BuffTypes::TimingType},   {532, BuffTypes::TimingType},    {541, BuffTypes::TimingType},
      {556, BuffTypes::TimingType},   {600, BuffTypes::AttributeType}, {601, BuffTypes::None},
      {718, BuffTypes::SpecialType},  {-101, BuffTypes::None},
  };
  for (const auto& c : cases) EXPECT_EQ(BuffEnum::CategoryOf(c.code), c.category) << c.code;
}

TEST(BuffEnum, TolerantLookupTellsWhetherTheCodeIsKnown) {
  // Starts from a category that is not the answer, so the check after the call proves that the
  // call wrote it.
  BuffTypes category = BuffTypes::GainType;
  EXPECT_TRUE(BuffEnum::TryGetBuffType(BuffEffectType::Summon_Trap, category));
  EXPECT_EQ(category, BuffTypes::SpecialType);
  EXPECT_FALSE(BuffEnum::TryGetBuffType(static_cast<BuffEffectType>(516), category));
  // None is a named enumerator, yet the lookup reports it as unknown, just like the unlisted 516.
  EXPECT_FALSE(BuffEnum::TryGetBuffType(BuffEffectType::None, category));
}

}  // namespace

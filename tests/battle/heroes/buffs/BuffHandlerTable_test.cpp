// Every code of the effect table has its handler: a code whose category's
// handler table still holds the empty placeholder is listed by name, so the
// table and the handlers cannot drift apart.
#include "battle/heroes/buffs/SingleBuff.h"
#include "records/vocabulary/BuffEnum.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using ZarnGamePlay::BuffEnum;
using ZarnGamePlay::SingleBuff;

TEST(BuffHandlerTable, EveryCodeHasItsHandler) {
  EXPECT_EQ(SingleBuff::CodesWithoutHandler(), std::vector<int>{}) << "codes of the table without a handler";
}

TEST(BuffHandlerTable, TheTableHas121Codes) {
  int codes = 0;
  for (int code = 1; code < 1000; ++code) codes += BuffEnum::IsCode(code) ? 1 : 0;
  EXPECT_EQ(codes, 121);
}

}  // namespace

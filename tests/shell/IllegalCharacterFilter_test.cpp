/*
 * Checks that a text is legal as soon as one character lies outside the forbidden set: "a!" passes
 * and "!!!" does not. An empty text has no such character and is therefore illegal.
 */
#include "shell/IllegalCharacterFilter.h"

#include <gtest/gtest.h>

using ZarnAux::IllegalCharacterFilter;

TEST(IllegalCharacterFilter, LegalWhenSomeCharacterIsOutsideTheForbiddenSet) {
  struct Case {
    const char* text;
    bool legal;
  } cases[] = {
      {"", false},
      {"!!!", false},
      {"\xEF\xBC\x88\xEF\xBC\x89", false},        // full-width parentheses
      {"[].<>/?`~@#$^&*()=|{}':;,", false},       // every ASCII member
      {"\xE2\x80\x94\xE2\x80\x94\xE3\x80\x82\xEF\xBF\xA5\xE2\x80\x9C\xE2\x80\x9D", false},  // —— 。 ￥ “ ”
      {"a!", true},
      {"Hero", true},
      {"\xE8\x8B\xB1\xE9\x9B\x84", true},  // 英雄
      {"%", true},                         // not in the set
      {"-_+\"\\", true},
      {" ", true},
  };
  // Printing the text identifies the failing row, since the loop goes on.
  for (const auto& c : cases) EXPECT_EQ(IllegalCharacterFilter::CheckIsLegal(c.text), c.legal) << c.text;
}

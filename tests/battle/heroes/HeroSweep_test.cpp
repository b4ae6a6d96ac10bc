// No getter of a hero gives NaN or infinity, and no battle point or preview
// NaN or a negative rating, whatever zero or extreme values its arrays and the
// team arrays hold.
#include "HeroFixture.h"

#include <cmath>
#include <functional>

namespace {

using namespace heroes_test;

// Fills the arrays that feed the getters with awkward values over 200 rounds and demands finite
// results. The sequence has a fixed seed, so the round number in a failure message is enough to
// reproduce it.
TEST_F(HeroTest, NoGetterGivesNaNOrInfinityOverZeroAndExtremeAttributes) {
  records_test::LoadTables({{"hero_attribute", AttributeRows(2)}});
  // Level ratings equal to minus the modifier make every rating denominator 0.
  const float values[] = {0.0f, -0.0f, 1.0f, -1.0f, 1e9f, -1e9f, -100.0f, 0.5f};
  using Getter = std::function<float(Hero&)>;
  // The name is stored beside each getter so that a failure says which one gave the bad value.
  const std::vector<std::pair<const char*, Getter>> getters{
      {"HP", [](Hero& h) { return h.HP(); }},
      {"MaxHP", [](Hero& h) { return h.MaxHP(); }},
      {"AttackDamage", [](Hero& h) { return h.AttackDamage(); }},
      {"AbilityPower", [](Hero& h) { return h.AbilityPower(); }},
      {"ArmorClass", [](Hero& h) { return h.ArmorClass(); }},
      {"SpellResist", [](Hero& h) { return h.SpellResist(); }},
      {"HitChance", [](Hero& h) { return h.HitChance(); }},
      {"DodgeChance", [](Hero& h) { return h.DodgeChance(); }},
      {"CriticalChance", [](Hero& h) { return h.CriticalChance(); }},
      {"ResistCriticalChance", [](Hero& h) { return h.ResistCriticalChance(); }},
      {"CriticalEffect", [](Hero& h) { return h.CriticalEffect(); }},
      {"AttackRange", [](Hero& h) { return h.AttackRange(); }},
      {"AttackInterval", [](Hero& h) { return h.AttackInterval(); }},
      {"MoveSpeed", [](Hero& h) { return h.MoveSpeed(); }},
  };
  std::uint32_t state = 12345;  // a fixed linear congruential sequence
  // The state is captured by reference, so each call moves the sequence on. The low bits of such a
  // generator repeat quickly, the lowest three after only 8 steps, and picking one of 8 values
  // uses exactly three bits. The shift drops the eight weakest bits first.
  const auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    auto hero = Bare(round);
    hero->SetHP(values[next() % std::size(values)]);
    for (AttributeArray* array : {&hero->BattleStartAttributes, &hero->BattleAttributes, &hero->TalentAttributes, &hero->QualityAttributes})
      for (float& value : **array) value = values[next() % std::size(values)];
    // The team array belongs to the shared manager, not to the hero, so it is overwritten in each
    // round along with the fresh hero's arrays.
    for (float& value : *Manager().PlayerTeamAttributes) value = values[next() % std::size(values)];
    hero->InitHeroInfo(BattleSide::Player, true);
    // Health is set before and again after the initialisation, so odd values go into that step and
    // also meet the limits it has set up.
    hero->SetHP(values[next() % std::size(values)]);
    for (int k = 0; k < 3; ++k) {
      // The three changes build on one another, and the getters are read after each, so values
      // derived from an earlier state are tested too. The remainder keeps the index below
      // kAttributesCount.
      hero->SetBattleAttributes(static_cast<int>(next() % kAttributesCount), values[next() % std::size(values)]);
      for (const auto& [name, getter] : getters) {
        const float value = getter(*hero);
        EXPECT_TRUE(std::isfinite(value)) << name << " = " << value;
      }
      for (int i = 0; i < kAttributesCount; ++i) {
        const float value = hero->PanelAttribute(static_cast<HeroAttributes>(i));
        EXPECT_TRUE(std::isfinite(value)) << "panel " << i << " = " << value;
      }
    }
    // Attributes is filled only now, after the getter checks, to give the ratings below extreme
    // input of their own.
    for (float& value : *hero->Attributes) value = values[next() % std::size(values)];
    hero->JobSkillActionDuration = values[next() % std::size(values)];
    // A NaN would fail this check as well as a negative number, since NaN >= 0 is false.
    EXPECT_GE(hero->BattlePoint(), 0);
    // The level runs from 0 to 99, so the preview is also asked for level 0.
    hero->CalculateNextLevelAttributes(static_cast<int>(next() % 100));
    for (float value : *hero->FutureAttributes) EXPECT_TRUE(std::isfinite(value)) << "a level preview gives " << value;
    EXPECT_GE(hero->FutureBattlePoint(), 0);
    EXPECT_GE(hero->BaseBattlePoint(), 0);
  }
}

}  // namespace

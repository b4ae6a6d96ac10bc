// Panel values and the growth sources.
#include "HeroFixture.h"

#include "platform/engine/Log.h"

namespace {

using namespace heroes_test;
using records_test::FloatRows;
using records_test::LoadTables;
using A = HeroAttributes;
using zarn::io::JsonNode;

// Checks what each growth source adds to hero 1. At level 1 the base values and quality record 1
// give attack 110, ability power 50, armour 7, spell resistance 0 and max HP 1000; attributes 1 to
// 5 stand in that order, and 6 is the attack percentage. A test switches on one source and
// compares the panel with these figures.
class HeroPanelTest : public HeroTest {
protected:
  void SetUp() override {
    HeroTest::SetUp();
    // Effect rows begin with a kind. Kind 1 names an attribute and then its values, kind 2 names a
    // skill and what replaces it, and kind 3 lists skills to gain. In talent rows the values that
    // follow are ordered by talent level.
    LoadTables({
        {"hero_base", Json::array({Json{{"id", 1}, {"cid", 10}, {"hp", 1000}, {"hpGrow", 10}, {"attackDamage", 100}, {"attackDamageGrow", 5},
                                        {"abilityPower", 50}, {"attrGrowMod", 0.1}, {"criticalChance", 0.05}, {"speed", 3},
                                        {"championshipsAttr", {{"1", 500}, {"2", 60}, {"3", 70}, {"4", 80}, {"5", 9000}}}}})},
        {"hero_character", Json::array({Json{{"id", 10}, {"teamAttrMod", {{"1", 0.5}}}}})},
        {"hero_upgrade", Json::array({Json{{"id", 1}, {"attributeBonus", {{"1", 10}, {"3", 7}}}}, Json{{"id", 2}, {"attributeBonus", {{"2", 4}}}}})},
        {"hero_attribute", AttributeRows()},
        {"hero_talent", Json::array({Json{{"id", 7}, {"battlePoint", 30}, {"effect", FloatRows({{1, 1, 10, 25, 45}, {3, 900, 901, 902}, {2, 50, 60, 61}})}}})},
        {"hero_character_skin", Json::array({Json{{"id", 101}, {"effect", FloatRows({{1, 3, 5}})}}, Json{{"id", 102}, {"effect", FloatRows({{1, 4, 9}})}}})},
        {"map_base", Json::array({Json{{"id", 1}, {"type", 3}, {"mapLevelAttrMod", records_test::Floats({1, 0.5})}}})},
        {"friendship_skill", Json::array({Json{{"id", 1}, {"effect", FloatRows({{1, 4, 6}, {3, 700}})}},
                                          Json{{"id", 2}, {"effect", FloatRows({{1, 4, 3}, {2, 101, 201}})}}})},
        {"equip_quality", Json::array({Json{{"id", 31}, {"attributeBonus", {{"1", 10}, {"6", 0.1}}}, {"critAttribute", {{"1", 25}}}},
                                       Json{{"id", 32}, {"attributeBonus", {{"1", 40}}}, {"critAttribute", {{"1", 80}}}}})},
        {"equip_star", Json::array({Json{{"id", 41}, {"growAttribute", {{"3", 2}}}},
                                    Json{{"id", 42}, {"growAttribute", {{"3", 5}, {"1", 1}}}}})},
        {"stone_unit", Json::array({Json{{"id", 11}, {"groupId", 1}, {"quality", 1}, {"baseAttr", FloatRows({{5, 100, 10}, {1, 4, 2}})}}})},
        {"stone_group", Json::array({Json{{"id", 1}, {"type", 1}}})},
        {"stone_upgrade", Json::array({Json{{"id", 1}, {"upgradeXp", records_test::Ints({0})}},
                                       Json{{"id", 2}, {"upgradeXp", records_test::Ints({100})}},
                                       Json{{"id", 3}, {"upgradeXp", records_test::Ints({250})}}})},
        {"stone_attr", Json::array({Json{{"id", 7}, {"attrId", 3}, {"value", 1.5}}, Json{{"id", 8}, {"attrId", 5}, {"value", 20}}})},
    });
  }
  // Loads a fresh hero with an empty attrs list, so that Attributes holds only what a test or a
  // refresh writes. The check is an EXPECT because a fatal ASSERT returns without a value and does
  // not compile in a function that returns one.
  std::shared_ptr<Hero> Loaded(int level = 1, bool mine = true) {
    auto hero = Bare(5);
    EXPECT_TRUE(hero->SetHeroData(JsonNode::FromJson(Json{{"heroId", 1}, {"battlePoint", 0}, {"attrs", Json::array()}, {"level", level},
                                                          {"qualityId", 1}, {"soulId", 0}, {"plate", Json::object()}}),
                                  mine));
    return hero;
  }
};

TEST_F(HeroPanelTest, GrowthAttributesByLevel) {
  // Level 1: every growth term vanishes, the quality bonus stays.
  EXPECT_EQ(Loaded(1)->PanelAttackDamage(), 110);
  EXPECT_EQ(Loaded(1)->PanelArmorClass(), 7);
  // Level 11 with a growth modifier of 0.1: the growth counts 10 x 2 = 20 times.
  EXPECT_EQ(Loaded(11)->PanelAttackDamage(), 100 + 5 * 20 + 10);
  EXPECT_EQ(Loaded(11)->PanelMaxHP(), 1000 + 10 * 20);
  EXPECT_FLOAT_EQ(Loaded(1)->PanelMoveSpeed(), 3);
}

TEST_F(HeroPanelTest, TheDisplayFormatDecides) {
  LoadTables({{"hero_base", Json::array({Json{{"id", 1}, {"cid", 10}, {"criticalChance", 0.0537}}})},
              {"hero_character", Json::array({Json{{"id", 10}}})},
              {"hero_upgrade", Json::array({Json{{"id", 1}}})},
              {"hero_attribute", Json::array({Json{{"id", 17}, {"format", 3}}, Json{{"id", 1}, {"format", 7}}})}});
  auto hero = Loaded();
  // Record 17 is the display record of the critical chance, and its format 3 brings 0.0537 to two
  // decimals.
  EXPECT_FLOAT_EQ(hero->PanelCriticalChance(), 0.05f);
  EXPECT_EQ(hero->PanelAttackDamage(), 0) << "a format outside 1 to 4 gives 0";
  // The capture starts after the load and the other getters, so the single line counted belongs to
  // the hatred lookup.
  zarn::engine::LogCapture log;
  EXPECT_EQ(hero->PanelHatred(), 0) << "no display record";
  EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(HeroPanelTest, TheMapLevelScalesAnEnemysAttackAndAbilityPowerOnly) {
  // Selects the map row whose modifier list is {1, 0.5}. The first entry scales attack and the
  // second ability power, each as 1 plus the entry.
  facts->mapLevelId = 1;
  auto enemy = Loaded(1, false);
  enemy->InitHeroInfo(BattleSide::Enemy, false);
  EXPECT_EQ(enemy->PanelAttackDamage(), 220) << "(1 + 1) x 110";
  EXPECT_EQ(enemy->PanelAbilityPower(), 75) << "(1 + 0.5) x 50";
  EXPECT_EQ(enemy->PanelMaxHP(), 1000) << "the list has no third entry";
  // The same hero, still not the player's own, loses the scaling once it stands on the player's
  // side. The side decides here, not ownership.
  enemy->InitHeroInfo(BattleSide::Player, false);
  EXPECT_EQ(enemy->PanelAttackDamage(), 110);
}

TEST_F(HeroPanelTest, ThePlayersHeroAddsThePanelTeamBonusScaledByItsCharacter) {
  (*Manager().PanelTeamAttributes)[1] = 20;
  (*Manager().PanelTeamAttributes)[2] = 8;
  auto hero = Loaded();
  // The character's modifier for attribute 1 is 0.5, so the team value 20 counts as 10.
  EXPECT_EQ(hero->GetPanelTeamAttribute(1), 10);
  EXPECT_EQ(hero->GetPanelTeamAttribute(2), 8) << "no modifier for the index";
  // The 0 means that no modifier is set and must not be used as a factor: the value 8 for the same
  // index passes through whole.
  EXPECT_EQ(hero->GetTeamAttributesMod(2), 0);
  EXPECT_EQ(hero->PanelAttackDamage(), 120);
  EXPECT_EQ(Loaded(1, false)->GetPanelTeamAttribute(1), 0) << "not the player's";
  // The module is read at each call, so changing it takes the bonus away from a hero that is
  // already loaded, without a refresh.
  facts->module = BattleModules::PVE_ProfessionChallenge;
  EXPECT_EQ(hero->GetPanelTeamAttribute(1), 0);
}

TEST_F(HeroPanelTest, TheRefreshWritesPanelValuesAndLeavesRangeAndRatings) {
  auto hero = Loaded();
  (*hero->Attributes)[33] = 4;
  (*hero->Attributes)[40] = 9;
  (*hero->TalentAttributes)[6] = 0.25f;
  // Attack is 110 x (1 + 0.25) = 137.5, which is stored as 138. Entries 33 and 40 were filled by
  // hand beforehand, because only values other than 0 can show that the refresh leaves them alone.
  hero->RefreshHeroAttributes();
  EXPECT_EQ((*hero->Attributes)[1], 138) << "137.5 in whole numbers, the half away from zero";
  EXPECT_FLOAT_EQ((*hero->Attributes)[6], 0.25f) << "the percentages unformatted";
  EXPECT_EQ((*hero->Attributes)[33], 4);
  EXPECT_EQ((*hero->Attributes)[40], 9);
}

TEST_F(HeroPanelTest, QualitySwitchRebuildsTheBonus) {
  auto hero = Loaded();
  // Record 1 gave 10 to attribute 1 and 7 to attribute 3, while record 2 names only attribute 2.
  // Unless the array is cleared first, the old entries would survive the switch, as nothing in
  // record 2 overwrites them.
  hero->SetHeroQuality(2);
  EXPECT_EQ((*hero->QualityAttributes)[1], 0);
  EXPECT_EQ((*hero->QualityAttributes)[3], 0);
  EXPECT_EQ((*hero->QualityAttributes)[2], 4);
}

TEST_F(HeroPanelTest, TalentRowsByKindAndUpgrade) {
  auto hero = Loaded();
  // Talent 7 is at level 2. Its attribute row {1, 1, 10, 25, 45} gives attribute 1 the second
  // value, 25, and its battle points are 2 x 30 = 60. Talent 8 has no table row, and at level 0 it
  // adds nothing.
  hero->SetTalents(JsonNode::FromJson(Json{{"7", 2}, {"8", 0}}));
  EXPECT_EQ((*hero->TalentAttributes)[1], 25) << "the level-2 value";
  EXPECT_EQ(hero->TalentBattlePoint(), 60);
  // Loading takes only the skill of the current level, 901, and not 900 from level 1 as well.
  EXPECT_EQ(hero->TalentSkills().NewSkills, std::vector<int>{901});
  EXPECT_EQ(hero->TalentSkills().IntensiveSkills, (Hero::SkillReplacements{{50, 61}}));
  // An upgrade works on the difference: attribute 1 goes from 25 to 45, not to 70. New skills are
  // handled otherwise, since 902 is appended and 901 stays.
  hero->UpgradeTalent("7", 3);
  EXPECT_EQ((*hero->TalentAttributes)[1], 45) << "the level-2 value taken off, the level-3 value added";
  EXPECT_EQ(hero->TalentBattlePoint(), 90) << "one battle point step per upgrade";
  EXPECT_EQ(hero->TalentSkills().NewSkills, (std::vector<int>{901, 902}));
  zarn::engine::LogCapture log;
  hero->UpgradeTalent("7", 9);
  EXPECT_EQ((*hero->TalentAttributes)[1], 45) << "a level past the row changes nothing";
  EXPECT_FALSE(log.Lines().empty());
  // The stored level moves to 9 even though the row has no value for it, so the talent record and
  // the attributes are updated independently of each other.
  EXPECT_EQ(hero->Talents().Get("7").AsInt(), 9);
}

TEST_F(HeroPanelTest, OnlyOwnedSkinsApply) {
  // The last part of the key is the character id, and the value for each skin says whether it is
  // owned. It must be set before the hero is loaded, because loading fills the skin attributes.
  SetUserData("extra_data&&heroSkin&&10", Json{{"101", 1}, {"102", 0}});
  auto hero = Loaded();
  EXPECT_EQ((*hero->SkinAttributes)[3], 5);
  EXPECT_EQ((*hero->SkinAttributes)[4], 0);
  // Armour is 7 from the quality bonus plus 5 from skin 101.
  EXPECT_EQ(hero->PanelArmorClass(), 12);
}

TEST_F(HeroPanelTest, EmptyEquipmentSlotsContributeNothing) {
  auto hero = Loaded();
  // The capture opens after the load, so only lines from the equipment sum would show up. An empty
  // slot must be skipped before its quality is turned into a list position, or the lookup would
  // run and log.
  zarn::engine::LogCapture log;
  hero->SetEquipmentsAttributes();
  for (float value : *hero->EquipmentsAttributes) EXPECT_EQ(value, 0);
  EXPECT_TRUE(log.Lines().empty()) << "no quality lookup at position -1";
}

// A piece whose quality and star lists are given, as no table column holds them.
struct GradedEquipment : EquipmentItem {
  GradedEquipment(std::vector<int> qualityList, std::vector<int> starList) : EquipmentItem(Data(std::move(qualityList), std::move(starList))) {}
  // Static because its result is the argument for the base class constructor, so it runs before
  // the object exists.
  static EquipmentItemData Data(std::vector<int> qualityList, std::vector<int> starList) {
    EquipmentItemData data;
    data.ItemID = 60;
    data.Type = 1;
    data.QualityList = std::move(qualityList);
    data.StarList = std::move(starList);
    return data;
  }
};

TEST_F(HeroPanelTest, EquipmentAddsItsQualityOrCriticalBonusAndItsStarGrowthByLevel) {
  // Builds the contents of one slot. Each piece has the same two quality rows and two star rows,
  // so the cases differ only in the numbers passed in.
  const auto piece = [](int quality, int star, int level, bool critical) {
    return EquipData{.Id = 60, .Level = level, .Quality = quality, .Star = star, .Critical = critical,
                     .Item = GradedEquipment({31, 32}, {41, 42})};
  };
  struct Case {
    std::vector<std::pair<int, EquipData>> slots;
    float attack, armour, attackPercent;
  };
  // Quality counts from 1 and star from 0: quality 2 reads row 32 and star 1 reads row 42. At
  // level 4 the star has grown three steps, so attack is 40 + 3 x 1 = 43 and armour 3 x 5 = 15. A
  // critical piece of quality 1 gives 25 in place of 10, and the 0.1 attack percentage goes too,
  // since the critical bonus has no such entry. Two pieces give 43 + 25 = 68.
  const Case cases[] = {
      {{{0, piece(1, 0, 1, false)}}, 10, 0, 0.1f},   // quality 1 is entry 0; star 0 grows nothing at level 1
      {{{0, piece(2, 1, 4, false)}}, 43, 15, 0},     // quality 2 is entry 1; star 1 grows 3 levels
      {{{0, piece(1, 0, 1, true)}}, 25, 0, 0},       // critical: the critical bonus instead of the ordinary one
      {{{0, piece(2, 1, 1, true)}}, 80, 0, 0},
      {{{0, piece(2, 1, 4, false)}, {4, piece(1, 0, 1, true)}}, 68, 15, 0},  // slots add up
  };
  for (const Case& c : cases) {
    auto hero = Loaded();
    // Writing a slot directly computes nothing, so the sum has to be asked for after the last slot
    // is filled.
    for (const auto& [slot, data] : c.slots) hero->Equips[static_cast<std::size_t>(slot)] = data;
    hero->SetEquipmentsAttributes();
    const auto& attrs = *hero->EquipmentsAttributes;
    EXPECT_FLOAT_EQ(attrs[1], c.attack) << c.slots.size() << " pieces, the first of quality " << c.slots[0].second.Quality;
    EXPECT_FLOAT_EQ(attrs[3], c.armour);
    EXPECT_FLOAT_EQ(attrs[6], c.attackPercent);
  }
}

TEST_F(HeroPanelTest, FriendshipSkillsApplyTheirLevelOneRowsAndActivationAddsOne) {
  auto hero = Loaded();
  // Skill 1 gives 6 and skill 2 gives 3 to attribute 4, which makes 9. No other source touches
  // spell resistance here, so the panel shows the same number.
  hero->SetFriendship(JsonNode::FromJson(Json::array({1, 2})));
  EXPECT_EQ((*hero->FriendshipAttributes)[4], 9);
  EXPECT_EQ(hero->PanelSpellResist(), 9);
  EXPECT_EQ(hero->FriendshipSkills().NewSkills, std::vector<int>{700});
  EXPECT_EQ(hero->FriendshipSkills().IntensiveSkills, (Hero::SkillReplacements{{101, 201}}));
  // A new set starts from nothing.
  hero->SetFriendship(JsonNode::FromJson(Json::array({2})));
  EXPECT_EQ((*hero->FriendshipAttributes)[4], 3);
  EXPECT_TRUE(hero->FriendshipSkills().NewSkills.empty());
  // Activation adds to the present set where the setter replaces it: 3 + 6 = 9. The new id goes to
  // the end of the list, hence the order 2, 1.
  hero->ActivateFriendship(1);
  EXPECT_EQ((*hero->FriendshipAttributes)[4], 9);
  EXPECT_EQ(hero->FriendshipSkills().NewSkills, std::vector<int>{700});
  EXPECT_EQ(hero->Friendships().ToJson(), Json::array({2, 1}));
}

TEST_F(HeroPanelTest, ThePlayersHeroInARaceChallengeTakesTheRaceBaseValues) {
  struct Case {
    BattleModules module;
    BattleSide side;
    std::array<float, 5> panel;  // attack, ability power, armour, spell resistance, max HP
  };
  // The race values replace both the base and the quality bonus: attack is 500 and not 510, armour
  // 70 and not 77. Both the module and the side must match, and the last two cases each break one
  // of them.
  const Case cases[] = {
      {BattleModules::PVE_RaceChallenge, BattleSide::Player, {500, 60, 70, 80, 9000}},
      {BattleModules::PVE_RaceChallenge, BattleSide::Enemy, {110, 50, 7, 0, 1000}},
      {BattleModules::PVE_UltimateChallenge, BattleSide::Player, {110, 50, 7, 0, 1000}},
  };
  for (const Case& c : cases) {
    facts->module = c.module;
    auto hero = Loaded();
    // The side is set directly, which recomputes nothing. The refresh that follows brings in the
    // race values.
    hero->Side = c.side;
    hero->RefreshHeroAttributes();
    for (int k = 1; k <= 5; ++k)
      EXPECT_EQ((*hero->Attributes)[static_cast<std::size_t>(k)], c.panel[static_cast<std::size_t>(k - 1)])
          << "attribute " << k << " in module " << static_cast<int>(c.module) << ", side " << static_cast<int>(c.side);
    EXPECT_EQ(hero->PanelAttackDamage(), c.panel[0]);
  }
  // The getters read the values of the last refresh, and a refresh off the player's side clears them.
  facts->module = BattleModules::PVE_RaceChallenge;
  auto hero = Loaded();
  hero->Side = BattleSide::Player;
  hero->RefreshHeroBaseAttr();
  hero->Side = BattleSide::Enemy;
  hero->RefreshHeroBaseAttr();
  // Back on the player's side, but without a refresh, the getter takes the race path again and
  // finds cleared values. It gives 0 and does not fall back to the ordinary 110.
  hero->Side = BattleSide::Player;
  EXPECT_EQ(hero->PanelAttackDamage(), 0);
}

TEST_F(HeroPanelTest, AHolyStoneGrowsItsBaseByLevelAndAddsItsExtraAttributesByTheirLevels) {
  // The level comes from the experience: 250 just reaches the third threshold of 0, 100 and 250,
  // so the stone is at level 3. The stone must be in the user data before the plate is set,
  // because setting the plate computes the attributes.
  SetUserData("user_stone&&1", Json{{"stoneUnitId", 11}, {"xp", 250},
                                    {"extraAttr", {{"a", {{"id", 7}, {"level", 4}}}, {"b", {{"id", 8}, {"level", 1}}}}}});
  auto hero = Loaded();
  // The plate maps a slot key to the id of a user stone, here stone 1.
  hero->SetHolyPlate(JsonNode::FromJson(Json{{"1", 1}}));
  const auto& attrs = *hero->HolyStoneAttributes;
  // Extra attribute 8 raises attribute 5 by 20 per level, and at level 1 that is 20, so the total
  // is 140.
  EXPECT_EQ(attrs[5], 100 + 10 * 2 + 20) << "level 3: the base and two steps, then an extra attribute of level 1";
  EXPECT_EQ(attrs[1], 4 + 2 * 2);
  EXPECT_EQ(attrs[3], 1.5f * 4);
}

TEST_F(HeroPanelTest, HolyStoneGroupsNeedThreeStonesUnlessOfTypeFour) {
  LoadTables({
      {"hero_base", Json::array({Json{{"id", 1}, {"cid", 10}}})},
      {"hero_character", Json::array({Json{{"id", 10}}})},
      {"hero_upgrade", Json::array({Json{{"id", 1}}})},
      {"hero_attribute", AttributeRows()},
      {"stone_group", Json::array({Json{{"id", 1}, {"type", 1}, {"effect1", FloatRows({{1, 16, 100}})}},
                                   Json{{"id", 2}, {"type", 4}, {"effect2", FloatRows({{1, 30, 7}})}}})},
      {"stone_unit", Json::array({Json{{"id", 11}, {"groupId", 1}, {"quality", 1}, {"baseAttr", FloatRows({{5, 100, 10}})}},
                                  Json{{"id", 21}, {"groupId", 2}, {"quality", 2}}})},
  });
  // Stones 1 to 3 are unit 11 of group 1, and stone 4 is unit 21 of group 2. They have no xp key,
  // which leaves them at level 1 with their plain base values.
  for (int u = 1; u <= 4; ++u) SetUserData("user_stone&&" + std::to_string(u), Json{{"stoneUnitId", u == 4 ? 21 : 11}});
  auto hero = Loaded();
  hero->SetHolyPlate(JsonNode::FromJson(Json{{"a", 1}, {"b", 2}}));
  EXPECT_EQ((*hero->HolyStoneAttributes)[5], 200) << "two stones at level 1";
  EXPECT_EQ((*hero->HolyStoneAttributes)[16], 0) << "two stones of a type-1 group";
  // The third stone completes group 1 and switches on its effect row, which adds 100 to attribute
  // 16. Group 2 takes effect2 because its only stone has quality 2.
  hero->SetHolyPlate(JsonNode::FromJson(Json{{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}}));
  EXPECT_EQ((*hero->HolyStoneAttributes)[16], 100) << "three stones";
  EXPECT_EQ((*hero->HolyStoneAttributes)[30], 7) << "one type-4 stone: the effect list of its quality";
  ASSERT_EQ(hero->HolyStoneGroups().size(), 2u);
  EXPECT_EQ(hero->HolyStoneGroups()[0].second.Count, 3);
  // The stones are the only source set up for attribute 16, so with their share switched off the
  // extra sum falls to 0.
  hero->SetNeedHolyStoneAttr(false);
  EXPECT_EQ(hero->GetPanelExtraAttributesByType(16), 0);
}

}  // namespace

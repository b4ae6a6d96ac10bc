// Panel values and the growth sources.
#include "HeroFixture.h"

#include "platform/engine/Log.h"

namespace {

using namespace heroes_test;
using records_test::FloatRows;
using records_test::LoadTables;
using A = HeroAttributes;
using zarn::io::JsonNode;

class HeroPanelTest : public HeroTest {
protected:
  void SetUp() override {
    HeroTest::SetUp();
    LoadTables({
        {"hero_base", Json::array({Json{{"id", 1}, {"cid", 10}, {"hp", 1000}, {"hpGrow", 10}, {"attackDamage", 100}, {"attackDamageGrow", 5},
                                        {"abilityPower", 50}, {"attrGrowMod", 0.1}, {"criticalChance", 0.05}, {"speed", 3}}})},
        {"hero_character", Json::array({Json{{"id", 10}, {"teamAttrMod", {{"1", 0.5}}}}})},
        {"hero_upgrade", Json::array({Json{{"id", 1}, {"attributeBonus", {{"1", 10}, {"3", 7}}}}, Json{{"id", 2}, {"attributeBonus", {{"2", 4}}}}})},
        {"hero_attribute", AttributeRows()},
        {"hero_talent", Json::array({Json{{"id", 7}, {"battlePoint", 30}, {"effect", FloatRows({{1, 1, 10, 25, 45}, {3, 900, 901, 902}, {2, 50, 60, 61}})}}})},
        {"hero_character_skin", Json::array({Json{{"id", 101}, {"effect", FloatRows({{1, 3, 5}})}}, Json{{"id", 102}, {"effect", FloatRows({{1, 4, 9}})}}})},
        {"map_base", Json::array({Json{{"id", 1}, {"type", 3}, {"mapLevelAttrMod", records_test::Floats({1, 0.5})}}})},
    });
  }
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
  EXPECT_FLOAT_EQ(hero->PanelCriticalChance(), 0.05f);
  EXPECT_EQ(hero->PanelAttackDamage(), 0) << "a format outside 1 to 4 gives 0";
  zarn::engine::LogCapture log;
  EXPECT_EQ(hero->PanelHatred(), 0) << "no display record";
  EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(HeroPanelTest, TheMapLevelScalesAnEnemysAttackAndAbilityPowerOnly) {
  facts->mapLevelId = 1;
  auto enemy = Loaded(1, false);
  enemy->InitHeroInfo(BattleSide::Enemy, false);
  EXPECT_EQ(enemy->PanelAttackDamage(), 220) << "(1 + 1) x 110";
  EXPECT_EQ(enemy->PanelAbilityPower(), 75) << "(1 + 0.5) x 50";
  EXPECT_EQ(enemy->PanelMaxHP(), 1000) << "the list has no third entry";
  enemy->InitHeroInfo(BattleSide::Player, false);
  EXPECT_EQ(enemy->PanelAttackDamage(), 110);
}

TEST_F(HeroPanelTest, ThePlayersHeroAddsThePanelTeamBonusScaledByItsCharacter) {
  (*Manager().PanelTeamAttributes)[1] = 20;
  (*Manager().PanelTeamAttributes)[2] = 8;
  auto hero = Loaded();
  EXPECT_EQ(hero->GetPanelTeamAttribute(1), 10);
  EXPECT_EQ(hero->GetPanelTeamAttribute(2), 8) << "no modifier for the index";
  EXPECT_EQ(hero->GetTeamAttributesMod(2), 0);
  EXPECT_EQ(hero->PanelAttackDamage(), 120);
  EXPECT_EQ(Loaded(1, false)->GetPanelTeamAttribute(1), 0) << "not the player's";
  facts->module = BattleModules::PVE_ProfessionChallenge;
  EXPECT_EQ(hero->GetPanelTeamAttribute(1), 0);
}

TEST_F(HeroPanelTest, TheRefreshWritesPanelValuesAndLeavesRangeAndRatings) {
  auto hero = Loaded();
  (*hero->Attributes)[33] = 4;
  (*hero->Attributes)[40] = 9;
  (*hero->TalentAttributes)[6] = 0.25f;
  hero->RefreshHeroAttributes();
  EXPECT_EQ((*hero->Attributes)[1], 138) << "137.5 in whole numbers, the half away from zero";
  EXPECT_FLOAT_EQ((*hero->Attributes)[6], 0.25f) << "the percentages unformatted";
  EXPECT_EQ((*hero->Attributes)[33], 4);
  EXPECT_EQ((*hero->Attributes)[40], 9);
}

TEST_F(HeroPanelTest, QualitySwitchRebuildsTheBonus) {
  auto hero = Loaded();
  hero->SetHeroQuality(2);
  EXPECT_EQ((*hero->QualityAttributes)[1], 0);
  EXPECT_EQ((*hero->QualityAttributes)[3], 0);
  EXPECT_EQ((*hero->QualityAttributes)[2], 4);
}

TEST_F(HeroPanelTest, TalentRowsByKindAndUpgrade) {
  auto hero = Loaded();
  hero->SetTalents(JsonNode::FromJson(Json{{"7", 2}, {"8", 0}}));
  EXPECT_EQ((*hero->TalentAttributes)[1], 25) << "the level-2 value";
  EXPECT_EQ(hero->TalentBattlePoint(), 60);
  EXPECT_EQ(hero->TalentSkills().NewSkills, std::vector<int>{901});
  EXPECT_EQ(hero->TalentSkills().IntensiveSkills, (Hero::SkillReplacements{{50, 61}}));
  hero->UpgradeTalent("7", 3);
  EXPECT_EQ((*hero->TalentAttributes)[1], 45) << "the level-2 value taken off, the level-3 value added";
  EXPECT_EQ(hero->TalentBattlePoint(), 90) << "one battle point step per upgrade";
  EXPECT_EQ(hero->TalentSkills().NewSkills, (std::vector<int>{901, 902}));
  zarn::engine::LogCapture log;
  hero->UpgradeTalent("7", 9);
  EXPECT_EQ((*hero->TalentAttributes)[1], 45) << "a level past the row changes nothing";
  EXPECT_FALSE(log.Lines().empty());
  EXPECT_EQ(hero->Talents().Get("7").AsInt(), 9);
}

TEST_F(HeroPanelTest, OnlyOwnedSkinsApply) {
  SetUserData("extra_data&&heroSkin&&10", Json{{"101", 1}, {"102", 0}});
  auto hero = Loaded();
  EXPECT_EQ((*hero->SkinAttributes)[3], 5);
  EXPECT_EQ((*hero->SkinAttributes)[4], 0);
  EXPECT_EQ(hero->PanelArmorClass(), 12);
}

TEST_F(HeroPanelTest, EmptyEquipmentSlotsContributeNothing) {
  auto hero = Loaded();
  zarn::engine::LogCapture log;
  hero->SetEquipmentsAttributes();
  for (float value : *hero->EquipmentsAttributes) EXPECT_EQ(value, 0);
  EXPECT_TRUE(log.Lines().empty()) << "no quality lookup at position -1";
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
  for (int u = 1; u <= 4; ++u) SetUserData("user_stone&&" + std::to_string(u), Json{{"stoneUnitId", u == 4 ? 21 : 11}});
  auto hero = Loaded();
  hero->SetHolyPlate(JsonNode::FromJson(Json{{"a", 1}, {"b", 2}}));
  EXPECT_EQ((*hero->HolyStoneAttributes)[5], 200) << "two stones at level 1";
  EXPECT_EQ((*hero->HolyStoneAttributes)[16], 0) << "two stones of a type-1 group";
  hero->SetHolyPlate(JsonNode::FromJson(Json{{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}}));
  EXPECT_EQ((*hero->HolyStoneAttributes)[16], 100) << "three stones";
  EXPECT_EQ((*hero->HolyStoneAttributes)[30], 7) << "one type-4 stone: the effect list of its quality";
  ASSERT_EQ(hero->HolyStoneGroups().size(), 2u);
  EXPECT_EQ(hero->HolyStoneGroups()[0].second.Count, 3);
  hero->SetNeedHolyStoneAttr(false);
  EXPECT_EQ(hero->GetPanelExtraAttributesByType(16), 0);
}

}  // namespace

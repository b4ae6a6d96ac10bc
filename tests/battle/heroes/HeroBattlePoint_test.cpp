// The battle point formula, its uses on a hero, the previews of the next
// level, star and quality, and what each source is worth in battle points.
#include "HeroFixture.h"

#include "battle/heroes/BattlePointFormula.h"

#include <climits>
#include <cmath>
#include <limits>

namespace {

using namespace heroes_test;
using records_test::FloatRows;
using records_test::LoadTables;
using zarn::io::JsonNode;

// The formula reads its weights from the global settings, a singleton shared with other tests, so
// the fixture saves the three values it changes and puts them back. Attribute 1 is attack and 5 is
// health throughout.
class HeroBattlePointTest : public HeroTest {
protected:
  void SetUp() override {
    HeroTest::SetUp();
    ZarnAux::GlobalSetting& settings = ZarnAux::GlobalSetting::GetInstance();
    // Has to come before the assignments below, or the test values would be saved as the
    // originals.
    saved_ = {settings.BattlePointAdjustMod, settings.ArmorClassMod1, settings.BattlePointAttrMod};
    settings.BattlePointAdjustMod = 1;
    settings.ArmorClassMod1 = 0.01f;
    settings.BattlePointAttrMod = {2, 3, 4, 5, 6};
    // Form 1 is the hero under test and form 2 its next star. The character's teamAttrMod halves
    // team attack and doubles team health, so a panel bonus of 20 attack is worth 10 to the hero.
    LoadTables({
        {"hero_base", Json::array({Json{{"id", 1}, {"cid", 10}, {"starLevel", 1}, {"hp", 1000}, {"attackDamage", 100},
                                        {"attackInterval", 1.5}, {"armorClass", 40}, {"spellResist", 60}, {"hitChance", 0.9},
                                        {"dodgeChance", 0.2}, {"blockChance", 0.1}, {"blockDamage", 50}, {"criticalChance", 0.2},
                                        {"criticalEffect", 2}},
                                   Json{{"id", 2}, {"cid", 10}, {"starLevel", 2}, {"hp", 1000}, {"attackDamage", 200},
                                        {"attackDamageGrow", 5}, {"attackInterval", 1.5}}})},
        {"hero_character", Json::array({Json{{"id", 10}, {"damageType", 1}, {"teamAttrMod", {{"1", 0.5}, {"5", 2}}}}})},
        {"hero_upgrade", Json::array({Json{{"id", 1}, {"attributeBonus", {{"1", 10}}}}, Json{{"id", 2}, {"attributeBonus", {{"1", 30}}}}})},
        {"hero_attribute", AttributeRows(4)},
        {"hero_talent", Json::array({Json{{"id", 7}, {"battlePoint", 30}, {"effect", FloatRows({{1, 1, 10, 25, 45}})}}})},
    });
  }
  void TearDown() override {
    ZarnAux::GlobalSetting& settings = ZarnAux::GlobalSetting::GetInstance();
    // Writes the saved tuple back through references, in the order in which SetUp stored it.
    // Changing the order in one place means changing it in the other.
    std::tie(settings.BattlePointAdjustMod, settings.ArmorClassMod1, settings.BattlePointAttrMod) = saved_;
    HeroTest::TearDown();
  }

  // A hero of form 1 with talents (+25 attack, 60 points), equipment (+15
  // attack, 0.1 damage reduction, 0.5 area reduction, 0.5 critical
  // resistance) and, through the artifacts, a panel team bonus of 20 attack.
  std::shared_ptr<Hero> Equipped(bool mine, int id = 5) {
    // The mine flag decides two things later: whether the team bonus is included and whether
    // BattlePoint returns the server's 1234 or a computed value.
    auto hero = Bare(id);
    EXPECT_TRUE(hero->SetHeroData(JsonNode::FromJson(Json{{"heroId", 1}, {"battlePoint", 1234}, {"attrs", Json::array()}, {"level", 1},
                                                          {"qualityId", 1}, {"soulId", 0}, {"plate", Json::object()}}),
                                  mine));
    // Level 2 of talent 7 takes the second amount of 10, 25, 45, so 25 attack, and 2 x 30 = 60
    // battle points.
    hero->SetTalents(JsonNode::FromJson(Json{{"7", 2}}));
    (*hero->EquipmentsAttributes)[1] = 15;
    (*hero->EquipmentsAttributes)[21] = 0.1f;
    (*hero->EquipmentsAttributes)[22] = 0.5f;
    (*hero->EquipmentsAttributes)[18] = 0.5f;
    // Joins the attack interval in the formula: 0.5 + 1.5 gives an attack cycle of 2.
    hero->JobSkillActionDuration = 0.5f;
    (*Manager().ArtifactAttributes)[1] = 20;
    // Writing to ArtifactAttributes does not change the panel total by itself; without this call
    // the heroes would see no team bonus.
    Manager().RefreshPanelTeamAttributes();
    return hero;
  }

  // Every array and field a preview must leave as it was.
  static std::vector<std::vector<float>> State(const Hero& hero) {
    std::vector<std::vector<float>> state;
    for (const AttributeArray* array : std::initializer_list<const AttributeArray*>{&hero.QualityAttributes, &hero.EquipmentsAttributes, &hero.TalentAttributes,
                                        &hero.FriendshipAttributes, &hero.SuitAttributes, &hero.HolyStoneAttributes,
                                        &hero.SkinAttributes, &hero.HieronAttributes, &hero.Attributes, &hero.BattleStartAttributes,
                                        &hero.BattleAttributes, &Manager().PanelTeamAttributes, &Manager().HieronSuperAttributes})
      state.push_back(**array);
    // The flags are included because some previews switch them for the length of a calculation and
    // have to restore them.
    state.push_back({static_cast<float>(hero.Level()), static_cast<float>(hero.Item->ItemID), hero.IsMyHero() ? 1.0f : 0.0f,
                     hero.NeedHolyStoneAttr() ? 1.0f : 0.0f, hero.PanelAttackDamage(), hero.PanelMaxHP()});
    return state;
  }

private:
  std::tuple<float, float, std::vector<float>> saved_;
};

// The formula by hand for the equipped hero, exponent 1:
// attack 110 (record + quality) + 25 + 15 (+ 10 team bonus for the player's hero);
// offence = attack / (0.5 + 1.5) x (1 + (2 - 1) x 0.2) x 0.9;
// defence = 1000 x (1 + (40 + 60) x 0.5 x 0.01) / (1 - 0.2) / (1 - 0.1) + 50 x 0.1 = 2088.33;
// skills = 1; the rest 0.5 x 2 + 0.5 x 6 + 60 talent points = 64.
TEST_F(HeroBattlePointTest, TheFormulaAgainstAHandComputedValue) {
  // Attack is 100 + 10 + 25 + 15 + 10 = 160, so offence is 160 / 2 x 1.2 x 0.9 = 86.4. The enemy
  // hero lacks the last 10 and gets 150 / 2 x 1.2 x 0.9 = 81.
  auto mine = Equipped(true);
  EXPECT_EQ(mine->BattlePoint(), 1234) << "the player's hero shows the server's value";
  mine->RefreshFutureAttributes();
  EXPECT_FLOAT_EQ((*mine->FutureAttributes)[1], 160);
  EXPECT_EQ(mine->FutureBattlePoint(), 180496) << "86.4 x 2088.33 + 64";
  (*mine->Attributes)[1] = 1e6f;
  EXPECT_EQ(mine->BattlePoint(), 1234) << "whatever its attributes";

  auto enemy = Equipped(false, 6);
  // An enemy's BattlePoint is computed from its attributes, so these have to be built first.
  enemy->RefreshHeroAttributes();
  EXPECT_EQ(enemy->BattlePoint(), 169219) << "no team bonus: 81 x 2088.33 + 64";
  // BaseBattlePoint rates the player's hero without the team bonus and so matches the enemy's
  // value. The ownership flag must be back in place afterwards, as the next line checks.
  EXPECT_EQ(mine->BaseBattlePoint(), 169219) << "rated as not the player's";
  EXPECT_TRUE(mine->IsMyHero());
}

// Runs the bare formula on hand-made arrays. Raising a negative base to the power 0.5 gives NaN,
// and converting NaN or a too large float to int is undefined in C++, so the formula has to catch
// such values before it converts.
TEST_F(HeroBattlePointTest, TheFormulaStaysFiniteAndNonNegative) {
  const std::vector<float> weights{1, 1, 1, 1, 1};
  struct Case {
    const char* what;
    std::vector<std::pair<int, float>> attrs;
    HeroDamageTypes type;
    float cycle, skills, exponent;
    int expected;  // -1: only finite and non-negative
  };
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The skills case works out as 10 x 1 x (1 + 1) = 20, squared by exponent 2 to 400. Where the
  // product is 0, the expected 3 is the additive term alone, 3 at index 22 with weight 1.
  const std::vector<Case> cases{
      {"no damage type: the additive terms only", {{1, 100}, {5, 100}, {13, 1}, {22, 3}}, HeroDamageTypes{}, 1, 0, 1, 3},
      {"spell heroes rate ability power", {{2, 10}, {5, 1}, {13, 1}}, HeroDamageTypes::Spell, 1, 0, 1, 10},
      {"skills raise the product", {{1, 10}, {5, 1}, {13, 1}}, HeroDamageTypes::Physical, 1, 1, 2, 400},
      {"an attack cycle of 0", {{1, 10}, {5, 1}, {13, 1}}, HeroDamageTypes::Physical, 0, 0, 1, -1},
      {"dodge and damage reduction of 1", {{1, 10}, {5, 10}, {13, 1}, {14, 1}, {21, 1}}, HeroDamageTypes::Physical, 1, 0, 1, -1},
      {"a negative base counts 0, not NaN", {{1, -10}, {5, 10}, {13, 1}, {22, 3}}, HeroDamageTypes::Physical, 1, 0, 0.5f, 3},
      {"negative additive terms give 0", {{22, -50}}, HeroDamageTypes::Physical, 1, 0, 1, 0},
      {"huge values clamp to the int range", {{1, 1e30f}, {5, 1e30f}, {13, 1}}, HeroDamageTypes::Physical, 1, 0, 1, INT_MAX},
      {"infinite values", {{1, inf}, {5, inf}, {13, 1}}, HeroDamageTypes::Physical, 1, 0, 1, -1},
      {"NaN values", {{1, nan}, {5, 1}, {13, 1}}, HeroDamageTypes::Physical, 1, 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<float> a(kAttributesCount, 0.0f);
    for (const auto& [i, v] : c.attrs) a[static_cast<std::size_t>(i)] = v;
    BattlePointInputs in;
    in.damageType = c.type;
    in.attackCycle = c.cycle;
    in.skillPoints = c.skills;
    in.exponent = c.exponent;
    // The inputs hold only a pointer to the weights, so the vector has to outlive the call.
    in.attrWeights = &weights;
    const int bp = ComputeBattlePoint(a, in);
    EXPECT_GE(bp, 0);
    // Cases marked -1 divide by zero or start from infinity, so no exact value is demanded, only
    // the bound checked above.
    if (c.expected >= 0) {
      EXPECT_EQ(bp, c.expected);
    }
  }
  std::vector<float> a(kAttributesCount, 0.0f);
  // These two attributes use the first and the fifth weight. With a list of two, one of them finds
  // its 7 and the other counts 0.
  a[22] = 1, a[18] = 1;
  const std::vector<float> two{7, 7};
  BattlePointInputs in;
  in.exponent = 1;
  in.attrWeights = &two;
  EXPECT_EQ(ComputeBattlePoint(a, in), 7) << "weights past the list count 0";
}

// Runs the previews one after another on one hero, so each also shows that the one before left
// nothing behind in the hero's own arrays.
TEST_F(HeroBattlePointTest, PreviewsFillFutureAttributesAndLeaveTheHeroAsItWas) {
  auto hero = Equipped(true);
  const auto before = State(*hero);
  struct Preview {
    const char* what;
    std::function<void(Hero&)> run;
    float attack;  // FutureAttributes[1]
  };
  // The order matters: the unknown quality leaves FutureAttributes untouched, so its 260 is what
  // the star preview wrote. Quality 2 replaces the bonus of 10 by 30, so 160 becomes 180. Star
  // form 2 has a base attack of 200 instead of 100, so 160 becomes 260. The base battle point
  // leaves out the team's 10.
  const std::vector<Preview> previews{
      {"level 11", [](Hero& h) { h.CalculateNextLevelAttributes(11); }, 160},  // no growth in form 1
      {"quality 2", [](Hero& h) { h.CalculateNextQualityAttributes(2); }, 180},
      {"star form 2", [](Hero& h) { h.CalculateNextStarAttributes(2); }, 260},
      {"an unknown quality changes nothing", [](Hero& h) { h.CalculateNextQualityAttributes(99); }, 260},
      {"base battle point", [](Hero& h) { (void)h.BaseBattlePoint(); }, 150},
      {"holy stones", [](Hero& h) { (void)h.GetHolyStoneBattlePoint(); }, 160},
  };
  for (const Preview& p : previews) {
    SCOPED_TRACE(p.what);
    p.run(*hero);
    // A copy, since the second run writes to the same array.
    const std::vector<float> first = *hero->FutureAttributes;
    EXPECT_FLOAT_EQ(first[1], p.attack);
    p.run(*hero);
    EXPECT_EQ(*hero->FutureAttributes, first) << "a preview twice gives the same";
    EXPECT_EQ(State(*hero), before);
  }
}

// The flag is switched on by the star preview and affects later ratings until one of the listed
// previews switches it off. A plain refresh is no preview and must keep it.
TEST_F(HeroBattlePointTest, TheNextStarRatingStaysOnUntilAnotherPreview) {
  auto hero = Equipped(true);
  EXPECT_FALSE(hero->IsCalculateNextStar());
  const std::vector<std::pair<const char*, std::function<void(Hero&)>>> clearing{
      {"level", [](Hero& h) { h.CalculateNextLevelAttributes(2); }},
      {"quality", [](Hero& h) { h.CalculateNextQualityAttributes(2); }},
      {"holy stones", [](Hero& h) { (void)h.GetHolyStoneBattlePoint(); }},
  };
  for (const auto& [what, clear] : clearing) {
    SCOPED_TRACE(what);
    // Switched on anew in each turn, because the clearing call of the turn before switched it off.
    hero->CalculateNextStarAttributes(2);
    EXPECT_TRUE(hero->IsCalculateNextStar());
    hero->RefreshFutureAttributes();
    EXPECT_TRUE(hero->IsCalculateNextStar()) << "a refresh leaves it on";
    clear(*hero);
    EXPECT_FALSE(hero->IsCalculateNextStar());
  }
}

// Stones worth 40 attack bring the future value from 160 to 200. The method rates the hero without
// them and subtracts that from the server's value, so the result can be negative, as it is here
// with the made-up 1234.
TEST_F(HeroBattlePointTest, HolyStonesAreWorthTheServersValueMinusTheRatingWithoutThem) {
  auto hero = Equipped(true);
  (*hero->HolyStoneAttributes)[1] = 40;
  hero->RefreshFutureAttributes();
  EXPECT_FLOAT_EQ((*hero->FutureAttributes)[1], 200);
  EXPECT_EQ(hero->GetHolyStoneBattlePoint(), 1234 - 180496) << "the server's value against the rating without stones";
  // The array keeps the values without stones after the call, so a caller who wants the full ones
  // has to refresh again. The flag that leaves stones out is restored.
  EXPECT_FLOAT_EQ((*hero->FutureAttributes)[1], 160);
  EXPECT_TRUE(hero->NeedHolyStoneAttr());
}

// The hero's own attack and health are shared out to the formation through each member's
// modifiers, and the result is rated on top of the hero's future attributes. With no formation,
// nothing is added.
TEST_F(HeroBattlePointTest, TheAllianceRatingAddsTheFormationsShares) {
  auto hero = Equipped(true);
  hero->RefreshFutureAttributes();
  const int alone = hero->FutureBattlePoint();
  EXPECT_EQ(hero->BattlePointForAlliance(), alone) << "an empty formation";

  // The formation's members divide this hero's attack and health by their
  // own modifiers (0.5 for attack, none for ability power, 2 for health).
  InstanceDataManager::GetInstance().UpdateHeroData(JsonNode::FromJson(
      Json{{"cid", 7}, {"heroId", 1}, {"battlePoint", 1}, {"attrs", Json::array()}, {"level", 1}, {"qualityId", 1}, {"soulId", 0},
           {"plate", Json::object()}}));
  // Member 999 is not owned and must add nothing; hero 7 gives the whole share.
  SetUserData("user_formation", Json{{"d1", {{"heros", Json::array({7, 999})}}}});
  (*hero->Attributes)[1] = 100;
  (*hero->Attributes)[5] = 1000;
  const int allied = hero->BattlePointForAlliance();
  // Attack share 100 / 0.5 = 200, x 0.5 -> +100 attack; health 1000 / 2 x 2 = +1000.
  EXPECT_FLOAT_EQ((*hero->FutureAttributes)[1], 260);
  EXPECT_FLOAT_EQ((*hero->FutureAttributes)[5], 2000);
  EXPECT_GT(allied, alone);
  SetUserData("user_formation", Json::object());
}

// The worth of a source is the player's total battle point minus the formation's rating with that
// source taken out of the panel total. The formation has a single member here, so its rating is
// the whole sum.
TEST_F(HeroBattlePointTest, ASourceIsWorthThePowerAboveTheFormationWithoutIt) {
  InstanceDataManager::GetInstance().UpdateHeroData(JsonNode::FromJson(
      Json{{"cid", 7}, {"heroId", 1}, {"battlePoint", 1}, {"attrs", Json::array()}, {"level", 1}, {"qualityId", 1}, {"soulId", 0},
           {"plate", Json::object()}}));
  auto member = std::dynamic_pointer_cast<Hero>(InstanceDataManager::GetInstance().GetHeroByInstanceID(7));
  ASSERT_TRUE(member);
  // Enters the attack cycle, so it has to be set before the first rating for both ratings to be
  // comparable.
  member->JobSkillActionDuration = 0.5f;
  SetUserData("user_formation", Json{{"d1", {{"heros", Json::array({7})}}}});
  (*Manager().HeroSupportAttributes)[1] = 20;  // 10 attack for a hero with modifier 0.5
  Manager().RefreshPanelTeamAttributes();
  // A copy to compare with, because the method takes the source out of this array and adds it
  // back.
  const std::vector<float> panel = *Manager().PanelTeamAttributes;
  member->RefreshFutureAttributes();
  const int with = member->FutureBattlePoint();

  // Makes the player's total equal to the rating with the source, so that the difference is
  // exactly what the source contributes.
  SetUserData("player_info", Json{{"battlePoint", with}});
  const int worth = Manager().GetHeroSupportBattlePoint();
  EXPECT_EQ(*Manager().PanelTeamAttributes, panel) << "the source is added back";
  // Attack is 100 from the record and 10 from quality. With the support it was 120, since 20 x 0.5
  // = 10 reached the hero. The member's own preview array is not put back, unlike the panel total.
  EXPECT_FLOAT_EQ((*member->FutureAttributes)[1], 110) << "left as computed without the source";
  EXPECT_EQ(worth, with - member->FutureBattlePoint());
  EXPECT_GT(worth, 0);
  // Taking out an empty source changes nothing, so the rating equals the stored total and the
  // difference is 0.
  EXPECT_EQ(Manager().GetMagicAcademyBattlePoint(), 0) << "an empty source is worth nothing";

  // A total of 0 lies below the formation's rating, so the difference would be negative and is
  // held at 0.
  SetUserData("player_info", Json{{"battlePoint", 0}});
  EXPECT_EQ(Manager().GetHandBookBattlePoint(), 0) << "never negative";
  // Empties the formation and the player's total again, so that code reading the user data later
  // does not find this test's values.
  SetUserData("user_formation", Json::object());
  SetUserData("player_info", Json::object());
}

}  // namespace

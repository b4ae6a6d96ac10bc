// Skills, a hero's skill set and skill descriptions from the scripts.
#include "../heroes/HeroFixture.h"

#include "battle/heroes/HeroBindings.h"
#include "battle/skills/HeroSkills.h"
#include "battle/skills/SkillBindings.h"
#include "platform/script/Stack.h"
#include "platform/script/State.h"
#include "records/RecordScriptAccess.h"

#include <gtest/gtest.h>

namespace {

using namespace heroes_test;
using records_test::Ints;
using records_test::TextLists;

class SkillBindingsTest : public HeroTest {
protected:
  // Each test gets a new Lua state, so globals left by one script cannot reach the next test.
  void SetUp() override {
    HeroTest::SetUp();
    InstallHeroSkillSets();
    // The rows link by id: hero_base 1 leads through cid 10 to hero_character 10, whose skills are
    // 100 and 101. Skill 100 has no initTime, which is why its first cool-down is 0 in the clock
    // test.
    records_test::LoadTables(
        {{"hero_base", Json::array({Json{{"id", 1}, {"cid", 10}, {"starLevel", 1}}})},
         {"hero_character", Json::array({Json{{"id", 10}, {"skills", Ints({100, 101})}}})},
         {"skill_base", Json::array({Json{{"id", 100}, {"cdTime", 12}, {"cdTimeGrowRate", 0.5},
                                          {"descComCalParams", TextLists({{"1", "skill_base", "0", "7"}})}},
                                     Json{{"id", 101}, {"releaseType", 2}, {"cdTime", 4}}})},
         {"skill_effect", Json::array()},
         {"buff_base", Json::array()},
         {"hero_attribute", AttributeRows()}});
    records_test::LoadTexts({{"skill_base_desc_100", "cool-down {1}s"}});
    // The tables must be loaded before the configuration is initialised from them, and the
    // bindings registered before a script names their types.
    Cache().InitConfigData();
    ZarnGamePlay::RegisterRecordScriptAccess(state.L());
    ZarnGamePlay::RegisterHeroBindings(state.L());
    RegisterSkillBindings(state.L());
  }
  void TearDown() override {
    // The maker is set on the class, not on an object, so it would outlive this test if it were
    // not cleared.
    HeroSkillSet::SetMaker(nullptr);
    HeroTest::TearDown();
  }
  bool Run(const std::string& code) { return state.Run(code, "test"); }
  // Scripts hand results out as globals, so a variable declared `local` cannot be read here. The
  // value is pushed, read at -1 and popped, which leaves the stack depth unchanged.
  template <class T> T Global(const char* name) {
    lua_getglobal(state.L(), name);
    T value = zarn::script::Stack<zarn::script::Key<T>>::Get(state.L(), -1);
    lua_pop(state.L(), 1);
    return value;
  }
  zarn::script::State state;
};

// Level 3 gives a cool-down of 12 - 0.5 * (3 - 1) = 11. The script calls ChangeSkillLeftCD both
// with a type and a value and with one number alone; as the skill is already ready, neither moves
// the clock. The interrupt count stays at 0 when 1 is taken off.
TEST_F(SkillBindingsTest, ScriptsDriveASkillAndReadItsClock) {
  ASSERT_TRUE(Run(R"(
    local skill = ZarnGamePlay.Skill.New(100)
    skill.Level = 3
    cd = skill.SkillCD
    skill:SetToCDState(true)
    skill:ChangeSkillLeftCD(1, 2.5)
    skill:ChangeSkillLeftCD(-0.5)
    left = skill:GetCurrentLeftCD()
    skill:AddInterruptCount(-1)
    interrupt = skill.InterruptCount
    ready = skill.IsReady
    kind = ZarnGamePlay.SkillReleaseTypes.SmallSkill
  )"));
  EXPECT_FLOAT_EQ(Global<float>("cd"), 11);
  EXPECT_FLOAT_EQ(Global<float>("left"), 0) << "initial cool-down 0 makes it ready at once";
  EXPECT_EQ(Global<int>("interrupt"), 0);
  EXPECT_TRUE(Global<bool>("ready"));
  EXPECT_EQ(Global<int>("kind"), 2);
}

TEST_F(SkillBindingsTest, ScriptsReadAHerosSkillSetAndDescribeItsSkills) {
  ASSERT_TRUE(Run(R"(
    local hero = ZarnGamePlay.Hero.New(5)
    hero:SetItem(1)
    local skills = hero.Skills
    count = 0
    for id, skill in pairs(skills) do count = count + 1 end
    small = hero.CurrentSmallSkillId
    unlocked = #hero.UnLockSkillIds
    local skill = hero:GetSkillByItemId(100)
    hero:IntensiveSkill({0, 100, 2, -1, 0, 0}, skill, true, 1)
    cd = skill.SkillCD
    owner = skill.Owner.InstanceID
    local f = DescriptionFormatter.Instance
    text = f:SkillDescFormat(hero, skill, "skill_base_desc_100")
    textAtOne = f:SkillDescFormat(hero, skill, "skill_base_desc_100", 3)
  )"));
  EXPECT_EQ(Global<int>("count"), 2);
  // Skill 101 is picked by its releaseType 2, the value of SkillReleaseTypes.SmallSkill.
  EXPECT_EQ(Global<int>("small"), 101);
  EXPECT_EQ(Global<int>("unlocked"), 2);
  EXPECT_FLOAT_EQ(Global<float>("cd"), 11);
  EXPECT_EQ(Global<int>("owner"), 5);
  // IntensiveSkill has already brought SkillCD to 11, yet the text without a level argument still
  // shows the table's 12. With level 3 passed, placeholder {1} becomes 12 - 0.5 * (3 - 1) = 11.
  EXPECT_EQ(Global<std::string>("text"), "cool-down 12s");
  EXPECT_EQ(Global<std::string>("textAtOne"), "cool-down 11s");
  // A nil skill is a script error, not a crash.
  EXPECT_FALSE(Run(R"(DescriptionFormatter.Instance:SkillDescFormat(nil, nil, "skill_base_desc_100"))"));
}

// Monster 50 leads through avatarId 1 to hero_base 1, and its own level 4 becomes the hero's
// level; setting SkillLevel to 2 does not alter that.
TEST_F(SkillBindingsTest, ScriptsMakeTheHeroKinds) {
  records_test::LoadTables({{"map_monster", Json::array({Json{{"id", 50}, {"avatarId", 1}, {"level", 4}}})},
                            {"hero_base", Json::array({Json{{"id", 1}, {"cid", 10}}})},
                            {"hero_character", Json::array({Json{{"id", 10}}})},
                            {"hero_attribute", AttributeRows()}});
  Cache().InitConfigData();
  ASSERT_TRUE(Run(R"(
    local summon = ZarnGamePlay.SummonHero.New(50)
    summon.SkillLevel = 2
    summon.OwnerActorID = 9
    level = summon.Hero.Level
    avatar = summon.MapEnemyItem.AvatarId
    soul = ZarnGamePlay.TeamSoulHero.New(77).UID
  )"));
  EXPECT_EQ(Global<int>("level"), 4);
  EXPECT_EQ(Global<int>("avatar"), 1);
  EXPECT_EQ(Global<int>("soul"), 77);
}

}  // namespace

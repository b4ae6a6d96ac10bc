// The records and the cache as the scripts reach them.
#include "RecordTables.h"

#include "records/RecordScriptAccess.h"

#include "platform/engine/Log.h"
#include "platform/script/State.h"

#include <lua.hpp>

#include <string>
#include <string_view>

namespace {

using namespace ZarnGamePlay;
using namespace records_test;

// The bindings and the rows are set up once per test, while each chunk runs in the same Lua state,
// so a global left by one chunk is there for the next.
class RecordScriptAccessTest : public RecordTables {
protected:
  void SetUp() override {
    RecordTables::SetUp();
    RegisterRecordScriptAccess(state.L());
    // The rows form one chain: skill 1 names effect 10, effect 10 names buff 100, and buff 100
    // names sound 4. Skin 5 of the skill leads to skin row 21, which replaces the action alone.
    LoadTables({
        {"skill_base", Json::array({Json{{"id", 1}, {"releaseType", 3}, {"cdTime", 2.5}, {"skillAction", Texts({"act/a"})},
                                         {"commonEffect", IntRows({{10}})}, {"skin", IdMapCell({{5, 21}})}}})},
        {"skill_base_skin", Json::array({Json{{"id", 21}, {"skillAction", Texts({"act/skin5"})}}})},
        {"skill_effect", Json::array({Json{{"id", 10}, {"particleURL", "fx/a"}, {"effectBuffs", Ints({100})}}})},
        {"buff_base", Json::array({Json{{"id", 100}, {"audio1", 4}}})},
    });
    // There is a text for the skill's name but none for its description, so the description is
    // expected to read as its key, skill_base_desc_1.
    LoadTexts({{"skill_base_name_1", "Fireball"}, {"ui_level", "Lv.{1} {2}"}});
  }

  // Runs a chunk that must succeed.
  void Run(std::string_view code) { ASSERT_TRUE(state.Run(code, "test")) << LogText(); }

  // The error text of running code, or "" when it succeeds.
  std::string ErrorOf(std::string_view code) {
    // The code becomes the body of a Lua function, so it has to be a statement such as a call or
    // an assignment. The outcome travels through the global last_error, because Run hands back no
    // value.
    Run("local ok, err = pcall(function() " + std::string(code) + " end)\nlast_error = (not ok) and tostring(err) or ''");
    lua_getglobal(state.L(), "last_error");
    // The text is copied before the pop, as Lua guarantees the pointer only while the string is on
    // the stack.
    std::string text = lua_tostring(state.L(), -1);
    lua_pop(state.L(), 1);
    return text;
  }

  [[nodiscard]] std::string LogText() const {
    std::string text;
    for (const auto& line : log.Lines()) text += line.text + "\n";
    return text;
  }

  // Declared before the state, so the capture is already there when the state is built and is
  // destroyed after it.
  zarn::engine::LogCapture log;
  zarn::script::State state;
};

// ResourcesURL and AudioIds are keyed by skin number, so [0] is skin 0, while the lists inside
// count from 1 as Lua lists do. The order of the last two lines matters: asking for the URLs of
// skin 5 collects its sounds too, and skin 9, never collected, answers nil.
TEST_F(RecordScriptAccessTest, TheScriptsReadSkillRecordsFromTheSharedCache) {
  Run(R"(
    local cache = ZarnGamePlay.StaticConfigManager.GetInstance()
    local skill = cache:GetSkillItemByItemID(1)
    assert(skill.ItemID == 1 and skill.Name == "Fireball" and skill.Description == "skill_base_desc_1")
    assert(skill.ReleaseType == 3 and skill.CDTime == 2.5 and skill.ReleaseCount == 1)
    assert(skill.SkillAction[1] == "act/a" and #skill.SkillAction == 1)
    assert(skill.CommonEffect[1][1] == 10 and skill.Skin[5] == 21)
    assert(skill.CdRedayEffect == nil and skill.IsUseBirthRadius == true)
    assert(skill.ResourcesURL[0][1] == "fx/a" and skill.AudioIds[0][1] == 4)
    assert(skill:SkillActionBySkin(5)[1] == "act/skin5" and skill:SkillActionBySkin(0)[1] == "act/a")
    assert(skill:ResourcesURLBySkin(5)[1] == "fx/a")
    assert(skill:AudioIdsBySkin(9) == nil and skill:AudioIdsBySkin(5)[1] == 4)
  )");
  // Record 21 enters the cache when skin 5 is asked for, not when the skill is built.
  EXPECT_EQ(Cache().CachedRecordCount(), 4u) << "the skill, its effect and its buff, and the skin record";
}

// The id 1.9 loses its fraction and builds skill 1. Without an id the record is blank: numbers are
// 0 and texts and lists are nil.
TEST_F(RecordScriptAccessTest, NewBuildsARecordOfItsOwn) {
  Run(R"(
    local skill = ZarnGamePlay.SkillItem.New(1.9)
    assert(skill.ItemID == 1 and skill.Name == "Fireball")
    local empty = ZarnGamePlay.SkillItem.New()
    assert(empty.ItemID == 0 and empty.CDTime == 0 and empty.ReleaseType == 0)
    assert(empty.Name == nil and empty.SkillAction == nil and empty.Skin == nil)
  )");
  EXPECT_EQ(Cache().CachedRecordCount(), 2u) << "only the effect and buff that the new skill took from the cache";
  // Two arguments fit no constructor, and the error names the type that was asked for.
  EXPECT_NE(ErrorOf("ZarnGamePlay.SkillItem.New(1, 2)").find("ZarnGamePlay.SkillItem"), std::string::npos);
  EXPECT_NE(ErrorOf("ZarnGamePlay.SkillItem.New(404)").find("no row for id 404"), std::string::npos);
  EXPECT_NE(ErrorOf("ZarnGamePlay.SkillItem.New(1).ItemID = 2"), "") << "records are read-only";
}

TEST_F(RecordScriptAccessTest, GettersFailForAMissingIdAndCacheNothing) {
  EXPECT_NE(ErrorOf("ZarnGamePlay.StaticConfigManager.GetInstance():GetSkillItemByItemID(404)").find("no row for id 404"),
            std::string::npos);
  EXPECT_EQ(Cache().CachedRecordCount(), 0u);
}

// The private cache builds its own skill 1, and GetInstance must still give the shared cache
// afterwards.
TEST_F(RecordScriptAccessTest, EveryGetterCanBeCalledAndACacheOfTheirOwnIsSeparate) {
  Run(R"(
    local cache = ZarnGamePlay.StaticConfigManager.GetInstance()
    assert(cache:GetBuffItemByItemID(100) ~= nil)
    assert(cache:GetSkillEffectItemByItemID(10) ~= nil)
    assert(cache:GetSkillSkinItemByItemID(21) ~= nil)
    own = ZarnGamePlay.StaticConfigManager.New()
    assert(own:GetSkillItemByItemID(1).ItemID == 1)
    assert(ZarnGamePlay.StaticConfigManager.GetInstance() == cache)
  )");
  // A buff reaches Lua as a value that is not nil, yet reading a field of it gives nil instead of
  // raising an error.
  Run("assert(ZarnGamePlay.StaticConfigManager.GetInstance():GetBuffItemByItemID(100).ItemID == nil)");  // held, not read
  // The script call empties the same cache that the C++ side counts.
  Run("ZarnGamePlay.StaticConfigManager.GetInstance():InitConfigData()");
  EXPECT_EQ(Cache().CachedRecordCount(), 0u);
}

// A placeholder {n} takes the nth argument, and one without an argument stays as written: {2.5}
// fills {1} and leaves {2}. A key without a text gives an empty string.
TEST_F(RecordScriptAccessTest, LocalisedTextsWithArguments) {
  Run(R"(
    local f = DescriptionFormatter.Instance
    assert(f:DescFormat("ui_level") == "Lv.{1} {2}")
    assert(f:DescFormat("ui_level", {5, "x"}) == "Lv.5 x")
    assert(f:DescFormatWithArrayArg("ui_level", {2.5}) == "Lv.2.5 {2}")
    assert(f:DescFormat("missing", nil) == "")
  )");
  // The missing key above accepts nil as its argument list, but a text that exists does not.
  EXPECT_NE(ErrorOf("DescriptionFormatter.Instance:DescFormat('ui_level', nil)").find("nil"), std::string::npos);
}

}  // namespace

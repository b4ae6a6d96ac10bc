// The record cache and the common rules of record construction, as one table
// of cases over one small set of tables.
#include "RecordTables.h"

#include "records/RecordCache.h"
#include "records/RecordErrors.h"
#include "records/StaticConfigManager.h"
#include "records/buffs/BuffItem.h"
#include "records/skills/SkillCondition.h"
#include "records/skills/SkillEffectItem.h"
#include "records/skills/SkillEffectSkinItem.h"
#include "records/skills/SkillItem.h"

#include <functional>
#include <memory>

namespace {

using namespace ZarnGamePlay;
using namespace records_test;

// The rows are picked for the cases below. Condition 1 has filled cells while condition 2 has
// nothing but its id, effect 10 is well formed, and effects 11 to 13 each break one rule of id
// maps in their skin cell.
class RecordCacheTest : public records_test::RecordTables {
protected:
  void SetUp() override {
    RecordTables::SetUp();
    // Effect 11 has the key "x", which is no number. Effect 12 has "1" and "01", two different
    // texts for the number 1, and effect 13 has the same text "1" twice. The last two are written
    // as lists of pairs, a form that can hold a repeated key.
    LoadTables({
        {"skill_condition",
         Json::array({Json{{"id", 1}, {"conditionValue", 0.1}, {"targetType", IntRows({{1, 2}, {3}})}, {"chance", 0.5}},
                      Json{{"id", 2}}})},
        {"skill_effect", Json::array({Json{{"id", 10}, {"rangeValue", Ints({1, 2})}, {"skin", IdMapCell({{3, 30}})}},
                                      Json{{"id", 11}, {"skin", {{"x", 1}}}},
                                      Json{{"id", 12}, {"skin", Json::array({Json::array({"1", 1}), Json::array({"01", 2})})}},
                                      Json{{"id", 13}, {"skin", Json::array({Json::array({"1", 1}), Json::array({"1", 2})})}}})},
        {"skill_effect_skin", Json::array({Json{{"id", 30}, {"particleURL", "fx/skin30"}}})},
        {"skill_base", Json::array({Json{{"id", 1001}}})},
    });
    // The one skill row has id 1001, so a text for 1002 loads a name text without giving that
    // skill a name.
    LoadTexts({{"skill_base_name_1002", "unused"}});
  }
};

// Throws the expected error, and leaves the cache as it was.
template <class Error> void ExpectFailsAndCachesNothing(const std::function<void()>& request) {
  StaticConfigManager& cache = StaticConfigManager::GetInstance();
  // The count is compared with its value before the request, so the helper also works on a cache
  // that already holds records.
  const std::size_t before = cache.CachedRecordCount();
  EXPECT_THROW(request(), Error);
  EXPECT_EQ(cache.CachedRecordCount(), before);
  // Had the first failure left a half-built record behind, this request would return it instead of
  // throwing.
  EXPECT_THROW(request(), Error) << "a second request tries again";
  EXPECT_EQ(cache.CachedRecordCount(), before);
}

TEST_F(RecordCacheTest, EdgeCases) {
  // The check gets the shared cache, which the loop at the end has just emptied, and the name
  // labels its failures.
  struct Case {
    const char* name;
    std::function<void(StaticConfigManager&)> check;
  };
  const Case cases[] = {
      {"an id without a row throws an out-of-range error and caches nothing",
       [](StaticConfigManager& cache) {
         ExpectFailsAndCachesNothing<RecordNotFound>([&] { (void)cache.GetSkillConditionByItemID(404); });
         // The same request is caught here as TableOutOfRange, so code that handles the wider
         // error also handles RecordNotFound.
         EXPECT_THROW((void)cache.GetSkillConditionByItemID(404), TableOutOfRange);
       }},
      {"a table that is not loaded throws a missing-key error and caches nothing",
       [](StaticConfigManager& cache) {
         // This fixture loads no buff table, so the failure is about the table and not the id, and
         // it has its own error type.
         ExpectFailsAndCachesNothing<TableKeyNotFound>([&] { (void)cache.GetBuffItemByItemID(1); });
       }},
      {"two requests give equal copies that share their arrays",
       [](StaticConfigManager& cache) {
         const SkillCondition a = cache.GetSkillConditionByItemID(1);
         const SkillCondition b = cache.GetSkillConditionByItemID(1);
         // The two variables are separate handles, but SharesWith and the equal addresses below
         // show one set of data behind them. A cache that rebuilt the record would still pass the
         // comparison of values.
         EXPECT_TRUE(a.SharesWith(b));
         EXPECT_EQ(&a->TargetType, &b->TargetType);
         EXPECT_EQ(a->TargetType, (std::vector<std::vector<int>>{{1, 2}, {3}}));
         EXPECT_EQ(cache.CachedRecordCount(), 1u);
       }},
      {"a float cell holding 0.1 reads as exactly the double 0.1",
       [](StaticConfigManager& cache) {
         // The literal is a double on purpose. A value that had passed through a float would come
         // back as about 0.1000000015 and differ. The 0.5 below is exact in both types, so it
         // could not show such a loss.
         EXPECT_EQ(cache.GetSkillConditionByItemID(1)->ConditionValue, 0.1);
         EXPECT_EQ(cache.GetSkillConditionByItemID(1)->Chance, 0.5f);
       }},
      {"a cell without elements gives an empty array, not a missing one",
       [](StaticConfigManager& cache) { EXPECT_TRUE(cache.GetSkillConditionByItemID(2)->TargetType.empty()); }},
      {"a float list of integers gives their values as floats",
       [](StaticConfigManager& cache) {
         EXPECT_EQ(cache.GetSkillEffectItemByItemID(10)->RangeValue, (std::vector<float>{1.0f, 2.0f}));
       }},
      {"an id map reads its keys as numbers",
       [](StaticConfigManager& cache) {
         const SkillEffectItem effect = cache.GetSkillEffectItemByItemID(10);
         // The ASSERT leaves the lambda when the key is absent, so the next line never
         // dereferences a null pointer. The loop then goes on with the next case.
         ASSERT_NE(effect->Skin.Find(3), nullptr);
         EXPECT_EQ(*effect->Skin.Find(3), 30);
       }},
      {"an id map key that is not a decimal integer fails the record",
       [](StaticConfigManager& cache) {
         ExpectFailsAndCachesNothing<MalformedCell>([&] { (void)cache.GetSkillEffectItemByItemID(11); });
       }},
      {"two id map keys of one number fail the record",
       [](StaticConfigManager& cache) {
         // As texts the keys "1" and "01" differ, so the clash shows only once both are read as
         // the number 1.
         ExpectFailsAndCachesNothing<TableDuplicateKey>([&] { (void)cache.GetSkillEffectItemByItemID(12); });
       }},
      {"a map key that repeats fails the record",
       [](StaticConfigManager& cache) {
         ExpectFailsAndCachesNothing<TableDuplicateKey>([&] { (void)cache.GetSkillEffectItemByItemID(13); });
       }},
      {"a localised text whose key the locale lacks is the empty text",
       [](StaticConfigManager& cache) {
         const SkillItem skill = cache.GetSkillItemByItemID(1001);
         // The name is empty and not the key, while the description comes back as its own key. The
         // fixture loads a name text for another skill but no description text.
         EXPECT_EQ(skill->Name, "");
         EXPECT_EQ(skill->Description, "skill_base_desc_1001");
       }},
      {"a cache of its own starts empty and does not share the shared one's records",
       [](StaticConfigManager& cache) {
         const SkillCondition shared = cache.GetSkillConditionByItemID(1);
         // Both caches read the same loaded tables, but each builds and holds its own record for
         // id 1.
         StaticConfigManager own;
         EXPECT_EQ(own.CachedRecordCount(), 0u);
         EXPECT_FALSE(own.GetSkillConditionByItemID(1).SharesWith(shared));
         EXPECT_NE(&StaticConfigManager::GetInstance(), &own);
       }},
      {"a record made with no id reads nothing: zero numbers and empty lists",
       [](StaticConfigManager&) {
         // The arrow still works on a record that is not built, so callers can read the defaults
         // without a null check. The optional member has no value here, which differs from an
         // empty list.
         const SkillEffectItem empty;
         EXPECT_FALSE(empty.IsBuilt());
         EXPECT_EQ(empty->TargetCount, 0);
         EXPECT_TRUE(empty->RangeValue.empty());
         EXPECT_FALSE(empty->ChangeRangeValueParams.has_value());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one cache, so it is emptied before each of them. Without this the check for
    // exactly one cached record would depend on the cases that ran earlier.
    StaticConfigManager::GetInstance().InitConfigData();
    c.check(StaticConfigManager::GetInstance());
  }
}

// The order matters here: build a record from the old table, replace the table, and only then
// empty the cache.
TEST_F(RecordCacheTest, AfterInitConfigDataARequestReadsTheTablesLoadedThen) {
  const SkillCondition before = Cache().GetSkillConditionByItemID(1);
  LoadTables({{"skill_condition", Json::array({Json{{"id", 1}, {"targetCount", 7}}})}});
  // The first table has no targetCount for row 1, so the old record reads 0. Loading a table does
  // not by itself drop cached records.
  EXPECT_EQ(Cache().GetSkillConditionByItemID(1)->TargetCount, 0) << "the cached record until the cache is emptied";

  Cache().InitConfigData();
  EXPECT_EQ(Cache().CachedRecordCount(), 0u);
  EXPECT_EQ(Cache().GetSkillConditionByItemID(1)->TargetCount, 7);
  // The new row has no conditionValue, so 0.1 can only come from the data that the old handle
  // keeps.
  EXPECT_EQ(before->ConditionValue, 0.1) << "a record handed out before keeps its values";
}

// A shared record kind of this test: an object with identity.
struct SharedProbe {
  // A negative id throws from the constructor, which gives the test below a build that fails
  // without needing a table.
  explicit SharedProbe(int id) : id(id) {
    if (id < 0) throw RecordNotFound("no probe");
  }
  int id;
};

TEST(RecordCache, SharedRecordsAreOneObjectPerIdUntilCleared) {
  RecordCache<std::shared_ptr<SharedProbe>> cache;
  const std::shared_ptr<SharedProbe> first = cache.Get(5);
  // Comparing the pointers checks identity, not equal content.
  EXPECT_EQ(cache.Get(5), first);
  EXPECT_NE(cache.Get(6), first);
  EXPECT_THROW((void)cache.Get(-1), RecordNotFound);
  // Ids 5 and 6 are held. The repeated request for 5 and the failed one for -1 add nothing.
  EXPECT_EQ(cache.Count(), 2u);

  cache.Clear();
  const std::shared_ptr<SharedProbe> again = cache.Get(5);
  // The first object is still owned here, so the new one cannot have been placed at the same
  // address, and different pointers do prove a rebuild.
  EXPECT_NE(again, first);
  EXPECT_EQ(first->id, 5) << "an object handed out before the clear stays alive";
}

}  // namespace

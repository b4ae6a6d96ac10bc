// The hero, character, skin and quality records: the nested builds through the
// cache, the derived values and the by-skin operations.
#include "RecordTables.h"

#include "records/RecordErrors.h"
#include "records/heroes/HeroCharacterItem.h"
#include "records/heroes/HeroCharacterSkinItem.h"
#include "records/heroes/HeroItem.h"
#include "records/heroes/HeroQualityItem.h"

#include <functional>
#include <string>

namespace {

using namespace ZarnGamePlay;
using namespace records_test;

class HeroRecordsTest : public RecordTables {
protected:
  void SetUp() override {
    RecordTables::SetUp();
    // Heroes 2 to 5 each break the chain hero, character, quality at a different link, so each
    // failure can be asked for by a hero id. Characters 10, 14 and 15 differ in how much of the
    // optional cells they fill, and skin 501 is an existing row with nothing in it.
    LoadTables({
        {"hero_base", Json::array({Json{{"id", 1}, {"cid", 10}, {"scalingSize", 0.0}, {"hp", 120.5}},
                                   Json{{"id", 2}, {"cid", 99}},  // no such character
                                   Json{{"id", 3}, {"cid", 11}},  // its character's quality is missing
                                   Json{{"id", 4}, {"cid", 12}},  // its character's entry state is not a number
                                   Json{{"id", 5}, {"cid", 13}},  // its character's quality has a repeated slot
                                   Json{{"id", 6}, {"cid", 14}, {"scalingSize", 0.5}},
                                   Json{{"id", 7}, {"cid", 14}, {"scalingSize", -2.0}}})},
        {"hero_character",
         Json::array({Json{{"id", 10},
                           {"quality", 1},
                           {"templateURL", "avatar/10"},
                           {"characterAudio", {{"2", 77}}},
                           {"InitialAnimation", Texts({"3", "Roar", "ignored"})},
                           {"skin", Ints({500, 501})}},
                      Json{{"id", 11}, {"quality", 9}}, Json{{"id", 12}, {"InitialAnimation", Texts({"x", "Roar"})}},
                      Json{{"id", 13}, {"quality", 2}},
                      Json{{"id", 14}, {"maxStarLevel", Ints({9})}, {"InitialAnimation", Texts({"2"})}},
                      Json{{"id", 15}}})},
        {"hero_quality",
         Json::array({Json{{"id", 1}, {"maxStarLevel", 6}, {"skillMod", FloatRows({{3.7, 0.1, 0.2}, {-1.5}})}},
                      Json{{"id", 2}, {"skillMod", FloatRows({{3.2, 1}, {3.9, 2}})}},
                      Json{{"id", 3}, {"skillMod", FloatRows({{1}, {}})}},
                      Json{{"id", 4}, {"skillMod", FloatRows({{3e9, 1}})}}})},
        {"hero_character_skin",
         Json::array({Json{{"id", 500}, {"templateURL", "avatar/skin500"}, {"characterAudio", {{"1", 5}}}},
                      Json{{"id", 501}}})},
    });
    LoadTexts({{"hero_base_name_1", "Knight"}});
  }
};

// Fails with the error, caches nothing, and fails the same way when asked again.
template <class Error> void ExpectNothingCached(const std::function<void()>& request) {
  // Fetches the cache itself because it is a free function, outside the fixture that offers
  // Cache().
  StaticConfigManager& cache = StaticConfigManager::GetInstance();
  // Compared with the count before the request and not with zero, so it also works when the cache
  // already holds records.
  const std::size_t before = cache.CachedRecordCount();
  EXPECT_THROW(request(), Error);
  EXPECT_EQ(cache.CachedRecordCount(), before);
  // The retry would succeed if the first attempt had left a half-built record to be found.
  EXPECT_THROW(request(), Error) << "a retry fails again";
  EXPECT_EQ(cache.CachedRecordCount(), before);
}

TEST_F(HeroRecordsTest, AHeroBuildsItsCharacterAndQualityThroughTheCache) {
  const HeroItem hero = Cache().GetHeroItemByItemID(1);
  EXPECT_EQ(hero->ItemName, "Knight");
  EXPECT_EQ(hero->HP, 120.5f);
  EXPECT_EQ(hero->CharacterItem->ItemID, 10);
  // The character takes this from its quality record: quality 1 has maxStarLevel 6.
  EXPECT_EQ(hero->CharacterItem->MaxStarLevel, 6);
  EXPECT_EQ(Cache().CachedRecordCount(), 3u) << "the star level, its character and the character's quality";
  // Shows that the nested record is the cached one and not a second build of the same row.
  EXPECT_TRUE(hero->CharacterItem.SharesWith(Cache().GetHeroCharacterItemByItemID(10)));
  EXPECT_TRUE(Cache().GetHeroItemByItemID(1).SharesWith(hero));
}

TEST_F(HeroRecordsTest, AFailureAtAnyLevelOfTheChainCachesNothing) {
  struct Case {
    const char* name;
    std::function<void()> expect;
  };
  // Returns a request that holds its own copy of the id, so it can be run later, and twice, by
  // ExpectNothingCached.
  const auto hero = [](int id) { return [id] { (void)StaticConfigManager::GetInstance().GetHeroItemByItemID(id); }; };
  // Hero 2 fails at character 99, hero 3 at quality 9, hero 4 on the text \"x\" where a number is
  // needed, and hero 5 because 3.2 and 3.9 both become slot 3. The deeper ones show that a failure
  // below also keeps the records above it out of the cache.
  const Case cases[] = {
      {"the hero row is missing", [&] { ExpectNothingCached<RecordNotFound>(hero(404)); }},
      {"its character row is missing", [&] { ExpectNothingCached<RecordNotFound>(hero(2)); }},
      {"its character's quality row is missing", [&] { ExpectNothingCached<RecordNotFound>(hero(3)); }},
      {"its character's entry state is not a number", [&] { ExpectNothingCached<MalformedCell>(hero(4)); }},
      {"its character's quality repeats a skill slot", [&] { ExpectNothingCached<TableDuplicateKey>(hero(5)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Gives every case an empty cache, so the zero below holds for each of them alone.
    Cache().InitConfigData();
    c.expect();
    EXPECT_EQ(Cache().CachedRecordCount(), 0u);
  }
}

TEST_F(HeroRecordsTest, ScalingSizeZeroReadsAsOne) {
  EXPECT_EQ(Cache().GetHeroItemByItemID(1)->ScalingSize, 1.0f);
  // Only zero is replaced; fractions and negative sizes pass through unchanged.
  EXPECT_EQ(Cache().GetHeroItemByItemID(6)->ScalingSize, 0.5f);
  EXPECT_EQ(Cache().GetHeroItemByItemID(7)->ScalingSize, -2.0f);
}

TEST_F(HeroRecordsTest, CharacterDerivedValues) {
  const HeroCharacterItem boss = Cache().GetHeroCharacterItemByItemID(10);
  // The cell is {\"3\", \"Roar\", \"ignored\"}: the first element is read as the number of the
  // state, the second becomes the behaviour.
  EXPECT_EQ(boss->InitialState, CharacterInitialState::SpecialState) << "the third element is ignored";
  EXPECT_EQ(boss->InitialBehaviour, "Roar");
  // The audio cell maps numbers to sounds, with 1 for birth and 2 for death. Character 10 has only
  // the entry 2, so its birth sound is 0.
  EXPECT_EQ(boss->BirthAudio, 0);
  EXPECT_EQ(boss->DeathAudio, 77);

  // Taken here because the checks above have already cached a character and its quality.
  const std::size_t before = Cache().CachedRecordCount();
  const HeroCharacterItem plain = Cache().GetHeroCharacterItemByItemID(14);
  EXPECT_EQ(plain->InitialState, CharacterInitialState::None) << "one element leaves both at their start";
  EXPECT_EQ(plain->InitialBehaviour, "");
  EXPECT_EQ(plain->BirthAudio, 0);
  EXPECT_EQ(plain->DeathAudio, 0);
  EXPECT_EQ(plain->MaxStarLevel, 0) << "quality 0: the row's own maxStarLevel is not read";
  EXPECT_EQ(Cache().CachedRecordCount(), before + 1) << "quality 0 reads no quality record";
  EXPECT_EQ(Cache().GetHeroCharacterItemByItemID(15)->InitialState, CharacterInitialState::None) << "no elements";
  EXPECT_EQ(Cache().GetHeroCharacterItemByItemID(15)->InitialBehaviour, "");

  // Caught by hand instead of with EXPECT_THROW, because the message is checked too: it has to
  // name the table, the id and the column.
  try {
    (void)Cache().GetHeroCharacterItemByItemID(12);
    // Reached only if the build returns; without it a missing exception would pass unnoticed.
    ADD_FAILURE() << "a non-numeric entry state must fail";
  } catch (const MalformedCell& error) {
    EXPECT_NE(std::string(error.what()).find("hero_character 12, InitialAnimation"), std::string::npos) << error.what();
  }
}

TEST_F(HeroRecordsTest, BySkinGivesTheSkinsValueEvenWhenEmpty) {
  const HeroCharacterItem character = Cache().GetHeroCharacterItemByItemID(10);
  // Skin 0 stands for the character itself and needs no skin row.
  EXPECT_EQ(character.TemplateURLBySkin(0), "avatar/10");
  EXPECT_EQ(character.TemplateURLBySkin(500), "avatar/skin500");
  EXPECT_EQ(character.TemplateURLBySkin(501), "") << "no fall-back to the character's own";
  // Copied into a text in use, the path replaces what it held.
  for (const auto& [skin, url] : {std::pair{0, "avatar/10"}, std::pair{500, "avatar/skin500"}, std::pair{501, ""}}) {
    // Longer than each path copied into it, so any tail left from the old text would show in the
    // comparison.
    std::string into = "a much longer path that the copy must replace entirely";
    character.CopyTemplateURLBySkin(skin, into);
    EXPECT_EQ(into, url) << skin;
  }
  std::string unknown;
  // A skin without a row is an error, while skin 501, whose row is empty, gives an empty text.
  EXPECT_THROW(character.CopyTemplateURLBySkin(404, unknown), RecordNotFound);
  // Skin 500 has its own audio cell with 5 under key 1; the character has no birth sound to offer.
  EXPECT_EQ(character.BirthAudioBySkin(500), 5);
  EXPECT_EQ(character.DeathAudioBySkin(0), 77);
  EXPECT_THROW((void)character.NameBySkin(404), RecordNotFound);
}

TEST_F(HeroRecordsTest, SkillModifiersAreKeyedByTheTruncatedFirstNumber) {
  // The cell holds {3.7, 0.1, 0.2} and {-1.5}. The first number of a row is its key, cut toward
  // zero, so 3.7 gives 3 and -1.5 gives -1, where rounding down would give -2. The rest of the row
  // is the value.
  const HeroQualityItem quality = Cache().GetHeroQualityItemByItemID(1);
  ASSERT_EQ(quality->SkillMod.size(), 2u);
  // Find gives null for an absent key, so this has to stop the test before the pointer is used.
  ASSERT_NE(quality->SkillMod.Find(3), nullptr);
  EXPECT_EQ(*quality->SkillMod.Find(3), (std::vector<float>{0.1f, 0.2f}));
  ASSERT_NE(quality->SkillMod.Find(-1), nullptr);
  // A row with a key and nothing after it is kept as an entry with an empty list.
  EXPECT_TRUE(quality->SkillMod.Find(-1)->empty());

  // Rows 3.2 and 3.9 both cut to key 3. The record is constructed directly here, so the error
  // comes from the record's own build and not from the cache.
  ExpectNothingCached<TableDuplicateKey>([] { (void)HeroQualityItem(2); });
  // Its second row is empty and so has no number to serve as a key.
  ExpectNothingCached<MalformedCell>([] { (void)StaticConfigManager::GetInstance().GetHeroQualityItemByItemID(3); });
  // 3e9 is above 2147483647, the largest 32-bit int, so it cannot become a key and is refused
  // instead of wrapping.
  ExpectNothingCached<MalformedCell>([] { (void)StaticConfigManager::GetInstance().GetHeroQualityItemByItemID(4); });
}

}  // namespace

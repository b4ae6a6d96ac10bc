// The team attribute manager's artifact and suit bonuses: star growth per
// stage, evolution, inserted suit parts and their groups, the one-artifact
// correction, the previews and the star-soul totals.
#include "HeroFixture.h"

#include "battle/heroes/HeroBindings.h"
#include "platform/engine/Log.h"
#include "platform/script/State.h"

namespace {

using namespace heroes_test;
using records_test::FloatRows;
using records_test::Ints;
using records_test::LoadTables;

// The skill in suit 9's four-piece grant row. Being an ordinary number in that row, it also turns
// up as a plain sum in SoulGroupAttributes.
constexpr int kSuitSkill = 5001;

// Tests write user_artifact, call the manager and read its arrays. The tables are kept so small
// that each expected number can be worked out by hand from a few rows.
class ArtifactTest : public HeroTest {
protected:
  void SetUp() override {
    HeroTest::SetUp();
    // Artifact 1 has two stars and artifact 2 only one, so that a star past the end of the list
    // can be asked for. Star item 12 has no strength maps, which makes growth vanish at star 2.
    LoadTables({
        {"global_setting", Json::array({Json{{"id", "artifactGrowAttrMod1"}, {"value", 0.1}}})},
        {"artifact_item", Json::array({Json{{"id", 1}, {"star", Ints({11, 12})}, {"attribute1", Json{{"2", 7}}}},
                                       Json{{"id", 2}, {"star", Ints({11})}}})},
        {"artifact_star", Json::array({Json{{"id", 11}, {"strength1", Json{{"1", 10}}}, {"strength3", Json{{"1", 10}}},
                                            {"attribute", Json{{"5", 100}}}},
                                       Json{{"id", 12}, {"attribute", Json{{"5", 200}}}}})},
        // Suit 9: two pieces +10 at 3; four pieces +20 at 4 and a skill grant
        // (row type 2: kind 1, skill) and a row of another type; six pieces +1000 at 3.
        {"suit_base", Json::array({Json{{"id", 9},
                                        {"pieceAttr1", FloatRows({{1, 3, 10}})},
                                        {"pieceAttr3", FloatRows({{1, 4, 20}, {2, 1, kSuitSkill}, {7, 8, 1}})},
                                        {"pieceAttr5", FloatRows({{1, 3, 1000}})}}})},
        {"suit_part", Json::array({Json{{"id", 100}, {"attr", FloatRows({{5, 50, 1, 1}})}, {"extraAttr0", Json{{"6", 0.01}}},
                                        {"extraAttr1", Json{{"6", 0.02}}}, {"suitId", 9}}})},
        {"suit_star", Json::array({Json{{"id", 1}, {"attrPercent", 0.5}, {"attrValue", Json{{"5", 4}}}}})},
    });
    Json suits = Json::object();
    // All five parts come from the same suit_part row. Parts 1 and 2 have quality 0 and take
    // extraAttr0 (0.01 each); parts 3 to 5 have quality 1 and take extraAttr1 (0.02 each).
    for (int id = 1; id <= 5; ++id) suits[std::to_string(id)] = Json{{"suitPartId", 100}, {"quality", id <= 2 ? 0 : 1}};
    SetUserData("user_suit", suits);
  }

  // Builds one user_artifact entry. Level and stage travel together as a two-number array, and a
  // null evolution leaves the field out altogether, which is a different input from evolution 0.
  static Json Artifact(int id, int star, int level, int stage, std::vector<int> parts = {}, Json evolution = nullptr) {
    Json suitInfo = Json::array();
    for (const int part : parts) suitInfo.push_back(Json{{"id", part}});
    Json entry{{"artifactId", id}, {"star", star}, {"level", Ints({level, stage})}, {"suitInfo", suitInfo}};
    if (!evolution.is_null()) entry["evolution"] = evolution;
    return entry;
  }
  // Replaces the whole user_artifact map, so artifacts of an earlier call are gone. Entries are
  // keyed by artifactId, and of two entries with the same id the later one wins.
  static void SetArtifacts(const std::vector<Json>& entries) {
    Json all = Json::object();
    for (const Json& entry : entries) all[std::to_string(entry["artifactId"].get<int>())] = entry;
    SetUserData("user_artifact", all);
  }
  // Gives a reference into the manager's own storage and throws if the artifact has no row. Copy
  // the result when it has to be compared across a recalculation.
  static const std::vector<float>& Each(int id) { return *Manager().EachArtifactAttribute.at(id); }
  static float At(const AttributeArray& array, int index) { return (*array)[index]; }
};

// In these cases a strength map counts the full level once the stage has reached its number and
// one level less before that. Level 3 at stage 2 gives StrengthOne 3 and StrengthThree 2; stage 3
// raises StrengthThree to 3, hence 39 + 39. Level 1 at stage 0 counts zero levels for both.
TEST_F(ArtifactTest, StarGrowthPerStageAndEvolution) {
  struct Case {
    const char* name;
    int level, stage;
    Json evolution;
    float attack, abilityPower;
  };
  const Case cases[] = {
      {"level 1 stage 0: only the flat star map", 1, 0, nullptr, 0, 0},
      // (0.1 x 3 + 1) x (10 x 3) = 39 from StrengthOne, (0.1 x 2 + 1) x 20 = 24 from StrengthThree.
      {"level 3 stage 2, evolution 0", 3, 2, 0, 39 + 24, 0},
      {"level 3 stage 3, evolved", 3, 3, 2, 39 + 39, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetArtifacts({Artifact(1, 1, c.level, c.stage, {}, c.evolution)});
    Manager().CalculateAllArtifactAttributes();
    EXPECT_FLOAT_EQ(Each(1)[1], c.attack);
    // Evolution 2 brings in the artifact's attribute1 map, 7 at index 2. Evolution 0 and a missing
    // field bring in nothing.
    EXPECT_FLOAT_EQ(Each(1)[2], c.abilityPower);
    EXPECT_FLOAT_EQ(Each(1)[5], 100);
    // With a single artifact the total must equal that artifact's row, which would fail if a
    // former case's values were left in the sum.
    EXPECT_EQ(*Manager().ArtifactAttributes, Each(1));
    EXPECT_FALSE(Manager().ArtifactStarSoulGroup.contains(1));
  }
}

// Group bonuses start at two, four and six parts of a suit within one artifact. Five owned parts
// reach the first two; entry 99 must not count, or the six-piece row would add 1000 at index 3.
TEST_F(ArtifactTest, SuitGroupsCountThePartsOfOneArtifact) {
  // Five parts of one suit (and an entry that is no owned part) in one artifact.
  SetArtifacts({Artifact(1, 1, 1, 0, {1, 2, 3, 4, 5, 99}), Artifact(2, 1, 1, 0)});
  zarn::engine::LogCapture log;
  Manager().CalculateAllArtifactAttributes();
  // The star-soul totals have a calculation of their own, so both calls are needed before the two
  // sets of arrays can be compared.
  Manager().CalculateStarSoulAttributes();
  EXPECT_FALSE(log.Lines().empty()) << "the missing part is logged";
  EXPECT_FLOAT_EQ(Each(1)[5], 100 + 5 * 50);
  EXPECT_FLOAT_EQ(Each(1)[6], 2 * 0.01f + 3 * 0.02f);
  EXPECT_FLOAT_EQ(Each(1)[3], 10) << "two pieces, not six";
  EXPECT_FLOAT_EQ(Each(1)[4], 20) << "four pieces";
  EXPECT_FLOAT_EQ(Each(1)[1], 0) << "a skill grant adds nothing to the artifact";
  EXPECT_FLOAT_EQ(Each(1)[8], 0) << "nor does a row of another type";
  // The grant row is stored whole, its type number first, so readers find the skill in the third
  // place.
  EXPECT_EQ(Manager().ArtifactStarSoulGroup.at(1), (std::vector<std::vector<float>>{{2, 1, kSuitSkill}}));
  EXPECT_FALSE(Manager().ArtifactStarSoulGroup.contains(2));
  // Artifact 1 gives its star map's 100 and 250 from five parts; artifact 2 has no parts and gives
  // another 100 from the same star item.
  EXPECT_FLOAT_EQ(At(Manager().ArtifactAttributes, 5), 100 + 250 + 100);
  EXPECT_FLOAT_EQ(At(Manager().StarSoulAttributes, 5), 250);
  EXPECT_FLOAT_EQ(At(Manager().StarSoulAttributes, 6), 0.08f);
  EXPECT_FLOAT_EQ(At(Manager().SoulGroupAttributes, 3), 10);
  EXPECT_FLOAT_EQ(At(Manager().SoulGroupAttributes, 4), 20);
  // This sum puts a row's third number at the index named by its second and does not look at the
  // first. The grant {2, 1, 5001} therefore lands at index 1 and {7, 8, 1} at index 8, unlike in
  // the artifact's own array.
  EXPECT_FLOAT_EQ(At(Manager().SoulGroupAttributes, 1), kSuitSkill) << "every group row adds, whatever its type";
  EXPECT_FLOAT_EQ(At(Manager().SoulGroupAttributes, 8), 1);

  // The same five parts over two artifacts (3 and 2): the two-piece rows twice.
  SetArtifacts({Artifact(1, 1, 1, 0, {1, 2, 3}), Artifact(2, 1, 1, 0, {4, 5})});
  // Recalculating must drop the four-piece row and its grant, since neither artifact holds four
  // parts now. The two-piece bonus applies once for each artifact, 10 + 10 = 20, while the parts'
  // own 5 x 50 = 250 does not depend on how they are spread.
  Manager().CalculateAllArtifactAttributes();
  Manager().CalculateStarSoulAttributes();
  EXPECT_FLOAT_EQ(Each(1)[3], 10);
  EXPECT_FLOAT_EQ(Each(2)[3], 10);
  EXPECT_FLOAT_EQ(Each(1)[4], 0);
  EXPECT_TRUE(Manager().ArtifactStarSoulGroup.empty()) << "the skill grant of the old insertion is gone";
  EXPECT_FLOAT_EQ(At(Manager().SoulGroupAttributes, 3), 20);
  EXPECT_FLOAT_EQ(At(Manager().SoulGroupAttributes, 4), 0);
  EXPECT_FLOAT_EQ(At(Manager().StarSoulAttributes, 5), 250);
}

// Correcting one artifact has to take its old share out of the total before adding the new one.
// Index 5 shows this best: the flat 100 of artifact 1 is unchanged, so adding without subtracting
// would give 300 instead of 200.
TEST_F(ArtifactTest, OneArtifactChangeReplacesItsShare) {
  SetArtifacts({Artifact(1, 1, 1, 0), Artifact(2, 1, 3, 2)});
  Manager().CalculateAllArtifactAttributes();
  EXPECT_FLOAT_EQ(At(Manager().ArtifactAttributes, 1), 63);
  // Changes just the level array inside the stored entry. Artifact 1 goes from level 1 stage 0,
  // worth 0 attack, to level 3 stage 3, worth 39 + 39 = 78.
  SetUserData("user_artifact&&1&&level", Ints({3, 3}));
  Manager().StrengthArtifactAttribute(1);
  EXPECT_FLOAT_EQ(Each(1)[1], 78);
  EXPECT_FLOAT_EQ(At(Manager().ArtifactAttributes, 1), 78 + 63);
  EXPECT_FLOAT_EQ(At(Manager().ArtifactAttributes, 5), 200);
  EXPECT_EQ(*Manager().PanelTeamAttributes, *Manager().ArtifactAttributes) << "the panel total is refreshed";

  // An artifact the player data lacks, or whose record is gone, keeps the totals.
  const std::vector<float> before = *Manager().ArtifactAttributes;
  zarn::engine::LogCapture log;
  // The first call finds no player entry for 404. The second finds one but no artifact_item
  // record, so the two failures are logged separately, giving two lines.
  Manager().StrengthArtifactAttribute(404);
  SetUserData("user_artifact&&404", Artifact(404, 1, 1, 0));
  Manager().StrengthArtifactAttribute(404);
  EXPECT_EQ(*Manager().ArtifactAttributes, before);
  EXPECT_EQ(log.Lines().size(), 2u);
}

// One bad entry must not stop the loop: artifact 1 comes last in the list and still contributes
// its 39 + 24 = 63.
TEST_F(ArtifactTest, EntriesThatCannotBeComputedAreSkipped) {
  SetArtifacts({Artifact(404, 1, 1, 0), Artifact(2, 5, 1, 0), Json{{"artifactId", 3}, {"star", 1}}, Artifact(1, 1, 3, 2)});
  zarn::engine::LogCapture log;
  Manager().CalculateAllArtifactAttributes();
  EXPECT_EQ(log.Lines().size(), 3u) << "no record, no star 5, no level";
  // Without a record there is no row at all, whereas artifact 2 with its unknown star keeps a row
  // that just lacks the star's values.
  EXPECT_FALSE(Manager().EachArtifactAttribute.contains(404));
  EXPECT_FLOAT_EQ(Each(2)[5], 0) << "an artifact past its star list keeps its other steps";
  EXPECT_FLOAT_EQ(At(Manager().ArtifactAttributes, 1), 63);

  // With no artifact data the recalculation clears the former results instead of keeping them.
  SetUserData("user_artifact", nullptr);
  Manager().CalculateAllArtifactAttributes();
  Manager().CalculateStarSoulAttributes();
  EXPECT_TRUE(Manager().EachArtifactAttribute.empty());
  EXPECT_EQ(At(Manager().ArtifactAttributes, 1), 0);
  EXPECT_EQ(At(Manager().StarSoulAttributes, 5), 0);
}

// Four parts are inserted so that the skill grant is active. A preview that ran the group step
// with its side effects would list that grant a second time.
TEST_F(ArtifactTest, PreviewsOfTheNextStageAndStarChangeNothingStored) {
  SetArtifacts({Artifact(1, 1, 3, 2, {1, 2, 3, 4})});
  Manager().CalculateAllArtifactAttributes();
  // A copy, because Each returns a reference and the comparison below would otherwise check the
  // row against itself.
  const std::vector<float> stored = Each(1);
  const auto groups = Manager().ArtifactStarSoulGroup;
  ASSERT_EQ(groups.at(1).size(), 1u);

  const std::vector<float> nextStage = Manager().GetNextLevelArtifactAttribute(1);
  EXPECT_FLOAT_EQ(nextStage[1], 78) << "stage 3: StrengthThree at h = 3";
  EXPECT_FLOAT_EQ(nextStage[5], 100 + 4 * 50);
  EXPECT_FLOAT_EQ(nextStage[4], 20) << "with the inserted parts' groups";
  // Star 2 reads star item 12: 200 flat plus 4 x 50 from the parts is 400 at index 5, and no
  // growth.
  const std::vector<float> nextStar = Manager().GetNextStarArtifactAttribute(1);
  EXPECT_FLOAT_EQ(nextStar[1], 0) << "star 2 has no growth maps";
  EXPECT_FLOAT_EQ(nextStar[5], 200 + 4 * 50);
  EXPECT_EQ(Each(1), stored);
  EXPECT_EQ(Manager().ArtifactStarSoulGroup, groups) << "a preview lists no skill grant again";

  // Star 2 is the last one artifact 1 has, so its next star has no item and only the parts' 200
  // remains. An unknown artifact gives zeros at full length, so callers can index the result in
  // either case.
  SetUserData("user_artifact&&1&&star", 2);
  zarn::engine::LogCapture log;
  EXPECT_FLOAT_EQ(Manager().GetNextStarArtifactAttribute(1)[5], 4 * 50) << "past the last star: no star item";
  EXPECT_EQ(Manager().GetNextLevelArtifactAttribute(404), std::vector<float>(kAttributesCount, 0.0f));
  EXPECT_EQ(log.Lines().size(), 2u);
}

// Both previews return a reference to the same array, so a result is valid only until the next
// preview. After the star call, strength[5] reads 29 too; copy the values to keep them.
TEST_F(ArtifactTest, SuitPartPreviewsShareOneScratchArray) {
  const std::vector<float>& strength = Manager().GetStarSoulByStrengthLevel(100, 3, 2);
  // The last two numbers of the part's attr row are both 1, which gives (1 + 1 x 2) x 3 = 9. The
  // row's 50 is not part of a strength preview.
  EXPECT_FLOAT_EQ(strength[5], (1 + 1 * 2) * 3);
  const std::vector<float>& star = Manager().GetStarSoulByStarLevel(100, 1);
  EXPECT_EQ(&star, &strength);
  // The suit star adds its flat 4 to half of the part's 50, which makes 29. Adding to the strength
  // result would have given 38.
  EXPECT_FLOAT_EQ(star[5], 4 + 50 * 0.5f) << "overwritten, not added";
  zarn::engine::LogCapture log;
  // A failed lookup also clears the shared array, so the 29 of the preview before it does not show
  // through.
  EXPECT_EQ(Manager().GetStarSoulByStarLevel(100, 404), std::vector<float>(kAttributesCount, 0.0f));
  EXPECT_EQ(Manager().GetStarSoulByStrengthLevel(404, 1, 0), std::vector<float>(kAttributesCount, 0.0f));
  EXPECT_EQ(log.Lines().size(), 2u);
}

// Lua counts array places from 1, so the script's index is one above the C++ index:
// PanelTeamAttributes[2] is attack, index 1 here. Artifact ids are map keys and are not shifted.
TEST_F(ArtifactTest, ScriptsComputeAndPreviewArtifacts) {
  SetArtifacts({Artifact(1, 1, 3, 2, {1, 2, 3, 4})});
  zarn::script::State state;
  RegisterHeroBindings(state.L());
  // The script stores what it reads in globals, which are checked afterwards. The calls after the
  // group read have no result of their own and show that the bindings accept them. The single
  // calculation takes its artifact as a Lua table, yet artifact 2 is gone again after
  // CalculateAllArtifactAttributes.
  ASSERT_TRUE(state.Run(R"(
    local manager = ZarnGamePlay.BattleAttributeManager.GetInstance()
    manager:CalculatePanelTeamAttributes()
    manager:RefreshStarSoulAttributes()
    panelAttack = manager.PanelTeamAttributes[2]
    eachAttack = manager.EachArtifactAttribute[1][2]
    grantedSkill = manager.ArtifactStarSoulGroup[1][1][3]
    nextStage = manager:GetNextLevelArtifactAttribute(1)[2]
    nextStar = manager:GetNextStarArtifactAttribute(1)[6]
    starSoul = manager.StarSoulAttributes[6]
    strength = manager:GetStarSoulByStrengthLevel(100, 3, 2)[6]
    byStar = manager:GetStarSoulByStarLevel(100, 1)[6]
    manager:DoSoulGroupEffectJob({{1, 9, 2.5}})
    group = manager.SoulGroupAttributes[10]
    manager:StrengthArtifactAttribute(1)
    manager:CalculateSingleArtifactAttrbute({artifactId = 2, star = 1, level = {1, 0}})
    manager:CalculateStarSoulAttributes()
    manager:CalculateSoulGroupAttriutes()
    manager:CalculateAllArtifactAttributes()
    manager:RefreshPanelTeamAttributes()
  )", "test"));
  const auto global = [&](const char* name) { return LuaGlobal<float>(state.L(), name); };
  EXPECT_FLOAT_EQ(global("panelAttack"), 63);
  EXPECT_FLOAT_EQ(global("eachAttack"), 63);
  EXPECT_FLOAT_EQ(global("grantedSkill"), kSuitSkill);
  EXPECT_FLOAT_EQ(global("nextStage"), 78);
  // The same 200 + 4 x 50 as in the C++ preview of star 2, read at place 6 for index 5.
  EXPECT_FLOAT_EQ(global("nextStar"), 400);
  EXPECT_FLOAT_EQ(global("starSoul"), 200);
  EXPECT_FLOAT_EQ(global("strength"), 9);
  EXPECT_FLOAT_EQ(global("byStar"), 29);
  // The job row {1, 9, 2.5} adds 2.5 at index 9, which the script reads at place 10.
  EXPECT_FLOAT_EQ(global("group"), 2.5f);
  EXPECT_TRUE(Manager().EachArtifactAttribute.contains(1));
  EXPECT_FALSE(Manager().EachArtifactAttribute.contains(2)) << "the whole rebuild reads the player data";
}

}  // namespace

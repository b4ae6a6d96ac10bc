// The coordinator's per-battle state: the kind tests, the reset with and
// without replay, the battle panel cache, the settings on disk and the
// battle's random streams.
#include "FlowFixture.h"

#include "battle/flow/BattleSceneFlow.h"
#include "battle/flow/CoordinatorServices.h"
#include "platform/engine/Random.h"
#include "shell/DiskManager.h"

#include <gtest/gtest.h>

namespace flow_test {
namespace {

// What a reset keeps of a replayed battle.
struct Seen {
  // True when both preload maps, avatars and skills, still have entries after the reset.
  bool preloads;
  float timingSpeed;
  // True when the star list is the very same object as before the reset, and there was one.
  bool stars;
  friend bool operator==(const Seen&, const Seen&) = default;
  // Lets a failed comparison print the three values by name instead of raw bytes.
  friend std::ostream& operator<<(std::ostream& os, const Seen& s) {
    return os << "preloads " << s.preloads << ", timing speed " << s.timingSpeed << ", stars " << s.stars;
  }
};

class BattleStateTest : public FlowTest {
protected:
  static std::optional<Json> Settings() { return DiskManager::ReadTempDataFromDisk("Settings"); }
  // The assertion needs a function returning void, and on failure it leaves this helper, not the
  // calling test.
  static void WriteSettings(const Json& value) { ASSERT_TRUE(DiskManager::WriteTempDataToDisk("Settings", value)); }
};

// PVE and PLOT run on the client. PVP alone counts as a PVP battle: RPVP answers no to both
// questions, as do None and MPVE.
TEST_F(BattleStateTest, KindTests) {
  struct Case {
    BattleTypes type;
    bool client, pvp;
  };
  for (const Case c : {Case{BattleTypes::None, false, false}, Case{BattleTypes::PVE, true, false},
                       Case{BattleTypes::MPVE, false, false}, Case{BattleTypes::PVP, false, true},
                       Case{BattleTypes::RPVP, false, false}, Case{BattleTypes::PLOT, true, false}}) {
    SCOPED_TRACE(static_cast<int>(c.type));
    manager->SetCurrentBattleType(c.type);
    EXPECT_EQ(manager->IsClientBattle(), c.client);
    EXPECT_EQ(manager->IsPVPBattle(), c.pvp);
    EXPECT_EQ(manager->SceneFlow()->CurrentBattleType, c.type) << "the scene flow reads the same value";
  }
}

// The scene change asks the coordinator's scene flow before it loads a battle:
// only a client battle (PVE) is judged by the client battle's team; a battle
// the server runs, or a scene flow whose coordinator is gone, is never refused.
TEST_F(BattleStateTest, OnlyAClientBattleIsRefusedForItsTeamBeforeTheSceneLoads) {
  // Stays set for the whole test, so a case without a refusal shows that the client battle's
  // opinion was not used.
  client->teamRefusal = "the player's team is empty";
  const std::shared_ptr<BattleSceneFlow>& flow = manager->SceneFlow();
  ASSERT_TRUE(flow);
  const struct {
    BattleTypes type;
    bool refused;
  } cases[] = {{BattleTypes::PVE, true}, {BattleTypes::PVP, false}, {BattleTypes::RPVP, false}, {BattleTypes::MPVE, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    // Written to the flow's own field, since this is the value that BattleStartRefusal judges by.
    flow->CurrentBattleType = c.type;
    EXPECT_EQ(flow->BattleStartRefusal(), c.refused ? client->teamRefusal : "");
  }
  // A flow with an empty coordinator handle. The type is PVE, which would normally ask the client
  // battle, so the missing coordinator is what decides here.
  BattleSceneFlow orphan{zarn::engine::Handle<BattleManager>{}};
  orphan.CurrentBattleType = BattleTypes::PVE;
  EXPECT_EQ(orphan.BattleStartRefusal(), "") << "no coordinator, nothing to judge";
}

TEST_F(BattleStateTest, ReplayResetKeepsPreloadsTimingSpeedAndStars) {
  env->starRules = {{1, {BattleStarRuleTypes::MissionComplete, 1}}};
  LoadLevels({{1, 1, 100, {1}}});
  env->diamonds = 70;
  env->reviveCoins = 3;
  // Plays a battle, dirties every field the reset touches, resets, checks what both kinds of reset
  // share and returns what differs between them.
  auto clearAfterABattle = [&](bool isRePlay) {
    Start(BattleTypes::PVE, BattleModules::PVE_Normal, 1);
    manager->PreloadAvatarData[10] = {2, 0, 0};
    manager->PreloadSkillData[20] = {1, 0, 0};
    manager->BattleTimingSpeed = 0.5f;
    // The time scale is separate from BattleTimingSpeed set just above: it goes back to 1 in both
    // resets, while the timing speed survives a replay.
    manager->SetBattleTimeScale(2);
    manager->BattleUsedTime = 12;
    manager->ReviveCount = 2;
    manager->CurrentBattleMode = BattleModes::BattleMode_B;
    manager->AllActors[1] = MakeActor("Player", BattleSide::Player);
    manager->PlayerTeam.push_back(manager->AllActors[1]);
    manager->AverageDamageLinkedCount[5] = 2;
    manager->TeamBuffAffectAttributes[1] = 0.3f;
    manager->SubtractBattleSurvivalScore(40);
    // Taken before the reset so that the list can be compared by identity afterwards; equal
    // contents in a new list would not count as kept.
    const auto stars = manager->CurrentBattleStar;
    manager->ClearBattleData(isRePlay);
    // What both resets do.
    EXPECT_EQ(manager->BattleTimeScale, 1.0f);
    EXPECT_EQ(manager->BattleUsedTime, 0.0f);
    EXPECT_EQ(manager->ReviveCount, 0);
    EXPECT_EQ(manager->CurrentBattleMode, BattleModes::None);
    EXPECT_TRUE(manager->AllActors.empty());
    EXPECT_TRUE(manager->PlayerTeam.empty());
    EXPECT_TRUE(manager->AverageDamageLinkedCount.empty());
    // The four slots are set to zero, not removed, so code that indexes them after a reset stays
    // within range.
    EXPECT_EQ(manager->TeamBuffAffectAttributes, std::vector<float>(4, 0.0f));
    EXPECT_EQ(manager->BattleSurvivalScore(), 100.0f);
    // The reset takes the player's current diamonds and revive coins as the amounts before the
    // coming battle, hence the 70 and 3 set in env.
    EXPECT_EQ(manager->DiamondBeforeBattle, 70);
    EXPECT_EQ(manager->ReviveCoinBeforeBattle, 3);
    EXPECT_EQ(manager->CurrentBattleType(), BattleTypes::PVE) << "the type stays";
    EXPECT_FLOAT_EQ(manager->BattleTotalDuration, 100) << "the duration stays";
    return Seen{!manager->PreloadAvatarData.empty() && !manager->PreloadSkillData.empty(), manager->BattleTimingSpeed,
                manager->CurrentBattleStar == stars && stars != nullptr};
  };
  // A replay needs the same resources and rules, so it keeps the lot, with the timing speed still
  // 0.5. A plain reset drops them and puts the speed back to 1.
  EXPECT_EQ(clearAfterABattle(true), (Seen{true, 0.5f, true}));
  EXPECT_EQ(clearAfterABattle(false), (Seen{false, 1.0f, false}));
}

TEST_F(BattleStateTest, PanelIsLookedUpAgainAfterAReset) {
  EXPECT_EQ(manager->BattleUI(), nullptr) << "no panel instantiated";
  env->panel = std::make_shared<RecordingBattleMainUI>();
  // Holding this pointer keeps the old panel alive when env gets a new one, which the check on the
  // cached panel relies on.
  const auto first = manager->BattleUI();
  EXPECT_EQ(first, env->panel);
  env->panel = std::make_shared<RecordingBattleMainUI>();
  EXPECT_EQ(manager->BattleUI(), first) << "the cached panel while it lives";
  // The reset drops the cached panel, so the next BattleUI call asks env again and finds the
  // second one.
  manager->ClearBattleData(false);
  EXPECT_EQ(manager->BattleUI(), env->panel);
}

// The flag is stored as a number: 1 turns auto battle on, 0 or a missing member turns it off, and
// another number such as 2 leaves the field as it was. The scale is stored as text and falls back
// to 1 when missing.
TEST_F(BattleStateTest, SettingsReadFromDisk) {
  struct Case {
    const char* name;
    std::optional<Json> settings;
    bool autoBefore;
    bool autoAfter;
    float scale;
  };
  const Case cases[] = {
      {"no settings", std::nullopt, true, false, 1},
      {"auto 1 and a scale", Json{{"autoBattle", 1}, {"battleTimeScale", "2"}}, false, true, 2},
      {"auto 0", Json{{"autoBattle", 0}, {"battleTimeScale", "1.5"}}, true, false, 1.5f},
      {"auto missing", Json{{"other", 1}}, true, false, 1},
      {"auto 2 leaves the field", Json{{"autoBattle", 2}}, true, true, 1},
      {"auto 2 leaves it off too", Json{{"autoBattle", 2}}, false, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.settings) WriteSettings(*c.settings);
    else DiskManager::WriteTempDataToDisk("Settings", Json());
    manager->AutoBattleOnDisk = c.autoBefore;
    // No case expects 3, so a result of 1 proves that the read really wrote the default.
    manager->TimeScaleBattleOnDisk = 3;
    manager->GetBattleSettingFromDisk();
    EXPECT_EQ(manager->AutoBattleOnDisk, c.autoAfter);
    EXPECT_FLOAT_EQ(manager->TimeScaleBattleOnDisk, c.scale);
  }
}

TEST_F(BattleStateTest, SettingsWrittenToDiskKeepTheOtherMembers) {
  WriteSettings(Json{{"bossIntroduce", 1}});
  manager->AutoBattleOnDisk = false;
  // The field already holds false, so nothing is written and no autoBattle member appears in the
  // file.
  manager->SetAutoBattleStateOnDisk(false);
  EXPECT_EQ(Settings(), Json({{"bossIntroduce", 1}})) << "the stored value is not written again";
  manager->SetAutoBattleStateOnDisk(true);
  // Writing merges into the stored object: bossIntroduce stays beside the two new members. The
  // flag goes out as the number 1 and the scale as the text 2.
  manager->SetTimeScaleStateOnDisk(2);
  EXPECT_EQ(Settings(), Json({{"bossIntroduce", 1}, {"autoBattle", 1}, {"battleTimeScale", "2"}}));
  EXPECT_TRUE(manager->AutoBattleOnDisk);
  manager->SetTimeScaleStateOnDisk(1.5f);
  // Both fields are set to wrong values first, so that the right ones can come only from the disk.
  manager->AutoBattleOnDisk = false;
  manager->TimeScaleBattleOnDisk = 1;
  manager->GetBattleSettingFromDisk();
  EXPECT_TRUE(manager->AutoBattleOnDisk);
  EXPECT_FLOAT_EQ(manager->TimeScaleBattleOnDisk, 1.5f) << "the text form reads back";
}

TEST_F(BattleStateTest, AlliesAreHiddenOnlyInTeamBattlesThatSaySo) {
  // Zero asks for teammates to be hidden. Of the three types tried, MPVE alone obeys it.
  WriteSettings(Json{{"showTeamates", 0}});
  const std::pair<BattleTypes, bool> cases[] = {
      {BattleTypes::PVE, true}, {BattleTypes::MPVE, false}, {BattleTypes::RPVP, true}};
  for (const auto& [type, shown] : cases) {
    SCOPED_TRACE(static_cast<int>(type));
    manager->SetCurrentBattleType(type);
    // Starts from the opposite of the expected value, so a call that changed nothing would fail.
    manager->CanRendererAlliance = !shown;
    manager->SetAllianceRendererState();
    EXPECT_EQ(manager->CanRendererAlliance, shown);
  }
  Listen(ZarnNotification::Events::CHANGE_ALLIANCE_RENDERER_STATE);
  // The flag is already true from the RPVP case, and the event is still sent: listeners hear about
  // each call, not just about changes.
  manager->ConfigAllianceRendererState(true);
  EXPECT_TRUE(manager->CanRendererAlliance);
  EXPECT_EQ(calls, Calls{"event change_alliance_renderer_state"});
  EXPECT_EQ(Settings(), Json({{"showTeamates", 0}})) << "the scripts' switch writes no setting";
}

TEST_F(BattleStateTest, EachBattleDrawsFromItsOwnSeededStreams) {
  LoadLevels({{1, 1, 100, {}}});
  // Uses up numbers from the earlier streams, seeds and starts a battle, then collects 13 draws:
  // eight from the battle's stream, four from the core's, and one more from the battle's.
  auto draws = [&](std::uint64_t seed, int warmUp) {
    manager->SimulationRandom().Range(0, 1000);
    for (int i = 0; i < warmUp; ++i) manager->CosmeticRandom().Value();  // an earlier battle's draws
    for (int i = 0; i < warmUp; ++i) zarn::engine::Random::Simulation().Value();
    // The seed has to be in place before Start, which restarts both streams from it.
    manager->BattleSeed = seed;
    Start(BattleTypes::PVE, BattleModules::PVE_Normal, 1);
    std::vector<int> out;
    for (int i = 0; i < 8; ++i) out.push_back(manager->SimulationRandom().Range(0, 1000));
    // The battle core's own draws (hit rolls, buffs) restart from the seed too.
    for (int i = 0; i < 4; ++i) out.push_back(zarn::engine::Random::Simulation().Range(0, 1000));
    // The cosmetic stream is separate, so drawing from it must not shift the next simulation
    // number.
    for (int i = 0; i < 4; ++i) manager->CosmeticRandom().Value();  // presentation changes nothing above
    out.push_back(manager->SimulationRandom().Range(0, 1000));
    return out;
  };
  const auto first = draws(7, 0);
  // Same seed after five extra draws on the cosmetic and core streams: the sequence must match
  // number for number. Seed 8 must give another one.
  EXPECT_EQ(draws(7, 5), first) << "earlier battles change nothing";
  EXPECT_NE(draws(8, 0), first);
}

// Counts the physics steps.
class StepCounter : public zarn::engine::Component {
public:
  int steps = 0;

protected:
  void OnPhysicsStep() override { ++steps; }
};

TEST_F(BattleStateTest, ABattlesPhysicsStepsDoNotDependOnTheFramesBeforeIt) {
  LoadLevels({{1, 1, 100, {}}});
  // Created once and shared by the three passes, so the test works with differences of the count,
  // not with the count itself.
  auto* counter = zarn::engine::SceneObject::Create("steps").AddComponent<StepCounter>();
  for (int framesBefore : {1, 2, 4}) {
    Run(framesBefore / 60.0, 1.0 / 60);
    Start(BattleTypes::PVE, BattleModules::PVE_Normal, 1);
    // One digit per frame, the number of physics steps in it. The first frame after Start makes
    // none and the next five make one each, whatever time was left over from the frames before.
    std::string pattern;
    for (int i = 0; i < 6; ++i) {
      const int steps = counter->steps;
      engine->Frame(1.0 / 60);
      pattern += std::to_string(counter->steps - steps);
    }
    EXPECT_EQ(pattern, "011111") << framesBefore << " frames before the battle";
  }
}

TEST_F(BattleStateTest, MapUnitsReadTheCoordinatorsActorsTeamAndBattle) {
  // Takes no manager: the seam finds the coordinator by itself and must see the actors stored in
  // it here.
  CoordinatorMapHeroBattle seam;
  Actor* hero = MakeActor("Player", BattleSide::Player);
  Actor* enemy = MakeActor("Enemy", BattleSide::Enemy);
  manager->AllActors[hero->ActorId] = hero;
  manager->AllActors[enemy->ActorId] = enemy;
  // The enemy is among the actors but not in the team, so PlayerTeamHeroes must return the hero
  // alone, while the lookup by id finds both.
  manager->PlayerTeam.push_back(hero);
  EXPECT_EQ(seam.GetHeroByActorId(enemy->ActorId), enemy->GetHero());
  EXPECT_EQ(seam.GetHeroByActorId(999), nullptr);
  EXPECT_EQ(seam.PlayerTeamHeroes(), std::vector<std::shared_ptr<Hero>>{hero->GetHero()});
  manager->SetCurrentBattleType(BattleTypes::PVE);
  EXPECT_TRUE(seam.IsClientBattle());
  EXPECT_EQ(seam.OwnedHeroOfCharacter(12345), nullptr) << "the player owns no such hero";
}

}  // namespace
}  // namespace flow_test

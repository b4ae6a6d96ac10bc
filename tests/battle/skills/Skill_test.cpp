// The skill's cool-down clock: level scaling, cycles and charges, moving the
// clock, story mode, the crusade's stored cool-downs, the server reconnect, the
// interrupt counter and what a ready skill does to its caster.
#include "SkillTestSupport.h"

#include "net/data/DataCenterManager.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"

#include <gtest/gtest.h>

namespace {

using namespace ZarnGamePlay;
using namespace skills_test;
using records_test::FloatRows;
using records_test::Floats;
using records_test::IntRows;

// Both times are in seconds: cd is the regular cycle, init the one before the first use.
// releaseCount is how many charges the skill can hold.
Json Row(int id, double cd, double init, int releaseCount = 1) {
  return Json{{"id", id}, {"cdTime", cd}, {"initTime", init}, {"releaseCount", releaseCount}};
}

class SkillClock : public SkillTest {
protected:
  // A skill prepared for a battle with caster 1, its initial cycle started.
  std::shared_ptr<Skill> Started(int id) {
    auto skill = Make(id);
    // Preparation must come before the cycle starts, because a skill that is not prepared for a
    // battle does not join the frame hook and would stay frozen.
    skill->InitSkillData(1);
    skill->SetToCDState(true);
    return skill;
  }
};

// Each level above 1 takes the grow rate off: at level 3 the regular cool-down is 10 - 0.5 * 2 = 9
// and the initial one 4 - 0.25 * 2 = 3.5. Level 0 counts as level 1 and does not lengthen the
// cool-down to 10.5. A new skill's CurrentCD is the initial one.
TEST_F(SkillClock, LevelScalesBothCoolDowns) {
  Json row = Row(1, 10, 4);
  row["cdTimeGrowRate"] = 0.5;
  row["initTimeGrowRate"] = 0.25;
  LoadSkills({row});
  struct Case {
    int level;
    float cd, init;
  };
  for (const Case c : {Case{1, 10, 4}, Case{3, 9, 3.5f}, Case{0, 10, 4}}) {
    auto skill = Make(1, c.level);
    EXPECT_FLOAT_EQ(skill->SkillCD, c.cd) << "level " << c.level;
    EXPECT_FLOAT_EQ(skill->SkillInitCD, c.init) << "level " << c.level;
    EXPECT_FLOAT_EQ(skill->CurrentCD, c.init) << "level " << c.level;
  }
}

TEST_F(SkillClock, InitialCycleRunsFramesAndMakesReadyOnce) {
  LoadSkills({Row(1, 10, 2)});
  owner->cdPercent = 0.5f;  // 2 s initial cool-down becomes 1 s
  AddCaster(1);
  auto skill = Started(1);
  auto events = TakeEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "cd");
  EXPECT_TRUE(events[0].isInitCD);
  EXPECT_FLOAT_EQ(events[0].leftCDTime, 1.0f);
  EXPECT_EQ(events[0].actorId, 1);
  EXPECT_TRUE(skill->IsOnFrameHook());

  // The first frame leaves 1 - 0.6 = 0.4 s. The second brings the sum to 1.2 s, past the cycle's
  // end, so the skill gains its charge and leaves the hook.
  Frame(0.6f);
  EXPECT_FALSE(skill->IsReady);
  EXPECT_NEAR(skill->LeftCD, 0.4f, 1e-5);
  Frame(0.6f);
  EXPECT_TRUE(skill->IsReady);
  EXPECT_EQ(skill->ReleaseCount, 1);
  EXPECT_FALSE(skill->IsOnFrameHook());
  events = TakeEvents();
  // One event for two frames: running frames post nothing until the skill turns ready.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "ready");
}

// The hook is kept as long as a charge is missing, even when the skill is ready. CurrentCD changes
// from the initial 2 s to the regular 4 s once the first cycle ends.
TEST_F(SkillClock, TwoChargesCoolOneAfterTheOther) {
  LoadSkills({Row(1, 4, 2, 2)});
  AddCaster(1);
  auto skill = Started(1);
  Frame(2.0f);  // initial cycle over: one charge, the second cools at once
  EXPECT_TRUE(skill->IsReady);
  EXPECT_EQ(skill->ReleaseCount, 1);
  EXPECT_TRUE(skill->IsOnFrameHook());
  EXPECT_FLOAT_EQ(skill->CurrentCD, 4.0f);

  Frame(1.0f);  // the second charge has cooled 1 s; a release keeps that timer
  TakeEvents();
  // The release spends the one charge but leaves the cooling one alone: the timer stays at 1 s, so
  // 4 - 1 = 3 s are left. Resetting it would cost the player the second already cooled.
  skill->SetToCDState(false);
  EXPECT_EQ(skill->ReleaseCount, 0);
  EXPECT_FALSE(skill->IsReady);
  EXPECT_FLOAT_EQ(skill->CDTimer(), 1.0f);
  EXPECT_FLOAT_EQ(skill->LeftCD, 3.0f);

  // These 3 s complete the cycle and give charge 1 of 2, so the next cycle starts at once. Another
  // 4 s fill the skill, which then leaves the hook with its timer at 0.
  Frame(3.0f);
  EXPECT_EQ(skill->ReleaseCount, 1);
  EXPECT_TRUE(skill->IsOnFrameHook());
  Frame(4.0f);
  EXPECT_EQ(skill->ReleaseCount, 2);
  EXPECT_FALSE(skill->IsOnFrameHook());
  EXPECT_FLOAT_EQ(skill->CDTimer(), 0.0f);
}

// With a single charge nothing is cooling while the skill is ready, so a release starts a full
// cycle from 0, unlike the two-charge case, where the running timer is kept.
TEST_F(SkillClock, ReleaseOfOneChargeSkillRestartsTheTimer) {
  LoadSkills({Row(1, 5, 1)});
  AddCaster(1);
  auto skill = Started(1);
  Frame(1.0f);
  ASSERT_TRUE(skill->IsReady);
  skill->SetToCDState(false);
  EXPECT_FLOAT_EQ(skill->CDTimer(), 0.0f);
  EXPECT_FLOAT_EQ(skill->LeftCD, 5.0f);
  EXPECT_EQ(skill->ReleaseCount, 0);
  // A second release without a charge does not take the count below 0.
  skill->SetToCDState(false);
  EXPECT_EQ(skill->ReleaseCount, 0);
}

// With a cool-down of 0 the release itself makes the skill ready again. No frame is needed, no
// "cd" event is posted and the hook is not joined.
TEST_F(SkillClock, ReleaseWithoutCoolDownIsReadyAtOnce) {
  LoadSkills({Row(1, 0, 0)});
  AddCaster(1);
  auto skill = Started(1);
  TakeEvents();
  skill->SetToCDState(false);
  auto events = TakeEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "ready");
  EXPECT_TRUE(skill->IsReady);
  EXPECT_FALSE(skill->IsOnFrameHook());
}

// Type 2 moves the clock by a share of the cycle: 0.5 * 10 = 5 s, leaving 5. Type 1 moves it by
// seconds, so 3 leaves 7, and -2 leaves 12, more than a whole cycle.
TEST_F(SkillClock, ChangeLeftCoolDownMovesTheClock) {
  LoadSkills({Row(1, 10, 10)});
  AddCaster(1);
  struct Case {
    const char* name;
    int valueType;
    float value;
    float leftAfter;
  };
  for (const Case c : {Case{"2: a share of the cycle forward", 2, 0.5f, 5.0f}, Case{"1: seconds forward", 1, 3, 7},
                       Case{"1: seconds back", 1, -2, 12}, Case{"other types move nothing", 7, 3, 10}}) {
    auto skill = Started(1);
    TakeEvents();
    skill->ChangeSkillLeftCD(c.valueType, c.value);
    EXPECT_FLOAT_EQ(skill->LeftCD, c.leftAfter) << c.name;
    auto events = TakeEvents();
    // An event is posted even for a type that moves nothing, and it is not marked as initial
    // although the first cycle is still running.
    ASSERT_EQ(events.size(), 1u) << c.name;
    EXPECT_FALSE(events[0].isInitCD) << c.name;
    EXPECT_FALSE(skill->IsReady) << c.name;  // readiness waits for the next frame
  }
  auto skill = Started(1);
  // Moving 11 s in a 10 s cycle overshoots the end. The change itself does not grant the charge;
  // the next frame does, however short it is.
  skill->ChangeSkillLeftCD(1, 11);
  Frame(0.01f);
  EXPECT_TRUE(skill->IsReady);
}

// A skill holding all its charges has no cycle to move. Without this rule the change of -2 would
// put a ready skill back on a 2 s cool-down and back on the hook.
TEST_F(SkillClock, FullReadySkillIgnoresClockChangesEitherWay) {
  LoadSkills({Row(1, 10, 1)});
  AddCaster(1);
  auto skill = Started(1);
  Frame(1.0f);
  ASSERT_TRUE(skill->IsReady);
  TakeEvents();
  skill->ChangeSkillLeftCD(1, 2);
  skill->ChangeSkillLeftCD(1, -2);
  EXPECT_TRUE(TakeEvents().empty());
  EXPECT_FLOAT_EQ(skill->CDTimer(), 0.0f);
  EXPECT_FALSE(skill->IsOnFrameHook());
}

// In story mode a frame adds no time, so 4 s are still left after a 5 s frame. ChangeSkillLeftCD
// still works and takes the timer to the end, and the next frame makes the skill ready although
// story mode is still on: only the passing of time is frozen, not the check for the end.
TEST_F(SkillClock, StoryModeFreezesTheClockButNotAMovedOne) {
  LoadSkills({Row(1, 10, 4)});
  AddCaster(1);
  auto skill = Started(1);
  battle->storyMode = true;
  Frame(5.0f);
  EXPECT_FALSE(skill->IsReady);
  EXPECT_FLOAT_EQ(skill->LeftCD, 4.0f);
  skill->ChangeSkillLeftCD(1, 4);
  Frame(5.0f);
  EXPECT_TRUE(skill->IsReady);
}

// Stored values are hundredths of a second still to cool, so 350 means 3.5 s. They apply to the
// regular cycle of 8 * 0.5 = 4 s, which puts the timer at 4 - 3.5 = 0.5. Where no stored value is
// found, the first cycle is the initial one, 20 * 0.5 = 10 s.
TEST_F(SkillClock, CrusadeStoredCoolDownStartsTheFirstCycle) {
  LoadSkills({Row(1, 8, 20)});
  owner->cdPercent = 0.5f;  // the regular cycle is 4 s
  owner->instanceId = 77;
  owner->crusadeIndex = 3;
  battle->crusadeGrid = 12;
  battle->module = BattleModules::PVE_Crusade_Hero;
  AddCaster(1);
  auto& data = DataCenterManager::GetInstance();
  // Three paths for three kinds of owner: a player's hero is found by instance id 77, an enemy by
  // grid 12 and crusade index 3, and a team soul by the skill id under artifactInfo. The different
  // values show which path was read.
  data.UpdateUserDataByKey("crusadeData&&herosInfo&&77&&skills&&1", zarn::io::Json(350));
  data.UpdateUserDataByKey("crusadeData&&sceneInfo&&12&&data&&enemyInfo&&3&&skills&&1", zarn::io::Json(150));
  data.UpdateUserDataByKey("crusadeData&&artifactInfo&&1&&cd", zarn::io::Json(50));
  struct Case {
    const char* name;
    BattleSide side;
    bool teamSoul;
    BattleModules module;
    float currentCD, left;
  };
  const Case cases[] = {
      {"player hero", BattleSide::Player, false, BattleModules::PVE_Crusade_Hero, 4, 3.5f},
      {"enemy by grid and index", BattleSide::Enemy, false, BattleModules::PVE_Crusade_Monster, 4, 1.5f},
      {"team soul by artifact skill", BattleSide::Player, true, BattleModules::PVE_Crusade_Hero, 4, 0.5f},
      {"any side: no path, the initial cool-down", BattleSide::AllSide, false, BattleModules::PVE_Crusade_Hero, 10, 10},
      {"outside the crusade the store is not read", BattleSide::Player, false, BattleModules::None, 10, 10},
  };
  for (const Case& c : cases) {
    owner->side = c.side;
    owner->teamSoul = c.teamSoul;
    battle->module = c.module;
    // A new skill for each case, because the stored value is read when the first cycle starts.
    auto skill = Started(1);
    EXPECT_FLOAT_EQ(skill->CurrentCD, c.currentCD) << c.name;
    EXPECT_FLOAT_EQ(skill->LeftCD, c.left) << c.name;
  }
  // A node that is missing falls back to the initial cool-down too.
  owner->side = BattleSide::Player;
  owner->teamSoul = false;
  owner->instanceId = 78;
  EXPECT_FLOAT_EQ(Started(1)->LeftCD, 10.0f);
  // The data centre is a singleton, so the crusade data is emptied here to keep it out of later
  // tests.
  data.UpdateUserDataByKey("crusadeData", zarn::io::Json::object());
}

// The server sends the time left in milliseconds. 4000 is longer than the initial 3 s, so it must
// belong to a regular cycle and the timer becomes 12 - 4 = 8. 2000 fits into the initial cycle, so
// CurrentCD stays 3 and the timer becomes 3 - 2 = 1.
TEST_F(SkillClock, ServerReconnectSetsTheClockForTheNextCycle) {
  LoadSkills({Row(1, 24, 6)});
  owner->cdPercent = 0.5f;  // initial 3 s, regular 12 s
  AddCaster(1);
  struct Case {
    float leftMs, currentCD, timer;
  };
  for (const Case c : {Case{4000, 12, 8}, Case{2000, 3, 1}}) {
    auto skill = Make(1);
    skill->InitSkillData(1);
    // This has to come between preparation and the first SetToCDState, which is why Started is not
    // used here.
    skill->SetServerBattleCDTimer(c.leftMs);
    EXPECT_FLOAT_EQ(skill->CurrentCD, c.currentCD) << c.leftMs;
    EXPECT_FLOAT_EQ(skill->CDTimer(), c.timer) << c.leftMs;
    TakeEvents();
    // The cycle takes over the timer set from the server where it would otherwise start at 0, and
    // its event is not marked as initial although true is passed. This holds once: the next call
    // starts from 0 again.
    skill->SetToCDState(true);
    EXPECT_FLOAT_EQ(skill->CDTimer(), c.timer) << c.leftMs;
    auto events = TakeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_FALSE(events[0].isInitCD);
    EXPECT_FLOAT_EQ(events[0].leftCDTime, c.leftMs / 1000) << c.leftMs;
    // The cycle after it is an ordinary one.
    skill->SetToCDState(true);
    EXPECT_FLOAT_EQ(skill->CDTimer(), 0.0f);
  }
}

// A canBeInterrupt of 2 gives a counter that goes 2, 1, 0 and then stays at 0; the skill can be
// interrupted once it reaches 0. The third call still posts its event though the count no longer
// changes. With canBeInterrupt 1 the count ends at 0 too, but no event is posted.
TEST_F(SkillClock, InterruptCounterAndItsEvent) {
  Json tough = Row(1, 5, 5);
  tough["canBeInterrupt"] = 2;
  Json frail = Row(2, 5, 5);
  frail["canBeInterrupt"] = 1;
  LoadSkills({tough, frail});
  auto toughSkill = Make(1);
  auto frailSkill = Make(2);
  TakeEvents();
  toughSkill->AddInterruptCount(-1);
  EXPECT_EQ(toughSkill->InterruptCount, 1);
  EXPECT_FALSE(toughSkill->CanbeInterruptByInterruptCount());
  toughSkill->AddInterruptCount(-1);
  toughSkill->AddInterruptCount(-1);
  EXPECT_EQ(toughSkill->InterruptCount, 0);
  EXPECT_TRUE(toughSkill->CanbeInterruptByInterruptCount());
  EXPECT_EQ(TakeEvents().size(), 3u);
  frailSkill->AddInterruptCount(-1);
  frailSkill->AddInterruptCount(-1);
  EXPECT_EQ(frailSkill->InterruptCount, 0);
  EXPECT_TRUE(TakeEvents().empty());
  toughSkill->ResetInterruptCount();
  EXPECT_EQ(toughSkill->InterruptCount, 2);
}

// With 3 charges at most, 5 is cut to 3 and -4 is raised to 0. Any count above 0 makes the skill
// ready and posts one event.
TEST_F(SkillClock, SetReleaseCountClampsAndAnnounces) {
  LoadSkills({Row(1, 5, 5, 3)});
  auto skill = Make(1);
  TakeEvents();
  struct Case {
    int value, count;
    bool ready;
  };
  for (const Case c : {Case{5, 3, true}, Case{2, 2, true}, Case{-4, 0, false}}) {
    // Reset before each case, so that a true afterwards comes from this call and not from the case
    // before.
    skill->IsReady = false;
    skill->SetReleaseCount(c.value);
    EXPECT_EQ(skill->ReleaseCount, c.count) << c.value;
    EXPECT_EQ(skill->IsReady, c.ready) << c.value;
    EXPECT_EQ(TakeEvents().size(), c.ready ? 1u : 0u) << c.value;
  }
}

// Becoming ready makes the skill take over at once. The whole list is compared because the order
// counts: the running attack is stopped before the new skill is set, and the effects come last. Of
// the row {1, 501, 502} just 501 and 502 are handed on as effects, and ExpediteSpeed is taken from
// the caster's attack speed of 1.5.
TEST_F(SkillClock, ReadyImmediatePassiveTakesOverTheCaster) {
  Json row = Row(1, 3, 1);
  row["releaseType"] = static_cast<int>(SkillReleaseTypes::ImmediatePassiveSkill);
  row["specialEffect"] = IntRows({{1, 501, 502}});
  LoadSkills({row});
  auto caster = AddCaster(1);
  auto skill = Started(1);
  Frame(1.0f);
  EXPECT_EQ(caster->calls,
            (std::vector<std::string>{"stop", "current", "castCount 1", "findTarget", "effects 501 502"}));
  EXPECT_EQ(caster->currentSkill, skill);
  EXPECT_FLOAT_EQ(skill->ExpediteSpeed, 1.5f);

  // A caster that cannot cast keeps its skill; outside a client battle no effects start.
  caster->calls.clear();
  caster->canNotCast = true;
  battle->clientBattle = false;
  skill->SetToCDState(false);
  // The regular 3 s pass and the skill still becomes ready; what is skipped is everything it would
  // do to its caster.
  Frame(3.0f);
  EXPECT_TRUE(skill->IsReady);
  EXPECT_TRUE(caster->calls.empty());
}

// The trigger belongs to the release, SetToCDState(false). Starting the initial cycle with true
// leaves the guide list empty.
TEST_F(SkillClock, ReleaseHandsTheGuideTriggerToTheScripts) {
  Json row = Row(1, 3, 1);
  row["triggerGuide"] = Floats({4, 2});
  LoadSkills({row});
  AddCaster(1);
  auto skill = Started(1);
  EXPECT_TRUE(battle->guides.empty());
  skill->SetToCDState(false);
  ASSERT_EQ(battle->guides.size(), 1u);
  EXPECT_EQ(battle->guides[0], (std::vector<float>{4, 2}));
}

// The calls are recorded on the skill's own caster, which sends one buff to each target in list
// order. Skill 2 has no startEffect, so its caster sends nothing.
TEST_F(SkillClock, StartEffectsGoToEachTargetInOrder) {
  Json row = Row(1, 3, 1);
  row["startEffect"] = IntRows({{9}});
  LoadSkills({row, Row(2, 3, 1)});
  auto caster = AddCaster(1);
  auto a = AddCaster(5);
  auto b = AddCaster(6);
  auto skill = Started(1);
  skill->SendStartSkillEffect({a, b});
  EXPECT_EQ(caster->calls, (std::vector<std::string>{"start buff on 5", "start buff on 6"}));
  caster->calls.clear();
  Started(2)->SendStartSkillEffect({a});
  EXPECT_TRUE(caster->calls.empty());
}

// Quitting takes the skill off the hook and drops its caster, but the second already cooled stays
// on the timer. A later frame of 10 s then has no effect, though it would have ended the 5 s
// cycle.
TEST_F(SkillClock, BattleModeQuitLeavesTheHookAndKeepsTheClock) {
  LoadSkills({Row(1, 10, 5)});
  AddCaster(1);
  auto skill = Started(1);
  Frame(1.0f);
  ZarnNotification::NotificationCenter::GetInstance().PostNotification(ZarnNotification::Events::BATTLE_MODE_QUIT);
  EXPECT_FALSE(skill->IsOnFrameHook());
  EXPECT_FALSE(skill->IsPreparedForBattle());
  EXPECT_EQ(skill->Caster(), nullptr);
  EXPECT_FLOAT_EQ(skill->CDTimer(), 1.0f);
  Frame(10.0f);
  EXPECT_FALSE(skill->IsReady);
  // Cooling outside a battle never joins the hook.
  skill->SetToCDState(true);
  EXPECT_FALSE(skill->IsOnFrameHook());
}

// InitSkillData alone passes the duration to the owner; no cycle has to start and no caster has to
// exist.
TEST_F(SkillClock, JobSkillPreparationSetsTheHeroActionDuration) {
  Json row = Row(1, 1, 1);
  row["releaseType"] = static_cast<int>(SkillReleaseTypes::JobSkill);
  row["actionDuration"] = 0.8;
  LoadSkills({row});
  Make(1)->InitSkillData(1);
  EXPECT_FLOAT_EQ(owner->jobSkillActionDuration, 0.8f);
}

// By star level, a skill is unlocked when the hero's star reaches the threshold, and by the next
// star when star + 1 does: with 2 stars a threshold of 3 opens next and 4 does not. The equipment
// rows do the same from level 0 with thresholds 0, 1 and 2. None ignores the threshold, even 9.
TEST_F(SkillClock, UnlockRulesByKind) {
  LoadSkills({Row(1, 1, 1)});
  auto skill = Make(1);
  struct Case {
    Skill::UnlockTypes type;
    int unlockStar, heroStar;
    bool unlocked, byNextStar;
  };
  const Case cases[] = {
      {Skill::UnlockTypes::HeroStarLevel, 3, 2, false, true},
      {Skill::UnlockTypes::HeroStarLevel, 3, 3, true, true},
      {Skill::UnlockTypes::HeroStarLevel, 4, 2, false, false},
      {Skill::UnlockTypes::ExclusiveEquipment, 0, 0, true, true},
      {Skill::UnlockTypes::ExclusiveEquipment, 1, 0, false, true},
      {Skill::UnlockTypes::ExclusiveEquipment, 2, 0, false, false},
      {Skill::UnlockTypes::None, 9, 0, true, true},
  };
  for (const Case& c : cases) {
    skill->UnlockType = c.type;
    skill->UnlockStarLevel = c.unlockStar;
    owner->starLevel = c.heroStar;
    EXPECT_EQ(skill->IsUnlock(), c.unlocked) << static_cast<int>(c.type) << " " << c.unlockStar;
    EXPECT_EQ(skill->IsUnlockByNextStarLeve(), c.byNextStar) << static_cast<int>(c.type) << " " << c.unlockStar;
  }
}

// Points are the first number of the mod plus the second for each level above 1: 100 + 10 * (3 -
// 1) = 120. Without a mod both results are 0.
TEST_F(SkillClock, BattlePointsFromTheSlotMod) {
  LoadSkills({Row(1, 1, 1)});
  auto skill = Make(1, 3);
  EXPECT_EQ(skill->BattlePoint(), 0);
  EXPECT_EQ(skill->BattleFuturePoint(), 0);
  skill->SkillMod = std::vector<float>{100, 10};
  EXPECT_FLOAT_EQ(skill->BattlePoint(), 120);
  EXPECT_FLOAT_EQ(skill->BattleFuturePoint(), 120);
  // The next level comes with the next star for an unlocked skill.
  skill->LevelByStar = {{4, 5}};
  owner->starLevel = 4;
  EXPECT_FLOAT_EQ(skill->BattleFuturePoint(), 120);
  // The owner has 4 stars, so the next star is 5 and brings level 4: 100 + 10 * 3 = 130. Until the
  // owner reports skill 1 as unlocked, the future value stays at the present 120.
  owner->unlocked = {1};
  EXPECT_FLOAT_EQ(skill->BattleFuturePoint(), 130);
}

// The first number of each skillMod row is matched with the skill's posType and the rest becomes
// the mod, so slot 1 at quality 2 yields {100, 10}.
TEST_F(SkillClock, TheSlotModComesFromTheHerosQualityForTheSkillsSlot) {
  Json big = Row(1, 1, 1);
  big["posType"] = 1;
  LoadSkills({big}, {{"hero_quality", Json::array({Json{{"id", 2}, {"skillMod", FloatRows({{1, 100, 10}, {2, 7, 7}})}},
                                                  Json{{"id", 3}, {"skillMod", FloatRows({{2, 5, 5}})}}})}});
  auto skill = Make(1);
  // A value that no table row contains, so a lookup that finds nothing is seen to leave the old
  // mod in place and not clear it.
  const std::optional<std::vector<float>> kept = std::vector<float>{1, 1};
  struct Case {
    const char* name;
    int quality;
    std::optional<std::vector<float>> mod;
  };
  for (const Case& c : {Case{"the slot's entry", 2, std::vector<float>{100, 10}}, Case{"no entry for the slot", 3, kept},
                        Case{"quality 0", 0, kept}}) {
    skill->SkillMod = kept;
    skill->SetSkillMod(c.quality);
    EXPECT_EQ(skill->SkillMod, c.mod) << c.name;
  }
  owner->quality = 2;
  skill->SkillMod.reset();
  // Make already set this owner while its quality was 0, so it is set again for quality 2 to be
  // looked up.
  skill->SetOwner(owner);
  EXPECT_EQ(skill->SkillMod, (std::optional<std::vector<float>>{{100, 10}})) << "the owner's quality, when the owner is set";
}

}  // namespace

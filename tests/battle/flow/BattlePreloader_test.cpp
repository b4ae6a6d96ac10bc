// Battle resource preloading: the join of the three groups, counting of the
// pool's answers (at once or later, failures included), the deadline, the
// common templates and the avatars' instantiation count.
#include "FlowFixture.h"

#include "battle/actors/SkillBehaviour.h"
#include "battle/actors/SkillTimePoint.h"
#include "battle/actors/warheads/AttackBehaviour.h"
#include "battle/actors/warheads/AttackEvent.h"
#include "battle/flow/BattlePreloader.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace flow_test {
namespace {

using Mode = AssetBundleManagement::AssetUnloadMode;

// Answers every load at once (sync) or when Flush runs (async); paths listed in
// `failing` answer with a failure (null).
struct FakeAssets : BattlePreloadAssets {
  // Chooses between answering inside the request and waiting for Flush. The preloader must count
  // correctly in both, so many tests run twice.
  bool sync = true;
  // Answers held back in async mode, in the order of the requests.
  std::vector<std::function<void()>> pending;
  std::set<std::string> failing;
  // An id missing from this map or the next stands for an entry without a record.
  std::map<int, AvatarPreloadPaths> avatars;
  std::map<int, SkillPreloadPaths> skills;
  std::vector<std::string> templates;  // "path xcount"
  std::vector<std::string> special;    // "path mode count"
  std::vector<std::string> dependencies;
  std::vector<int> audio;
  // Handed out by every successful load, so a test that needs to tell two copies apart has to swap
  // it in between.
  zarn::engine::SceneObject* copy = nullptr;

  void Answer(std::function<void()> answer) {
    if (sync) {
      answer();
    } else {
      pending.push_back(std::move(answer));
    }
  }
  // Takes the list out before running it. An answer may cause a new request, which then lands in
  // the emptied list and waits for the next Flush instead of changing the one being walked.
  void Flush() {
    auto now = std::move(pending);
    pending.clear();
    for (auto& answer : now) answer();
  }
  void PreloadTemplate(const std::string& path, int count, Loaded done, UnloadMode) override {
    templates.push_back(path + " x" + std::to_string(count));
    // Whether the load fails is settled at the request, but the copy is read when the answer runs.
    const bool fails = failing.contains(path);
    Answer([this, done, fails] { done(fails ? nullptr : copy); });
  }
  void PreloadSpecialTemplate(const std::string& path, UnloadMode mode, int count) override {
    special.push_back(path + " " + std::to_string(static_cast<int>(mode)) + " " + std::to_string(count));
  }
  void PreloadAudio(int id) override { audio.push_back(id); }
  void InstantiateTemplate(const std::string& path, Loaded done) override {
    // Recorded without a count, unlike a preload, so the two kinds of request can be told apart in
    // the list.
    templates.push_back(path);
    const bool fails = failing.contains(path);
    Answer([this, done, fails] { done(fails ? nullptr : copy); });
  }
  int TopUpTemplate(const std::string& path, int idleCount) override {
    // Stores the last wish for a path and reports all copies as made. A path asked for twice would
    // show the second number, not the sum.
    toppedUp[path] = idleCount;
    return idleCount;
  }
  std::map<std::string, int> toppedUp;
  void PreloadBehaviourDependency(int skillId, zarn::engine::SceneObject&, bool bullets) override {
    dependencies.push_back(std::to_string(skillId) + (bullets ? " with projectiles" : " without"));
  }
  std::optional<AvatarPreloadPaths> AvatarPaths(int id, int) override {
    auto found = avatars.find(id);
    return found == avatars.end() ? std::nullopt : std::optional(found->second);
  }
  std::optional<SkillPreloadPaths> SkillPaths(int id, int) override {
    auto found = skills.find(id);
    return found == skills.end() ? std::nullopt : std::optional(found->second);
  }
};

class BattlePreloaderTest : public FlowTest {
protected:
  void SetUp() override {
    FlowTest::SetUp();
    assets->copy = &zarn::engine::SceneObject::Create("pooled copy");
    // The first hook sets up the field, the second receives the names of the groups still awaited
    // when the deadline passes.
    preloader.SetHooks({[this] { ++setUps; }, [this](const std::string& waiting) { failures.push_back(waiting); }});
    preloader.Begin(60);
  }
  // Runs with whatever the two maps hold at the time of the call, so a test fills them first.
  void Preload() { preloader.HandlePrepareResourcesCallBack(avatarData, skillData, "level_7"); }

  // This and the clock are declared before the preloader because its initializer uses both, and
  // members are built in the order of declaration.
  std::shared_ptr<FakeAssets> assets = std::make_shared<FakeAssets>();
  // Time as the preloader sees it, in seconds; it moves when a test sets it.
  double now = 0;
  BattlePreloader preloader{assets, [this] { return now; }};
  // From the id of an avatar or skill to its wanted numbers; the first is the one the tests vary,
  // units for an avatar and casters for a skill.
  BattlePreloader::PreloadMap avatarData, skillData;
  int setUps = 0;
  std::vector<std::string> failures;
};

TEST_F(BattlePreloaderTest, TheFieldIsSetUpOnceWhetherThePoolAnswersAtOnceOrLater) {
  // An avatar's entry holds its templates and then an audio id, 501 for the first and 0, meaning
  // none, for the second.
  assets->avatars = {{1, {{"hero_a", "birth_a"}, 501, 0}}, {2, {{"hero_b"}, 0, 0}}};
  // Skill 10 has two behaviours, a resource and a summon with three copies. Skill 11 has a record
  // with nothing to load and must still count as done, or its group would never complete.
  assets->skills = {{10, {{"behaviour_1", "behaviour_2"}, {"res_1"}, {{"summon_1", 3}}, {}}},
                    {11, {{}, {}, {}, {}}}};
  avatarData = {{1, {2, 0, 0}}, {2, {1, 0, 0}}};
  skillData = {{10, {1, 0, 0}}, {11, {1, 0, 0}}};
  for (bool sync : {true, false}) {
    SCOPED_TRACE(sync ? "sync" : "async");
    assets->sync = sync;
    setUps = 0;
    preloader.Begin(60);
    Preload();
    if (!sync) {
      EXPECT_EQ(setUps, 0) << "nothing is in before the pool answers";
      // A single Flush is enough: loading a behaviour's dependencies asks for no further answer
      // that the join would wait for.
      assets->Flush();
    }
    EXPECT_EQ(setUps, 1);
    EXPECT_TRUE(preloader.AvatarWasLoaded() && preloader.SkillWasLoaded() && preloader.BattleEditorLoaded());
    EXPECT_EQ(preloader.BattleEditorGameObj(), assets->copy);
    preloader.CheckPreloadState();
    EXPECT_EQ(setUps, 1) << "a later join does not set the field up again";
  }
  // The list runs over both passes, so its front comes from the sync pass and its back from the
  // async one. The x2 is the count given for avatar 1.
  EXPECT_EQ(assets->templates.front(), "hero_a x2");
  EXPECT_EQ(assets->templates.back(), "ZarnTemplates/BattleLevel/level_7");
  // Four entries for two passes. Loading the projectiles once per skill is enough, since its
  // behaviours share them.
  EXPECT_EQ(assets->dependencies, (Calls{"10 with projectiles", "10 without", "10 with projectiles", "10 without"}))
      << "only the first behaviour template loads the projectiles";
  EXPECT_EQ(assets->audio, (std::vector<int>{501, 501})) << "audio ids of 0 are not loaded";
}

TEST_F(BattlePreloaderTest, TheBattleStartTopsThePoolUpToWhatTheLevelsUnitsAndSkillsCanHaveOut) {
  // Both characters share death_fx and both skills share shoot, so their wants add up: 7 + 3 = 10
  // and 6 + 2 = 8. The summon wants its own 3, not 3 for each of the six casters.
  assets->avatars = {{1, {{"hero_a", "death_fx"}, 0, 0}}, {2, {{"hero_b", "death_fx"}, 0, 0}}};
  assets->skills = {{10, {{"shoot", "aim"}, {"res_1"}, {{"summon_1", 3}}, {}}}, {11, {{"shoot"}, {}, {}, {}}}};
  avatarData = {{1, {7, 0, 0}}, {2, {3, 0, 0}}};
  skillData = {{10, {6, 0, 0}}, {11, {2, 0, 0}}};
  Preload();
  EXPECT_TRUE(assets->toppedUp.empty()) << "preloading alone stays within the pool's cap";
  // Runs after Preload, which collects the wants, and asks for idle copies path by path. The
  // auxiliary circle, status bar, monster numbers and death effect are wanted once per planned
  // unit, 7 + 3 = 10.
  preloader.TopUpPools();
  const std::map<std::string, int>& up = assets->toppedUp;
  // Per unit of its character, per caster of its skill (added up over the
  // characters and skills sharing it), per summon of the skill.
  for (const auto& [path, copies] : std::vector<std::pair<std::string, int>>{
           {"hero_a", 7}, {"hero_b", 3}, {"death_fx", 10}, {"shoot", 8}, {"aim", 6}, {"res_1", 6}, {"summon_1", 3},
           {"ZarnTemplates/Auxiliary/lock_target_circle", 10}, {"ZarnTemplates/UI/BattleUI/HeroStatusBar", 10},
           {"ZarnTemplates/UI/NumbersFloating/MonsterNumbersFloating", 10},
           {"ZarnTemplates/AvatarPerformance/Monster/Fx_Skill_Die_Orange", 10}}) {
    SCOPED_TRACE(path);
    ASSERT_TRUE(up.contains(path));
    EXPECT_EQ(up.at(path), copies);
  }
  EXPECT_FALSE(up.contains("ZarnTemplates/UI/NumbersFloating/BossNumbersFloating")) << "one boss panel, as preloaded";
  EXPECT_FALSE(up.contains("ZarnTemplates/BattleLevel/level_7")) << "the level's one editor copy is no pool's";
  EXPECT_EQ(preloader.UnitsPlanned(), 10u) << "the units of every character, all waves together";

  // Emptied so that what follows can come from the new run alone; Begin has to drop both the wants
  // and the unit count.
  assets->toppedUp.clear();
  preloader.Begin(60);
  preloader.TopUpPools();
  EXPECT_TRUE(assets->toppedUp.empty()) << "a new run forgets the last level's wants";
  EXPECT_EQ(preloader.UnitsPlanned(), 0u) << "and its units";
}

TEST_F(BattlePreloaderTest, AReplayMakesTheBattleEditorCopyAgainAndALevelWithoutOneMakesNone) {
  const std::string level = "ZarnTemplates/BattleLevel/level_7";
  Preload();
  // A handle, not a pointer: it turns null once the object is destroyed, which the last check of
  // this part reads.
  zarn::engine::Handle<zarn::engine::SceneObject> first(preloader.BattleEditorGameObj());
  ASSERT_TRUE(first.Get());
  // Makes the next load return another object, so that the new editor copy can be recognised.
  assets->copy = &zarn::engine::SceneObject::Create("second copy");
  preloader.ReinstantiateBattleEditor();
  EXPECT_FALSE(first->ActiveSelf()) << "the old copy is deactivated and destroyed";
  EXPECT_EQ(preloader.BattleEditorGameObj(), assets->copy);
  // One request from the preload and one from the replay.
  EXPECT_EQ(std::count(assets->templates.begin(), assets->templates.end(), level), 2);
  // Destruction takes effect with the frame. Until then the old copy exists but is inactive, so it
  // takes no part in the new battle.
  engine->Frame(kDt);
  EXPECT_EQ(first.Get(), nullptr);

  // The third request is the preload that fails. With no template behind it, the replay asks for
  // nothing and the count stays at 3.
  assets->failing = {level};
  preloader.Begin(60);
  Preload();
  preloader.ReinstantiateBattleEditor();
  EXPECT_EQ(std::count(assets->templates.begin(), assets->templates.end(), level), 3) << "no template, nothing made again";
  EXPECT_EQ(preloader.BattleEditorGameObj(), nullptr);
}

TEST_F(BattlePreloaderTest, ALevelWithoutABattleEditorIdLoadsNoTemplateAndStillSetsUpTheField) {
  for (bool sync : {true, false}) {
    SCOPED_TRACE(sync ? "sync" : "async");
    assets->sync = sync;
    // Cleared in each pass, so the checks below speak for this pass alone.
    assets->templates.clear();
    setUps = 0;
    preloader.Begin(60);
    preloader.HandlePrepareResourcesCallBack(avatarData, skillData, "");
    // Nothing was requested, so there is nothing to answer: the editor group has to be complete
    // without it in async mode too.
    assets->Flush();
    EXPECT_TRUE(assets->templates.empty()) << assets->templates.front();
    EXPECT_TRUE(preloader.BattleEditorLoaded());
    EXPECT_EQ(preloader.BattleEditorGameObj(), nullptr);
    EXPECT_EQ(setUps, 1);
    preloader.ReinstantiateBattleEditor();
    EXPECT_TRUE(assets->templates.empty()) << "a replay makes no copy either";
  }
}

// The field must be set up exactly once in each case. A group waits for answers, not for
// successes, so a null load counts like a good one, and an empty group or an entry without a
// record is complete from the start. Otherwise one missing template would hold the battle until
// the deadline.
TEST_F(BattlePreloaderTest, EmptyGroupsFailuresAndRecordlessEntriesCompleteTheirGroup) {
  struct Case {
    const char* name;
    std::map<int, AvatarPreloadPaths> avatars;
    std::map<int, SkillPreloadPaths> skills;
    BattlePreloader::PreloadMap avatarData, skillData;
    // Paths whose load answers with null.
    std::set<std::string> failing;
  };
  const std::vector<Case> cases{
      {"no avatars and no skills", {}, {}, {}, {}, {}},
      {"heroes without skills", {{1, {{"hero_a"}, 0, 0}}}, {}, {{1, {1, 0, 0}}}, {}, {}},
      {"an avatar without templates", {{1, {{}, 0, 0}}}, {}, {{1, {1, 0, 0}}}, {}, {}},
      {"entries without records", {}, {}, {{1, {1, 0, 0}}}, {{9, {1, 0, 0}}}, {}},
      {"failed loads", {{1, {{"hero_a", "missing"}, 0, 0}}}, {{9, {{"missing"}, {"missing"}, {{"", 1}}, {}}}},
       {{1, {1, 0, 0}}}, {{9, {1, 0, 0}}}, {"missing"}},
  };
  for (const bool sync : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (sync ? " sync" : " async"));
      assets->sync = sync;
      assets->avatars = c.avatars;
      assets->skills = c.skills;
      assets->failing = c.failing;
      avatarData = c.avatarData;
      skillData = c.skillData;
      setUps = 0;
      preloader.Begin(60);
      Preload();
      // Does nothing in the sync pass, where the list of pending answers is empty.
      assets->Flush();
      EXPECT_EQ(setUps, 1);
    }
  }
}

TEST_F(BattlePreloaderTest, ASkillCompletesOnceWhateverAnswersFirst) {
  // No behaviours, two resources, one summon with two copies and one audio id.
  const SkillPreloadPaths paths{{}, {"res_1", "res_2"}, {{"summon_1", 2}}, {7}};
  for (bool sync : {true, false}) {
    assets->sync = sync;
    int calls = 0;
    // In sync mode the first resource answers before the second is even requested. A count that
    // grew with each request would reach its end there and run the callback early or more than
    // once.
    preloader.PreloadSkillResourcesByConfig(paths, 1, [&calls] { ++calls; }, Mode::Normal);
    assets->Flush();
    EXPECT_EQ(calls, 1) << (sync ? "sync" : "async");
    // No Flush follows: with nothing to wait for, the callback has to run inside the call, in
    // async mode as well.
    preloader.PreloadSkillBehaviours(3, SkillPreloadPaths{}, 1, [&calls] { ++calls; }, Mode::Normal);
    EXPECT_EQ(calls, 2) << "no behaviour template: at once";
  }
}

TEST_F(BattlePreloaderTest, FiveHundredEntriesCostOneRequestAndOneAnswerEach) {
  // Counting is per entry: the work grows with the entries, never with their square.
  for (int id = 1; id <= 500; ++id) {
    assets->avatars[id] = {{"hero_" + std::to_string(id)}, 0, 0};
    assets->skills[id] = {{"behaviour_" + std::to_string(id)}, {}, {}, {}};
    avatarData[id] = {1, 0, 0};
    skillData[id] = {1, 0, 0};
  }
  assets->sync = false;
  Preload();
  // 500 avatar templates, 500 behaviour templates and the level's editor make 1001. The skills
  // list no resources, so these add none.
  EXPECT_EQ(assets->templates.size(), 1001u);
  // All requests go out before the first answer; no group waits for another.
  EXPECT_EQ(assets->pending.size(), 1001u);
  assets->Flush();
  EXPECT_EQ(setUps, 1);
}

TEST_F(BattlePreloaderTest, APreloadPastItsDeadlineEndsOnceAndLateAnswersAreIgnored) {
  assets->sync = false;
  assets->avatars = {{1, {{"hero_a"}, 0, 0}}};
  avatarData = {{1, {1, 0, 0}}};
  Preload();
  // One second short of the deadline of 60, so nothing fails yet.
  now = 59;
  preloader.Tick();
  EXPECT_TRUE(failures.empty());
  now = 60;
  // Reaching the deadline is enough to fail. The second Tick shows that the failure is reported
  // once.
  preloader.Tick();
  preloader.Tick();
  EXPECT_EQ(failures, (std::vector<std::string>{"avatars, battle editor"})) << "no skills: that group is in";
  // The answers arrive after the failure; completing the groups now would start a battle that has
  // already been given up.
  assets->Flush();
  EXPECT_EQ(setUps, 0) << "a failed preload never sets the field up";

  // Answers of an earlier run do not count for the next one.
  preloader.Begin(60);
  Preload();
  // Keeps the answers of this run aside, to be delivered after the next Begin.
  auto stale = std::move(assets->pending);
  assets->pending.clear();
  preloader.Begin(60);
  // These would fill the avatar group if answers were merely counted. They have to be matched to
  // the run that asked, or a quick restart would set up the field with resources still on their
  // way.
  for (auto& answer : stale) answer();
  EXPECT_FALSE(preloader.AvatarWasLoaded());
  EXPECT_EQ(setUps, 0);
}

TEST_F(BattlePreloaderTest, OnlyTheBountyPreloadsTheDisappearAndFlashEffects) {
  preloader.PreloadSpecialBattleResources(BattleModules::PVE_Normal);
  // Checked with ASSERT because the lines below read entries, which would go out of range on a
  // short list. An entry reads as path, unload mode and count.
  ASSERT_EQ(assets->special.size(), 19u);
  EXPECT_EQ(assets->special.front(), "ZarnTemplates/Auxiliary/lock_target_circle 1 5");
  EXPECT_EQ(assets->special.back(), "ZarnTemplates/UI/NumbersFloating/MonsterNumbersFloating 1 1");
  assets->special.clear();
  preloader.PreloadSpecialBattleResources(BattleModules::MPVE_Bounty);
  ASSERT_EQ(assets->special.size(), 21u);
  // The bounty adds its two effects behind the 19 common entries, at indexes 19 and 20, with
  // unload mode 0 where the first and last common ones have 1.
  EXPECT_EQ(assets->special[19], "ZarnTemplates/Auxiliary/disappear_particle 0 5");
  EXPECT_EQ(assets->special[20], "ZarnTemplates/Auxiliary/flash_screen_particle 0 1");
}

TEST_F(BattlePreloaderTest, TheAvatarCallbackRunsOnceWhenTheCountIsReached) {
  int runs = 0;
  manager->Preload_Avatar_Count = 2;
  manager->RegisterAvatarLoadedCallBack([&runs] { ++runs; });
  // First of the two avatars expected: the callback waits for the second.
  manager->RefreshAvatarLoadedState();
  EXPECT_EQ(runs, 0);
  manager->RefreshAvatarLoadedState();
  manager->RefreshAvatarLoadedState();
  EXPECT_EQ(runs, 1) << "a refresh after the callback ran does nothing";

  manager->RegisterAvatarLoadedCallBack([&runs] { ++runs; });
  manager->DeRegisterAvatarLoadedCallBack();
  // Two refreshes, as many as ran the callback the first time, but it has been taken off before.
  manager->RefreshAvatarLoadedState();
  manager->RefreshAvatarLoadedState();
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace flow_test

namespace flow_test {
namespace {

// The coordinator's hero-show and dependency preloads, through the flow
// fixture's assets (which record every pool they fill).
class BehaviourPreloadTest : public FlowTest {
protected:
  void SetUp() override {
    FlowTest::SetUp();
    // Skill 5 has a target count of 3, the number behind the x3 in the expected calls. The tables
    // must be loaded before InitConfigData, which builds the config from them.
    records_test::LoadTables({{"skill_base", Json::array({Json{{"id", 5}, {"targetCount", 3}}})}, {"skill_effect", Json::array()},
                              {"buff_base", Json::array()}});
    StaticConfigManager::GetInstance().InitConfigData();
    // Turns on the recording of pool fills in calls, which the expectations below compare.
    assets->recordPools = true;
  }
  // A skill action template: particle "fx/sing" on its sing line, "fx/hit" on
  // its skill line, projectile "bullet" and warning "warn".
  static ZarnGamePlay::SkillBehaviour& Behaviour() {
    using zarn::engine::SceneObject;
    SceneObject& root = SceneObject::Create("action");
    auto* behaviour = root.AddComponent<ZarnGamePlay::SkillBehaviour>();
    behaviour->WarHeadTemplates = {"bullet"};
    behaviour->WarningTemplate = "warn";
    // Builds the same small tree twice: the line under the root, and under it a point carrying the
    // particle's event and the time point. The sing line comes first, and the expected calls keep
    // that order.
    for (auto [line, particle] : {std::pair{"SingTimeLine", "fx/sing"}, std::pair{"SkillTimeLine", "fx/hit"}}) {
      SceneObject& point = SceneObject::Create("point", &SceneObject::Create(line, &root));
      point.AddComponent<ZarnGamePlay::SkillEvent>()->ParticleFXTemplate = particle;
      point.AddComponent<ZarnGamePlay::SkillTimePoint>();
    }
    return *behaviour;
  }
};

TEST_F(BehaviourPreloadTest, ABehavioursDependenciesFillTheirPoolsWithProjectilesOnlyWhenAsked) {
  ZarnGamePlay::SkillBehaviour& behaviour = Behaviour();
  const SkillItem item = StaticConfigManager::GetInstance().GetSkillItemByItemID(5);
  manager->PreloadBehaviourDependency(item, behaviour, true);
  EXPECT_EQ(calls, (Calls{"assets.Preload fx/sing x1", "assets.Preload fx/hit x1", "assets.Preload bullet x3",
                          "assets.Preload warn x3"}))
      << "one copy per particle, the skill's target count of projectiles and warnings";
  calls.clear();
  // Leaves out the projectile but keeps the warning, since each behaviour shows its own warning
  // while the projectiles are loaded once per skill.
  manager->PreloadBehaviourDependency(item, behaviour, false);
  EXPECT_EQ(calls, (Calls{"assets.Preload fx/sing x1", "assets.Preload fx/hit x1", "assets.Preload warn x3"}));

  // A projectile's attack events: their flying particle and explosion.
  zarn::engine::SceneObject& bullet = zarn::engine::SceneObject::Create("bullet copy");
  bullet.AddComponent<AttackBehaviour>();
  // The event sits on a child of the projectile, so the preload has to search below the root
  // object.
  auto* event = zarn::engine::SceneObject::Create("event", &bullet).AddComponent<AttackEvent>();
  event->ParticleFXTemplate = "fx/fly";
  event->ExplosionFXTemplate = "fx/boom";
  calls.clear();
  // Without a third argument this fills the pools and registers no wanted copies, as the last
  // check shows.
  assets->PreloadBulletResource(bullet, 3);
  EXPECT_EQ(calls, (Calls{"assets.Preload fx/fly x3", "assets.Preload fx/boom x3"}));
  EXPECT_EQ(assets->WantedCopies("fx/fly"), 0) << "no top-up asked";
}

TEST_F(BehaviourPreloadTest, ProjectilesAndTheirEffectsAreWantedPerCasterAndTarget) {
  ZarnGamePlay::SkillBehaviour& behaviour = Behaviour();
  const SkillItem item = StaticConfigManager::GetInstance().GetSkillItemByItemID(5);
  // Has to come before the dependency preload, which multiplies by the casters known at that
  // moment.
  manager->Preloader().Assets().ExpectCasters(5, 4);
  manager->PreloadBehaviourDependency(item, behaviour, true);
  // 3 targets a cast, 4 casters, two out per caster at once.
  EXPECT_EQ(assets->WantedCopies("bullet"), 24);
  EXPECT_EQ(assets->WantedCopies("warn"), 0) << "warnings stay as preloaded";
  // The projectiles are skipped here, so the 24 must neither grow nor fall.
  manager->PreloadBehaviourDependency(item, behaviour, false);
  EXPECT_EQ(assets->WantedCopies("bullet"), 24) << "only the projectile-loading behaviour wants them";
  // Forgets the counted casters along with the wants, so the next preload reckons with one: 3
  // targets * 1 caster * 2 out at once = 6.
  assets->ForgetWanted();
  manager->PreloadBehaviourDependency(item, behaviour, true);
  EXPECT_EQ(assets->WantedCopies("bullet"), 6) << "a skill without counted casters (a script's preload) wants one caster's";
  assets->ForgetWanted();

  zarn::engine::SceneObject& bullet = zarn::engine::SceneObject::Create("bullet copy");
  bullet.AddComponent<AttackBehaviour>();
  auto* event = zarn::engine::SceneObject::Create("event", &bullet).AddComponent<AttackEvent>();
  event->ParticleFXTemplate = "fx/fly";
  event->ExplosionFXTemplate = "fx/boom";
  // The third argument is the number of copies wanted from each effect of the projectile, passed
  // on unchanged.
  assets->PreloadBulletResource(bullet, 3, 24);
  EXPECT_EQ(assets->WantedCopies("fx/fly"), 24);
  EXPECT_EQ(assets->WantedCopies("fx/boom"), 24);
}

TEST_F(BehaviourPreloadTest, AShowCopyGetsPoolsForItsNewParticlesAndUnloadingForgetsThemAll) {
  ZarnGamePlay::SkillBehaviour& behaviour = Behaviour();
  // What the fixture's assets return for the next instantiation.
  assets->instantiated = &behaviour.Object();
  // Marks this particle as having a pool, so the show copy has to fill the other one alone.
  assets->pools = {"fx/hit"};
  ZarnGamePlay::SkillBehaviour* shown = nullptr;
  manager->InstantiateSkillBehaviourByPath("ZarnTemplates/Skill/show", [&](ZarnGamePlay::SkillBehaviour* b) { shown = b; });
  EXPECT_EQ(shown, &behaviour);
  EXPECT_EQ(calls, (Calls{"assets.Instantiate ZarnTemplates/Skill/show", "assets.Preload fx/sing x1"}))
      << "a particle that has a pool already is not loaded again";
  calls.clear();
  // Removes the pools of both particles, including the one that existed before the copy was shown.
  manager->UnloadSkillBehaviour(behaviour);
  EXPECT_EQ(calls, (Calls{"assets.RemovePool fx/sing", "assets.RemovePool fx/hit"}));

  // A copy without a behaviour, and a template that does not load.
  for (zarn::engine::SceneObject* copy : {&zarn::engine::SceneObject::Create("plain"), static_cast<zarn::engine::SceneObject*>(nullptr)}) {
    assets->instantiated = copy;
    bool called = false;
    // Preset to a real behaviour, so a null afterwards proves that the callback itself delivered
    // it. The caller is told in both cases and can stop waiting.
    shown = &behaviour;
    manager->InstantiateSkillBehaviourByPath("ZarnTemplates/Skill/other", [&](ZarnGamePlay::SkillBehaviour* b) {
      called = true;
      shown = b;
    });
    EXPECT_TRUE(called);
    EXPECT_EQ(shown, nullptr);
  }
}

TEST_F(BehaviourPreloadTest, TheStoriesOfTheLevelsStoryLineArePreparedAtTheBattleStart) {
  // The level's story line names two stories, 7 before the battle and 9 at its end. Both are
  // prepared at the start, so the closing one is ready when the battle is over.
  records_test::LoadTables({{"map_base", Json::array({Json{{"id", 1}, {"type", 1}, {"storyLine", Json{{"battle_before", 7}, {"battle_end", 9}}}}})},
                            {"map_general", Json::array({Json{{"id", 1}}})}});
  StaticConfigManager::GetInstance().InitConfigData();
  Start(BattleTypes::PVE, BattleModules::PVE_Normal, 1);
  EXPECT_EQ(CallsOf("env.PrepareStory"), (Calls{"env.PrepareStory 7", "env.PrepareStory 9"}));
  calls.clear();
  // Called directly, it prepares the same stories again; it does not remember that Start has done
  // so.
  manager->PreloadBattleStoryResources();
  EXPECT_EQ(CallsOf("env.PrepareStory"), (Calls{"env.PrepareStory 7", "env.PrepareStory 9"}));
}

}  // namespace
}  // namespace flow_test

/*
 * Drives a real BattleManager against fakes whose answers a test sets as plain fields and whose
 * calls it reads back as text. SetUp points the client, server, environment and preload fakes at
 * one shared list, hands them to the coordinator and runs one frame; a test then loads levels,
 * starts a battle and advances frames. Because the list is shared, the order of calls to different
 * neighbours can be checked as well. Callbacks given to the fakes run before the call returns,
 * except preload answers while `held` is set and those of Request, which are dropped. TearDown
 * removes the engine before it puts process-wide state back.
 */
#pragma once
// Test fixture of the battle coordinator: an engine with a persistent-data
// folder, the coordinator on a start-up object, and fakes of its neighbours
// that write every call into one list (`calls`), in order. Map levels come
// from small record tables (map_base with map_general for their star rules);
// the star rule records, the level parameters, the server clock and the
// player's values are the fake environment's.
#include "RecordTables.h"
#include "platform/io/TestSupport.h"
#include "shell/ScriptEventSinkRecorder.h"

#include "battle/actors/Actor.h"
#include "battle/flow/BattleMainUI.h"
#include "battle/flow/BattleManager.h"
#include "battle/flow/BattlePreloader.h"
#include "battle/heroes/Hero.h"
#include "battle/heroes/HeroAttributes.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/io/Json.h"
#include "platform/ui/DialogRecorder.h"
#include "records/StaticConfigManager.h"
#include "shell/EventHandler.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace flow_test {

using namespace ZarnGamePlay;
using records_test::Ints;
using records_test::Json;

using Calls = std::vector<std::string>;

// The client side of the battle. Recorded entries are the method's short name plus its argument,
// so a test compares whole strings; plain getters answer from the public fields and leave no
// entry.
struct FakeClient : ClientBattleRunner {
  // Must be set before the first recorded call, since the methods use it unchecked; SetUp does so
  // before the coordinator gets the fakes.
  Calls* calls = nullptr;
  BattleStates state = BattleStates::CheckPointBattle;
  BattleStatus status = BattleStatus::InProgress;
  // BattleTimeOut only counts here and writes nothing into the list, so a test checks this number
  // instead of an entry.
  int timeOuts = 0;
  std::string teamRefusal;  // what CheckPlayerTeam answers

  BattleStates CurrentState() const override { return state; }
  std::string CheckPlayerTeam() const override { return teamRefusal; }
  BattleStatus GetBattleStatus() const override { return status; }
  // Stores the status as well as recording it, so GetBattleStatus answers with what the
  // coordinator last set. MissionAccomplished, by contrast, only records and leaves `status`
  // alone.
  void SetCurrentBattleStatus(BattleStatus s) override {
    status = s;
    calls->push_back("client.SetCurrentBattleStatus " + std::to_string(static_cast<int>(s)));
  }
  void MissionAccomplished(bool win) override { calls->push_back(std::string("client.MissionAccomplished ") + (win ? "win" : "lost")); }
  void BattleTimeOut() override { ++timeOuts; }
  void ReviveActor(Actor& a) override { calls->push_back("client.ReviveActor " + std::to_string(a.ActorId)); }
  void SetCurrentOperationMode(OperationModes m) override {
    calls->push_back("client.OperationMode " + std::to_string(static_cast<int>(m)));
  }
  void ReadyToBattle() override { calls->push_back("client.ReadyToBattle"); }
  void EndBattle() override { calls->push_back("client.EndBattle"); }
  void ClearBattleData(bool replay) override { calls->push_back(std::string("client.ClearBattleData ") + (replay ? "replay" : "full")); }
  // The field counts as loaded at once: `loaded` runs inside this call, so whatever it triggers is
  // listed after this entry and before anything the caller does next.
  void ResetBattleField(std::function<void()> loaded) override {
    calls->push_back("client.ResetBattleField");
    loaded();
  }
  // Filled by the test. The getters return references to these lists, so a later change shows
  // without setting anything again.
  BattleActorList sectionEnemies, hostages, bossHostages;
  int alive = 0;
  const BattleActorList& GetCurrentSectionEnemies() const override { return sectionEnemies; }
  const BattleActorList& HostageTeam() const override { return hostages; }
  const BattleActorList& BossBattleHostageTeam() const override { return bossHostages; }
  int PlayerAliveCount() const override { return alive; }
  // The cast drops the fraction toward zero: 45.9 is written as "45" and -0.5 as "0". Tests should
  // use whole angles when the exact value matters.
  void MoveTeamInBattleModeB(float angle) override { calls->push_back("client.MoveTeam " + std::to_string(static_cast<int>(angle))); }
  void StopMoveTeamInModeB() override { calls->push_back("client.StopMoveTeam"); }
  zarn::engine::Quaternion direction = zarn::engine::Quaternion::Identity();
  zarn::engine::Quaternion BattleDirectionRotation() const override { return direction; }
  void InsertBattleDamageStatistics(int id) override { calls->push_back("client.DamageStatistics " + std::to_string(id)); }
};

// The server side, with the same entry format under the "server." prefix, so a call forwarded to
// both runners appears as two separate entries.
struct FakeServer : ServerBattleRunner {
  Calls* calls = nullptr;
  void EndBattle() override { calls->push_back("server.EndBattle"); }
  void ResetBattleData() override { calls->push_back("server.ResetBattleData"); }
  void ReviveActor(int id) override { calls->push_back("server.ReviveActor " + std::to_string(id)); }
  void StartBattleImmediate() override { calls->push_back("server.StartBattleImmediate"); }
  void SetJoinAllianceBossBattle(bool joining) override {
    calls->push_back(std::string("server.JoinAllianceBoss ") + (joining ? "on" : "off"));
  }
  BattleActorList enemies;
  const BattleActorList& Enemies() const override { return enemies; }
  void MoveTeamInBattleModeB(float angle) override { calls->push_back("server.MoveTeam " + std::to_string(static_cast<int>(angle))); }
  void StopMoveTeamInModeB() override { calls->push_back("server.StopMoveTeam"); }
};

struct FakeEnvironment : BattleFlowEnvironment {
  Calls* calls = nullptr;
  // Null until the first ShowBattlePanel, unless a test puts its own panel here first.
  std::shared_ptr<RecordingBattleMainUI> panel;
  // In seconds, 10,000 after `midnight`, so the fake clock stands at 02:46:40 and moves only when
  // a test changes it.
  std::int64_t serverTime = 1'000'000;
  std::int64_t midnight = 990'000;
  int tier = 1;
  bool console = true;
  std::map<int, StarRule> starRules;
  // Nine zeros by default; LevelParam2Values hands them out for id 7 and gives an empty list for
  // other ids.
  std::vector<float> floating = std::vector<float>(9, 0.0f);
  std::map<std::string, int> playerData;
  std::set<int> switchedOff;
  int firstEndlessId = 0;
  std::map<int, int> raceBuffTypes;
  std::map<std::string, float> settings;
  int diamonds = 0, reviveCoins = 0;

  void ShowBattlePanel(std::function<void()> shown) override {
    calls->push_back("env.ShowBattlePanel");
    // An existing panel is kept, so showing it twice goes on with the same recorder and what it
    // has gathered.
    if (!panel) panel = std::make_shared<RecordingBattleMainUI>();
    shown();
  }
  std::shared_ptr<BattleMainUI> FindBattlePanel() override { return panel; }
  void DestroyBattlePanel() override {
    calls->push_back("env.DestroyBattlePanel");
    // Only this reference is dropped; a test that copied the pointer beforehand can still read the
    // panel's recordings.
    panel.reset();
  }
  void SetPingSignal(bool on) override { calls->push_back(std::string("env.Ping ") + (on ? "on" : "off")); }
  // Leaves no entry, like the other empty overrides below, so a test cannot tell from the list
  // whether it was called.
  void SetMultiTouch(bool) override {}
  int GraphicsQualityTier() const override { return tier; }
  bool HasSceneRenderConsole() const override { return console; }
  void EnableSceneRenderController(int tiers, int index) override {
    calls->push_back("env.EnableSceneRender " + std::to_string(tiers) + " " + std::to_string(index));
  }
  void DeleteAllPlanarShadowCasters() override {}
  // Pooled templates are fresh objects, handed over at once; `build` gives
  // them their components first.
  std::function<void(zarn::engine::SceneObject&)> build;
  // The position and rotation are ignored: the copy is named after its path and is not placed.
  // `build` has to run before `ready`, because the receiver may look for components as soon as it
  // gets the object.
  void TakeTemplate(const std::string& path, const zarn::engine::Vector3&, const zarn::engine::Quaternion&,
                    std::function<void(zarn::engine::SceneObject*)> ready) override {
    calls->push_back("env.Take " + path);
    zarn::engine::SceneObject& copy = zarn::engine::SceneObject::Create(path);
    if (build) build(copy);
    ready(&copy);
  }
  // Records the whole seconds of the delay (0.5 becomes "0") and leaves the object itself
  // untouched, neither destroyed nor kept for reuse; the next TakeTemplate creates another.
  void StoreTemplate(zarn::engine::SceneObject*, float delay) override {
    calls->push_back("env.Store " + std::to_string(static_cast<int>(delay)));
  }
  void SetAux1Layer(bool on, int mask) override {
    calls->push_back(std::string("env.Aux1 ") + (on ? "on " : "off ") + std::to_string(mask));
  }
  void SetSSRPlainHeightLocator(zarn::engine::SceneObject* marker) override {
    calls->push_back("env.SSRHeight " + (marker ? marker->Name() : std::string("none")));
  }
  void PlayOneShotAudio(int id) override { calls->push_back("env.Audio " + std::to_string(id)); }
  void StopStory() override { calls->push_back("env.StopStory"); }
  void PrepareStory(int id) override { calls->push_back("env.PrepareStory " + std::to_string(id)); }
  void CallScript(const std::string& f) override { calls->push_back("env.CallScript " + f); }
  void PauseMusic(bool paused) override { calls->push_back(std::string("env.Music ") + (paused ? "paused" : "on")); }
  void PauseSoundEffects(bool paused) override { calls->push_back(std::string("env.Sounds ") + (paused ? "paused" : "on")); }
  void PlayBgMusic() override {}
  void ClearAudioSource() override {}
  void ClearPools() override {}
  int PlayerDiamonds() const override { return diamonds; }
  // Only item id 14 has a count, taken from `reviveCoins`.
  int InventoryCount(int id) const override { return id == 14 ? reviveCoins : 0; }
  std::int64_t ServerTime() const override { return serverTime; }
  // With the default fields hour 2 gives 997,200, before `serverTime`, and hour 3 gives 1,000,800,
  // after it, which lets a test choose hours on either side of now.
  std::int64_t TimeStampOfHourToday(int hour) const override { return midnight + hour * 3600; }
  // A path the test has not set reads as 0, the same as one set to 0.
  int PlayerDataInt(const std::string& path) const override {
    auto it = playerData.find(path);
    return it == playerData.end() ? 0 : it->second;
  }
  bool IsFunctionSwitchedOff(int id) const override { return switchedOff.contains(id); }
  // The answer callback is never called, so anything the coordinator does on a reply does not
  // happen in these tests; only the route is recorded, without the parameters' outcome.
  void Request(const std::string& route, std::function<void(bool, const zarn::io::Json&)>) override {
    calls->push_back("env.Request " + route);
  }
  std::optional<StarRule> GetStarRule(int id) const override {
    auto it = starRules.find(id);
    return it == starRules.end() ? std::nullopt : std::optional<StarRule>(it->second);
  }
  std::vector<float> LevelParam2Values(int id) const override { return id == 7 ? floating : std::vector<float>{}; }
  float GlobalSetting(const std::string& name) const override {
    auto it = settings.find(name);
    return it == settings.end() ? 0.0f : it->second;
  }
  int FirstEndlessMissionId() const override { return firstEndlessId; }
  int RaceBuffType(int id) const override {
    auto it = raceBuffTypes.find(id);
    return it == raceBuffTypes.end() ? 0 : it->second;
  }
  std::string LocalText(const std::string& key) const override { return "text:" + key; }
  std::map<int, int> avatarIds;  // map-enemy id -> avatar id
  std::optional<int> MapEnemyAvatarId(int id) const override {
    auto it = avatarIds.find(id);
    // The found value is wrapped because `nullopt` and a plain int have no common type for the
    // conditional.
    return it == avatarIds.end() ? std::nullopt : std::optional<int>(it->second);
  }
  void EndingResourcesLoaded() override { calls->push_back("env.EndingResourcesLoaded"); }
  void LoadScene(const std::string& name) override { calls->push_back("env.LoadScene " + name); }
  void LoadLevelScene(int id) override { calls->push_back("env.LoadLevelScene " + std::to_string(id)); }
};

// The pool and the loader of the preloads: every load answers with no copy
// (an instantiation with `instantiated`), at once, or when `Flush` is called
// while `held`; each instantiation and each pool filled are written into
// `calls`.
struct FakePreloadAssets : BattlePreloadAssets {
  Calls* calls = nullptr;
  bool held = false;
  zarn::engine::SceneObject* instantiated = nullptr;  // the copy every instantiation hands out
  bool freshCopies = false;                           // or, when set, a new copy each time
  std::vector<std::function<void()>> pending;

  // Takes one finished answer as a closure, so immediate and held loads share the same path and
  // differ only in when it runs.
  void Answer(std::function<void()> answer) {
    if (held) pending.push_back(std::move(answer));
    else answer();
  }
  void Flush() {
    // The list is moved out first because an answer may start another load, and with `held` still
    // set that load appends to `pending`; looping over `pending` itself would break when it grows.
    // Such new answers wait for the next Flush.
    auto now = std::move(pending);
    pending.clear();
    for (auto& answer : now) answer();
  }
  // Set by the test alone: preloading adds nothing and RemoveTemplatePool erases nothing, so
  // HasTemplatePool keeps answering the same.
  std::set<std::string> pools;  // templates the pool holds
  void PreloadTemplate(const std::string& path, int count, Loaded done, UnloadMode) override {
    if (recordPools) calls->push_back("assets.Preload " + path + " x" + std::to_string(count));
    // `done` may be empty, so it is checked before the call; the null passed on means that no copy
    // was made.
    Answer([done] { if (done) done(nullptr); });
  }
  // Off by default, which keeps preloads out of `calls`; set it to have each path and count
  // recorded.
  bool recordPools = false;
  bool HasTemplatePool(const std::string& path) const override { return pools.contains(path); }
  void RemoveTemplatePool(const std::string& path) override { calls->push_back("assets.RemovePool " + path); }
  void PreloadSpecialTemplate(const std::string&, UnloadMode, int) override {}
  void PreloadAudio(int) override {}
  void InstantiateTemplate(const std::string& path, Loaded done) override {
    calls->push_back("assets.Instantiate " + path);
    // The entry is written at the request, but the copy is chosen when the answer runs. While
    // held, no fresh object exists before Flush, and changing `freshCopies` or `instantiated` in
    // between still takes effect.
    Answer([this, done, path] { done(freshCopies ? &zarn::engine::SceneObject::Create(path) : instantiated); });
  }
  // Every avatar resolves to the same single path, while skills resolve to a present but empty set
  // of paths.
  std::optional<AvatarPreloadPaths> AvatarPaths(int, int) override { return AvatarPreloadPaths{{"avatar"}}; }
  std::optional<SkillPreloadPaths> SkillPaths(int, int) override { return SkillPreloadPaths{}; }
};

class FlowTest : public records_test::RecordTables {
protected:
  static constexpr double kDt = 1.0 / 60.0;

  void SetUp() override {
    RecordTables::SetUp();
    // The actors' services are process-wide: every test gets them back as it
    // found them, whatever it installed.
    actorServices = Actor::Services();
    // The folder has to be in the configuration before the engine is made from it.
    zarn::engine::EngineConfig config;
    config.application.persistentDataPath = folder.Path().string();
    engine = std::make_unique<zarn::engine::Engine>(config);
    client->calls = server->calls = env->calls = &calls;
    zarn::engine::SceneObject& daemon = zarn::engine::SceneObject::Create("daemon");
    manager = daemon.AddComponent<BattleManager>();
    manager->SetServices({client, server, env});
    assets->calls = &calls;
    // The preloader reads `steadyNow` through the fixture, so its clock stands still until a test
    // moves it, however many frames run.
    manager->SetPreloader(std::make_unique<BattlePreloader>(assets, [this] { return steadyNow; }));
    engine->Frame(kDt);
  }
  void TearDown() override {
    // The engine goes while the test's actor services and bus handlers are still in place; these
    // are put back afterwards.
    engine.reset();
    Actor::SetServices(actorServices);
    // A dialog a battle left open would greet the next test.
    zarn::ui::DialogRecorder::Reset();
    // Handlers added by Listen point at this fixture and its `calls`, so they must not stay on the
    // process-wide bus after the test.
    busAtStart.Restore();
    RecordTables::TearDown();
  }

  // Map levels of map_base with their map_general rows: {id, type, duration,
  // star rule ids}.
  struct Level {
    int id;
    int type;
    float duration;
    std::vector<int> starRules;
  };
  // Writes one row into each table under the same id, since the star rules live apart from the
  // type and duration. Pass all levels a test needs in one call.
  static void LoadLevels(const std::vector<Level>& levels) {
    Json base = Json::array(), general = Json::array();
    for (const Level& l : levels) {
      base.push_back(Json{{"id", l.id}, {"type", l.type}, {"battleDuration", l.duration}, {"loadingTips", Ints({5, 6})}});
      general.push_back(Json{{"id", l.id}, {"starRules", Ints(l.starRules)}});
    }
    records_test::LoadTables({{"map_base", base}, {"map_general", general}});
  }
  // A battle of this kind on level `levelId` (loaded first), started.
  void Start(BattleTypes type, BattleModules module, int levelId) {
    // Type, module and level are set before StartBattle so that the battle starts with all three
    // known.
    manager->SetCurrentBattleType(type);
    manager->SetCurrentBattleModule(module);
    manager->SetCurrentMapLevelItem(StaticConfigManager::GetInstance().GetMapLevelItemByItemID(levelId));
    manager->StartBattle();
  }
  // Frames of `dt` real seconds until `seconds` have passed.
  void Run(double seconds, double dt = kDt) {
    // Adding 0.5 rounds to the nearest frame, so a quotient such as 59.999 still gives 60. At the
    // default step 0.02 s is 1.2 frames and runs one, while 0.005 s is 0.3 and runs none.
    const int frames = static_cast<int>(seconds / dt + 0.5);
    for (int i = 0; i < frames; ++i) engine->Frame(dt);
  }
  // Posts of the event are written into `calls` as "event <name>".
  void Listen(std::string_view event) {
    // The handler keeps the view, not a copy of the text, so pass a literal or a constant that
    // outlives the test.
    ZarnNotification::NotificationCenter::GetInstance().AddEventHandler(
        event, ZarnNotification::EventHandler({&calls, event.data()},
                                              [this, event](const std::any*, ZarnNotification::ZarnEventArgs*) {
                                                calls.push_back("event " + std::string(event));
                                              }));
  }
  // The calls that start with `prefix`, in order.
  [[nodiscard]] Calls CallsOf(const std::string& prefix) const {
    Calls out;
    // Searching backwards from position 0 can match only at the start. "client.M" therefore picks
    // both "client.MissionAccomplished win" and "client.MoveTeam 45", and an empty prefix returns
    // the whole list.
    for (const std::string& c : calls)
      if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
  }
  // An actor on a new object with a hero of 1000 max HP at `percent` of it.
  Actor* MakeActor(const std::string& tag, BattleSide side, float percent = 1.0f) {
    zarn::engine::SceneObject& object = zarn::engine::SceneObject::Create(tag + std::to_string(nextId));
    object.SetTag(tag);
    auto* actor = object.AddComponent<Actor>();
    auto hero = InstanceDataObject::Create<Hero>(nextId);
    // The hero must be set before SetHpPercent, which dereferences it.
    actor->SetHero(hero);
    actor->Side = side;
    actor->Type = ActorType::Actor;
    // The number advances only here, after the object's name and the hero's id have used it, so
    // all three agree: the first actor made with tag "Hero" is object "Hero1" with hero 1 and
    // ActorId 1.
    actor->ActorId = nextId++;
    SetHpPercent(*actor, percent);
    return actor;
  }
  // `percent` is a fraction: 0.25 gives 250 of 1000 hit points and 0 gives none. The maximum is
  // written again on each call, which overrides one a test set earlier.
  static void SetHpPercent(Actor& actor, float percent) {
    Hero& hero = *actor.GetHero();
    (*hero.BattleStartAttributes)[static_cast<int>(HeroAttributes::MaxHp)] = 1000;
    hero.SetHP(1000 * percent);
  }

  zarn::io::testing::TempFolder folder;
  // Made with the fixture object, before SetUp runs, so it holds the bus as it was ahead of this
  // test.
  zarn::test::BusSnapshot busAtStart;
  ActorServices actorServices;
  std::unique_ptr<zarn::engine::Engine> engine;
  // The fakes hold plain pointers to this list, so they may be called only while the fixture
  // lives.
  Calls calls;
  std::shared_ptr<FakeClient> client = std::make_shared<FakeClient>();
  std::shared_ptr<FakeServer> server = std::make_shared<FakeServer>();
  std::shared_ptr<FakeEnvironment> env = std::make_shared<FakeEnvironment>();
  std::shared_ptr<FakePreloadAssets> assets = std::make_shared<FakePreloadAssets>();
  double steadyNow = 0;  // seconds of the preloader's clock
  // A plain pointer to the component on the "daemon" object; do not use it once TearDown has reset
  // the engine.
  BattleManager* manager = nullptr;
  int nextId = 1;
};

}  // namespace flow_test

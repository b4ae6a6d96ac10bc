#include "FixtureBattle.h"

#include "battle/actors/ActorBehaviourAI.h"
#include "battle/actors/ActorSkillManager.h"
#include "battle/actors/ClientActor.h"
#include "battle/actors/FindAttackTargetsAI.h"
#include "battle/actors/SkillEffectManager.h"
#include "battle/actors/locomotion/ActorMovement.h"
#include "battle/actors/locomotion/ActorSeparation.h"
#include "battle/actors/locomotion/FollowPath.h"
#include "battle/actors/locomotion/Movable.h"
#include "battle/actors/locomotion/MovableBehaviour.h"
#include "battle/flow/BattleFlowServices.h"
#include "battle/flow/BattleManager.h"
#include "battle/flow/ClientBattleManager.h"
#include "battle/flow/CoordinatorServices.h"
#include "battle/heroes/Hero.h"
#include "battle/heroes/HeroAttributes.h"
#include "battle/heroes/buffs/BuffManager.h"
#include "battle/heroes/buffs/SingleBuff.h"
#include "battle/skills/HeroSkills.h"
#include "battle/skills/Skill.h"
#include "config/BinLoader.h"
#include "platform/engine/Application.h"
#include "platform/engine/CharacterController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Random.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Template.h"
#include "platform/engine/Transform.h"
#include "records/StaticConfigManager.h"
#include "shell/EventHandler.h"
#include "shell/SceneBehaviourSimulator.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/PoolManager.h"
#include "shell/ZarnEventArgs.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace flow_test {

namespace {

using namespace ZarnGamePlay;
using zarn::engine::SceneObject;
using zarn::engine::Vector3;
using ZarnNotification::ArgKeys;
using ZarnNotification::Events;

constexpr float kStep = 0.02f;

// The log's entries, kept compact and spelled out when the log is read.
struct EventLog {
  enum class Kind { Birth, Release, Damage, Dead, Win, Lose };
  struct Entry {
    int step;
    Kind kind;
    int actor;
    int detail;
    float amount;
  };
  const int* step = nullptr;
  std::vector<Entry> entries;
  void Add(Kind kind, int actor = 0, int detail = 0, float amount = 0) { entries.push_back({*step, kind, actor, detail, amount}); }
  [[nodiscard]] std::vector<std::string> Lines() const;
};

std::string Amount(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

std::vector<std::string> EventLog::Lines() const {
  std::vector<std::string> lines;
  lines.reserve(entries.size());
  for (const Entry& e : entries) {
    std::string line = "step " + std::to_string(e.step) + " ";
    const std::string actor = std::to_string(e.actor);
    switch (e.kind) {
      case Kind::Birth: line += "birth actor " + actor; break;
      case Kind::Release: line += "release actor " + actor + " skill " + std::to_string(e.detail); break;
      case Kind::Damage: line += "damage actor " + actor + " " + Amount(e.amount) + " result " + std::to_string(e.detail); break;
      case Kind::Dead: line += "dead actor " + actor; break;
      case Kind::Win: line += "win"; break;
      case Kind::Lose: line += "lose"; break;
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

// Releases are the performances the actors start; every hit shows its number
// (the level's floating-number table of a real battle may hide some).
struct LoggingActorServices : CoordinatorActorServices {
  EventLog* log = nullptr;
  bool CanShowFloating(const Actor*, const Actor&) const override { return true; }
  void AddStartSkillCount(const Skill& skill) override {
    log->Add(EventLog::Kind::Release, skill.ActorId, skill.ItemID());
    CoordinatorActorServices::AddStartSkillCount(skill);
  }
};

// Damage as the floating numbers would show it.
struct LoggingHud : ActorHud {
  EventLog* log = nullptr;
  bool HasNumberFloating(const Actor&) const override { return true; }
  void DamageShow(Actor& actor, float damage, BattleSide, DamageResultTypes result, BuffEffectType) override {
    log->Add(EventLog::Kind::Damage, actor.ActorId, static_cast<int>(result), damage);
  }
};

// The coordinator's buff services, counting the buffs taken from and given back to their pool.
struct CountingBuffServices : CoordinatorBuffServices {
  std::shared_ptr<FixtureCounters> counters = std::make_shared<FixtureCounters>();
  std::shared_ptr<SingleBuff> GetSingleBuff() override {
    ++counters->buffsTaken;
    return CoordinatorBuffServices::GetSingleBuff();
  }
  void StoreSingleBuff(std::shared_ptr<SingleBuff> buff) override {
    if (buff) ++counters->buffsStored;
    CoordinatorBuffServices::StoreSingleBuff(std::move(buff));
  }
  // Fills the pool before the fight as the game's object pool does when a
  // battle's data is preloaded; these are not counted as taken or stored.
  void Preload(int count) {
    for (int i = 0; i < count; ++i) CoordinatorBuffServices::StoreSingleBuff(NewSingleBuff());
  }
};

// Templates read from the fixture folder by their paths, each copy made at
// once; the copies out of the pool are kept by template. A copy given back
// without a parent is handed out again, as the game's pool does.
struct FixtureTemplates : ActorAvatarSource {
  struct Copy {
    std::string url;
    bool out = true;
  };
  std::filesystem::path folder;
  std::map<std::string, zarn::engine::Template> loaded;
  std::map<const SceneObject*, Copy> copies;  // a destroyed copy's address may come again
  std::map<std::string, FixturePoolCount> counts;
  std::map<std::string, std::vector<zarn::engine::Handle<SceneObject>>> idle;
  void Instantiate(const std::string& url, const Vector3& pos, const zarn::engine::Quaternion& rot, SceneObject* parent, bool,
                   Ready ready) override {
    SceneObject* copy = parent ? nullptr : TakeIdle(url);
    if (!copy) {
      copy = zarn::engine::SceneManager::Instantiate(Load(url), parent);
      if (!copy) return;
      copies.insert_or_assign(copy, Copy{url});
    }
    ++counts[url].handedOut;
    ++counts[url].out;
    if (!parent) {
      copy->GetTransform().SetPosition(pos);
      copy->GetTransform().SetRotation(rot);
      copy->SetActive(true);
    }
    ready(copy);
  }
  // Reads a template once, with room for its copies given back.
  const zarn::engine::Template& Load(const std::string& url) {
    auto found = loaded.find(url);
    if (found == loaded.end()) {
      std::ifstream in(folder / (url + ".prefab"));
      if (!in) throw std::runtime_error("fixture template missing: " + url);
      std::stringstream text;
      text << in.rdbuf();
      found = loaded.emplace(url, zarn::engine::Template::Parse(text.str(), url)).first;
      idle[url].reserve(256);
      counts[url];
    }
    return found->second;
  }
  // Makes `count` idle copies, as the game's battle preloader fills its pool.
  void Preload(const std::string& url, int count) {
    for (int i = 0; i < count; ++i) {
      SceneObject* copy = zarn::engine::SceneManager::Instantiate(Load(url), nullptr);
      if (!copy) return;
      copy->SetActive(false);
      copies.insert_or_assign(copy, Copy{url, false});
      idle[url].emplace_back(copy);
    }
  }
  void Store(SceneObject* object, float) override {
    if (!object) return;
    object->SetActive(false);
    const auto found = copies.find(object);
    if (found == copies.end() || !found->second.out) return;
    found->second.out = false;
    --counts[found->second.url].out;
    if (object->GetTransform().Parent()) {
      copies.erase(found);
      return;
    }
    idle[found->second.url].emplace_back(object);
  }
  SceneObject* TakeIdle(const std::string& url) {
    const auto kept = idle.find(url);
    if (kept == idle.end()) return nullptr;
    while (!kept->second.empty()) {
      SceneObject* copy = kept->second.back().Get();
      kept->second.pop_back();
      if (!copy) continue;
      if (const auto found = copies.find(copy); found != copies.end() && found->second.url == url) {
        found->second.out = true;
        return copy;
      }
    }
    return nullptr;
  }
};

// The client battle as the coordinator reads it, with the section's enemies of the fixture's flow.
struct FixtureClientRunner : ClientBattleRunner {
  zarn::engine::Handle<ClientBattleManager> client;
  BattleActorList enemies;
  OperationModes mode = OperationModes::Automatic;
  BattleStates CurrentState() const override { return client ? client->CurrentState : BattleStates::None; }
  OperationModes CurrentOperationMode() const override { return mode; }
  const BattleActorList& GetCurrentSectionEnemies() const override { return enemies; }
  void EndBattle() override {
    if (client) client->EndBattle();
  }
  void BattleTimeOut() override {
    if (timeOut) timeOut();
  }
  std::function<void()> timeOut;
};

// The coordinator's environment on the fixture's records, which hold no level
// parameters: the floating-number switches (level parameter 7) all off, as
// the fixture battles have always run, rather than an error at every battle.
struct FixtureEnvironment : BattleFlowEnvironment {
  std::vector<float> LevelParam2Values(int id) const override {
    return id == 7 ? std::vector<float>(9, 0.0f) : BattleFlowEnvironment::LevelParam2Values(id);
  }
};

struct Unit {
  int heroId;
  BattleSide side;
  const char* tag;
  Vector3 position;
};

Unit UnitOf(const FixtureUnit& u) {
  return {u.heroId, u.player ? BattleSide::Player : BattleSide::Enemy, u.player ? "Player" : "Enemy", {u.x, 0, u.z}};
}

// A hero of the fixture records with its battle values (the unit's own in
// place of the record's) at full hit points.
std::shared_ptr<Hero> MakeHero(int instanceId, const FixtureUnit& unit, BattleSide side) {
  auto hero = InstanceDataObject::Create<Hero>(instanceId);
  hero->SetItem(unit.heroId);
  hero->Side = side;
  std::vector<float>& start = *hero->BattleStartAttributes;
  start[static_cast<int>(HeroAttributes::MaxHp)] = hero->Item->HP;
  start[static_cast<int>(HeroAttributes::AttackDamage)] = hero->Item->AttackDamage;
  start[static_cast<int>(HeroAttributes::MoveSpeed)] = hero->Item->Speed;
  start[static_cast<int>(HeroAttributes::HitChancePercent)] = hero->Item->HitChance;
  start[static_cast<int>(HeroAttributes::DodgeChancePercent)] = hero->Item->DodgeChance;
  start[static_cast<int>(HeroAttributes::CriticalChancePercent)] = hero->Item->CriticalChance;
  start[static_cast<int>(HeroAttributes::CriticalEffectPercent)] = hero->Item->CriticalEffect;
  for (const auto& [attribute, value] : unit.attributes) start[attribute] = value;
  hero->SetHP(start[static_cast<int>(HeroAttributes::MaxHp)]);
  hero->UsingSkills = hero->CharacterItem->SkillIds;
  return hero;
}

// The components of the client actor template, in an order in which each
// finds the siblings it caches.
ClientActor* MakeActorObject(const Unit& unit, int id) {
  SceneObject& object = SceneObject::Create(std::string(unit.tag) + std::to_string(id));
  object.SetTag(unit.tag);
  object.GetTransform().SetPosition(unit.position);
  object.GetTransform().SetRotation(zarn::engine::Quaternion::Euler(0, unit.side == BattleSide::Player ? 0.0f : 180.0f, 0));
  object.AddComponent<zarn::engine::CharacterController>();
  object.AddComponent<ActorBehaviourAI>();
  auto* actor = object.AddComponent<ClientActor>();
  object.AddComponent<FindAttackTargetsAI>()->SetAttacker(actor);
  object.AddComponent<SkillEffectManager>();
  object.AddComponent<ActorSkillManager>();
  object.AddComponent<AILocomotion::ActorMovement>();
  object.AddComponent<AILocomotion::Movable>();
  object.AddComponent<AILocomotion::Arrival>();
  object.AddComponent<AILocomotion::FollowPath>();
  object.AddComponent<AILocomotion::ActorSeparation>();
  return actor;
}

}  // namespace

FixtureSetup MeleeFixture() {
  return {"battle_fixture.bbb",
          {{9001, true, -1.0f, -6.0f}, {9002, true, 1.5f, -7.0f}, {9101, false, -2.0f, 6.0f}, {9101, false, 0.0f, 6.5f}, {9101, false, 2.0f, 6.0f}}};
}

FixtureSetup RangedFixture() {
  return {"ranged_battle_fixture.bbb",
          {{9001, true, -1.0f, -6.0f}, {9003, true, 1.5f, -7.0f}, {9101, false, -2.0f, 6.0f}, {9101, false, 0.0f, 6.5f}, {9101, false, 2.0f, 6.0f}}};
}

FixtureSetup LineUp(const FixtureSetup& base, int perSide) {
  std::vector<int> heroes[2];
  for (const FixtureUnit& unit : base.units) heroes[unit.player ? 0 : 1].push_back(unit.heroId);
  FixtureSetup setup{base.tables, {}};
  constexpr int kRank = 10;
  constexpr float kSpacing = 1.6f;
  for (int side = 0; side < 2; ++side) {
    if (heroes[side].empty()) continue;
    const bool player = side == 0;
    for (int i = 0; i < perSide; ++i) {
      const float x = (static_cast<float>(i % kRank) - (kRank - 1) * 0.5f) * kSpacing;
      const float z = 6.0f + static_cast<float>(i / kRank) * kSpacing;
      setup.units.push_back({heroes[side][i % heroes[side].size()], player, x, player ? -z : z});
    }
  }
  return setup;
}

struct FixtureBattle::State {
  int step = 0;
  float frameSeconds = kStep;
  bool won = false;
  bool lost = false;
  bool timedOut = false;
  EventLog log;
  std::unique_ptr<zarn::engine::Engine> engine;
  BattleManager* manager = nullptr;
  ClientBattleManager* client = nullptr;
  std::shared_ptr<FixtureClientRunner> runner;
  ActorServices previous;
  std::vector<ClientActor*> actors;
  std::shared_ptr<FixtureCounters> counters;
  std::shared_ptr<FixtureTemplates> templates;
  FixtureHooks hooks;
  bool quit = false;

  // The fixture flow's ends: the win once the section's last enemy is down
  // (the victory rule of the battle flow), the loss once the last player hero is.
  void Birth(const std::any*, ZarnNotification::ZarnEventArgs* e) {
    const int* id = e ? e->Data().Get(ArgKeys::actorId) : nullptr;
    log.Add(EventLog::Kind::Birth, id ? *id : 0);
  }
  void Dead(const std::any*, ZarnNotification::ZarnEventArgs* e) {
    const int* id = e ? e->Data().Get(ArgKeys::actorId) : nullptr;
    log.Add(EventLog::Kind::Dead, id ? *id : 0);
    if (won || lost) return;
    if (AllDead(runner->enemies)) {
      won = true;
      log.Add(EventLog::Kind::Win);
      ZarnNotification::NotificationCenter::GetInstance().PostNotification(Events::BATTLE_IS_WIN, nullptr, nullptr);
    } else if (AllDead(manager->PlayerTeam)) {
      lost = true;
      log.Add(EventLog::Kind::Lose);
    }
  }
  // The clock ran out: the battle is lost, as the client battle's time-out decides.
  void TimeOut() {
    if (won || lost) return;
    lost = timedOut = true;
    log.Add(EventLog::Kind::Lose);
  }
  static bool AllDead(const BattleActorList& actors) {
    for (const Actor* actor : actors)
      if (!actor->IsDead()) return false;
    return true;
  }
};

FixtureBattle::FixtureBattle(std::uint64_t seed, const FixtureSetup& setup, float frameSeconds, FixtureHooks hooks)
    : _state(std::make_shared<State>()) {
  State& s = *_state;
  s.frameSeconds = frameSeconds;
  s.hooks = std::move(hooks);
  s.log.step = &s.step;
  // Room for every entry of a long battle of this size, so that recording never grows the storage mid-battle.
  s.log.entries.reserve(2000 + 400 * setup.units.size());

  const std::filesystem::path fixtures = ZARN_TEST_FIXTURE_DIR;
  StaticConfigManager::GetInstance().InitConfigData();
  BinLoader::Instance().LoadTableFiles(std::vector<std::string>{(fixtures / setup.tables).string()});
  StaticConfigManager::GetInstance().InitConfigData();
  InstallHeroSkillSets();

  s.engine = std::make_unique<zarn::engine::Engine>();
  zarn::engine::Random::Seed(seed);
  // The battle's physics steps run with the frames, as the coordinator's start switches them on.
  zarn::engine::Application::SetAutoSimulation3D(true);

  SceneObject& daemon = SceneObject::Create("daemon");
  // Skill cool-downs and buff clocks tick through the frame hook of the start-up object.
  daemon.AddComponent<ZarnDaemon::SceneBehaviourSimulator>();
  s.manager = daemon.AddComponent<BattleManager>();
  s.client = daemon.AddComponent<ClientBattleManager>();
  BattleManager::Instance = s.manager;
  s.client->SetBattleManager(s.manager);
  s.runner = std::make_shared<FixtureClientRunner>();
  s.runner->client = s.client;
  s.runner->mode = s.hooks.manual ? OperationModes::Manually : OperationModes::Automatic;
  BattleFlowServices flowServices;
  flowServices.Client = s.runner;
  flowServices.Environment = std::make_shared<FixtureEnvironment>();
  s.manager->SetServices(std::move(flowServices));

  s.previous = Actor::Services();
  ActorServices services = s.previous;
  auto battle = std::make_shared<LoggingActorServices>();
  battle->log = &s.log;
  auto hud = std::make_shared<LoggingHud>();
  hud->log = &s.log;
  auto templates = std::make_shared<FixtureTemplates>();
  templates->folder = fixtures / "templates";
  // Copies made before the fight, as the game's battle preloader makes them.
  for (const char* colour : {"Blue", "Violet", "Orange"})
    templates->Preload(std::string("ZarnTemplates/AvatarPerformance/Monster/Fx_Skill_Die_") + colour, 5);
  s.templates = templates;
  services.Battle = battle;
  services.Hud = hud;
  services.Avatars = templates;
  services.LookOf = nullptr;
  Actor::SetServices(services);
  Skill::SetBattleServices(std::make_shared<CoordinatorSkillServices>());
  auto buffs = std::make_shared<CountingBuffServices>();
  buffs->Preload(PoolManager::SINGLE_BUFF_COUNT);
  s.counters = buffs->counters;
  BuffManager::SetBattleServices(std::move(buffs));

  BattleManager& manager = *s.manager;
  ClientBattleManager& client = *s.client;
  manager.SetCurrentBattleType(BattleTypes::PVE);
  manager.SetCurrentBattleModule(BattleModules::PVE_Normal);
  manager.InitBattleData();
  manager.CurrentBattleMode = BattleModes::BattleMode_A;
  manager.SeedBattleRandom(seed);
  // No map level gives the fixture its duration: the setup's.
  manager.BattleTotalDuration = setup.battleSeconds;
  s.runner->timeOut = [state = std::weak_ptr<State>(_state)] {
    if (const auto held = state.lock()) held->TimeOut();
  };
  client.InitBattleData();
  client.CurrentOperationMode = s.runner->mode;

  using ZarnNotification::EventHandler;
  auto& center = ZarnNotification::NotificationCenter::GetInstance();
  center.AddEventHandler(Events::ACTOR_IS_BIRTH, EventHandler::Bind<&State::Birth>(_state));
  center.AddEventHandler(Events::ACTOR_IS_DEAD, EventHandler::Bind<&State::Dead>(_state));

  // The fixture's flow: birth, camps, and the fight once every avatar is in.
  int ready = 0;
  for (const FixtureUnit& fixtureUnit : setup.units) {
    const Unit unit = UnitOf(fixtureUnit);
    const int id = client.GenerateActorId();
    ClientActor* actor = MakeActorObject(unit, id);
    s.actors.push_back(actor);
    manager.AllActors[id] = actor;
    if (unit.side == BattleSide::Player) manager.PlayerTeam.push_back(actor);
    else s.runner->enemies.push_back(actor);
    actor->Birth(unit.side, id, MakeHero(id, fixtureUnit, unit.side), false, [&ready](Actor*) { ++ready; });
  }
  manager.ConfigBattleCampTargetsBySide();
  for (int i = 0; i < 500 && ready < static_cast<int>(s.actors.size()); ++i) s.engine->Frame(kStep);
  if (ready < static_cast<int>(s.actors.size())) throw std::runtime_error("the fixture's avatars did not arrive");
  manager.StartBattleTiming();
  client.CurrentState = BattleStates::CheckPointBattle;
  for (ClientActor* actor : s.actors) actor->StartCheckPointBattle();
  if (s.hooks.started) s.hooks.started();
}

FixtureBattle::~FixtureBattle() {
  State& s = *_state;
  using ZarnNotification::EventHandler;
  auto& center = ZarnNotification::NotificationCenter::GetInstance();
  center.RemoveEventHandler(Events::ACTOR_IS_BIRTH, EventHandler::Bind<&State::Birth>(_state));
  center.RemoveEventHandler(Events::ACTOR_IS_DEAD, EventHandler::Bind<&State::Dead>(_state));
  s.client->CurrentState = BattleStates::None;
  // The battle's exit, as the coordinator's reset posts it: skills leave the frame hook.
  if (!s.quit) center.PostNotification(Events::BATTLE_MODE_QUIT, nullptr, nullptr);
  s.engine.reset();
  BattleManager::Instance = nullptr;
  BuffManager::SetBattleServices(nullptr);
  Skill::SetBattleServices(nullptr);
  Actor::SetServices(s.previous);
  StaticConfigManager::GetInstance().InitConfigData();
}

void FixtureBattle::Frame() {
  ++_state->step;
  if (_state->hooks.beforeStep) _state->hooks.beforeStep(_state->step);
  _state->engine->Frame(_state->frameSeconds);
}

void FixtureBattle::Quit() {
  if (_state->quit) return;
  _state->quit = true;
  _state->manager->ResetBattleState();
}

void FixtureBattle::Linger(float seconds) {
  for (int i = 0; i < static_cast<int>(seconds / _state->frameSeconds); ++i) _state->engine->Frame(_state->frameSeconds);
}

bool FixtureBattle::Over() const { return _state->won || _state->lost; }
bool FixtureBattle::Won() const { return _state->won; }
bool FixtureBattle::Lost() const { return _state->lost; }
bool FixtureBattle::TimedOut() const { return _state->timedOut; }
int FixtureBattle::Frames() const { return _state->step; }
double FixtureBattle::SimulatedSeconds() const { return _state->step * static_cast<double>(_state->frameSeconds); }
const std::vector<ClientActor*>& FixtureBattle::Actors() const { return _state->actors; }
BattleManager& FixtureBattle::Manager() const { return *_state->manager; }
std::vector<std::string> FixtureBattle::Log() const { return _state->log.Lines(); }
std::shared_ptr<const FixtureCounters> FixtureBattle::Counters() const { return _state->counters; }
std::map<std::string, FixturePoolCount> FixtureBattle::PoolCounts() const { return _state->templates->counts; }

FixtureBattleResult RunFixtureBattle(std::uint64_t seed, float maxSeconds) { return RunFixtureBattle(seed, maxSeconds, MeleeFixture()); }

FixtureBattleResult RunFixtureBattle(std::uint64_t seed, float maxSeconds, const FixtureSetup& setup, const FixtureHooks& hooks) {
  FixtureBattle battle(seed, setup, kStep, hooks);
  const int maxSteps = static_cast<int>(maxSeconds / kStep);
  while (!battle.Over() && battle.Frames() < maxSteps) battle.Frame();
  FixtureBattleResult result{battle.Won(), battle.Lost(), battle.Frames(), battle.Log(), {}};
  // A second more: what the end left in flight ends and goes back.
  battle.Linger(1.0f);
  result.pool = battle.PoolCounts();
  return result;
}

}  // namespace flow_test

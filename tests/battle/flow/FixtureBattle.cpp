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
#include "battle/flow/BattleManager.h"
#include "battle/flow/ClientBattleManager.h"
#include "battle/flow/CoordinatorServices.h"
#include "battle/heroes/Hero.h"
#include "battle/heroes/HeroAttributes.h"
#include "battle/heroes/buffs/BuffManager.h"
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

struct Log {
  const int* step = nullptr;
  std::vector<std::string> lines;
  void Add(const std::string& line) { lines.push_back("step " + std::to_string(*step) + " " + line); }
};

std::string Amount(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// Releases are the performances the actors start; every hit shows its number
// (the level's floating-number table of a real battle may hide some).
struct LoggingActorServices : CoordinatorActorServices {
  Log* log = nullptr;
  bool CanShowFloating(const Actor*, const Actor&) const override { return true; }
  void AddStartSkillCount(const Skill& skill) override {
    log->Add("release actor " + std::to_string(skill.ActorId) + " skill " + std::to_string(skill.ItemID()));
    CoordinatorActorServices::AddStartSkillCount(skill);
  }
};

// Damage as the floating numbers would show it.
struct LoggingHud : ActorHud {
  Log* log = nullptr;
  bool HasNumberFloating(const Actor&) const override { return true; }
  void DamageShow(Actor& actor, float damage, BattleSide, DamageResultTypes result, BuffEffectType) override {
    log->Add("damage actor " + std::to_string(actor.ActorId) + " " + Amount(damage) + " result " +
             std::to_string(static_cast<int>(result)));
  }
};

// Templates read from the fixture folder by their paths, each copy made at
// once; the copies out of the pool are kept by template.
struct FixtureTemplates : ActorAvatarSource {
  std::filesystem::path folder;
  std::map<std::string, zarn::engine::Template> loaded;
  std::map<const SceneObject*, std::string> out;
  std::map<std::string, FixturePoolCount> counts;
  void Instantiate(const std::string& url, const Vector3& pos, const zarn::engine::Quaternion& rot, SceneObject* parent, bool,
                   Ready ready) override {
    auto found = loaded.find(url);
    if (found == loaded.end()) {
      std::ifstream in(folder / (url + ".prefab"));
      if (!in) throw std::runtime_error("fixture template missing: " + url);
      std::stringstream text;
      text << in.rdbuf();
      found = loaded.emplace(url, zarn::engine::Template::Parse(text.str(), url)).first;
    }
    SceneObject* copy = zarn::engine::SceneManager::Instantiate(found->second, parent);
    if (!copy) return;
    ++counts[url].handedOut;
    ++counts[url].out;
    out.insert_or_assign(copy, url);  // a destroyed copy's address may come again
    if (!parent) {
      copy->GetTransform().SetPosition(pos);
      copy->GetTransform().SetRotation(rot);
    }
    ready(copy);
  }
  void Store(SceneObject* object, float) override {
    if (!object) return;
    object->SetActive(false);
    if (const auto found = out.find(object); found != out.end()) {
      --counts[found->second].out;
      out.erase(found);
    }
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

// A hero of the fixture records with its battle values at full hit points.
std::shared_ptr<Hero> MakeHero(int instanceId, int heroId, BattleSide side) {
  auto hero = InstanceDataObject::Create<Hero>(instanceId);
  hero->SetItem(heroId);
  hero->Side = side;
  std::vector<float>& start = *hero->BattleStartAttributes;
  start[static_cast<int>(HeroAttributes::MaxHp)] = hero->Item->HP;
  start[static_cast<int>(HeroAttributes::AttackDamage)] = hero->Item->AttackDamage;
  start[static_cast<int>(HeroAttributes::MoveSpeed)] = hero->Item->Speed;
  start[static_cast<int>(HeroAttributes::HitChancePercent)] = hero->Item->HitChance;
  start[static_cast<int>(HeroAttributes::DodgeChancePercent)] = hero->Item->DodgeChance;
  start[static_cast<int>(HeroAttributes::CriticalChancePercent)] = hero->Item->CriticalChance;
  start[static_cast<int>(HeroAttributes::CriticalEffectPercent)] = hero->Item->CriticalEffect;
  hero->SetHP(hero->Item->HP);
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

FixtureBattleResult RunFixtureBattle(std::uint64_t seed, float maxSeconds) { return RunFixtureBattle(seed, maxSeconds, MeleeFixture()); }

FixtureBattleResult RunFixtureBattle(std::uint64_t seed, float maxSeconds, const FixtureSetup& setup, const FixtureHooks& hooks) {
  FixtureBattleResult result;
  int step = 0;
  Log log;
  log.step = &step;

  const std::filesystem::path fixtures = ZARN_TEST_FIXTURE_DIR;
  StaticConfigManager::GetInstance().InitConfigData();
  BinLoader::Instance().LoadTableFiles(std::vector<std::string>{(fixtures / setup.tables).string()});
  StaticConfigManager::GetInstance().InitConfigData();
  InstallHeroSkillSets();

  auto engine = std::make_unique<zarn::engine::Engine>();
  zarn::engine::Random::Seed(seed);
  // The battle's physics steps run with the frames, as the coordinator's start switches them on.
  zarn::engine::Application::SetAutoSimulation3D(true);

  SceneObject& daemon = SceneObject::Create("daemon");
  // Skill cool-downs and buff clocks tick through the frame hook of the start-up object.
  daemon.AddComponent<ZarnDaemon::SceneBehaviourSimulator>();
  auto* manager = daemon.AddComponent<BattleManager>();
  auto* client = daemon.AddComponent<ClientBattleManager>();
  BattleManager::Instance = manager;
  client->SetBattleManager(manager);
  auto runner = std::make_shared<FixtureClientRunner>();
  runner->client = client;
  runner->mode = hooks.manual ? OperationModes::Manually : OperationModes::Automatic;
  BattleFlowServices flowServices;
  flowServices.Client = runner;
  manager->SetServices(std::move(flowServices));

  const ActorServices previous = Actor::Services();
  ActorServices services = previous;
  auto battle = std::make_shared<LoggingActorServices>();
  battle->log = &log;
  auto hud = std::make_shared<LoggingHud>();
  hud->log = &log;
  auto templates = std::make_shared<FixtureTemplates>();
  templates->folder = fixtures / "templates";
  services.Battle = battle;
  services.Hud = hud;
  services.Avatars = templates;
  services.LookOf = nullptr;
  Actor::SetServices(services);
  Skill::SetBattleServices(std::make_shared<CoordinatorSkillServices>());
  BuffManager::SetBattleServices(std::make_shared<CoordinatorBuffServices>());

  manager->SetCurrentBattleType(BattleTypes::PVE);
  manager->SetCurrentBattleModule(BattleModules::PVE_Normal);
  manager->InitBattleData();
  manager->CurrentBattleMode = BattleModes::BattleMode_A;
  manager->SeedBattleRandom(seed);
  client->InitBattleData();
  client->CurrentOperationMode = runner->mode;

  auto& center = ZarnNotification::NotificationCenter::GetInstance();
  struct Listener {
    Log* log;
    FixtureClientRunner* runner;
    bool* won;
    void Birth(const std::any*, ZarnNotification::ZarnEventArgs* e) {
      const int* id = e ? e->Data().Get(ArgKeys::actorId) : nullptr;
      log->Add("birth actor " + std::to_string(id ? *id : 0));
    }
    void Dead(const std::any*, ZarnNotification::ZarnEventArgs* e) {
      const int* id = e ? e->Data().Get(ArgKeys::actorId) : nullptr;
      log->Add("dead actor " + std::to_string(id ? *id : 0));
      // The section is won once its last enemy is down (the victory rule of the battle flow).
      for (const Actor* enemy : runner->enemies)
        if (!enemy->IsDead()) return;
      if (*won) return;
      *won = true;
      log->Add("win");
      ZarnNotification::NotificationCenter::GetInstance().PostNotification(Events::BATTLE_IS_WIN, nullptr, nullptr);
    }
  };
  auto listener = std::make_shared<Listener>(Listener{&log, runner.get(), &result.won});
  using ZarnNotification::EventHandler;
  center.AddEventHandler(Events::ACTOR_IS_BIRTH, EventHandler::Bind<&Listener::Birth>(listener));
  center.AddEventHandler(Events::ACTOR_IS_DEAD, EventHandler::Bind<&Listener::Dead>(listener));

  // The fixture's flow: birth, camps, and the fight once every avatar is in.
  std::vector<ClientActor*> actors;
  int ready = 0;
  for (const FixtureUnit& fixtureUnit : setup.units) {
    const Unit unit = UnitOf(fixtureUnit);
    const int id = client->GenerateActorId();
    ClientActor* actor = MakeActorObject(unit, id);
    actors.push_back(actor);
    manager->AllActors[id] = actor;
    if (unit.side == BattleSide::Player) manager->PlayerTeam.push_back(actor);
    else runner->enemies.push_back(actor);
    actor->Birth(unit.side, id, MakeHero(id, unit.heroId, unit.side), false, [&ready](Actor*) { ++ready; });
  }
  manager->ConfigBattleCampTargetsBySide();
  for (int i = 0; i < 500 && ready < static_cast<int>(actors.size()); ++i) engine->Frame(kStep);
  if (ready < static_cast<int>(actors.size())) throw std::runtime_error("the fixture's avatars did not arrive");
  manager->StartBattleTiming();
  client->CurrentState = BattleStates::CheckPointBattle;
  for (ClientActor* actor : actors) actor->StartCheckPointBattle();
  if (hooks.started) hooks.started();

  const int maxSteps = static_cast<int>(maxSeconds / kStep);
  while (!result.won && step < maxSteps) {
    ++step;
    if (hooks.beforeStep) hooks.beforeStep(step);
    engine->Frame(kStep);
  }
  result.steps = step;
  result.log = log.lines;
  // A second more: what the end left in flight ends and goes back.
  for (int i = 0; i < static_cast<int>(1.0f / kStep); ++i) engine->Frame(kStep);
  result.pool = templates->counts;

  center.RemoveEventHandler(Events::ACTOR_IS_BIRTH, EventHandler::Bind<&Listener::Birth>(listener));
  center.RemoveEventHandler(Events::ACTOR_IS_DEAD, EventHandler::Bind<&Listener::Dead>(listener));
  client->CurrentState = BattleStates::None;
  engine.reset();
  BattleManager::Instance = nullptr;
  BuffManager::SetBattleServices(nullptr);
  Skill::SetBattleServices(nullptr);
  Actor::SetServices(previous);
  StaticConfigManager::GetInstance().InitConfigData();
  return result;
}

}  // namespace flow_test

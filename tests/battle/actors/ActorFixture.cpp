/*
 * Supplies the actor tests with a small world: an engine, record tables, and fakes for battle,
 * avatars, movement and panels, which SetUp hands to Actor as its services. Make then builds
 * actors and enters them in the fake battle's camp lists, while avatar requests end in Build,
 * which assembles a whole object tree in code. Tests advance time with Steps and read what the
 * fakes recorded. The services are shared by all actors through a static call, so TearDown puts
 * back an empty set.
 */
#include "ActorFixture.h"

#include "battle/actors/ActorFramesEvents.h"
#include "battle/heroes/HeroAttributes.h"
#include "platform/engine/Animator.h"
#include "platform/engine/CharacterController.h"
#include "platform/engine/ContactVolume.h"
#include "platform/engine/MaterialRecorder.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/engine/Transform.h"

namespace actors_test {

void FakeAvatars::Instantiate(const std::string& url, const Vector3&, const zarn::engine::Quaternion&, SceneObject* parent, bool,
                              Ready ready) {
  urls.push_back(url);
  // A held-back avatar waits outside its parent, as a pooled one does.
  SceneObject& avatar = Build(url, holdBack ? nullptr : parent);
  // The parent is kept with the callback because Release attaches the avatar first and only then
  // calls ready.
  if (holdBack) pending.push_back({std::move(ready), &avatar, parent});
  else ready(&avatar);
}

SceneObject* FakeAvatars::TakeIdle(std::string_view url, const Vector3&, const zarn::engine::Quaternion&, SceneObject* parent,
                                   bool) {
  // A null answer is not logged in taken, and urls records Instantiate requests only, so the two
  // lists tell which way an avatar came.
  if (!atHand || holdBack) return nullptr;
  taken.emplace_back(url);
  return &Build(std::string(url), parent);
}

SceneObject& FakeAvatars::Build(const std::string& url, SceneObject* parent) {
  SceneObject& avatar = SceneObject::Create(url, parent);
  if (withAnimator) avatar.AddComponent<zarn::engine::Animator>();
  avatar.AddComponent<zarn::engine::CapsuleVolume>()->radius = capsuleRadius;
  auto* locator = avatar.AddComponent<ComponentLocator>();
  avatar.AddComponent<ActorFramesEvents>();
  avatar.AddComponent<ActorMouseEvents>();
  locator->bodyMaterialConsole = avatar.AddComponent<zarn::engine::MaterialRecorder>();
  locator->accessoryMaterialConsole = SceneObject::Create("accessory", &avatar).AddComponent<zarn::engine::MaterialRecorder>();
  SceneObject::Create("head_2", &avatar);
  SceneObject::Create("weapon", &avatar).AddComponent<zarn::engine::MeshRenderer>();
  SceneObject::Create("body_mesh", &avatar).AddComponent<zarn::engine::SkinnedMeshRenderer>();
  SceneObject& cape = SceneObject::Create("cape", &avatar);
  cape.AddComponent<zarn::engine::SkinnedMeshRenderer>();
  cape.SetActive(false);
  // Both collecting calls come after the child objects exist, since they work on the finished
  // tree; the cape is already inactive by then.
  locator->CollectBodyPartsLocator(avatar.GetTransform());
  locator->CollectShadowCasters();
  if (decorate) decorate(url, avatar);
  return avatar;
}

void FakeMovement::Move(Actor& a, const Vector3& p, float speed, std::function<void()> callBack) {
  // std::to_string writes six decimals, so actor 1 sent to x 5.5 at speed 3 logs "move 1 5.500000
  // 3.000000". Only x of the target is logged.
  calls.push_back("move " + std::to_string(a.ActorId) + " " + std::to_string(p.x) + " " + std::to_string(speed));
  // Nothing arrives by itself: a test calls arrival to end the walk, and a second Move replaces
  // the first callback.
  arrival = std::move(callBack);
}

void ActorTest::SetUp() {
  RecordTables::SetUp();
  records_test::LoadTables({{"hero_character", records_test::Json::array({records_test::Json{{"id", 10}, {"heroType", 2}},
                                                                          records_test::Json{{"id", 11}, {"heroType", 1}}})}});
  engine = std::make_unique<zarn::engine::Engine>();
  battle = std::make_shared<FakeBattle>();
  avatars = std::make_shared<FakeAvatars>();
  markers = std::make_shared<LocatingActorPool>();
  movement = std::make_shared<FakeMovement>();
  panels = std::make_shared<FakePanels>();
  look.TemplateURL = "ZarnTemplates/Avatar/Test";
  ActorServices services;
  services.Battle = battle;
  services.Avatars = avatars;
  services.Markers = markers;
  services.Movement = movement;
  services.Panels = panels;
  // Captures the fixture and reads look at each call, so a test can change look after SetUp.
  services.LookOf = [this](const Actor&, int) { return look; };
  Actor::SetServices(std::move(services));
}

void ActorTest::TearDown() {
  // Markers and services are let go while the engine still exists; the engine goes after them.
  markers->Clear();
  Actor::SetServices(ActorServices{});
  engine.reset();
  RecordTables::TearDown();
}

Actor* ActorTest::Make(BattleSide side, float x, float z, int character, const std::string& tag) {
  SceneObject& object = SceneObject::Create("actor" + std::to_string(nextId));
  object.SetTag(tag);
  object.GetTransform().SetPosition(Vector3(x, 0, z));
  object.AddComponent<zarn::engine::CharacterController>();
  auto* actor = object.AddComponent<Actor>();
  object.AddComponent<FindAttackTargetsAI>()->SetAttacker(actor);
  auto hero = InstanceDataObject::Create<Hero>(nextId);
  // Character 0 leaves the hero without a character record, which MakeSoul relies on.
  if (character) hero->CharacterItem = HeroCharacterItem(character);
  actor->SetHero(hero);
  actor->Side = side;
  // The id rises only here, so object name, hero and actor share one number: the first actor is
  // "actor1" with id 1.
  actor->ActorId = nextId++;
  actor->Type = ActorType::Actor;
  actor->SetBuffState(std::make_shared<BuffStateCounters>());
  (side == BattleSide::Player ? battle->players : battle->enemies).push_back(actor);
  // Every side other than Player was put in enemies above; all holds both camps in order of
  // creation.
  battle->all.push_back(actor);
  return actor;
}

Actor* ActorTest::MakeSoul(BattleSide side) {
  Actor* soul = Make(side, 0, 0, 0, "Player");
  return soul;
}

void ActorTest::Steps(int n) {
  // Each frame advances 0.02, so 50 steps make 1.0 of engine time.
  for (int i = 0; i < n; ++i) engine->Frame(0.02);
}

void ActorTest::SetHpPercent(Actor& a, float percent) {
  Hero& hero = *a.GetHero();
  (*hero.BattleStartAttributes)[static_cast<int>(HeroAttributes::MaxHp)] = 1000;
  // percent is a fraction: 0.25 gives 250 of the 1000 set above.
  hero.SetHP(1000 * percent);
}

void ActorTest::SetHatred(Actor& a, float hatred) { a.GetHero()->SetBattleAttributes(static_cast<int>(HeroAttributes::Hatred), hatred); }

// The cast is unchecked and holds because Make installs a BuffStateCounters; an actor given
// another buff state must not be passed here.
BuffStateCounters& ActorTest::Buffs(Actor& a) { return static_cast<BuffStateCounters&>(*a.BuffState()); }

}  // namespace actors_test

// The battle field's set-up: the scene's markers found by name, the avatars
// the battle waits for counted, and every unit instantiated in a fixed order,
// so that actor ids follow it: player heroes, teach heroes, story heroes,
// enemies, hostages, boss allies, stratagem units, the team soul. The counted
// avatars report to the coordinator, which runs its callback once all are in.
#include "battle/actors/Actor.h"
#include "battle/flow/BattleManager.h"
#include "battle/flow/ClientBattleManager.h"
#include "battle/heroes/Hero.h"
#include "battle/heroes/TeamSoulHero.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"

#include <string>

namespace ZarnGamePlay {

using zarn::engine::Handle;
using zarn::engine::Log;
using zarn::engine::Quaternion;
using zarn::engine::SceneObject;
using zarn::engine::Vector3;

namespace {

// InitHeroInfo gets true here, while AddHero passes false when the lists are first built. The
// hero's own Side is handed back, so a restart does not move it to the other team. Null entries
// are skipped.
void ResetHeroHp(const ClientBattleManager::HeroList& heroes) {
  for (const auto& hero : heroes) {
    if (hero) hero->InitHeroInfo(hero->Side, true);
  }
}

// The modules whose enemy team stands on its own paths.
bool HasEnemyTeamOnPaths(BattleModules module) {
  return module == BattleModules::PVE_Crusade_Hero || module == BattleModules::PVP_Simulator ||
         module == BattleModules::PVE_Arena || module == BattleModules::PVE_DUEL;
}

// The scene object of that name, hidden for the rest of the battle (its
// markers stay readable); null when the scene has none.
SceneObject* TakeMarkerObject(const char* name) {
  // Finding comes before hiding, and the pointer is returned even though the object is now
  // inactive, because the callers read the marker component from it straight afterwards.
  SceneObject* object = SceneObject::Find(name);
  if (object) object->SetActive(false);
  return object;
}

// A missing component is logged and comes back as null, so a caller has to test the result or keep
// it in a Handle whose Get() is tested later, as GetBattleStratagemPath and GetBattleThiefPath do.
template <class T>
T* MarkerOf(const SceneObject& object) {
  T* marker = object.GetComponent<T>();
  if (!marker) Log::Error("client battle: \"{}\" carries no path marker", object.Name());
  return marker;
}

}  // namespace

void ClientBattleManager::SetupBattleField(std::function<void()> avatarsLoaded) {
  if (!avatarsLoaded) {
    // The callback runs once the avatars are in, which may be long after this call, so it holds
    // the coordinator by Handle. If the coordinator has gone by then, Get() gives null and nothing
    // is run.
    avatarsLoaded = [coordinator = Handle<BattleManager>(Coordinator())] {
      if (BattleManager* manager = coordinator.Get()) manager->PreloadBattleUI();
    };
  }
  SetupField(std::move(avatarsLoaded));
}

// Starts the same battle again with the hero lists already configured: their heroes are
// initialised anew, and then SetupField makes new units from them. Nothing is read from the level
// or the player's team here, so a changed team needs ConfigBattleHeroes first. Without a callback
// the UI is reset, where SetupBattleField would preload it.
void ClientBattleManager::ResetBattleField(std::function<void()> avatarsLoaded) {
  for (const HeroList* list : {&_playerHeroes, &_teachModeHeroes, &_plotHeroes, &_professionNPCHeroes, &_hostageHeroes,
                               &_bossBattleHeros, &_stratagemHeroes}) {
    ResetHeroHp(*list);
  }
  for (const auto& [key, heroes] : _thiefHeros) ResetHeroHp(heroes);
  for (const HeroList& wave : _enemyHeroes) ResetHeroHp(wave);
  if (!avatarsLoaded) {
    avatarsLoaded = [coordinator = Handle<BattleManager>(Coordinator())] {
      if (BattleManager* manager = coordinator.Get()) manager->ResetBattleUI();
    };
  }
  SetupField(std::move(avatarsLoaded));
}

// The order matters. The paths are found before any unit is made, because stratagem units stand on
// them. The callback and the expected count are in place before the first birth, so a report finds
// both, whether it comes at once or later. Only after all births have been ordered can the plan be
// compared with what was really made.
void ClientBattleManager::SetupField(std::function<void()> avatarsLoaded) {
  BattleManager* manager = Coordinator();
  if (!manager) {
    Log::Error("client battle: no battle coordinator; the field is not set up");
    return;
  }
  CurrentState = BattleStates::StandBy;
  manager->ConfigTeamLocator();
  SetupSenceBattleAnimator();
  SetupBattlePaths();
  manager->RegisterAvatarLoadedCallBack(std::move(avatarsLoaded));
  // The coordinator's count may already hold avatars from elsewhere, so only the growth from here
  // on is this field's plan. Using the total would make MatchAvatarCount compare unlike numbers.
  const int before = manager->Preload_Avatar_Count;
  CalculateTotalAvatarCount();
  countedBirths_ = 0;
  InstantiateHeros();
  MatchAvatarCount(manager->Preload_Avatar_Count - before);
}

void ClientBattleManager::MatchAvatarCount(int planned) {
  if (countedBirths_ == planned) return;
  // Units the data names but the scene or the records could not make (no
  // spawn markers, a hero that could not be made, later waves of a crusade
  // map) would otherwise keep the loading screen up for ever.
  Log::Warning("client battle: {} avatars were expected and {} units report one; the battle waits for those",
               planned, countedBirths_);
  BattleManager* manager = Coordinator();
  // Takes this field's plan out of the total and puts the real births in, leaving other avatars
  // counted. With a total of 10, of which 8 were planned and 7 were ordered, the coordinator now
  // expects 10 - 8 + 7 = 9.
  manager->ExpectAvatarCount(manager->Preload_Avatar_Count - planned + countedBirths_);
}

void ClientBattleManager::SetupSenceBattleAnimator() {
  SceneObject* object = SceneObject::Find("Battle_Animatior_Manager");
  if (!object) return;
  // The handle is only assigned when both the object and its component exist; otherwise it keeps
  // what it held, and the set-up goes on without an error.
  if (auto* animator = object->GetComponent<BattleAnimatorManager>()) _battleAnimatorManger = Handle<BattleAnimatorManager>(animator);
}

// Looks up the path lists by object name and makes an empty container for the formations of each
// team that walks on paths. A list the scene lacks is passed over quietly here; the methods that
// need it later report the gap.
void ClientBattleManager::SetupBattlePaths() {
  if (SceneObject* list = TakeMarkerObject("path_list")) {
    if (auto* marker = MarkerOf<ZarnAux::BattlePathsBehaviour>(*list)) _battlePaths = marker->Paths;
    // The container is made whenever the list object exists, even if its marker is missing.
    // Without the object there is no container, and SetupFormationLocators then logs and builds
    // nothing.
    _formationContainer = Handle<SceneObject>(&SceneObject::Create("FormationContainer"));
  }
  if (SceneObject* list = TakeMarkerObject("stratagem_path_list")) {
    _stratagemPaths = Handle<ZarnAux::StratagemWayPointsBehaviour>(MarkerOf<ZarnAux::StratagemWayPointsBehaviour>(*list));
  }
  // In other modes the enemy list is neither looked up nor hidden, and no enemy container is made,
  // so SetupCrusadeFormationLocators depends on this test having passed.
  if (HasEnemyTeamOnPaths(Module())) {
    if (SceneObject* list = TakeMarkerObject("crusade_path_list")) {
      if (auto* marker = MarkerOf<ZarnAux::BattlePathsBehaviour>(*list)) _crusadeBattlePaths = marker->Paths;
      _crusadeFormationContainer = Handle<SceneObject>(&SceneObject::Create("CrusadeFormationContainer"));
    }
  }
  if (SceneObject* list = TakeMarkerObject("thief_path_list")) {
    _thiefPaths = Handle<ZarnAux::ThiefPathsBehaviour>(MarkerOf<ZarnAux::ThiefPathsBehaviour>(*list));
  }
}

// Adds the avatars that will report, and leaves out teach and story heroes, whose births are
// uncounted. The extra 1 is for the team soul. Five players, one hostage and three enemies give 5
// + 1 + 1 + 3 = 10; if there is no team soul, nothing takes up the 1 and MatchAvatarCount lowers
// the total to 9.
void ClientBattleManager::CalculateTotalAvatarCount() {
  BattleManager* manager = Coordinator();
  if (!manager) return;
  // Crusade monsters have no enemy team on paths, but they are still counted by
  // GetCrusadeEnemyCount, so that mode is added to the test by hand.
  const bool enemyTeam = HasEnemyTeamOnPaths(Module()) || Module() == BattleModules::PVE_Crusade_Monster;
  manager->Preload_Avatar_Count += static_cast<int>(_playerHeroes.size() + _hostageHeroes.size() + _bossBattleHeros.size() +
                                                    _stratagemHeroes.size()) +
                                   1 + (enemyTeam ? GetCrusadeEnemyCount() : GetPVEEnemyCount());
}

Actor* ClientBattleManager::MakeUnit(const std::shared_ptr<zarn::engine::TemplateAsset>& base, const std::string& name,
                                     const char* tag, const Vector3& position, const Quaternion& rotation) {
  Actor* actor = unitFactory_->Instantiate(base, position, rotation);
  actor->Object().SetName(name);
  // A null tag leaves the tag of the template in place; story heroes and the team soul are made
  // that way.
  if (tag) actor->Object().SetTag(tag);
  return actor;
}

void ClientBattleManager::InstantiateHeros() {
  BattleManager* manager = Coordinator();
  if (!manager) return;
  const Handle<ClientBattleManager> self(this);
  // A birth whose avatar reports to the coordinator, through `handler` when given.
  auto counted = [this, self](void (ClientBattleManager::*handler)(Actor*)) -> BattleUnitFactory::CallBack {
    // The count rises when the callback is made, that is when the birth is ordered, not when the
    // avatar arrives. MatchAvatarCount can therefore compare the numbers right after
    // InstantiateHeros, while avatars may still be loading. Call this once for a birth and not for
    // one that will not be ordered.
    ++countedBirths_;
    return [self, handler](Actor* actor) {
      ClientBattleManager* owner = self.Get();
      if (!owner) return;
      // A handler takes over the report as well: it has to call RefreshAvatarLoadedState itself,
      // as the hostage, boss ally and stratagem handlers do. One that forgets leaves the
      // coordinator waiting for an avatar that is already there.
      if (handler) {
        (owner->*handler)(actor);
      } else if (BattleManager* coordinator = owner->Coordinator()) {
        coordinator->RefreshAvatarLoadedState();
      }
    };
  };
  auto uncounted = [self](void (ClientBattleManager::*handler)(Actor*)) -> BattleUnitFactory::CallBack {
    // These births are not in the expected total, so their handlers must not report; an extra
    // report would stand in for an avatar that is still loading. The handler is called without a
    // test and must not be null.
    return [self, handler](Actor* actor) {
      if (ClientBattleManager* owner = self.Get()) (owner->*handler)(actor);
    };
  };
  auto make = [&](const char* prefix, const char* tag, const Vector3& position = {},
                  const Quaternion& rotation = Quaternion::Identity(),
                  const std::shared_ptr<zarn::engine::TemplateAsset>* base = nullptr) {
    // One id serves as the end of the object's name, the key in AllActors and the id given to
    // Birth, so id 7 with the prefix "Player" is the object "Player7". The actor is registered
    // before its birth is ordered.
    const int id = GenerateActorId();
    Actor* actor = MakeUnit(base ? *base : _clientActorBaseAsset, prefix + std::to_string(id), tag, position, rotation);
    manager->AllActors[id] = actor;
    return std::pair{actor, id};
  };

  for (const HeroPtr& hero : _playerHeroes) {
    auto [actor, id] = make("Player", "Player");
    // The team is filled here, in list order, and not in a birth callback, because the index in
    // PlayerTeam is the number of the formation slot. Filling it as avatars arrive would let
    // loading times decide who stands where.
    manager->PlayerTeam.push_back(actor);
    actor->IsMyActor = true;
    InsertBattleDamageStatistics(id);
    unitFactory_->Birth(BattleUnitKind::Client, *actor, BattleSide::Player, id, hero, true, counted(nullptr));
  }
  if (Module() == BattleModules::PVE_Teach) {
    for (const HeroPtr& hero : _teachModeHeroes) {
      auto [actor, id] = make("Npc", "Player");
      // A teach hero counts as the player's own actor but is not put in PlayerTeam, so it takes no
      // formation slot and does not change the layout's size.
      actor->IsMyActor = true;
      unitFactory_->Birth(BattleUnitKind::Client, *actor, BattleSide::Player, id, hero, false,
                          uncounted(&ClientBattleManager::OnTeachNpcActorInstantiated));
    }
  }
  for (const HeroPtr& hero : _plotHeroes) {
    auto [actor, id] = make("Npc", nullptr);
    unitFactory_->Birth(BattleUnitKind::Client, *actor, BattleSide::Player, id, hero, false,
                        uncounted(&ClientBattleManager::OnPlotActorInstantiated));
  }
  InstantiateEnemyHeroes();
  for (const HeroPtr& hero : _hostageHeroes) {
    auto [actor, id] = make("Hostage", "Hostage");
    unitFactory_->Birth(BattleUnitKind::Client, *actor, BattleSide::Player, id, hero, false,
                        counted(&ClientBattleManager::OnHostageNpcActorInstantiated));
  }
  // Row i of the level's boss-ally data places the i-th boss ally.
  std::vector<const std::vector<float>*> allyRows;
  for (const std::vector<float>& row : MapLevel()->NpcData) {
    // ConfigFunnyModeHero makes no hero from an empty row, so such rows are dropped here too.
    // Keeping one would shift the allies after it to the wrong row: with an empty row followed by
    // a full one, ally 0 has to read the second.
    if (!row.empty()) allyRows.push_back(&row);
  }
  for (std::size_t i = 0; i < _bossBattleHeros.size(); ++i) {
    auto [actor, id] = make("Npc", "Npc");
    const std::vector<float>* row = i < allyRows.size() ? allyRows[i] : nullptr;
    // Column 0 is the hero id used by ConfigFunnyModeHero, column 1 the angle and column 2 the
    // distance. A shorter row still gives a unit that is born and counted, only without a place
    // near the boss.
    const bool placed = row && row->size() >= 3;
    if (placed) PlaceAroundBoss(*actor, (*row)[1], (*row)[2]);
    else Log::Error("client battle: boss ally {} has no angle and distance in the level's data; it stays where it is made", id);
    unitFactory_->Birth(BattleUnitKind::Client, *actor, BattleSide::Player, id, _bossBattleHeros[i], false,
                        counted(&ClientBattleManager::OnBossBattleNpcActorInstantiated));
    const SceneObject* boss = manager->CurrentBoss();
    // PlaceAroundBoss has moved the actor by now, so the locator and the recorded offset from the
    // boss are taken from its final position. Without a boss the actor was not moved, and both
    // steps are left out.
    if (placed && boss) {
      if (actor->PositionLocator) actor->PositionLocator->SetPosition(actor->GetTransform().Position());
      actor->RecordPosInfoToCenter(boss->GetTransform().Position());
    }
  }
  const ZarnAux::StratagemWayPointsBehaviour* stratagemPath = _stratagemPaths.Get();
  for (const HeroPtr& hero : _stratagemHeroes) {
    // All stratagem units start on the first way point of the path. If the path, its points or the
    // point's object is missing, the unit is made at the zero position with no rotation, and it is
    // still counted.
    const SceneObject* start = stratagemPath && !stratagemPath->WayPointsList.empty()
                                   ? stratagemPath->WayPointsList.front().WPGo.Get()
                                   : nullptr;
    if (!start) Log::Error("client battle: the stratagem unit has no path to stand on");
    auto [actor, id] = make("Npc", "Npc", start ? start->GetTransform().Position() : Vector3{},
                            start ? start->GetTransform().Rotation() : Quaternion::Identity(), &_stratagemActorBaseAsset);
    unitFactory_->Birth(BattleUnitKind::Stratagem, *actor, BattleSide::Enemy, id, hero, false,
                        counted(&ClientBattleManager::OnStratagemActorInstantiated));
  }
  InstantiateTeamSoulHero();
}

// The soul is kept in TeamSoulActor and AllActors but not in PlayerTeam, so it needs no slot. Its
// callback ignores the actor it is given because the pointer is already stored, and only reports
// the avatar.
void ClientBattleManager::InstantiateTeamSoulHero() {
  BattleManager* manager = Coordinator();
  if (!manager || !_teamSoulHero) return;
  const int id = GenerateActorId();
  Actor* actor = MakeUnit(_teamSoulActorBaseaAsset, "TeamSoulActor_" + std::to_string(id), nullptr, {}, Quaternion::Identity());
  manager->AllActors[id] = actor;
  TeamSoulActor = actor;
  actor->IsMyActor = true;
  ++countedBirths_;
  const Handle<ClientBattleManager> self(this);
  unitFactory_->Birth(BattleUnitKind::TeamSoul, *actor, BattleSide::Player, id, _teamSoulHero, false, [self](Actor*) {
    ClientBattleManager* owner = self.Get();
    if (BattleManager* coordinator = owner ? owner->Coordinator() : nullptr) coordinator->RefreshAvatarLoadedState();
  });
  // This follows the call to Birth directly and does not wait for its callback, so the avatar may
  // not be loaded when the soul is awakened.
  unitFactory_->AwakenSoul(*actor, heroSource_->PlayerUID());
}

void ClientBattleManager::PlaceAroundBoss(Actor& actor, float angle, float distance) const {
  const BattleManager* manager = Coordinator();
  const SceneObject* boss = manager ? manager->CurrentBoss() : nullptr;
  if (!boss) {
    Log::Error("client battle: no boss to place ally {} around", actor.Object().Name());
    return;
  }
  const Vector3 b = boss->GetTransform().Position();
  zarn::engine::Transform& t = actor.GetTransform();
  // World forward is turned about the up axis by the angle, stretched to the distance and added to
  // the boss's position. The boss's own facing plays no part: angle 0 and distance 3 stand the
  // ally 3 units along world forward. LookAt comes after the move, as it depends on where the ally
  // stands.
  t.SetPosition(b + Quaternion::AngleAxis(angle, Vector3::Up()) * Vector3::Forward() * distance);
  t.LookAt(b);
}

// Puts member i on slot i at the first way point of the path. The path's formation must already be
// built by SetupFormationLocators; a member without a slot stays where it is, with the error
// logged by GetPlayerPositionGuide.
void ClientBattleManager::SetPlayerMembersPosition(int pathIndex) {
  const BattleManager* manager = Coordinator();
  if (!manager) return;
  for (std::size_t i = 0; i < manager->PlayerTeam.size(); ++i) {
    Actor* actor = manager->PlayerTeam[i];
    const zarn::engine::Transform* slot = GetPlayerPositionGuide(pathIndex, 0, static_cast<int>(i), BattleSide::Player);
    if (!actor || !slot) continue;
    actor->GetTransform().SetPositionAndRotation(slot->Position(), slot->Rotation());
  }
}

void ClientBattleManager::SetHostageNpcMembersPosition(int pathIndex) {
  const BattleManager* manager = Coordinator();
  if (!manager) return;
  if (pathIndex == -1) pathIndex = _currentBattlePathIndex;
  // Hostages take the slots after the players: with five players, hostage 0 stands on slot 5.
  // FormationSlotsAt reads HostageTeam when it lays out a group, so those slots are only certain
  // if the hostages had arrived by then.
  const int first = static_cast<int>(manager->PlayerTeam.size());
  for (std::size_t i = 0; i < HostageTeam.size(); ++i) {
    const zarn::engine::Transform* slot =
        GetPlayerPositionGuide(pathIndex, 0, first + static_cast<int>(i), BattleSide::Player);
    if (!HostageTeam[i] || !slot) continue;
    HostageTeam[i]->GetTransform().SetPositionAndRotation(slot->Position(), slot->Rotation());
  }
}

// --- birth callbacks

void ClientBattleManager::OnHostageNpcActorInstantiated(Actor* actor) {
  // A null actor is kept out of the team but still reported, because its birth was counted and the
  // coordinator expects one report for it.
  if (actor) HostageTeam.push_back(actor);
  if (BattleManager* manager = Coordinator()) manager->RefreshAvatarLoadedState();
}

void ClientBattleManager::OnBossBattleNpcActorInstantiated(Actor* actor) {
  if (actor) BossBattleHostageTeam.push_back(actor);
  if (BattleManager* manager = Coordinator()) manager->RefreshAvatarLoadedState();
}

void ClientBattleManager::OnStratagemActorInstantiated(Actor* actor) {
  if (actor) Stratagem.push_back(actor);
  if (BattleManager* manager = Coordinator()) manager->RefreshAvatarLoadedState();
}

void ClientBattleManager::OnTeachNpcActorInstantiated(Actor* actor) {
  // There is no report on either way out, since teach heroes are born uncounted. The actor is kept
  // in TeachModeNPC and hidden until something shows it.
  if (!actor) return;
  TeachModeNPC.push_back(actor);
  actor->Object().SetActive(false);
}

void ClientBattleManager::OnPlotActorInstantiated(Actor* actor) {
  BattleManager* manager = Coordinator();
  if (!actor || !manager) return;
  // The story brings it in later.
  if (const HeroPtr& hero = actor->GetHero()) manager->NPCActors[hero->Item->ItemID] = actor;
  actor->Object().SetActive(false);
}

// --- the paths as the other parts read them

std::vector<ZarnAux::WayPointsBehaviour*> ClientBattleManager::BattlePaths() const {
  std::vector<ZarnAux::WayPointsBehaviour*> paths;
  // A path whose object has gone is kept as null and not left out, so positions in the result
  // match the path indexes. Readers have to test the entries.
  for (const auto& path : _battlePaths) paths.push_back(path.Get());
  return paths;
}

ZarnAux::WayPointsBehaviour* ClientBattleManager::BattlePathAt(int index) const {
  // Null stands both for an index outside the list and for a path that no longer exists. Nothing
  // is logged, so the caller decides whether that is an error.
  return index >= 0 && index < static_cast<int>(_battlePaths.size()) ? _battlePaths[static_cast<std::size_t>(index)].Get() : nullptr;
}

std::vector<ZarnAux::WayPointsBehaviour*> ClientBattleManager::CrusadeBattlePaths() const {
  std::vector<ZarnAux::WayPointsBehaviour*> paths;
  for (const auto& path : _crusadeBattlePaths) paths.push_back(path.Get());
  return paths;
}

ZarnAux::StratagemWayPointsBehaviour* ClientBattleManager::GetBattleStratagemPath() const {
  ZarnAux::StratagemWayPointsBehaviour* path = _stratagemPaths.Get();
  if (!path) Log::Error("client battle: the scene has no \"stratagem_path_list\"");
  return path;
}

ZarnAux::ThiefWayPointsBehaviour* ClientBattleManager::GetBattleThiefPath(int pathNumber) const {
  const ZarnAux::ThiefPathsBehaviour* paths = _thiefPaths.Get();
  // Without the thief marker the count is 0, so no path number passes the range test below and the
  // null pointer is not followed.
  const int count = paths ? static_cast<int>(paths->Paths.size()) : 0;
  ZarnAux::ThiefWayPointsBehaviour* path =
      pathNumber >= 0 && pathNumber < count ? paths->Paths[static_cast<std::size_t>(pathNumber)].Get() : nullptr;
  if (!path) Log::Error("client battle: no thief path {} among the scene's {}", pathNumber, count);
  return path;
}

}  // namespace ZarnGamePlay

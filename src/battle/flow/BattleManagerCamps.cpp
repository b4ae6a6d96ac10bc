// The camp lists every target search starts from, the precedence lists that
// buffs fill, the damage-sharing link counts and the move of one unit around
// the boss.
#include "battle/actors/Actor.h"
#include "battle/flow/BattleManager.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "shell/CtrlUtilities.h"

#include <algorithm>

namespace ZarnGamePlay {

using zarn::engine::Quaternion;
using zarn::engine::Vector3;

namespace {

// Keeps two maps of actor lists, one per point of view, where BattleSide::Player means the
// viewer's own side and BattleSide::Enemy its foes. ConfigBattleCampTargetsBySide refills them
// from the teams, InsertTargetToBattleCamp and DeleteTargetFromBattleCamp then keep them in step
// one actor at a time, and GetBattleCampTargetsBySide hands them out by reference. The AllSide
// list lives in the player view's map and serves both views. The precedence lists are stored by
// the actor's real side instead and are put into the viewer's terms when they are asked for.
void Append(std::vector<Actor*>& list, const std::vector<Actor*>& more) { list.insert(list.end(), more.begin(), more.end()); }

void Remove(std::vector<Actor*>& list, const Actor* actor) { std::erase(list, actor); }

}  // namespace

// The list belongs to whichever runner holds the enemies. Other battle types get the shared empty
// list, so a caller has a valid reference to walk in that case too.
const std::vector<Actor*>& BattleManager::EnemyTeam() const {
  switch (CurrentBattleType()) {
    case BattleTypes::PVE:
    case BattleTypes::PLOT:
      return services_.Client->GetCurrentSectionEnemies();
    case BattleTypes::MPVE:
    case BattleTypes::PVP:
    case BattleTypes::RPVP:
      return services_.Server->Enemies();
    default:
      return noEnemies_;
  }
}

void BattleManager::ConfigBattleCampTargetsBySide() {
  // Before the first battle the lists are made empty; the battle's data is
  // left as it is.
  MakeCampLists();
  CampMap& player = *playerBattleCampTargets_;
  CampMap& enemy = *enemyBattleCampTargets_;
  // The lists are cleared but not dropped from the maps, so the capacity that ReserveCampLists
  // gave them stays for the refill.
  for (CampMap* camps : {&player, &enemy}) {
    for (auto& [side, list] : *camps) list.clear();
  }
  // The player side's actors go straight into both views' lists.
  std::vector<Actor*>& friends = player[BattleSide::Player];
  // The order of the appends is the order in which a walk meets the actors. MPVE puts the alliance
  // ahead of the player's own team and takes no hostages; other types put the hostages between the
  // two.
  if (CurrentBattleType() == BattleTypes::MPVE) {
    Append(friends, AllianceTeam);
    Append(friends, PlayerTeam);
  } else {
    Append(friends, PlayerTeam);
    Append(friends, services_.Client->HostageTeam());
    Append(friends, services_.Client->BossBattleHostageTeam());
    Append(friends, AllianceTeam);
  }
  const std::vector<Actor*>& enemies = EnemyTeam();
  player[BattleSide::Enemy] = enemies;
  std::vector<Actor*>& all = player[BattleSide::AllSide];
  Append(all, enemies);
  Append(all, friends);
  // The sides are swapped here. With players A and B against X, the enemy view holds Enemy = A, B
  // and Player = X, while the shared AllSide list reads X, A, B.
  enemy[BattleSide::Enemy] = friends;
  enemy[BattleSide::Player] = enemies;
  // Both views read one AllSide list: the enemy view's entry is left empty
  // and every query of it is answered from the player view's.
}

// Nothing here looks for an actor that is already listed, so a second insert lists it twice. One
// call of DeleteTargetFromBattleCamp takes out all its entries.
void BattleManager::InsertTargetToBattleCamp(Actor& actor) {
  MakeCampLists();
  CampMap& player = *playerBattleCampTargets_;
  CampMap& enemy = *enemyBattleCampTargets_;
  if (actor.Side == BattleSide::Enemy) {
    enemy[BattleSide::Player].push_back(&actor);
    player[BattleSide::Enemy].push_back(&actor);
  } else if (actor.Side == BattleSide::Player) {
    player[BattleSide::Player].push_back(&actor);
    enemy[BattleSide::Enemy].push_back(&actor);
  }
  // An actor whose side is neither Player nor Enemy is listed here alone.
  player[BattleSide::AllSide].push_back(&actor);
}

void BattleManager::ReserveCampLists(std::size_t units) {
  MakeCampLists();
  for (CampMap* camps : {playerBattleCampTargets_.get(), enemyBattleCampTargets_.get()}) {
    for (auto& [side, list] : *camps) list.reserve(units);
  }
}

// Lays in map nodes ahead of time so that AddActor can add units without allocating. Each node is
// made by adding key 0 to a scratch map and taking it out again at once, which leaves key 0 free
// for the next round.
void BattleManager::ReserveActorEntries(std::size_t units) {
  spareActorEntries_.reserve(units);
  std::map<int, Actor*> maker;
  while (spareActorEntries_.size() < units) {
    spareActorEntries_.push_back(maker.extract(maker.emplace(0, nullptr).first));
  }
}

void BattleManager::AddActor(int id, Actor* actor) {
  // An id that is already in the table has its actor replaced in place and uses up no spare node.
  // With no spares left, the ordinary insertion allocates a node.
  if (auto it = AllActors.find(id); it != AllActors.end() || spareActorEntries_.empty()) {
    AllActors[id] = actor;
    return;
  }
  // A node's key can be changed only while the node is outside a map, so the id is written before
  // the insert. The insert cannot be refused, as the search above found no such id.
  std::map<int, Actor*>::node_type entry = std::move(spareActorEntries_.back());
  spareActorEntries_.pop_back();
  entry.key() = id;
  entry.mapped() = actor;
  AllActors.insert(std::move(entry));
}

// The lists are found by the actor's present side, so the side must still be the one it was
// inserted with. After a change of side the old side's lists would keep the pointer.
void BattleManager::DeleteTargetFromBattleCamp(Actor& actor) {
  if (!playerBattleCampTargets_ || !enemyBattleCampTargets_) return;
  CampMap& player = *playerBattleCampTargets_;
  CampMap& enemy = *enemyBattleCampTargets_;
  if (actor.Side == BattleSide::Enemy) {
    Remove(enemy[BattleSide::Player], &actor);
    Remove(player[BattleSide::Enemy], &actor);
  } else if (actor.Side == BattleSide::Player) {
    Remove(player[BattleSide::Player], &actor);
    Remove(enemy[BattleSide::Enemy], &actor);
  }
  Remove(player[BattleSide::AllSide], &actor);
}

// Returns the live list, not a copy. A caller that may add or remove actors while walking it must
// walk its own copy, since either change can invalidate its iterators.
const std::vector<Actor*>& BattleManager::GetBattleCampTargetsBySide(BattleSide view, BattleSide side) const {
  // The AllSide list is one list shared by both views.
  const CampMap* camps = view == BattleSide::Player || side == BattleSide::AllSide ? playerBattleCampTargets_.get()
                                                                                 : enemyBattleCampTargets_.get();
  if (!camps) return noEnemies_;
  // The lookup uses find, so asking for a side without a list adds no entry to the map and yields
  // the empty list.
  auto it = camps->find(side);
  return it == camps->end() ? noEnemies_ : it->second;
}

void BattleManager::AddPrecedenceCampTargets(Actor& actor) {
  if (actor.Side == BattleSide::Player) playerPrecedenceCampTargets_.push_back(&actor);
  else if (actor.Side == BattleSide::Enemy) enemyPrecedenceCampTargets_.push_back(&actor);
}

// Takes out every entry of the actor: after two adds, one remove leaves none. Buffs that overlap
// on one actor are therefore not counted here.
void BattleManager::RemovePrecedenceCampTargets(Actor& actor) {
  if (actor.Side == BattleSide::Player) Remove(playerPrecedenceCampTargets_, &actor);
  else if (actor.Side == BattleSide::Enemy) Remove(enemyPrecedenceCampTargets_, &actor);
}

// Builds the answer in the member targets_ and returns a reference to it. The next call overwrites
// the result, so a caller that needs two answers at once must copy the first.
const std::vector<Actor*>& BattleManager::GetPrecedenceCampTargets(BattleSide view, BattleSide side) {
  targets_.clear();
  const std::vector<Actor*>& players = playerPrecedenceCampTargets_;
  const std::vector<Actor*>& enemies = enemyPrecedenceCampTargets_;
  if (side == BattleSide::AllSide && view != BattleSide::AllSide) {
    Append(targets_, enemies);
    Append(targets_, players);
  } else if (view == BattleSide::Player) {
    Append(targets_, side == BattleSide::Enemy ? enemies : players);
  } else if (view == BattleSide::Enemy) {
    // Seen from the enemy side, its own side is Player and the foes Enemy.
    Append(targets_, side == BattleSide::Enemy ? players : enemies);
  } else {
    Append(targets_, players);
  }
  return targets_;
}

// A key seen for the first time starts from 0, so its first link makes the count 1.
void BattleManager::AddAverageDamageLinkByKey(int buffKey) { ++AverageDamageLinkedCount[buffKey]; }

// With two links on a key, the first removal leaves 1 and the second erases the entry, after which
// the count reads 0. Removing an unknown key does nothing.
void BattleManager::RemoveAverageDamageLinkByKey(int buffKey) {
  // A count never goes below 0: shared damage is divided by it.
  auto it = AverageDamageLinkedCount.find(buffKey);
  if (it == AverageDamageLinkedCount.end()) return;
  if (--it->second <= 0) AverageDamageLinkedCount.erase(it);
}

int BattleManager::GetAverageDamageLinkActorsCountByBuffKey(int buffKey) const {
  auto it = AverageDamageLinkedCount.find(buffKey);
  return it == AverageDamageLinkedCount.end() ? 0 : it->second;
}

// Type 1 turns the unit's present offset by the angle, height difference included. Any other type
// keeps only the ground distance and measures the angle from the boss's +Z axis at the boss's
// height. At angle 0 a type 1 unit stays where it is, while another type lands straight along +Z.
void BattleManager::TransferSingle(int type, float angle, zarn::engine::Transform& target) {
  if (!currentBoss_) return;
  const Vector3 boss = currentBoss_->GetTransform().Position();
  const Vector3 offset = type == 1 ? target.Position() - boss
                                   : Vector3(0, 0, ZarnAux::CtrlUtilities::DistanceForXZ(boss, target.Position(), 1));
  const Vector3 position = boss + Quaternion::AngleAxis(angle, Vector3::Up()) * offset;
  target.SetPositionAndRotation(position, ZarnAux::CtrlUtilities::LookRotationForXZ(boss, position));
}

void BattleManager::MakeBattleSceneDark(bool isDark) {
  constexpr int kExcludeDarken = 0;
  constexpr int kNoMaskEffect = 999;
  services_.Environment->SetAux1Layer(isDark, isDark ? kExcludeDarken : kNoMaskEffect);
}

void BattleManager::SplashScreenInBattle(float delay) {
  constexpr const char* kSplash = "ZarnTemplates/UI/KestroSplashScreenEffect/KestroSplashScreenEffect";
  constexpr int kSplashAudio = 2026;
  // The template may arrive after the manager is gone. The shared environment is held by the
  // callback, so the effect is still shown and stored again; only the scene switch needs the
  // manager and is skipped without it.
  std::shared_ptr<BattleFlowEnvironment> env = services_.Environment;
  zarn::engine::Handle<BattleManager> self(this);
  env->TakeTemplate(kSplash, Vector3(), Quaternion::Identity(), [env, self, delay](zarn::engine::SceneObject* effect) {
    if (!effect) return;
    if (BattleManager* manager = self.Get(); manager && manager->hasSceneRenderConsole_) {
      // The index is kept in the member so that a later SwitchBattleSceneRenderTiers turns on this
      // scene group again and not the first one.
      manager->SceneRenderIndex = 1;
      env->EnableSceneRenderController(manager->SceneRenderTiers, 1);
    }
    effect->GetTransform().SetLocalScale(Vector3(1, 1, 1));
    env->PlayOneShotAudio(kSplashAudio);
    env->StoreTemplate(effect, delay);
  });
}

}  // namespace ZarnGamePlay

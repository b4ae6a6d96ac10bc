/*
 * Answers the questions that heroes, skills, actors and buffs ask about the battle around them,
 * and passes their commands on to it. Nothing is stored here: each call looks up the current
 * BattleManager, and most then read it directly or go through its Client, Environment, Circling or
 * similar parts. When there is no coordinator, queries give a fixed neutral answer or that of the
 * base class, and commands are mostly dropped. Callers can therefore use the same interface inside
 * and outside a battle, but must not take a default for a real battle value.
 */
#include "battle/flow/CoordinatorServices.h"

#include "battle/actors/Actor.h"
#include "battle/actors/ActorBuffCarrier.h"
#include "battle/actors/TeamSoulActor.h"
#include "battle/flow/ActorShadows.h"
#include "battle/flow/BattleManager.h"
#include "battle/flow/BattlePreloader.h"
#include "battle/flow/ClientBattleManager.h"
#include "battle/flow/SkillTargetRays.h"
#include "battle/flow/TeamCircling.h"
#include "battle/heroes/Hero.h"
#include "net/data/InstanceDataManager.h"
#include "platform/engine/SceneObject.h"

namespace ZarnGamePlay {

namespace {

BattleManager* Coordinator() { return BattleManager::Instance.Get(); }

// `ask` of the living coordinator, else the no-battle answer `none`.
template <class T, class F> T Ask(T none, F ask) {
  // T comes from `none`, so the default also fixes the result type, and the cast turns enum
  // answers into int where the default is 0. The result is returned by value, which is why the
  // functions that return references below do not use this helper.
  const BattleManager* manager = Coordinator();
  return manager ? static_cast<T>(ask(*manager)) : none;
}

// Requires a coordinator as well as the client instance, so a client manager that is there without
// a coordinator is treated as no battle.
ClientBattleManager* ClientBattle() { return Coordinator() ? ClientBattleManager::Instance.Get() : nullptr; }

std::vector<zarn::engine::Transform*> WayPointTransforms(const ZarnAux::WayPointList* path) {
  std::vector<zarn::engine::Transform*> points;
  if (!path) return points;
  for (const ZarnAux::WayPoint& point : path->WayPointsList) {
    // A way point whose object no longer exists is skipped. Four points with one gone give three
    // transforms, so an index here need not match the index in the path.
    if (zarn::engine::SceneObject* object = point.WPGo.Get()) points.push_back(&object->GetTransform());
  }
  return points;
}

Actor* ActorOf(BuffCarrier* carrier) {
  // Null for a null carrier and also for a carrier that is not an actor's, so callers must expect
  // null in both cases.
  auto* actorCarrier = dynamic_cast<ActorBuffCarrier*>(carrier);
  return actorCarrier ? actorCarrier->GetActor() : nullptr;
}

// False without a coordinator, which means a false answer does not prove that a battle is running.
bool InStoryMode() {
  return Ask(false, [](const BattleManager& m) { return m.Services().Client->CurrentState() == BattleStates::StoryMode; });
}

}  // namespace

BattleModules CoordinatorHeroFacts::CurrentBattleModule() const {
  return Ask(BattleModules::None, [](const BattleManager& m) { return m.CurrentBattleModule(); });
}
MapLevelItem CoordinatorHeroFacts::CurrentMapLevelItem() const {
  return Ask(MapLevelItem(), [](const BattleManager& m) { return m.CurrentMapLevelItem(); });
}
zarn::io::JsonNode CoordinatorHeroFacts::BattleHeroAttributes() const {
  // The caller gets its own node object by value, and Missing() when there is no battle, instead
  // of a null to check for.
  return Ask(zarn::io::JsonNode::Missing(), [](const BattleManager& m) { return m.BattleHeroAttributes; });
}
void CoordinatorHeroFacts::SetBattleTimingSpeed(float speed) {
  // Without a battle the speed is dropped, not remembered for the next one.
  if (BattleManager* manager = Coordinator()) manager->BattleTimingSpeed = speed;
}

std::vector<int> CoordinatorHeroFacts::PlayerTeamIds() const {
  return Ask(std::vector<int>{}, [](const BattleManager& m) { return m.Services().Environment->PlayerTeamIds(); });
}

std::shared_ptr<Hero> CoordinatorMapHeroBattle::GetHeroByActorId(int actorId) const {
  const BattleManager* manager = Coordinator();
  const Actor* actor = manager ? manager->GetActorByActorId(actorId) : nullptr;
  // The shared pointer lets the caller keep the hero even if the actor goes away in the meantime.
  return actor ? actor->GetHero() : nullptr;
}
std::vector<std::shared_ptr<Hero>> CoordinatorMapHeroBattle::PlayerTeamHeroes() const {
  // Actors that are null or have no hero are left out, so a position in this list need not be the
  // position in PlayerTeam. Dead heroes are included.
  std::vector<std::shared_ptr<Hero>> heroes;
  if (const BattleManager* manager = Coordinator()) {
    for (const Actor* actor : manager->PlayerTeam)
      if (actor && actor->GetHero()) heroes.push_back(actor->GetHero());
  }
  return heroes;
}
bool CoordinatorMapHeroBattle::IsClientBattle() const {
  return Ask(false, [](const BattleManager& m) { return m.IsClientBattle(); });
}
bool CoordinatorMapHeroBattle::CanUseArtifactSkill() const {
  return Ask(false, [](const BattleManager& m) { return m.CanUseArtifactSkill(); });
}
int CoordinatorMapHeroBattle::PlayerLevel() const {
  // The answer is 1 and not 0 when there is no battle, so callers always get a valid lowest level.
  return Ask(1, [](const BattleManager& m) { return m.Services().Environment->PlayerLevel(); });
}
std::shared_ptr<Hero> CoordinatorMapHeroBattle::OwnedHeroOfCharacter(int characterId) const {
  // Searches the player's own heroes and not the battle, so it works without a coordinator. The
  // first hero of the character is returned.
  for (const auto& [cid, owned] : InstanceDataManager::GetInstance().AllHeros()) {
    auto hero = std::dynamic_pointer_cast<Hero>(owned);
    // The character record is read only after IsBuilt confirms that it is there.
    if (hero && hero->CharacterItem.IsBuilt() && hero->CharacterItem->ItemID == characterId) return hero;
  }
  return nullptr;
}

BattleModules CoordinatorSkillServices::CurrentBattleModule() const {
  return Ask(BattleModules::None, [](const BattleManager& m) { return m.CurrentBattleModule(); });
}
bool CoordinatorSkillServices::IsClientBattle() const {
  return Ask(false, [](const BattleManager& m) { return m.IsClientBattle(); });
}
bool CoordinatorSkillServices::IsStoryMode() const { return InStoryMode(); }

// Returns a reference to avoid copying the list. Without a battle it is the shared Empty() list,
// so callers can loop over the result without a null check.
const ActorList& CoordinatorActorServices::GetBattleCampTargetsBySide(BattleSide view, BattleSide side) const {
  const BattleManager* manager = Coordinator();
  return manager ? manager->GetBattleCampTargetsBySide(view, side) : Empty();
}
const ActorList& CoordinatorActorServices::GetPrecedenceCampTargets(BattleSide view, BattleSide side) const {
  BattleManager* manager = Coordinator();
  return manager ? manager->GetPrecedenceCampTargets(view, side) : Empty();
}
const ActorList& CoordinatorActorServices::EnemyTeam() const {
  const BattleManager* manager = Coordinator();
  return manager ? manager->EnemyTeam() : Empty();
}
void CoordinatorActorServices::EndChooseSkillTarget(Actor& target) {
  // Always names a target; the null that BattleWin passes to the same coordinator method cannot
  // come from here.
  if (BattleManager* manager = Coordinator()) manager->EndChooseSkillTarget(&target);
}
void CoordinatorActorServices::AddStartSkillCount(const Skill& skill) {
  // Ends in the task count of the client battle, which may finish the whole battle during this
  // call if the task's count is reached.
  if (BattleManager* manager = Coordinator()) manager->Services().Client->AddStartSkillCount(skill);
}
void CoordinatorActorServices::AddInterruptCount(const Skill& skill) {
  if (BattleManager* manager = Coordinator()) manager->Services().Client->AddInterruptCount(skill);
}
zarn::engine::Vector3 CoordinatorActorServices::TeamCenterPosition() const {
  const BattleManager* manager = Coordinator();
  return manager ? manager->Circling().GetBattleTeamCenterPosition() : zarn::engine::Vector3();
}
void CoordinatorActorServices::AddShadowToSingleActor(Actor& actor) {
  // Without a coordinator the base class handles the shadow, so actors outside a battle are not
  // skipped.
  if (BattleManager* manager = Coordinator()) manager->Shadows().AddShadowToSingleActor(actor);
  else ActorBattleServices::AddShadowToSingleActor(actor);
}

void CoordinatorActorServices::DeleteSingleActorShadow(Actor& actor) {
  // Where the coordinator registered them.
  ActorShadows::DeleteSingleActorShadow(actor.PlanarShadowCasterIDs);
}

const ActorList& CoordinatorActorServices::PlayerTeam() const {
  const BattleManager* manager = Coordinator();
  // This is the live team list and not a copy, so it can change under a caller that adds or
  // removes heroes while looping.
  return manager ? manager->PlayerTeam : Empty();
}
Actor* CoordinatorActorServices::CurrentBossActor() const {
  // The type is spelled out because a bare nullptr would make T a std::nullptr_t, to which the
  // actor pointer could not be cast.
  return Ask<Actor*>(nullptr, [](const BattleManager& m) { return m.CurrentBossActor(); });
}
int CoordinatorActorServices::CurrentBattleModule() const {
  // The same module as the hero, skill and buff services report, but as an int, with 0 for no
  // battle.
  return Ask(0, [](const BattleManager& m) { return m.CurrentBattleModule(); });
}
int CoordinatorActorServices::CurrentBattleMode() const {
  return Ask(0, [](const BattleManager& m) { return static_cast<int>(m.CurrentBattleMode); });
}
int CoordinatorActorServices::CurrentBattleType() const {
  return Ask(0, [](const BattleManager& m) { return static_cast<int>(m.CurrentBattleType()); });
}
std::shared_ptr<Skill> CoordinatorActorServices::CastingSkill() const {
  return Ask(std::shared_ptr<Skill>(), [](const BattleManager& m) { return m.CastingSkill(); });
}
bool CoordinatorActorServices::IsPVEBattle() const {
  return Ask(false, [](const BattleManager& m) { return m.CurrentBattleType() == BattleTypes::PVE; });
}
bool CoordinatorActorServices::SkillTimelinesRun() const {
  // Not the opposite of IsStoryMode: without a coordinator both are false, so no timeline runs
  // there either.
  return Ask(false, [](const BattleManager& m) { return m.Services().Client->CurrentState() != BattleStates::StoryMode; });
}
zarn::engine::Vector3 CoordinatorActorServices::BattleDirectionForward() const {
  return Ask(zarn::engine::Vector3(0, 0, 1), [](const BattleManager& m) {
    // Turns the forward axis by the client battle's rotation. With no rotation, or with no battle,
    // the result is (0, 0, 1).
    return m.Services().Client->BattleDirectionRotation() * zarn::engine::Vector3(0, 0, 1);
  });
}
bool CoordinatorActorServices::IsBattleModeB() const {
  return Ask(false, [](const BattleManager& m) { return m.CurrentBattleMode == BattleModes::BattleMode_B; });
}
bool CoordinatorActorServices::InBattle() const {
  return Ask(false, [](const BattleManager& m) { return m.CurrentBattleType() != BattleTypes::None; });
}
bool CoordinatorActorServices::CanRendererAlliance() const {
  // True without a battle, so allies are hidden only when a coordinator says so.
  return Ask(true, [](const BattleManager& m) { return m.CanRendererAlliance; });
}
bool CoordinatorActorServices::IsTeachMap() const {
  return Ask(false, [](const BattleManager& m) { return m.CurrentMapLevelItem()->MapType == MapLevelTypes::Map_Teach; });
}
bool CoordinatorActorServices::IsClientBattle() const {
  return Ask(false, [](const BattleManager& m) { return m.IsClientBattle(); });
}
bool CoordinatorActorServices::BattleStateRuns() const {
  // Every state except None counts, including StandBy and StoryMode. Use IsCheckPointBattle to ask
  // whether the fight itself is on.
  return Ask(false, [](const BattleManager& m) { return m.Services().Client->CurrentState() != BattleStates::None; });
}
bool CoordinatorActorServices::IsCheckPointBattle() const {
  return Ask(false, [](const BattleManager& m) { return m.Services().Client->CurrentState() == BattleStates::CheckPointBattle; });
}
std::size_t CoordinatorActorServices::UnitsPlanned() const {
  return Ask(std::size_t{0}, [](const BattleManager& m) { return m.Preloader().UnitsPlanned(); });
}
int CoordinatorActorServices::PatrolWayPointCount(int pathIndex) const {
  // A count of 0 without a battle keeps a loop over the way points from asking for any.
  return Ask(0, [pathIndex](const BattleManager& m) { return m.Services().Client->PatrolWayPointCount(pathIndex); });
}
zarn::engine::Transform* CoordinatorActorServices::PatrolWayPoint(int pathIndex, int index) const {
  return Ask<zarn::engine::Transform*>(nullptr, [pathIndex, index](const BattleManager& m) {
    return m.Services().Client->PatrolWayPoint(pathIndex, index);
  });
}
zarn::engine::Transform* CoordinatorActorServices::PlayerPositionGuide(int pathIndex, int wayPointIndex, int posIndex,
                                                                      BattleSide side) const {
  // Null without a battle, so the guide must be checked before use, as ResetPosition does with its
  // own.
  return Ask<zarn::engine::Transform*>(nullptr, [=](const BattleManager& m) {
    return m.Services().Client->PlayerPositionGuide(pathIndex, wayPointIndex, posIndex, side);
  });
}
int CoordinatorActorServices::CurrentOperationMode() const {
  return Ask(0, [](const BattleManager& m) { return m.Services().Client->CurrentOperationMode(); });
}
bool CoordinatorActorServices::IsChoosingTarget() const {
  return Ask(false, [](const BattleManager& m) { return m.IsChoosingTarget; });
}
bool CoordinatorActorServices::IsInChooseTargetGuide() const {
  return Ask(false, [](const BattleManager& m) { return m.IsInChooseTargetGuide; });
}
bool CoordinatorActorServices::NeedBossIntroduce() const {
  return Ask(false, [](const BattleManager& m) { return m.CurrentMapLevelItem()->NeedBossIntroduce; });
}
zarn::engine::RandomStream& CoordinatorActorServices::Random() {
  // In a battle the numbers come from the coordinator's simulation stream. Since it is returned by
  // reference, each draw moves that shared stream on and changes what later users get.
  if (BattleManager* manager = Coordinator()) return manager->SimulationRandom();
  return ActorBattleServices::Random();
}
void CoordinatorActorServices::OnActorSetToDead(Actor& actor) {
  BattleManager* manager = Coordinator();
  // Only units of type Actor matter for the star rules; other types leave them untouched whatever
  // their tag is.
  if (!manager || actor.Type != ActorType::Actor) return;
  const std::string& tag = actor.Object().Tag();
  // The tag picks the rule: a "Player" refreshes the hero death limit, a "Hostage" the hostage
  // one, and any other tag refreshes nothing.
  if (tag == "Player") manager->RefreshBattleStarByRuleType(BattleStarRuleTypes::Hero_Death_Count_Limited);
  else if (tag == "Hostage") manager->RefreshBattleStarByRuleType(BattleStarRuleTypes::Hostage_Death_Count_Limited);
}
bool CoordinatorActorServices::CanShowFloating(const Actor* attacker, const Actor& target) const {
  // Capturing the target by reference is fine because Ask runs the lambda before it returns.
  // Without a battle floating text is allowed.
  return Ask(true, [attacker, &target](const BattleManager& m) { return m.CanShowFloating(attacker, target); });
}
void CoordinatorActorServices::RefreshBattleStarByRuleType(int ruleType) {
  // The int must be the number of a BattleStarRuleTypes value; it is cast without a check.
  if (BattleManager* manager = Coordinator()) manager->RefreshBattleStarByRuleType(static_cast<BattleStarRuleTypes>(ruleType));
}

int CoordinatorBuffServices::CurrentBattleType() const {
  return Ask(0, [](const BattleManager& m) { return m.CurrentBattleType(); });
}
BattleModules CoordinatorBuffServices::CurrentBattleModule() const {
  return Ask(BattleModules::None, [](const BattleManager& m) { return m.CurrentBattleModule(); });
}
bool CoordinatorBuffServices::IsStoryMode() const { return InStoryMode(); }
BuffCarrier* CoordinatorBuffServices::GetActorByActorId(int actorId) const {
  // The way back from ActorOf: an actor found by its id is handed to the buffs as a carrier, so
  // they need not know the actor type.
  return Ask<BuffCarrier*>(nullptr, [actorId](const BattleManager& m) { return ActorBuffCarrier::Of(m.GetActorByActorId(actorId)); });
}
bool CoordinatorBuffServices::CanMoveTeamInBattle() const {
  // Asks the team circling itself and allows movement when there is no battle. The actor service
  // of the same name below uses other conditions and answers false in that case.
  return Ask(true, [](const BattleManager& m) { return m.Circling().CanMoveTeamInBattle(); });
}
void CoordinatorBuffServices::StopMoveTeamInModeB() {
  if (BattleManager* manager = Coordinator()) manager->Circling().StopMoveTeamInModeB();
}
int CoordinatorBuffServices::GetAverageDamageLinkActorsCountByBuffKey(int buffKey) const {
  return Ask(0, [buffKey](const BattleManager& m) { return m.GetAverageDamageLinkActorsCountByBuffKey(buffKey); });
}


Actor* CoordinatorActorServices::TeamSoulActor() const {
  const ClientBattleManager* client = ClientBattle();
  // Read straight from the client battle and null whenever either manager is missing.
  return client ? client->TeamSoulActor : nullptr;
}
bool CoordinatorActorServices::TeamSoulIsSliding() const {
  // The type needs its namespace, because inside this class the plain name means the method above.
  // A null or an actor of another type gives false.
  const auto* soul = dynamic_cast<const ZarnGamePlay::TeamSoulActor*>(TeamSoulActor());
  return soul && soul->IsSliding();
}
int CoordinatorActorServices::ClientBattleState() const {
  // The state's number, with 0 for no battle; to compare with a single state the bool queries
  // above are clearer.
  return Ask(0, [](const BattleManager& m) { return static_cast<int>(m.Services().Client->CurrentState()); });
}
void CoordinatorActorServices::InsertTargetToBattleCamp(Actor& actor) {
  if (BattleManager* manager = Coordinator()) manager->InsertTargetToBattleCamp(actor);
}
float CoordinatorActorServices::ClockwiseTeamMoveSpeed() const {
  // A speed of 0 without a battle means no movement, so callers need no check of their own; the
  // next two queries do the same.
  return Ask(0.0f, [](const BattleManager& m) { return m.Circling().GetClockwiseTeamMoveSpeed(); });
}
float CoordinatorActorServices::AnticlockwiseTeamMoveSpeed() const {
  return Ask(0.0f, [](const BattleManager& m) { return m.Circling().GetAnticlockwiseTeamMoveSpeed(); });
}
float CoordinatorActorServices::InitialMovepeed() const {
  return Ask(0.0f, [](const BattleManager& m) { return m.Circling().InitialMovepeed(); });
}
void CoordinatorActorServices::MoveTeamInBattleModeB(float speed) {
  if (BattleManager* manager = Coordinator()) manager->Circling().MoveTeamInBattleModeB(speed);
}
void CoordinatorActorServices::OnActorDead() {
  // Leads to the check that may replay a teach section. This is separate from OnActorIsDead, which
  // judges whether the section is won or lost.
  if (BattleManager* manager = Coordinator()) manager->Services().Client->OnActorDead();
}
void CoordinatorActorServices::StopMoveTeamInModeB() {
  if (BattleManager* manager = Coordinator()) manager->Circling().StopMoveTeamInModeB();
}
bool CoordinatorActorServices::CanMoveTeamInBattle() const {
  return Ask(false, [](const BattleManager& m) {
    // Two cases allow it: the client battle is in its checkpoint fight, or the battle is of type
    // MPVE and the server battle has started. The server is asked only in the second case, thanks
    // to the short circuit.
    return m.Services().Client->CurrentState() == BattleStates::CheckPointBattle ||
           (m.CurrentBattleType() == BattleTypes::MPVE && m.Services().Server->IsBattleStart());
  });
}
zarn::engine::SceneObject* CoordinatorActorServices::CastSceneRay(zarn::engine::Vector2 pointer) const {
  const BattleManager* manager = Coordinator();
  // No manager and a ray that hits nothing both end as an empty optional, and so as null for the
  // caller.
  const auto hit = manager ? manager->TargetRays().CastSceneRay(pointer) : std::nullopt;
  return hit ? *hit : nullptr;
}

zarn::engine::Vector3 CoordinatorActorServices::GetSummonActorPosition(const Actor& owner) const {
  const ClientBattleManager* client = ClientBattle();
  // The base class gives the position when there is no client battle, so a summon gets a place
  // either way.
  return client ? client->GetSummonActorPosition(owner) : ActorBattleServices::GetSummonActorPosition(owner);
}
std::vector<zarn::engine::Transform*> CoordinatorActorServices::BattleThiefPath(int index) const {
  const ClientBattleManager* client = ClientBattle();
  // The order of the path is kept, but points without an object are missing, as in
  // WayPointTransforms. The index selects the path, not a point on it.
  return client ? WayPointTransforms(client->GetBattleThiefPath(index)) : ActorBattleServices::BattleThiefPath(index);
}
std::vector<zarn::engine::Transform*> CoordinatorActorServices::BattleStratagemPath() const {
  const ClientBattleManager* client = ClientBattle();
  return client ? WayPointTransforms(client->GetBattleStratagemPath()) : ActorBattleServices::BattleStratagemPath();
}
void CoordinatorActorServices::AddEscapeThiefCount() {
  if (ClientBattleManager* client = ClientBattle()) client->AddEscapeThiefCount();
}
int CoordinatorActorServices::LocalPlayerUID() const {
  // Asks the client manager directly and not through ClientBattle(), so the id is also available
  // when there is no coordinator.
  const ClientBattleManager* client = ClientBattleManager::Instance.Get();
  return client ? client->LocalPlayerUID() : ActorBattleServices::LocalPlayerUID();
}

void CoordinatorBuffServices::InstantiateSummonTeam(BuffCarrier* attacker, BuffCarrier* carrier, const std::vector<double>& row,
                                                    const zarn::engine::Vector3& warHeadPos, int skillLevel,
                                                    bool isAffectBattleEnd) {
  // The buffs know only carriers, while the client battle works with actors, so both are converted
  // on the way. Either can arrive as null if the carrier does not belong to an actor.
  ClientBattleManager* client = ClientBattle();
  if (!client) {
    ActorBuffBattleServices::InstantiateSummonTeam(attacker, carrier, row, warHeadPos, skillLevel, isAffectBattleEnd);
    return;
  }
  client->InstantiateSummonTeam(ActorOf(attacker), ActorOf(carrier), row, warHeadPos, skillLevel, isAffectBattleEnd);
}
void CoordinatorBuffServices::InstantiateSummonTrap(BuffCarrier* attacker, const zarn::engine::Vector3& birthPos,
                                                    const std::vector<double>& row) {
  ClientBattleManager* client = ClientBattle();
  // As with the summoned team, the base class takes the call with the unconverted carrier when
  // there is no client battle.
  if (!client) {
    ActorBuffBattleServices::InstantiateSummonTrap(attacker, birthPos, row);
    return;
  }
  client->InstantiateSummonTrap(ActorOf(attacker), birthPos, row);
}

}  // namespace ZarnGamePlay

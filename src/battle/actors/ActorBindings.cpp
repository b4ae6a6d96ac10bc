/*
 * Exposes the battle actors and their helper components to Lua under the name ZarnGamePlay.
 * Enumerations are registered first, then one class after another with its properties and methods.
 * Enum values cross as plain integers, transforms are handed out as their scene objects, and
 * heroes and skills are turned back into shared pointers when a script assigns them. Small lambdas
 * do these conversions; members that need none are bound directly. Members of ClientActor are
 * bound on Actor and look for the real type at each call.
 */
#include "battle/actors/ActorBindings.h"

#include "battle/actors/Actor.h"
#include "battle/actors/ActorFramesEvents.h"
#include "battle/actors/ClientActor.h"
#include "battle/actors/FindAttackTargetsAI.h"
#include "battle/actors/SkillBehaviour.h"
#include "battle/heroes/Hero.h"
#include "battle/skills/Skill.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/script/Class.h"
#include "platform/script/EngineHandlePolicy.h"
#include "platform/script/Enum.h"
#include "platform/script/Function.h"

namespace ZarnGamePlay {

namespace {

using A = Actor;
using Bits = Actor::InCheckPointBattleState;

// The names and numbers are written out by hand and nothing here ties them to the C++ enumerators.
// Scripts pass the numbers back and the bindings cast them without a range check, so a change to
// an enumerator must be repeated in its table.
void BindEnums(lua_State* L) {
  // Life states are consecutive numbers, and an actor's State holds one of them at a time. They
  // cannot be added together like the battle-state bits below.
  zarn::script::Enum(L, "ZarnGamePlay", "ActorStates",
                     {{"None", 0}, {"Born", 1}, {"StandBy", 2}, {"Patrolling", 3}, {"InCheckPointBattle", 4}, {"Dying", 5},
                      {"Dead", 6}, {"Pose", 7}});
  // Apart from None, each value is a single bit, so several states fit in one integer: circling
  // during the attack interval is 8 + 256 = 264. A further state would need the next free power of
  // two, 2048, and not the next number.
  zarn::script::Enum(L, "ZarnGamePlay", "ActorInCheckPointBattleState",
                     {{"None", 0}, {"Idle", 1}, {"FindTarget", 2}, {"MovingTowardTarget", 4}, {"MovingAroundTarget", 8},
                      {"StopAroundTarget", 16}, {"GoToBattlePosition", 32}, {"NormalAttacking", 64}, {"SkillAttacking", 128},
                      {"InAttackinterval", 256}, {"StrategyMoving", 512}, {"MovingToTargetPosition", 1024}});
  // These are the numbers that the ActorType property of an actor reads and writes.
  zarn::script::Enum(L, "ZarnGamePlay", "ActorType", {{"None", 0}, {"Actor", 1}, {"Summon", 2}, {"Trap", 3}});
  // Plain consecutive numbers from 0 to 10, not bits, so two locators cannot be combined in one
  // value.
  zarn::script::Enum(L, "ZarnGamePlay", "ActorLocators",
                     {{"None", 0}, {"Head_Bone", 1}, {"Body_Bone", 2}, {"Foot_Bone", 3}, {"Head", 4}, {"Body", 5}, {"Foot", 6},
                      {"Owner_Local_Pos", 7}, {"Owner_Nearby_Pos", 8}, {"Target_Local_Pos", 9}, {"Target_Nearby_Pos", 10}});
}

}  // namespace

// Binds everything to the one Lua state it is given and keeps no reference to it here, so a second
// state needs its own call. A name in quotes is what scripts use; renaming a C++ member leaves
// scripts working as long as its quoted name stays.
void RegisterActorBindings(lua_State* L) {
  BindEnums(L);
  // Writing State only assigns the member, whereas SetActorState goes through the actor's own
  // method; the same split holds between reading battle bits and the TurnOn and TurnOff calls. The
  // setters of Hero and CurrentSkill use shared_from_this, so the object must already be owned by
  // a shared pointer, and the actor then shares that ownership. CurrentSkill accepts null and
  // clears the skill; the Hero setter takes a reference and has no such case.
  zarn::script::Class<A>(L, "ZarnGamePlay", "Actor")
      .Property("Side", [](const A& a) { return static_cast<int>(a.Side); }, [](A& a, int v) { a.Side = static_cast<BattleSide>(v); })
      .Property("State", [](const A& a) { return static_cast<int>(a.State); }, [](A& a, int v) { a.State = static_cast<A::States>(v); })
      .Property("ActorType", [](const A& a) { return static_cast<int>(a.Type); }, [](A& a, int v) { a.Type = static_cast<ActorType>(v); })
      .Property("ActorId", &A::ActorId)
      .Property("CanBeChoosed", &A::CanBeChoosed)
      .Property("IsMyActor", &A::IsMyActor)
      .Property("IsDisplayDeadFx", &A::IsDisplayDeadFx)
      .Property("IsAlliance", &A::IsAlliance)
      .Property("InTeamFormation", &A::InTeamFormation)
      .Property("SortDataForFloat", &A::SortDataForFloat)
      .Property("Hero", [](const A& a) { return a.GetHero(); }, [](A& a, Hero& h) { a.SetHero(h.shared_from_this()); })
      .ReadOnly("Avatar", &A::Avatar)
      .ReadOnly("IsDead", &A::IsDead)
      .Property("CurrentSkill", [](const A& a) { return a.CurrentSkill; },
                [](A& a, Skill* s) { a.CurrentSkill = s ? s->shared_from_this() : nullptr; })
      .Property("IsInBattlePostion", &A::IsInBattlePostion)
      .Property("OldLocalScale", &A::OldLocalScale)
      .Property("SkinMeshRenders", &A::SkinMeshRenders)
      .Property("PlanarShadowCasterIDs", &A::PlanarShadowCasterIDs)
      .Method("SetActorState", [](A& a, int s) { a.SetActorState(static_cast<A::States>(s)); })
      .Method("StartStandby", &A::StartStandby)
      .Method("StartStandByForTeach", &A::StartStandByForTeach)
      .Method("TurnOnBattleState", [](A& a, int s) { a.TurnOnBattleState(static_cast<Bits>(s)); })
      .Method("TurnOffBattleState", [](A& a, int s) { a.TurnOffBattleState(static_cast<Bits>(s)); })
      .Method("TurnOffAllBattleState", [](A& a, int s) { a.TurnOffAllBattleState(static_cast<Bits>(s)); })
      .Method("IsTurnedOn", [](const A& a, int s) { return a.IsTurnedOn(static_cast<Bits>(s)); })
      .Method("SetActorCanBeAttack", &A::SetActorCanBeAttack)
      .Method("GetAttackSpeed", &A::GetAttackSpeed)
      .Method("GetAttackInterval", &A::GetAttackInterval)
      .Method("GetOppositeSide", [](const A& a) { return static_cast<int>(a.GetOppositeSide()); })
      .Method("CanBeRenderer", &A::CanBeRenderer)
      .Method("GetDefaultAttackTarget", &A::GetDefaultAttackTarget)
      .Method("SetActorDefaultTarget", &A::SetActorDefaultTarget)
      .Method("ConfirmDefaultAttackTarget", &A::ConfirmDefaultAttackTarget)
      .Method("ForcetRefreshDefaultAttackTarget", &A::ForcetRefreshDefaultAttackTarget)
      .Method("GetSkillByID", &A::GetSkillByID)
      .Method("CanShowSkillName", [](const A& a, const Skill& skill) { return a.CanShowSkillName(skill); })
      .Method("ActorRadius", &A::ActorRadius)
      .Method("StoreAvatar", &A::StoreAvatar)
      .Method("SetActorToDead", &A::SetActorToDead)
      .Method("ActorIsDead", &A::ActorIsDead)
      .Method("OnActorDead", &A::OnActorDead)
      .Method("OnActorBirth", &A::OnActorBirth)
      .Method("DestorySelf", &A::DestorySelf)
      .Method("InstantiateAvatar",
              [](A& a, int itemId, bool needRefreshRadius, bool needBirthParticleFX) {
                // The third argument is fixed to null, so scripts cannot supply it. ChangeAvatar
                // and ResetState below fix their last argument in the same way.
                a.InstantiateAvatar(itemId, needRefreshRadius, nullptr, needBirthParticleFX);
              })
      .Method("ChangeAvatar", [](A& a, const std::string& url, bool needRefreshRadius) { a.ChangeAvatar(url, needRefreshRadius, nullptr); })
      .Method("GetActorPartByIndex", [](const A& a, int index) -> zarn::engine::SceneObject* {
        // The index is passed on as it comes; unlike GetBodyPart on ComponentLocator, this binding
        // makes no range check of its own.
        zarn::engine::Transform* part = a.GetActorPartByIndex(index);
        // A missing part must be caught before Object() is called on it, and reaches the script as
        // a null object.
        return part ? &part->Object() : nullptr;
      })
      .Method("DisplayDeathParticleFX", &A::DisplayDeathParticleFX)
      .Method("PlayDeathAudio", &A::PlayDeathAudio)
      .Method("DisplayCoinDropParticleFX", &A::DisplayCoinDropParticleFX)
      .Method("SetActorDrop", &A::SetActorDrop)
      .Method("ChangeActorColor", &A::ChangeActorColor)
      .Method("ResetActorColor", &A::ResetActorColor)
      .Method("ChangeActorSpecialEffect", &A::ChangeActorSpecialEffect)
      .Method("ResetSpecialEffect", &A::ResetSpecialEffect)
      .Method("Move", [](A& a, const zarn::engine::Vector3& position, std::function<void()> callBack) { a.Move(position, std::move(callBack)); })
      .Method("SoarInAir", &A::SoarInAir)
      .Method("StopSoarFly", &A::StopSoarFly)
      .Method("Wind", &A::Wind)
      .Method("StartPatrolling", [](A& a, int pathIndex, int posIndex, std::function<void()> callBack, int wayPointIndex) {
        // The script's callback arrives by value and is moved on, so it is not copied again. It
        // sits between the position index and the way point index, an order scripts have to
        // follow.
        a.StartPatrolling(pathIndex, posIndex, std::move(callBack), wayPointIndex);
      })
      .Method("StartCheckPointBattle", &A::StartCheckPointBattle)
      .Method("StartAroundTarget", &A::StartAroundTarget)
      .Method("StopAroundTarget", &A::StopAroundTarget)
      .Method("StartStrategyMoving", &A::StartStrategyMoving)
      .Method("ResetState", [](A& a) { a.ResetState(nullptr); })
      .Method("StopSkillAttack", &A::StopSkillAttack)
      .Method("SetActorToTeleSport", &A::SetActorToTeleSport)
      .Method("SetActorBeatBackState", &A::SetActorBeatBackState)
      .Method("SetActorResetNormalAttack", &A::SetActorResetNormalAttack)
      .Method("SetActorToCharge", &A::SetActorToCharge)
      .Method("ReleaseSkillToChoosedTarget", &A::ReleaseSkillToChoosedTarget)
      .Method("AdjustActorBehaviour", &A::AdjustActorBehaviour)
      // The client actor's own members; nothing on the other actor kinds.
      .Property("MoveToTargetPos",
                [](const A& a) {
                  // The cast is made on each access because scripts hold a plain Actor, which may
                  // be of another kind.
                  const auto* c = dynamic_cast<const ClientActor*>(&a);
                  // Another kind of actor reads as a default vector, which a script cannot tell
                  // from a client actor whose target is that same point.
                  return c ? c->MoveToTargetPos : zarn::engine::Vector3();
                },
                [](A& a, const zarn::engine::Vector3& v) {
                  // A write to another kind of actor is dropped without an error.
                  if (auto* c = dynamic_cast<ClientActor*>(&a)) c->MoveToTargetPos = v;
                })
      .Property("MoveAroundBuffDirection",
                [](const A& a) {
                  const auto* c = dynamic_cast<const ClientActor*>(&a);
                  // Zero stands both for another kind of actor and for a client actor whose
                  // direction is 0.
                  return c ? c->MoveAroundBuffDirection : 0.0f;
                },
                [](A& a, float v) {
                  // Only the value is stored; no circling starts.
                  // ActorBuffCarrier::StartAroundTargetBySpeed sets the same member and then
                  // starts the movement as well.
                  if (auto* c = dynamic_cast<ClientActor*>(&a)) c->MoveAroundBuffDirection = v;
                })
      .ReadOnly("MoveTransform", [](const A& a) -> zarn::engine::SceneObject* {
        const auto* c = dynamic_cast<const ClientActor*>(&a);
        // Null covers two cases: the actor is not a client actor, or it is one whose MoveTransform
        // is not set.
        return c && c->MoveTransform ? &c->MoveTransform->Object() : nullptr;
      })
      .Method("StartAroundTargetInModeB", [](A& a, float direction) {
        // On another kind of actor the call does nothing, and the script gets no sign of it.
        if (auto* c = dynamic_cast<ClientActor*>(&a)) c->StartAroundTargetInModeB(direction);
      })
      .Method("NoticeLockedTargets", &A::NoticeLockedTargets)
      .Method("ShowBeLockedHint", &A::ShowBeLockedHint)
      .Method("ShowClickSkillButton", &A::ShowClickSkillButton)
      .Method("DestroyClickSkillButton", &A::DestroyClickSkillButton)
      .Method("ChangeParticlesLayer", &A::ChangeParticlesLayer);

  // Only these two methods are reachable from scripts. ConfirmCandidates, which
  // ActorBuffCarrier::LivingEnemies uses in C++, is not bound.
  zarn::script::Class<FindAttackTargetsAI>(L, "ZarnGamePlay", "FindAttackTargetsAI")
      .Method("FindDefaultTarget", &FindAttackTargetsAI::FindDefaultTarget)
      .Method("CanSelectActor", &FindAttackTargetsAI::CanSelectActor);

  // The showcase screens' performances.
  zarn::script::Class<SkillBehaviour>(L, "ZarnGamePlay", "SkillBehaviour")
      .Method("InitAttackerData", &SkillBehaviour::InitAttackerData)
      .Method("InitActorDataForRelax", &SkillBehaviour::InitActorDataForRelax)
      .Method("StartPerformingForRelax", &SkillBehaviour::StartPerformingForRelax)
      .Method("StopSkillAttack", &SkillBehaviour::StopSkillAttack);

  // The actor is read-only, so a script can ask whose events these are but cannot point the
  // component at another actor.
  zarn::script::Class<ActorMouseEvents>(L, "ZarnGamePlay", "ActorMouseEvents")
      .ReadOnly("Actor", &ActorMouseEvents::GetActor)
      .Method("DoChooseSkillTargetJob", &ActorMouseEvents::DoChooseSkillTargetJob);
  // Scripts deal in scene objects while the locator works on transforms, so
  // CollectBodyPartsLocator takes an object and passes on its transform, and GetBodyPart converts
  // the other way.
  zarn::script::Class<ComponentLocator>(L, "ZarnGamePlay", "ComponentLocator")
      .Property("shadowCasters", &ComponentLocator::shadowCasters)
      .Method("CollectShadowCasters", &ComponentLocator::CollectShadowCasters)
      .Method("CollectBodyPartsLocator",
              [](ComponentLocator& c, zarn::engine::SceneObject& part) { c.CollectBodyPartsLocator(part.GetTransform()); })
      .Method("AddAvatarShadow", &ComponentLocator::AddAvatarShadow)
      .Method("DeleteAvatarShadow", &ComponentLocator::DeleteAvatarShadow)
      .Method("GetBodyPart", [](const ComponentLocator& c, int i) -> zarn::engine::SceneObject* {
        // The range is tested before the slot is read: -1 and kLocatorCount both give null, as
        // does a valid index whose slot is empty. Testing for negatives first also keeps the cast
        // to size_t from turning -1 into a huge index.
        if (i < 0 || i >= ComponentLocator::kLocatorCount || !c.BodyPartsLocator[static_cast<std::size_t>(i)]) return nullptr;
        return &c.BodyPartsLocator[static_cast<std::size_t>(i)]->Object();
      });
}

}  // namespace ZarnGamePlay

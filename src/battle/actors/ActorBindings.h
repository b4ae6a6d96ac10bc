#pragma once
// The actors as the screen scripts see them. RegisterActorBindings binds:
//
//   ZarnGamePlay.Actor   the identity fields (Side, State, ActorType, ActorId,
//                   CanBeChoosed, IsMyActor, IsDisplayDeadFx, IsAlliance,
//                   InTeamFormation, SortDataForFloat), Hero, Avatar, IsDead,
//                   CurrentSkill, IsInBattlePostion, OldLocalScale,
//                   SkinMeshRenders, PlanarShadowCasterIDs, the sub-state
//                   bits, the life-state commands, attack timing, targets,
//                   avatar birth and removal, body parts, material presets,
//                   death, drop and coin effects, Move, the knock-up and the
//                   whirlwind
//   ZarnGamePlay.ActorStates, ActorInCheckPointBattleState, ActorType,
//                   ActorLocators   the enumerations
//   ZarnGamePlay.FindAttackTargetsAI   FindDefaultTarget, CanSelectActor
//   ZarnGamePlay.ActorMouseEvents   its actor, DoChooseSkillTargetJob
//   ZarnGamePlay.ComponentLocator   body parts, shadow casters and their
//                   collection, the model's own planar shadows
struct lua_State;

namespace ZarnGamePlay {

void RegisterActorBindings(lua_State* L);

}  // namespace ZarnGamePlay

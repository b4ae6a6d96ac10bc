#pragma once
// The actors as the screen scripts see them. RegisterActorBindings binds:
//
//   ZarnGamePlay.Actor   the identity fields (Side, State, ActorType, ActorId,
//                   CanBeChoosed, IsMyActor, IsDisplayDeadFx, IsAlliance,
//                   InTeamFormation, SortDataForFloat), Hero, Avatar, IsDead,
//                   the sub-state bits, the life-state commands, attack
//                   timing, targets, avatar birth and removal, death
//   ZarnGamePlay.ActorStates, ActorInCheckPointBattleState, ActorType,
//                   ActorLocators   the enumerations
//   ZarnGamePlay.FindAttackTargetsAI   FindDefaultTarget, CanSelectActor
//   ZarnGamePlay.ActorMouseEvents, ComponentLocator   their actor and locators
struct lua_State;

namespace ZarnGamePlay {

void RegisterActorBindings(lua_State* L);

}  // namespace ZarnGamePlay

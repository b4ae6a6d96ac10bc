#pragma once
// The hero core as the screen scripts see it. RegisterHeroBindings binds:
//
//   ZarnGamePlay.HeroAttributes   the attribute indices
//   ZarnGamePlay.Hero     New(id) (made with its data loaded), the loading,
//                   preparation, growth-source and HP operations, the battle and
//                   panel getters, the per-battle values and the attribute arrays
//                   (read as lists; written entry by entry into the same array)
//   ZarnGamePlay.BattleAttributeManager   GetInstance(), the calculators, Median,
//                   GetHolyStoneLevel, the arrays, the map-level values,
//                   NPCAttributesBonus, EnemyTeamSkills and AttributesCount
struct lua_State;

namespace ZarnGamePlay {

void RegisterHeroBindings(lua_State* L);

}  // namespace ZarnGamePlay

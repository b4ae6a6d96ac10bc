#pragma once
// The scripts' view of skills: Skill, the skill kinds and unlock rules, a
// hero's skill set on Hero, the map-unit hero kinds, and both forms of
// DescriptionFormatter.SkillDescFormat for a hero's skill.
struct lua_State;

void RegisterSkillBindings(lua_State* L);

#pragma once
// The configuration records as the scripts see them. RegisterRecordScriptAccess
// binds, into the scripts' globals:
//
//   ZarnGamePlay.StaticConfigManager   GetInstance(), New() (a cache of the
//                     script's own), :InitConfigData() and every getter of the
//                     cache by its name (:GetSkillItemByItemID(id) ...,
//                     :GetPanelItemByName(name)); a record that cannot be built
//                     raises a script error
//   ZarnGamePlay.SkillItem   New(), New(id) (a new record, not the cached one),
//                     every property read-only, and SkillActionBySkin,
//                     TargetWaringEffectBySkin, ResourcesURLBySkin and
//                     AudioIdsBySkin (nil for none)
//   the item, equipment, game-mode, panel, VIP, shop and activity records
//                     with their properties (RecordScriptAccessItems.h)
//   the hero, skill level, mode buff and map records, each in its own
//                     namespace (ZarnGamePlay or the globals) with New(id),
//                     New() for value records, every property read-only, the
//                     by-skin operations of HeroCharacterItem, MapEnemyItem's
//                     replaceable PlotDic, and the enumeration MapLevelTypes
//   the other record kinds of the cache, in their namespaces: the getters' results,
//                     which the scripts hold but do not read
//   DescriptionFormatter   Instance, :DescFormat(key), :DescFormat(key, args)
//                     and :DescFormatWithArrayArg(key, args), args an array of
//                     strings and numbers; nil args with a non-empty text is an
//                     error
struct lua_State;

namespace ZarnGamePlay {

void RegisterRecordScriptAccess(lua_State* L);

// The records of skill levels, mode buffs, heroes and map levels, with their
// properties and by-skin operations (RecordScriptAccessBattle.cpp); called by
// RegisterRecordScriptAccess.
void RegisterBattleRecordScriptAccess(lua_State* L);

}  // namespace ZarnGamePlay

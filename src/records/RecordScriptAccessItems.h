#pragma once
// The script bindings of the item, equipment, artifact, game-mode, panel, VIP,
// shop, task and activity records: each record kind in its namespace
// (ZarnGamePlay or the global one) with New(id) (a new record, not the cached
// one), New() for value records, and every property read-only under its name;
// and the enumerations ItemType, ConsumableType, ZarnGamePlay.ItemBoxType and
// HeroEquipType. PanelItem, CrusadeFloorItem and AllianceMissionItem are held
// by the scripts but show no property. Called by RegisterRecordScriptAccess.
struct lua_State;

namespace ZarnGamePlay {

void RegisterRecordScriptAccessItems(lua_State* L);

}  // namespace ZarnGamePlay

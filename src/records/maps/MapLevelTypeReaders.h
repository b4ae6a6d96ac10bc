#pragma once
// The readers of the per-type tables of map levels: each game mode keeps the
// values that only it uses in a table of its own, whose rows carry the level
// ids of "map_base". A map level calls exactly the reader of its MapType.
#include "records/RecordRow.h"
#include "records/maps/MapLevelItem.h"

namespace ZarnGamePlay {

struct MapLevelTypeReader {
  const char* name;   // "ConfigMapGeneralItem", ...
  const char* table;  // "map_general", ...
  const int* handle;  // the table's handle in Configs
  // Fills the reader's fields of the level from its row of the reader's table.
  void (*read)(const RecordRow& row, MapLevelItemData& data);
};

// The reader of a MapType code; nullptr for a mode without one and for a code
// outside the enumeration.
[[nodiscard]] const MapLevelTypeReader* MapLevelTypeReaderFor(int mapType) noexcept;

// The battle sections of a `sections` cell: each row [section number, type,
// value] appends a sub-section to the path of its number minus 1. Throws
// MalformedCell for a row of fewer than three values or a section number
// outside int.
[[nodiscard]] BattleSectionMap ReadBattleSections(const RecordRow& row, int column);

}  // namespace ZarnGamePlay

/*
 * Builds a map level in two stages: ReadRecord fills the members listed in kFields from the
 * map_base row, then ReadDerived adds what takes more than a copy. It works out RecommendPoint,
 * adjusts OtherIds and lets the reader chosen by MapType write the per-type values into the same
 * record.
 */
#include "records/maps/MapLevelItem.h"

#include "records/PackedCell.h"
#include "records/maps/MapLevelFields.h"
#include "records/maps/MapLevelTypeReaders.h"

#include "config/Configs.h"
#include "platform/engine/Log.h"

#include <limits>

namespace ZarnGamePlay {

namespace {

using map_level_fields::D;
using map_level_fields::M;

// `otherIds` with the second and fourth values of each thief row (kind 4) one
// smaller; the record's own copy is changed, never the table's.
void ReadOtherIds(const RecordRow& row, D& d) {
  d.OtherIds = row.Rows<int>(M::otherIds);
  const PackedCell cell(row, "otherIds", d.OtherIds);
  for (std::size_t k = 0; k < d.OtherIds.size(); ++k) {
    std::vector<int>& ids = d.OtherIds[k];
    if (ids.empty() || ids[0] != 4) continue;
    for (std::size_t j : {1u, 3u}) {
      // At throws for a row without value j, so the decrement stays in bounds. A row {4, 10, 2, 5}
      // becomes {4, 9, 2, 4}.
      if (cell.At(k, j) == std::numeric_limits<int>::min())
        throw MalformedCell(fmt::format("{}, otherIds: row {} value {} has no number below it", row.Name(), k, j));
      --ids[j];
    }
  }
}

void ReadDerived(const RecordRow& row, D& d) {
  if (!d.BattlePointParameters.empty()) d.RecommendPoint = Truncate(d.BattlePointParameters[0]);
  ReadOtherIds(row, d);

  const int type = static_cast<int>(d.MapType);
  // The per-type table is keyed by the same id as map_base, so ItemID and MapType must be filled
  // before this step.
  if (const MapLevelTypeReader* reader = MapLevelTypeReaderFor(type)) {
    reader->read(RecordRow(*reader->handle, d.ItemID), d);
  } else if (!IsMapLevelType(type)) {
    zarn::engine::Log::Warning("{}: map type {} is not a map level type; only its map_base values are read", row.Name(),
                               type);
  }
}

}  // namespace

MapLevelItem::MapLevelItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::MapBase, id, map_level_fields::kFields, &ReadDerived)) {}

}  // namespace ZarnGamePlay

#pragma once
// What the hero core needs of the battle flow, which stands above it: the
// running battle's module and map level, the per-battle attribute object of
// the player's heroes, the crusade grid, the battle clock and the player's
// current team. The battle flow implements it and the start-up library hands
// it to BattleAttributeManager::SetBattleFacts; this base describes no battle
// (module None, no map level, nothing stored) and ignores the clock.
#include "platform/io/JsonNode.h"
#include "records/maps/MapLevelItem.h"
#include "records/vocabulary/BattleModules.h"

#include <vector>

namespace ZarnGamePlay {

class HeroBattleFacts {
public:
  virtual ~HeroBattleFacts() = default;
  [[nodiscard]] virtual BattleModules CurrentBattleModule() const { return BattleModules::None; }
  // The map level of the running battle; a record made with no id when none.
  [[nodiscard]] virtual MapLevelItem CurrentMapLevelItem() const { return MapLevelItem(); }
  // Character id (decimal text) to the start attribute values of the player's
  // heroes for this battle; the empty handle when the battle has none.
  [[nodiscard]] virtual zarn::io::JsonNode BattleHeroAttributes() const { return zarn::io::JsonNode::Missing(); }
  [[nodiscard]] virtual int CrusadeGridID() const { return 0; }
  virtual void SetBattleTimingSpeed(float speed) {}
  // The "cid" of each hero of the player's current team.
  [[nodiscard]] virtual std::vector<int> PlayerTeamIds() const { return {}; }
};

}  // namespace ZarnGamePlay

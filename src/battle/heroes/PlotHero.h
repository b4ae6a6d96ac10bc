#pragma once
// Story and escort units on either side: level, attribute bonus, skills and
// starting HP share from a map-monster record. Made with
// InstanceDataObject::Create<PlotHero>(mapEnemyId). Main thread only.
#include "battle/heroes/Hero.h"
#include "records/maps/MapEnemyRecords.h"

namespace ZarnGamePlay {

class PlotHero : public Hero {
public:
  explicit PlotHero(int id) : Hero(id) {}

  float InitialHPPercent() override { return MapEnemyItem->InitialHPPercent; }
  void InitHeroInfo(BattleSide side, bool isReset) override;

  ZarnGamePlay::MapEnemyItem MapEnemyItem;

protected:
  void LoadData() override;
  void ConfigUsingSkills() override;
};

}  // namespace ZarnGamePlay

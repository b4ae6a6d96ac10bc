#pragma once
// The avatar-less team soul that casts its team's artifact skills. Its id is
// the player's user id; it loads no hero record and is never prepared with
// InitHeroInfo: its skills come from the player's artifacts and the map level,
// its start values from its team when its actor is born. Main thread only.
#include "battle/heroes/Hero.h"

namespace ZarnGamePlay {

class TeamSoulHero : public Hero {
public:
  explicit TeamSoulHero(int id) : Hero(id), UID(id) {}

  // In a client battle: attack and ability power the mean damage value of the
  // player team, hit chance 1. An empty team gives a mean of 0.
  void RefreshAttributes();

  int UID;

protected:
  void LoadData() override;
  void ConfigUsingSkills() override {}

private:
  void ConfigSkills();
};

}  // namespace ZarnGamePlay

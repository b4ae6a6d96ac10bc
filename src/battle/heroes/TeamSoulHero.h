#pragma once
// The avatar-less team soul that casts its team's artifact skills. Its id is
// the player's user id; it loads no hero record and is never prepared with
// InitHeroInfo: its skills come from the player's artifacts and the map level,
// its start values from its team when its actor is born. Main thread only.
#include "battle/heroes/Hero.h"

#include <set>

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
  // The skills that the suit groups inserted in the player's artifacts grant:
  // a row of kind 2 always, one of kind 1 only for a placed artifact; each at
  // level 1.
  void AddStarSoulSkills(const zarn::io::JsonNode& artifacts, const std::set<int>& placed);
};

}  // namespace ZarnGamePlay

#pragma once
// What the map-unit kinds of heroes (EnemyHero, SummonHero, PlotHero,
// TeamSoulHero) need of the battle flow and the player data above them: the
// hero of a battle actor, the player team's heroes, whether the client
// simulates the battle and allows artifact skills, the player's account level
// and the player's own hero of a character. The battle flow implements it and
// the start-up library installs it (MapHeroBattle::Set); the default describes
// no battle.
#include <memory>
#include <vector>

namespace ZarnGamePlay {

class Hero;

class MapHeroBattle {
public:
  virtual ~MapHeroBattle() = default;
  [[nodiscard]] virtual std::shared_ptr<Hero> GetHeroByActorId(int actorId) const { return nullptr; }
  [[nodiscard]] virtual std::vector<std::shared_ptr<Hero>> PlayerTeamHeroes() const { return {}; }
  [[nodiscard]] virtual bool IsClientBattle() const { return false; }
  [[nodiscard]] virtual bool CanUseArtifactSkill() const { return false; }
  [[nodiscard]] virtual int PlayerLevel() const { return 1; }
  // The player's own hero of a character id; null when the player has none.
  [[nodiscard]] virtual std::shared_ptr<Hero> OwnedHeroOfCharacter(int characterId) const { return nullptr; }

  // null restores the default.
  static void Set(std::shared_ptr<MapHeroBattle> battle);
  [[nodiscard]] static MapHeroBattle& Get();
};

}  // namespace ZarnGamePlay

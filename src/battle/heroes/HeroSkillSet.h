#pragma once
// A hero's skill set as the hero core sees it: the hero owns one, built by the
// skills module (which stands above the hero core and owns the skill objects).
// The hero asks it to build the own skill set when it is filled and the battle
// skill list when it is prepared; the map-unit kinds build their own lists from
// its pieces. The start-up library installs the maker (HeroSkillSet::SetMaker);
// without one a hero has no skill set and its skill lists stay as they are.
#include "platform/io/JsonNode.h"

#include <functional>
#include <memory>
#include <vector>

namespace ZarnGamePlay {

class Hero;

class HeroSkillSet {
public:
  using Maker = std::function<std::shared_ptr<HeroSkillSet>(Hero& hero)>;

  virtual ~HeroSkillSet() = default;

  // The own skills from the character record (levels from skillData, a JSON
  // object of skill id text to level, 1 where absent), the star and exclusive
  // equipment content, the skills' own intensive rows and the unlocked list.
  virtual void BuildSkillSet(const zarn::io::JsonNode& skillData) = 0;
  // The battle skill list of a hero: unlocked own skills, the map level's
  // battle skills, granted skills, replacements in place.
  virtual void ConfigUsingSkills() = 0;

  // Pieces for the other kinds' lists.
  virtual void ClearSkills() = 0;
  // A new own skill of that id and level (remembered as small or big skill).
  virtual void AddSkill(int id, int level) = 0;
  // Appends the map level's battle skills for the hero's side to the list.
  virtual void ConfigBattleSkills(std::vector<int>& list) = 0;
  // The own skill ids in the order they were added.
  [[nodiscard]] virtual std::vector<int> SkillIds() const = 0;
  [[nodiscard]] virtual const std::vector<int>& UnLockSkillIds() const = 0;
  [[nodiscard]] virtual int CurrentSmallSkillId() const = 0;
  [[nodiscard]] virtual int CurrentBigSkillId() const = 0;
  // The battle points of the own skills that are unlocked now, or with
  // nextStar, the next-star points of those the next star unlocks.
  [[nodiscard]] virtual float OwnSkillBattlePoints(bool nextStar) const = 0;

  static void SetMaker(Maker maker);
  // The skill set of a new hero; null without a maker.
  [[nodiscard]] static std::shared_ptr<HeroSkillSet> MakeFor(Hero& hero);
};

}  // namespace ZarnGamePlay

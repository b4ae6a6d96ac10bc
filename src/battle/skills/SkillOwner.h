#pragma once
// What a skill reads and writes of the hero that owns it. A hero's skills reach
// it through HeroSkillOwner (which holds the hero weakly); the interface keeps
// the cool-down clock free of the rest of the hero.
#include "records/vocabulary/HeroEnum.h"

#include <memory>

namespace ZarnGamePlay {

class Hero;

class SkillOwner {
public:
  virtual ~SkillOwner() = default;
  // The hero itself; null once it is gone.
  [[nodiscard]] virtual std::shared_ptr<Hero> GetHero() const = 0;
  // The share (0 to 1) by which every cool-down of the hero is shortened.
  [[nodiscard]] virtual float ChangeSkillCdPercent() const = 0;
  [[nodiscard]] virtual int StarLevel() const = 0;
  // The quality of the hero's character.
  [[nodiscard]] virtual int CharacterQuality() const = 0;
  [[nodiscard]] virtual BattleSide Side() const = 0;
  [[nodiscard]] virtual int InstanceID() const = 0;
  [[nodiscard]] virtual int CrusadeIndex() const = 0;
  // The owner is its team's soul (the stored crusade cool-downs are its artifacts').
  [[nodiscard]] virtual bool IsTeamSoul() const = 0;
  // The skill id is among the hero's unlocked own skills.
  [[nodiscard]] virtual bool IsSkillUnlocked(int skillId) const = 0;
  virtual void SetJobSkillActionDuration(float duration) = 0;
};

}  // namespace ZarnGamePlay

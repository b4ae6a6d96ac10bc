#pragma once
// Test fixture for skills: skill tables, an owner, a battle and casters whose
// calls are recorded, the skill events posted, and frames of the per-frame hook.
#include "../../records/RecordTables.h"

#include "battle/skills/Skill.h"
#include "battle/skills/SkillBattleServices.h"
#include "battle/skills/SkillOwner.h"
#include "platform/engine/Engine.h"
#include "shell/SceneBehaviourSimulator.h"

#include <memory>
#include <string>
#include <vector>

namespace skills_test {

using records_test::Json;

struct FakeOwner : ZarnGamePlay::SkillOwner {
  std::shared_ptr<ZarnGamePlay::Hero> GetHero() const override { return nullptr; }
  float ChangeSkillCdPercent() const override { return cdPercent; }
  int StarLevel() const override { return starLevel; }
  int CharacterQuality() const override { return quality; }
  ZarnGamePlay::BattleSide Side() const override { return side; }
  int InstanceID() const override { return instanceId; }
  int CrusadeIndex() const override { return crusadeIndex; }
  bool IsTeamSoul() const override { return teamSoul; }
  bool IsSkillUnlocked(int skillId) const override {
    for (int id : unlocked)
      if (id == skillId) return true;
    return false;
  }
  void SetJobSkillActionDuration(float duration) override { jobSkillActionDuration = duration; }

  float cdPercent = 0;
  int starLevel = 0;
  int quality = 0;
  ZarnGamePlay::BattleSide side = ZarnGamePlay::BattleSide::Player;
  int instanceId = 0;
  int crusadeIndex = 0;
  bool teamSoul = false;
  std::vector<int> unlocked;
  float jobSkillActionDuration = 0;
};

struct FakeCaster : ZarnGamePlay::SkillCaster {
  int ActorId() const override { return id; }
  bool CanNotCast() const override { return canNotCast; }
  void StopSkillAttack() override { calls.push_back("stop"); }
  void SetCurrentSkill(const std::shared_ptr<ZarnGamePlay::Skill>& skill) override {
    currentSkill = skill;
    calls.push_back("current");
  }
  float GetAttackSpeed() const override { return 1.5f; }
  bool IsInCheckPointBattle() const override { return inCheckPointBattle; }
  void SetSkillCastCount(int count) override { calls.push_back("castCount " + std::to_string(count)); }
  void TurnOnFindTarget() override { calls.push_back("findTarget"); }
  void SendStartSkillBuff(ZarnGamePlay::Skill&, ZarnGamePlay::SkillCaster& target) override {
    calls.push_back("start buff on " + std::to_string(target.ActorId()));
  }
  void HandleEffectItems(const std::vector<int>& ids, ZarnGamePlay::Skill&) override {
    std::string text = "effects";
    for (int e : ids) text += " " + std::to_string(e);
    calls.push_back(text);
  }

  int id = 0;
  bool canNotCast = false;
  bool inCheckPointBattle = true;
  std::shared_ptr<ZarnGamePlay::Skill> currentSkill;
  std::vector<std::string> calls;
};

struct FakeBattle : ZarnGamePlay::SkillBattleServices {
  ZarnGamePlay::BattleModules CurrentBattleModule() const override { return module; }
  bool IsClientBattle() const override { return clientBattle; }
  bool IsStoryMode() const override { return storyMode; }
  int CrusadeGridID() const override { return crusadeGrid; }
  std::shared_ptr<ZarnGamePlay::SkillCaster> GetActorByActorId(int actorId) const override {
    for (const auto& caster : casters)
      if (caster->id == actorId) return caster;
    return nullptr;
  }
  void TriggerGuideBySkill(const std::vector<float>& guide) override { guides.push_back(guide); }

  ZarnGamePlay::BattleModules module = ZarnGamePlay::BattleModules::None;
  bool clientBattle = true;
  bool storyMode = false;
  int crusadeGrid = 0;
  std::vector<std::shared_ptr<FakeCaster>> casters;
  std::vector<std::vector<float>> guides;
};

// One skill event as posted.
struct Posted {
  std::string name;
  int skillId = 0;
  int actorId = 0;
  float leftCDTime = -1;
  bool isInitCD = false;
};

class SkillTest : public records_test::RecordTables {
protected:
  SkillTest();
  ~SkillTest() override;

  // Loads skill_base rows (plus the empty effect and buff tables a skill reads).
  void LoadSkills(const std::vector<Json>& rows, std::vector<records_test::TableRows> more = {});
  // A skill made as the game makes it, owned by `owner` unless that is null.
  std::shared_ptr<ZarnGamePlay::Skill> Make(int id, int level = 1, bool withOwner = true);
  // A caster of battle id `id` that the battle hands out.
  std::shared_ptr<FakeCaster> AddCaster(int id);
  // One frame of dt seconds through the per-frame hook.
  void Frame(float dt);
  // Events posted so far, then forgotten.
  std::vector<Posted> TakeEvents();

  zarn::engine::Engine engine;
  std::shared_ptr<FakeOwner> owner = std::make_shared<FakeOwner>();
  std::shared_ptr<FakeBattle> battle = std::make_shared<FakeBattle>();

private:
  struct Recorder;
  std::shared_ptr<Recorder> recorder_;
};

}  // namespace skills_test

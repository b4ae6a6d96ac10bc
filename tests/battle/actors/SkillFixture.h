#pragma once
// Test fixture of skill effects and the skill manager: the actors' fixture
// with skill, effect, buff and condition tables, casters that carry real buff
// managers, an effect manager that records every buff it offers (with the
// test's clock) and helpers that make skills from the tables.
#include "ActorFixture.h"

#include "battle/actors/ActorSkillManager.h"
#include "battle/actors/SkillEffectManager.h"
#include "battle/skills/Skill.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace actors_test {

using records_test::Json;

// One buff offer: the test's clock, the receiver, the buff and the effect's
// attack count (a bouncing warhead's hit number).
struct Offer {
  float time = 0;
  int receiver = 0;
  int buff = 0;
  int attackCount = 0;
  friend bool operator==(const Offer&, const Offer&) = default;
};

struct RecordingEffects : SkillEffectManager {
  float* clock = nullptr;
  bool alsoOffer = false;  // the offers reach the receivers' buff managers too
  std::function<void()> onOffer;  // runs after each offer is recorded
  std::vector<Offer> offers;
  void OfferBuff(Actor& receiver, const BuffItem& buff, SingleSkillEffect& effect, int targetCount) override;
  [[nodiscard]] std::vector<int> Receivers() const;
};

class SkillRunTest : public ActorTest {
protected:
  void SetUp() override;
  void TearDown() override;

  // Loads the tables (each a list of rows); absent tables are empty.
  void Load(Json skills, Json effects, Json buffs = Json::array(), Json conditions = Json::array());
  // An actor with a real buff manager, a recording effect manager and a skill manager.
  Actor* Caster(BattleSide side, float x, float z = 0, const std::string& tag = "Enemy");
  static RecordingEffects& Effects(Actor& actor) { return *actor.GetComponent<RecordingEffects>(); }
  static ActorSkillManager& Skills(Actor& actor) { return *actor.GetComponent<ActorSkillManager>(); }
  // A skill of the table owned by the actor's hero (in its skill set and using list).
  std::shared_ptr<ZarnGamePlay::Skill> GiveSkill(Actor& actor, int id, int level = 1);
  // `frames` steps of `dt` through the actor's effect manager, the clock advanced before each.
  void Run(Actor& actor, int frames, float dt);

  float clock = 0;
};

}  // namespace actors_test

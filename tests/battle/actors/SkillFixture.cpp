/*
 * Builds the stage for skill tests and drives it by hand. Load puts the rows in place that Caster
 * and GiveSkill later look up by id, so it comes first; Run then steps one actor's effects. All
 * casters of a test share its clock by pointer, and each buff offer made during a step is stamped
 * with it.
 */
#include "SkillFixture.h"

#include "battle/actors/ActorBuffCarrier.h"
#include "battle/actors/SingleSkillEffect.h"
#include "battle/skills/HeroSkills.h"
#include "records/buffs/BuffItem.h"

namespace actors_test {

void RecordingEffects::OfferBuff(Actor& receiver, const BuffItem& buff, SingleSkillEffect& effect, int targetCount) {
  // The offer is recorded before it is passed on, so the attack count is the one it arrived with.
  // Without a clock the time is 0.
  offers.push_back({clock ? *clock : 0, receiver.ActorId, buff->ItemID, effect.AttackCount()});
  if (alsoOffer) SkillEffectManager::OfferBuff(receiver, buff, effect, targetCount);
  if (onOffer) onOffer();
}

std::vector<int> RecordingEffects::Receivers() const {
  std::vector<int> ids;
  for (const Offer& o : offers) ids.push_back(o.receiver);
  return ids;
}

void SkillRunTest::SetUp() { ActorTest::SetUp(); }

void SkillRunTest::TearDown() { ActorTest::TearDown(); }

void SkillRunTest::Load(Json skills, Json effects, Json buffs, Json conditions) {
  records_test::LoadTables({{"hero_character", Json::array({Json{{"id", 10}, {"heroType", 2}}, Json{{"id", 11}, {"heroType", 1}}})},
                            {"skill_base", std::move(skills)},
                            {"skill_effect", std::move(effects)},
                            {"buff_base", std::move(buffs)},
                            {"skill_condition", std::move(conditions)}});
  Cache().InitConfigData();
}

Actor* SkillRunTest::Caster(BattleSide side, float x, float z, const std::string& tag) {
  Actor* actor = Make(side, x, z, 10, tag);
  actor->SetBuffState(std::make_shared<ActorBuffCarrier>(*actor));
  auto* effects = actor->Object().AddComponent<RecordingEffects>();
  effects->clock = &clock;
  actor->Object().AddComponent<ActorSkillManager>();
  return actor;
}

std::shared_ptr<Skill> SkillRunTest::GiveSkill(Actor& actor, int id, int level) {
  Hero& hero = *actor.GetHero();
  // The skill set is made once per hero; a second skill joins the first instead of replacing the
  // set.
  if (!HeroSkills::Of(hero)) hero.SkillSet = std::make_shared<HeroSkills>(hero);
  auto skill = HeroSkills::Of(hero)->InstantiateSkill(id, level);
  HeroSkills::Of(hero)->Skills.Add(id, skill);
  if (!hero.UsingSkills) hero.UsingSkills.emplace();
  hero.UsingSkills->push_back(id);
  return skill;
}

void SkillRunTest::Run(Actor& actor, int frames, float dt) {
  for (int i = 0; i < frames; ++i) {
    // The clock grows after the step, so offers of the first step carry time 0 and, with a dt of
    // 0.5, those of the third carry 1.0.
    Effects(actor).Step(dt);
    clock += dt;
  }
}

}  // namespace actors_test

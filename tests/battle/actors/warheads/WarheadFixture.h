#pragma once
// Test fixture of projectiles: the skill fixture's casters and tables, and a
// template pool that builds copies by template name (warheads with their
// launcher, flight, curve and contact sphere; plain objects otherwise),
// reuses idle copies as the object pool does, parks returned ones inactive
// and lists every return with its delay. Frames are one physics step long.
#include "../SkillFixture.h"

#include "battle/actors/warheads/AttackBehaviour.h"
#include "battle/actors/warheads/AttackEvent.h"
#include "battle/actors/warheads/BallisticCurves.h"
#include "battle/actors/warheads/GuidanceSystem.h"
#include "battle/actors/warheads/WarHead.h"
#include "platform/engine/ContactVolume.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace actors_test {

struct TemplatePool : ActorAvatarSource {
  struct Return {
    std::string name;
    float delay;
  };
  std::map<std::string, std::function<void(SceneObject&)>> builders;
  std::map<std::string, std::vector<SceneObject*>> idle;
  std::vector<std::string> made;  // every new copy, by template
  std::vector<Return> returns;    // every return, also repeated ones
  int repeatedReturns = 0;        // returns of a copy already idle (not listed again)
  std::map<std::string, SceneObject*> latest;  // the last copy handed out, by template
  // Deferred: the copies are handed over by Deliver, as a template that is
  // still loading hands its first copy over later.
  bool deferred = false;
  std::vector<std::pair<SceneObject*, Ready>> waiting;
  void Deliver(std::size_t k) {
    auto [copy, ready] = std::move(waiting.at(k));
    waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(k));
    ready(copy);
  }

  void Instantiate(const std::string& url, const Vector3& pos, const zarn::engine::Quaternion& rot, SceneObject* parent, bool,
                   Ready ready) override {
    SceneObject* copy = nullptr;
    if (auto& list = idle[url]; !list.empty()) {
      copy = list.front();
      list.erase(list.begin());
    } else {
      copy = &SceneObject::Create(url);
      copy->SetActive(false);
      if (const auto b = builders.find(url); b != builders.end()) b->second(*copy);
      made.push_back(url);
    }
    copy->SetParent(parent, false);
    copy->GetTransform().SetPosition(pos);
    copy->GetTransform().SetRotation(rot);
    copy->SetActive(true);
    latest[url] = copy;
    if (deferred) waiting.emplace_back(copy, std::move(ready));
    else ready(copy);
  }
  void Store(SceneObject* object, float delay) override {
    returns.push_back({object->Name(), delay});
    auto& list = idle[object->Name()];
    if (std::find(list.begin(), list.end(), object) != list.end()) {
      // Refused, and the running test fails: the copy would be handed out twice.
      ++repeatedReturns;
      ADD_FAILURE() << "a copy of " << object->Name() << " went back to the pool twice";
      return;
    }
    object->SetActive(false);
    object->SetParent(nullptr, false);
    list.push_back(object);
  }
  // Copies out of the pool now.
  [[nodiscard]] std::size_t Live() const {
    std::size_t idleCount = 0;
    for (const auto& [name, list] : idle) idleCount += list.size();
    return made.size() - idleCount;
  }
  // The delays of those returns, in order.
  [[nodiscard]] std::vector<float> DelaysOf(const std::string& name) const {
    std::vector<float> r;
    for (const Return& x : returns)
      if (x.name == name) r.push_back(x.delay);
    return r;
  }
  [[nodiscard]] std::vector<std::string> ReturnsOf(const std::string& name) const {
    std::vector<std::string> r;
    for (const Return& x : returns)
      if (x.name == name) r.push_back(x.name);
    return r;
  }
};

class WarheadTest : public SkillRunTest {
protected:
  void SetUp() override {
    SkillRunTest::SetUp();
    pool = std::make_shared<TemplatePool>();
    Actor::Services().Avatars = pool;
    Actor::Services().Warheads = std::make_shared<ActorWarheads>();
    // Skill 1 (at opponents) sends effect 10 (its locked target) as common
    // effect and 11 (the caster) as disappear effect.
    Load(Json::array({Json{{"id", 1},
                           {"targetSide", 1},
                           {"commonEffect", records_test::IntRows({{10}})},
                           {"warheadDisEffect", records_test::IntRows({{11}})}}}),
         Json::array({Effect(10, 1, 100), Effect(11, 2, 101)}),
         Json::array({Json{{"id", 100}}, Json{{"id", 101}}}));
    attacker = Caster(BattleSide::Enemy, 0);
    target = Caster(BattleSide::Player, 0, 10);
    skill = GiveSkill(*attacker, 1);
  }

  // An effect that gives `buff` at once to its locked target (rule 1) or its caster (rule 2).
  static Json Effect(int id, int rule, int buff) {
    return Json{{"id", id},          {"targetType", records_test::IntRows({{rule}})}, {"effectTimer", 1}, {"effectCount", 1},
                {"effectDuration", 0.1}, {"effectBuffs", records_test::Ints({buff})}};
  }
  // A warhead template of kind W: a contact sphere, the launcher of `type`,
  // a flight of `curve` at `speed`, its visual "fx" and explosion "boom".
  template <class W>
  void Template(const std::string& name, DamageJudgeTypes type, std::function<void(AttackBehaviour&)> configure = {},
                BallisticCurveType curve = BallisticCurveType::Linear, float speed = 10) {
    pool->builders[name] = [type, configure, curve, speed](SceneObject& o) {
      o.AddComponent<zarn::engine::SphereVolume>()->radius = 0.3f;
      o.AddComponent<OvixAI::Linear>();
      o.AddComponent<GuidanceSystem>();
      o.AddComponent<W>();
      SceneObject& event = SceneObject::Create("event", &o);
      auto* e = event.AddComponent<AttackEvent>();
      e->Type = AttackEventTypes::PlayParticleFX;
      e->ParticleFXTemplate = "fx";
      e->ExplosionFXTemplate = "boom";
      e->BallisticType = curve;
      e->FlyingSpeed = speed;
      auto* b = o.AddComponent<AttackBehaviour>();
      b->DamageJudgeType = type;
      if (configure) configure(*b);
    };
  }
  // Launches a copy of the template at the attacker toward the target, as a ranged action places it.
  WarHead& Launch(const std::string& name, bool homing = true) {
    WarheadLaunch launch;
    launch.Template = name;
    launch.Position = attacker->GetTransform().Position();
    launch.Attacker = &attacker->Object();
    launch.CurrentSkill = skill;
    launch.OldTargetPos = target->GetTransform().Position();
    launch.IsGuidance = homing;
    launch.AttackTarget = target;
    Actor::Services().Warheads->Launch(launch);
    return *pool->latest.at(name)->GetComponent<WarHead>();
  }
  // The receivers of common (buff 100) and disappear (buff 101) effects, in order.
  std::vector<int> Offers(int buff) const {
    std::vector<int> r;
    for (const Offer& o : Effects(*attacker).offers)
      if (o.buff == buff) r.push_back(o.receiver);
    return r;
  }
  // The attack counts of those offers, in order.
  std::vector<int> AttackCounts(int buff) const {
    std::vector<int> r;
    for (const Offer& o : Effects(*attacker).offers)
      if (o.buff == buff) r.push_back(o.attackCount);
    return r;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      engine->Frame(zarn::engine::Time::kFixedDeltaTime);
      clock = static_cast<float>(zarn::engine::Time::Now());
    }
  }
  // A contact capsule round the actor, as its avatar carries one.
  static void Body(Actor& a) {
    auto* capsule = a.Object().AddComponent<zarn::engine::CapsuleVolume>();
    capsule->SetCenter({0, 1, 0});
  }

  std::shared_ptr<TemplatePool> pool;
  Actor* attacker = nullptr;
  Actor* target = nullptr;
  std::shared_ptr<Skill> skill;
};

}  // namespace actors_test

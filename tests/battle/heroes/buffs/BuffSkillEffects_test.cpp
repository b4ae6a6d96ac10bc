// The rows on skills, layers and other buffs: layer cuts and layers by
// attribute on the buffs the carrier holds, cool-down changes, the skill swap
// and its undo, extra skill-effect parameters, and the caster of new effects.
#include "BuffActionFixture.h"

#include "shell/EventHandler.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/ZarnEventArgs.h"

namespace {

using namespace buffs_test;
using A = HeroAttributes;

// The REMOVE_SKILL_EFFECT posts seen: effect id and isNeedEffect.
struct RemovePosts {
  // Each post adds one entry in order of arrival, so the list shows both the arguments and the
  // number of posts.
  std::vector<std::pair<int, bool>> seen;
  void On(const std::any*, ZarnNotification::ZarnEventArgs* e) {
    seen.emplace_back(*e->Data().Get(ZarnNotification::ArgKeys::effectId),
                      *e->Data().Get(ZarnNotification::ArgKeys::isNeedEffect));
  }
};

// Actor 2 carries, actors 1 and 3 give. A held buff is looked up by its giver as well as its id,
// so the carrier can hold buff 5001 twice, with separate layers.
class BuffSkillEffectsTest : public BuffActionTest {
protected:
  void SetUp() override {
    BuffActionTest::SetUp();
    giver = &Acting(1);
    other = &Acting(3);
    carrier = &Acting(2, 2);
  }
  // Buff 5001 (3 layers at most) held from `from` at `layers`.
  SingleBuff* Hold(ActingActor& from, int layers) {
    // Each offer adds one layer up to the maximum, on top of what is already held, so a caller
    // that wants an exact count has to start from a cleared manager. Buff 5001 must be loaded
    // first.
    for (int i = 0; i < layers; ++i) Offer(*carrier, from, 5001);
    return Live(*carrier, from, 5001);
  }
  void Apply(int buffId) { Offer(*carrier, *giver, buffId); }
  ActingActor* giver = nullptr;
  ActingActor* other = nullptr;
  ActingActor* carrier = nullptr;
};

TEST_F(BuffSkillEffectsTest, LayerCutsAndTheirFallbackBuff) {
  // 138 names a buff and the layers to cut; 139 names a buff to cut and the one to offer if none
  // of it is held.
  LoadBuffs({Lasting(5001, {{600, 1, 1}}, {{"maxLayers", 3}}), Lasting(5002, {{600, 2, 1}}),
             Lasting(90, {{138, 5001, 2}}), Lasting(91, {{139, 5001, 5002}})});
  Hold(*giver, 3);
  Hold(*other, 2);
  // The cut reaches the buffs of both givers, although only one of them offers it: 3 - 2 leaves 1
  // and 2 - 2 leaves 0.
  Offer(*carrier, *giver, 90);
  ASSERT_NE(Live(*carrier, *giver, 5001), nullptr);
  EXPECT_EQ(Live(*carrier, *giver, 5001)->LayerCount(), 1);
  EXPECT_EQ(Live(*carrier, *other, 5001), nullptr) << "2 - 2 layers leaves none: it ends";

  Offer(*carrier, *other, 91);
  EXPECT_EQ(Live(*carrier, *giver, 5001), nullptr) << "a buff at layer 1 ends";
  EXPECT_EQ(Live(*carrier, *other, 5002), nullptr) << "a buff was held: nothing is offered";
  carrier->manager->ClearAllBuffs();
  // The clearing also removed buff 91 itself, so this offer is a first application and not a
  // restack.
  Offer(*carrier, *other, 91);
  EXPECT_NE(Live(*carrier, *other, 5002), nullptr) << "none held: the second buff is offered";
}

TEST_F(BuffSkillEffectsTest, LayersByAttribute) {
  // 140: attack damage / (100 + 0 x (level - 1)) layers of buff 5001.
  struct Case {
    const char* what;
    float attack;
    double perLayer;
    int heldLayers;  // 0: none held
    int expected;    // 0: none live afterwards
  };
  // The quotient is cut to a whole number and then limited by the buff's own maximum: 450 / 100 =
  // 4.5 becomes 4, then 3. A result below 1 ends a held buff and offers none.
  const Case cases[] = {
      {"450 / 100 = 4, held at 2 goes to its max 3", 450, 100, 2, 3},
      {"held at 3 stays", 450, 100, 3, 3},
      {"none held: offered and raised to its max", 450, 100, 0, 3},
      {"150 / 100 = 1: offered at 1", 150, 100, 0, 1},
      {"90 / 100 < 1: the held buff ends", 90, 100, 2, 0},
      {"divisor 0 gives no layers: the held buff ends", 450, 0, 2, 0},
      {"negative divisor gives no layers: nothing offered", 450, -50, 0, 0},
  };
  // Buffs 92 to 94 differ only in their divisor. Their last element, the growth per level, is 0,
  // so the level plays no part.
  LoadBuffs({Lasting(5001, {{600, 1, 1}}, {{"maxLayers", 3}}),
             Lasting(92, {{140, static_cast<double>(A::AttackDamage), 5001, 100, 0}}),
             Lasting(93, {{140, static_cast<double>(A::AttackDamage), 5001, 0, 0}}),
             Lasting(94, {{140, static_cast<double>(A::AttackDamage), 5001, -50, 0}})});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    carrier->manager->ClearAllBuffs();
    // The call takes a change, not a value, so the current attack is subtracted to land on the
    // wanted one whatever the case before left.
    carrier->hero->SetBattleAttributes(static_cast<int>(A::AttackDamage), c.attack - carrier->hero->AttackDamage());
    if (c.heldLayers > 0) Hold(*giver, c.heldLayers);
    // The capture starts after the layers are held, so only the applied row can put lines in it.
    zarn::engine::LogCapture log;
    Apply(c.perLayer > 0 ? 92 : c.perLayer == 0 ? 93 : 94);
    SingleBuff* held = Live(*carrier, *giver, 5001);
    if (c.expected == 0) {
      EXPECT_EQ(held, nullptr);
    } else {
      ASSERT_NE(held, nullptr);
      EXPECT_EQ(held->LayerCount(), c.expected);
    }
    EXPECT_EQ(!log.Lines().empty(), c.perLayer <= 0) << "only a divisor of 0 or less is logged";
  }
}

TEST_F(BuffSkillEffectsTest, CoolDownRowsPickTheSkillsThatCoolDown) {
  // The arguments are the skill id, whether it is ready, and its release type. The ready skill
  // shares type 2 with the cooling one, so only its readiness can keep it out.
  auto cooling = ClockSkillOf(20101, false, 2);
  auto other = ClockSkillOf(20102, false, 3);
  auto ready = ClockSkillOf(20103, true, 2);
  // The same skill objects stand in more than one list, so a change made through one list is seen
  // through the others.
  carrier->skills[BuffCarrier::SkillList::SkillTable] = {cooling, other, ready};
  carrier->skills[BuffCarrier::SkillList::HeroSkills] = {cooling};
  carrier->skills[BuffCarrier::SkillList::HeroExtraSkills] = {other};
  // In 129 the mode comes first, then the base, the growth per level and an optional skill id. 130
  // has the release type before the growth.
  LoadBuffs({Lasting(93, {{129, 1, 2, 0.5}}), Lasting(94, {{129, 2, 0.5, 0, 20101}}), Lasting(95, {{130, 1, 3, 2, 1}}),
             Lasting(96, {{118, 20101, 4}}), Lasting(97, {{119, 20101, 20102}})});
  Offer(*carrier, *giver, 93, 3);  // 0.5 x 2 + 2 = 3 seconds
  Offer(*carrier, *giver, 94);
  Offer(*carrier, *giver, 95, 2);  // release type 2: 1 x 1 + 3 = 4 seconds
  using Changes = std::vector<std::pair<int, float>>;
  // Buff 93 names no skill and reaches both that cool down, 94 names 20101, and 95 asks for type
  // 2, which leaves out 20102 with its type 3.
  EXPECT_EQ(cooling->changes, (Changes{{1, 3.0f}, {2, 0.5f}, {1, 4.0f}}));
  EXPECT_EQ(other->changes, (Changes{{1, 3.0f}}));
  EXPECT_TRUE(ready->changes.empty()) << "a ready skill is left alone";

  Apply(96);
  EXPECT_EQ(cooling->castCount, 4);
  Apply(97);
  EXPECT_TRUE(cooling->ready && other->ready) << "own and extra skills are made ready";
}

TEST_F(BuffSkillEffectsTest, SkillSwapAndParametersAreUndoneAtTheEnd) {
  // The swap and the parameter share one buff that may apply three times, so a row that acted on
  // each application would show up as extra calls.
  LoadBuffs({Lasting(98, {{525, 20101, 20102, 1, 1}, {539, 7, 20101, 1}}, {{"effectCount", 3}})});
  Offer(*carrier, *giver, 98, 4);
  Frames(4);
  EXPECT_EQ(carrier->calls, (std::vector<std::string>{"swap 20101->20102 keep=true level=4 back=false", "intensive 4 add x1"}))
      << "once per instance however often the buff applies";
  Live(*carrier, *giver, 98)->StopWork();
  // The undo names the two skills in reverse and repeats the keep flag and the level 4 of the
  // start, so both have to be known when the buff ends.
  EXPECT_EQ(carrier->calls.at(2), "swap 20102->20101 keep=true level=4 back=true");
  EXPECT_EQ(carrier->calls.at(3), "intensive 4 remove x1");
}

TEST_F(BuffSkillEffectsTest, ExtraSkillEffectParametersPerLayer) {
  // The element after the effect id picks the field: 1 adds to the duration, 2 to the count. The
  // value is per layer, so 1.5 at 2 layers gives a count of 3.
  LoadBuffs({Lasting(99, {{549, 30001, 1, 0.5}, {549, 30002, 2, 1.5}}, {{"maxLayers", 3}, {"effectCount", 3}})});
  auto& dic = carrier->manager->ExtraSkillEffectParamDic;
  Offer(*carrier, *giver, 99);
  Offer(*carrier, *giver, 99);  // 2 layers
  Frames(4);
  ASSERT_NE(dic.Find(30001), nullptr);
  EXPECT_DOUBLE_EQ(dic.Find(30001)->EffectDuration, 1.0) << "0.5 x 2 layers, counted once per instance";
  EXPECT_EQ(dic.Find(30002)->EffectCount, 3);
  Live(*carrier, *giver, 99)->StopWork();
  // The records stay in the dictionary with their values back at zero, so Find still returns them
  // after the end.
  EXPECT_DOUBLE_EQ(dic.Find(30001)->EffectDuration, 0);
  EXPECT_EQ(dic.Find(30002)->EffectCount, 0);
}

TEST_F(BuffSkillEffectsTest, NewEffectsAreCastByTheRowsChoice) {
  // A last element of 1 makes the carrier the caster; without it the giver casts. 714 puts a tag
  // before the effect id.
  LoadBuffs({Lasting(100, {{705, 40001}}), Lasting(101, {{705, 40002, 1}}), Lasting(102, {{714, 8, 40003, 1}}),
             Lasting(103, {{714, 9, 40004}}), Lasting(104, {{600, 1, 1}}, {{"effectType", Ints({8})}})});
  // Buff 104 must be held first, as its tag 8 is what lets buff 102 act. Nothing carries tag 9, so
  // effect 40004 is never cast.
  Offer(*carrier, *giver, 104);
  for (int id : {100, 101, 102, 103}) Apply(id);
  EXPECT_EQ(giver->calls, (std::vector<std::string>{"effect 40001 on 2"}));
  EXPECT_EQ(carrier->calls, (std::vector<std::string>{"effect 40002 on 2", "effect 40003 on 2"}))
      << "714 only when the carrier holds a buff of the tag";
}

TEST_F(BuffSkillEffectsTest, RemoveSkillEffectPostsOnlyInAClientBattle) {
  LoadBuffs({Lasting(105, {{133, 30001, 1}})});
  const auto posts = std::make_shared<RemovePosts>();
  const auto handler = ZarnNotification::EventHandler::Bind<&RemovePosts::On>(posts);
  auto& center = ZarnNotification::NotificationCenter::GetInstance();
  center.AddEventHandler(ZarnNotification::Events::REMOVE_SKILL_EFFECT, handler);
  Apply(105);
  // Without this the second Apply would meet a held buff, and a missing post could be due to that
  // instead of the battle not being a client's.
  carrier->manager->ClearAllBuffs();
  acting->clientBattle = false;
  Apply(105);
  // The centre is a single shared instance, so a handler left behind would go on receiving posts
  // from later tests.
  center.RemoveEventHandler(ZarnNotification::Events::REMOVE_SKILL_EFFECT, handler);
  EXPECT_EQ(posts->seen, (std::vector<std::pair<int, bool>>{{30001, true}}));
}

}  // namespace

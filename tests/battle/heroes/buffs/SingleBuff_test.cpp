// The buff instance: its timetable, tenacity, instant buffs, lasting rows that
// leave nothing behind, layers, interruptions, condition mode, its events,
// the pool, and presentation.
#include "BuffFixture.h"

#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/ZarnEventArgs.h"

#include <utility>
#include <vector>

namespace {

using namespace buffs_test;
using A = HeroAttributes;
using ZarnNotification::ArgKeys;
using ZarnNotification::Events;
using ZarnNotification::NotificationCenter;
using ZarnNotification::ZarnEventArgs;

// Builds one buff record with a timetable. The fields in `more` are merged last, so they add to
// the basic ones and would replace any of the same name.
Json Timed(int id, int timer, double duration, int count, std::vector<std::vector<double>> effects,
           Json more = Json::object()) {
  Json row{{"id", id}, {"effects", FloatRows(std::move(effects))}, {"effectTimer", timer}, {"buffDuration", duration},
           {"effectCount", count}};
  row.update(more);
  return row;
}

TEST_F(BuffTest, TheTimetablePlacesApplicationsAndTheEnd) {
  // The interval is duration / count, 3 / 3 = 1 s. Timer 1 applies at once and then every
  // interval, while timer 2 waits one interval first. Tenacity 0.5 cuts an abnormal buff to 3 x (1
  // - 0.5) = 1.5 s but leaves the interval at 1 s, so applications are lost rather than squeezed
  // together. Timer 0 applies on the frames themselves until the count is used up.
  const struct {
    const char* name;
    int timer;
    int count;
    bool abnormal;
    float tenacity;
    std::vector<float> applications;  // life-clock times
    float end;
  } cases[] = {
      {"timer 1", 1, 3, false, 0, {0, 1, 2}, 3},
      {"timer 2", 2, 3, false, 0, {1, 2, 3}, 3},
      {"timer 2, abnormal, tenacity 0.5", 2, 3, true, 0.5f, {1}, 1.5f},
      {"timer 1, abnormal, tenacity 0.5", 1, 3, true, 0.5f, {0, 1}, 1.5f},
      {"tenacity without an abnormal row", 1, 3, false, 0.5f, {0, 1, 2}, 3},
      {"every frame", 0, 3, false, 0, {0, 0, 0.5f}, 3},
      {"no timed application", 1, 0, false, 0, {}, 3},
  };
  int id = 100;
  std::vector<Json> rows;
  for (const auto& c : cases) {
    // Row 101 fires the damage hook that records the times. Row 301 is the stun that makes the
    // buff abnormal and so subject to tenacity.
    std::vector<std::vector<double>> effects{{101}};
    if (c.abnormal) effects.push_back({301});
    rows.push_back(Timed(id++, c.timer, 3, c.count, effects));
  }
  LoadBuffs(rows);
  id = 100;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Actor ids are spaced by ten per buff id, so no case meets an actor, a tenacity or a key left
    // by another.
    FakeActor& giver = Actor(id * 10);
    FakeActor& carrier = Actor(id * 10 + 1, 2);
    carrier.hero->SetBattleAttributes(static_cast<int>(A::TenacityPercent), c.tenacity);
    std::vector<float> at;
    SingleBuff* running = nullptr;
    // The hook must be in place before the offer, because timer 1 makes its first application
    // inside that call.
    CountingBuff::onDamage = [&](SingleBuff& buff) { at.push_back(buff.TotalEffectTimer()); };
    Offer(carrier, giver, id);
    running = Live(carrier, giver, id);
    ASSERT_NE(running, nullptr);
    float end = -1;
    // The loop stops after 20 frames, so a buff that never ends leaves -1 in `end` and fails the
    // check instead of hanging the test.
    for (int frame = 0; frame < 20 && end < 0; ++frame) {
      // The clock is read before the frame because the buff may be gone after it. A frame tests
      // the clock first and then advances it by 0.5 s, so this value is the time at which the buff
      // ended.
      const float clock = running->TotalEffectTimer();
      Frames(1);
      if (!Live(carrier, giver, id)) end = clock;
    }
    EXPECT_EQ(at, c.applications);
    EXPECT_FLOAT_EQ(end, c.end);
    EXPECT_FALSE(carrier.manager->AbnormalBuffs.Contains(BuffEffectType::Stun));
    ++id;
  }
}

TEST_F(BuffTest, AnInstantBuffAppliesUndoesAndStopsInOneCall) {
  FakeActor& giver = Actor(1);
  FakeActor& carrier = Actor(2, 2);
  // The record has no duration, which makes the buff instant: applying, undoing and stopping all
  // happen before the offer returns.
  LoadBuffs({Json{{"id", 7}, {"effects", FloatRows({{101}, {301}})}, {"audio1", 41}, {"buffIcon", "ic"}}});
  Offer(carrier, giver, 7);
  EXPECT_EQ(CountingBuff::damageCalls, 1);
  EXPECT_FALSE(carrier.manager->AbnormalBuffs.Contains(BuffEffectType::Stun)) << "the stun was applied and undone";
  EXPECT_EQ(carrier.manager->BuffCount(), 0u);
  ASSERT_FALSE(services->Presented.empty());
  const BuffPresentationCall& last = services->Presented.back();
  EXPECT_EQ(last.what, "audio") << "its start sound plays after the stop";
  EXPECT_EQ(last.number, 41);
  EXPECT_TRUE(services->Calls("icon").empty()) << "an ended buff shows no icon";
  Offer(carrier, giver, 7);
  EXPECT_EQ(services->made, 1) << "the pooled instance is used again";
}

TEST_F(BuffTest, LastingRowsCountOncePerInstanceAndLeaveNothingBehind) {
  FakeActor& first = Actor(1);
  FakeActor& second = Actor(3);
  FakeActor& carrier = Actor(2, 2);
  const double k = static_cast<double>(A::AttackDamage);
  // The three rows count differently. The stun is held once per instance, 600 adds its 10 at each
  // application, and 532 registers a single time however often the buff applies.
  LoadBuffs({Timed(10, 1, 3, 3, {{301}, {600, k, 10}, {532, 1, 1}}), Timed(11, 1, 5, 5, {{301}})});
  Offer(carrier, first, 10);
  Offer(carrier, second, 11);
  // Find returns null when no stun is recorded, which counts as zero here.
  auto stuns = [&] {
    const int* count = carrier.manager->AbnormalBuffs.Find(BuffEffectType::Stun);
    return count ? *count : 0;
  };
  EXPECT_EQ(stuns(), 2);
  Frames(5);  // 10 has applied at 0, 1 and 2 s
  EXPECT_EQ(stuns(), 2);
  EXPECT_FLOAT_EQ(Attribute(carrier, A::AttackDamage), 30) << "each application adds";
  EXPECT_EQ(CountingBuff::teamAdds, 1) << "a registration row applies once";
  // These two frames run at 2.5 and 3 s, and the second of them ends buff 10. Its undo must take
  // back 3 x 10 and only its own share of the stun count.
  Frames(2);
  EXPECT_EQ(Live(carrier, first, 10), nullptr);
  EXPECT_EQ(stuns(), 1) << "still stunned by the second";
  EXPECT_FLOAT_EQ(Attribute(carrier, A::AttackDamage), 0) << "the end takes back all three";
  EXPECT_EQ(CountingBuff::teamUndos, 1);
  Frames(6);
  EXPECT_EQ(Live(carrier, second, 11), nullptr);
  EXPECT_EQ(stuns(), 0);
  // The entry itself is removed when its count reaches zero, not kept with a zero in it.
  EXPECT_TRUE(carrier.manager->AbnormalBuffs.empty());
}

TEST_F(BuffTest, LayersChangeWithinOneAndMaxLayers) {
  FakeActor& giver = Actor(1);
  FakeActor& carrier = Actor(2, 2);
  const double k = static_cast<double>(A::AttackDamage);
  LoadBuffs({Timed(10, 1, 5, 1, {{600, k, 10}}, {{"maxLayers", 3}}), Timed(11, 1, 5, 1, {{600, k, 1}}, {{"maxLayers", 0}})});
  // A buff that cannot stack keeps its one layer when layers are added.
  Offer(carrier, giver, 11);
  Live(carrier, giver, 11)->AddBuffLayer(2);
  ASSERT_NE(Live(carrier, giver, 11), nullptr);
  EXPECT_EQ(Live(carrier, giver, 11)->LayerCount(), 1);
  // Buff 11 feeds the same attribute, so it has to end before the sums for buff 10 are checked.
  Live(carrier, giver, 11)->StopWork();
  Offer(carrier, giver, 10);
  // A second offer from the same giver adds a layer to the running buff instead of starting
  // another instance.
  Offer(carrier, giver, 10);
  SingleBuff* buff = Live(carrier, giver, 10);
  Frames(2);
  const float clock = buff->TotalEffectTimer();
  buff->AddBuffLayer(-1);
  EXPECT_EQ(buff->LayerCount(), 1);
  EXPECT_FLOAT_EQ(buff->TotalEffectTimer(), clock) << "the life clock keeps running";
  EXPECT_FLOAT_EQ(Attribute(carrier, A::AttackDamage), 10);
  // The sum is clamped to the maximum, so 1 + 5 gives 3. Taking 3 away then leaves none, which
  // ends the buff and undoes its attribute.
  buff->AddBuffLayer(5);
  EXPECT_EQ(buff->LayerCount(), 3);
  buff->AddBuffLayer(-3);
  EXPECT_EQ(Live(carrier, giver, 10), nullptr) << "no layer left: the buff ends";
  EXPECT_FLOAT_EQ(Attribute(carrier, A::AttackDamage), 0);
}

TEST_F(BuffTest, InterruptionsStopOnlyTheBuffsThatListTheirType) {
  FakeActor& giver = Actor(1);
  FakeActor& carrier = Actor(2, 2);
  // Buff 10 lists code 2 and 13 lists code 1. Row {302} of buff 11 carries no code, while {301, 2}
  // of buff 12 carries the 2 that stops buff 10.
  LoadBuffs({Timed(10, 1, 9, 1, {{301}}, {{"interruptCon", Ints({2})}, {"maxLayers", 2}}),
             Timed(11, 1, 9, 1, {{302}}), Timed(12, 1, 9, 1, {{301, 2}}),
             Timed(13, 1, 9, 1, {{302}}, {{"interruptCon", Ints({1})}}), Timed(14, 1, 9, 1, {{103}})});
  Offer(carrier, giver, 10);
  Offer(carrier, giver, 10);
  ASSERT_NE(Live(carrier, giver, 10), nullptr) << "its own restack carries its own key";
  EXPECT_EQ(Live(carrier, giver, 10)->LayerCount(), 2);
  Offer(carrier, giver, 11);
  EXPECT_NE(Live(carrier, giver, 10), nullptr) << "no shared code";
  Offer(carrier, giver, 12);
  EXPECT_EQ(Live(carrier, giver, 10), nullptr) << "a shared code";

  Offer(carrier, giver, 13);
  ASSERT_NE(Live(carrier, giver, 13), nullptr);
  Offer(carrier, giver, 14);
  EXPECT_EQ(Live(carrier, giver, 13), nullptr) << "a single-target damage row acted on the carrier";
  EXPECT_EQ(CountingBuff::damageCalls, 1);
}

TEST_F(BuffTest, AConditionDrivenBuffAppliesLapsesAndAppliesAgain) {
  FakeActor& giver = Actor(1);
  FakeActor& carrier = Actor(2, 2);
  const double k = static_cast<double>(A::AttackDamage);
  const Json conditions = records_test::IntRows({{1}, {5}});
  // An effect count of 0 leaves both buffs without timed applications, so whatever they apply
  // comes from the condition test alone.
  LoadBuffs({Timed(10, 1, 100, 0, {{600, k, 10}, {301}}, {{"effectConditions", conditions}}),
             Timed(11, 1, 100, 0, {{600, k, 1}}, {{"effectConditions", conditions}, {"canEffectiveCount", 2}})});
  Offer(carrier, giver, 10);
  Frames(3);
  EXPECT_FLOAT_EQ(Attribute(carrier, A::AttackDamage), 10) << "applied once, then held";
  EXPECT_TRUE(carrier.manager->AbnormalBuffs.Contains(BuffEffectType::Stun));
  // A lapse undoes the attribute and the stun but does not end the buff, which is why it can apply
  // again once the condition holds.
  services->conditionReady = false;
  Frames(1);
  EXPECT_FLOAT_EQ(Attribute(carrier, A::AttackDamage), 0);
  EXPECT_FALSE(carrier.manager->AbnormalBuffs.Contains(BuffEffectType::Stun)) << "a lapse leaves no state behind";
  services->conditionReady = true;
  Frames(2);
  EXPECT_FLOAT_EQ(Attribute(carrier, A::AttackDamage), 10);
  // Buff 11 starts outside a checkpoint battle. The condition itself still holds, so only this
  // flag can keep it from applying.
  carrier.inCheckPoint = false;
  carrier.manager->ClearAllBuffs();

  Offer(carrier, giver, 11);
  Frames(3);
  EXPECT_FLOAT_EQ(Attribute(carrier, A::AttackDamage), 0) << "tested only in a checkpoint battle";
  carrier.inCheckPoint = true;
  // The condition holds throughout, so three frames are enough for both permitted applications and
  // the stop that follows them.
  Frames(3);
  EXPECT_EQ(Live(carrier, giver, 11), nullptr) << "stopped after its second application";
  EXPECT_FLOAT_EQ(Attribute(carrier, A::AttackDamage), 0) << "both applications taken back";
}

TEST_F(BuffTest, ABuffStoppedInItsOwnApplicationAppliesNoMoreRowsAndStaysOutOfThePool) {
  FakeActor& giver = Actor(1);
  FakeActor& carrier = Actor(2, 2);
  const double k = static_cast<double>(A::AttackDamage);
  // Row order matters: 101 runs the hook that stops the buff, so the attribute row behind it shows
  // whether the loop over the rows goes on after a stop.
  LoadBuffs({Timed(10, 1, 5, 1, {{101}, {600, k, 10}}), Timed(11, 1, 5, 1, {{302}})});
  SingleBuff* stopped = nullptr;
  SingleBuff* next = nullptr;
  CountingBuff::onDamage = [&](SingleBuff& buff) {
    stopped = &buff;
    buff.StopWork();
    // The outer application is still running at this point. Were its instance already back in the
    // pool, this offer would restart it for buff 11 and the outer step would continue on a buff in
    // its next life.
    Offer(carrier, giver, 11);  // a nested admission takes an instance from the pool
    next = Live(carrier, giver, 11);
  };
  Offer(carrier, giver, 10);
  EXPECT_EQ(Live(carrier, giver, 10), nullptr);
  EXPECT_FLOAT_EQ(Attribute(carrier, A::AttackDamage), 0) << "the row after the stop did not apply";
  ASSERT_NE(next, nullptr);
  EXPECT_NE(next, stopped) << "the stopping instance was not handed out again";
  EXPECT_TRUE(next->IsStarting());
  // With the hook still set, the offer below would stop itself again and start another buff 11.
  CountingBuff::onDamage = nullptr;
  carrier.manager->ClearAllBuffs();
  Offer(carrier, giver, 10);
  EXPECT_EQ(services->made, 2) << "both instances went back to the pool";
}

TEST_F(BuffTest, ABuffEndedTwiceGoesBackToThePoolOnce) {
  FakeActor& giver = Actor(1);
  FakeActor& carrier = Actor(2, 2);
  FakeActor& other = Actor(3, 2);
  LoadBuffs({Timed(10, 1, 5, 1, {{302}}), Timed(11, 1, 5, 1, {{101}})});
  // Both routes are needed because a stop inside a step puts off the return to the pool until the
  // step is over, while a stop from outside has no step to wait for.
  for (const bool insideItsStep : {false, true}) {
    SCOPED_TRACE(insideItsStep ? "ended twice inside its own step" : "ended twice from outside");
    if (insideItsStep) {
      CountingBuff::onDamage = [](SingleBuff& buff) {
        buff.StopWork();
        buff.StopWork();
      };
      Offer(carrier, giver, 11);
      CountingBuff::onDamage = nullptr;
    } else {
      Offer(carrier, giver, 10);
      SingleBuff* buff = Live(carrier, giver, 10);
      ASSERT_NE(buff, nullptr);
      buff->StopWork();
      buff->StopWork();
    }
    Offer(carrier, giver, 10);
    // Two live carriers need two instances at the same time. An instance queued twice would be
    // handed to both, and they would share one clock and one set of layers.
    Offer(other, giver, 10);
    EXPECT_NE(Live(carrier, giver, 10), Live(other, giver, 10)) << "one instance handed out to two carriers";
    carrier.manager->ClearAllBuffs();
    other.manager->ClearAllBuffs();
  }
}

// Fills the arguments and posts with no sender. The arguments live only until this function
// returns, so listeners have to read them during the post.
void Post(std::string_view name, std::function<void(ZarnEventArgs::Table&)> fill) {
  ZarnEventArgs e;
  fill(e.Data());
  NotificationCenter::GetInstance().PostNotification(name, nullptr, &e);
}

TEST_F(BuffTest, APooledInstanceKeepsNoIntervalFromAnEarlierLife) {
  FakeActor& giver = Actor(1);
  FakeActor& carrier = Actor(2, 2);
  // Buff 10 leaves behind an interval of 3 / 3 = 1 s. Buff 11 has no timed applications, so any
  // interval it shows would come from the earlier life.
  LoadBuffs({Timed(10, 1, 3, 3, {{101}}), Timed(11, 1, 3, 0, {{101}}, {{"effectType", Ints({7})}})});
  Offer(carrier, giver, 10);
  Frames(8);
  ASSERT_EQ(CountingBuff::damageCalls, 3);
  Offer(carrier, giver, 11);
  // The rest proves something only if buff 11 runs on the instance that buff 10 used, hence the
  // hard stop if a second one was made.
  ASSERT_EQ(services->made, 1);
  // The extend type 7 matches the effect type of buff 11, which lengthens it from 3 to 5 s. With a
  // stale interval the two extra seconds would bring extra applications.
  Post(Events::EXTEND_BUFF_TIME, [&](auto& d) {
    d.Add(ArgKeys::actorId, carrier.actorId);
    d.Add(ArgKeys::time, 2.0f);
    d.Add(ArgKeys::extendType, 7);
  });
  EXPECT_FLOAT_EQ(Live(carrier, giver, 11)->EffectDuration(), 5);
  // Twelve frames run the clock past 5 s, so the buff has ended and any application gained on the
  // way would have been counted.
  Frames(12);
  EXPECT_EQ(CountingBuff::damageCalls, 3) << "no timed application was gained";
  EXPECT_EQ(Live(carrier, giver, 11), nullptr);
}

TEST_F(BuffTest, EventsReachOnlyTheBuffsOfTheirActor) {
  FakeActor& giver = Actor(1);
  FakeActor& carrier = Actor(2, 2);
  FakeActor& bystander = Actor(3, 2);
  // Buff 10 applies by timetable and buff 11 only on trigger 21, so the two damage calls counted
  // after the offers are the first applications of buff 10 on its two carriers.
  LoadBuffs({Timed(10, 1, 9, 3, {{101}}, {{"effectType", Ints({9})}}),
             Json{{"id", 11}, {"effects", FloatRows({{101}})}, {"buffDuration", 9}, {"triggerCondition", 21},
                  {"canEffectiveCount", 2}}});
  Offer(carrier, giver, 10);
  Offer(bystander, giver, 10);
  Offer(carrier, giver, 11);
  auto& index = BuffEventIndex::Instance();
  EXPECT_EQ(index.ListenerCount(BuffEventIndex::Channel::Interrupt, carrier.actorId), 2u);
  EXPECT_EQ(index.ListenerCount(BuffEventIndex::Channel::Interrupt, bystander.actorId), 1u);
  ASSERT_EQ(CountingBuff::damageCalls, 2);

  // The post names the carrier and tag 9. Two of three applications are left on the carrier, so
  // the count goes from 2 to 4 and the bystander's buff adds nothing.
  Post(Events::DEVOUR_EFFET, [&](auto& d) {
    d.Add(ArgKeys::actorId, carrier.actorId);
    d.Add(ArgKeys::buffType, 9);
  });
  EXPECT_EQ(CountingBuff::damageCalls, 4) << "the carrier's buff takes its remaining applications at once";
  // Each change of the value fires one application of buff 11, taking the count from 4 to 6. The
  // second one reaches its limit of 2 and ends it.
  carrier.manager->ChangeHeroCKL(5);  // trigger 21
  carrier.manager->ChangeHeroCKL(5);
  EXPECT_EQ(CountingBuff::damageCalls, 6);
  EXPECT_EQ(Live(carrier, giver, 11), nullptr) << "stopped at CanEffectiveCount";
  EXPECT_FLOAT_EQ(carrier.hero->CKLValue, 10);

  // The key is made from the giver and the buff id, with no carrier in it. Deletion goes by key,
  // so this one post ends buff 10 on both actors.
  const int key = BuffManager::GenerateBuffKey(giver.actorId, 10);
  Post(Events::DELETE_BUFF, [&](auto& d) {
    d.Add(ArgKeys::buffKey, key);
    d.Add(ArgKeys::skillId, 900);
  });
  EXPECT_EQ(Live(carrier, giver, 10), nullptr);
  EXPECT_EQ(Live(bystander, giver, 10), nullptr) << "the same key on another actor";
  EXPECT_EQ(index.ListenerCount(BuffEventIndex::Channel::Interrupt, carrier.actorId), 0u);
}

// An emptied list is kept for the next key that joins: it must answer to
// that key only, and hold none of its former listeners.
TEST_F(BuffTest, AnEmptiedListTakenByANewKeyAnswersToThatKeyOnly) {
  FakeActor& giver = Actor(1);
  FakeActor& carrier = Actor(2, 2);
  LoadBuffs({Timed(10, 1, 9, 3, {{101}}), Timed(11, 1, 9, 3, {{101}})});
  auto& index = BuffEventIndex::Instance();
  const int oldKey = BuffManager::GenerateBuffKey(giver.actorId, 10);
  const int newKey = BuffManager::GenerateBuffKey(giver.actorId, 11);
  const auto deleteKey = [&](int key) {
    Post(Events::DELETE_BUFF, [&](auto& d) {
      d.Add(ArgKeys::buffKey, key);
      d.Add(ArgKeys::skillId, 900);
    });
  };
  Offer(carrier, giver, 10);
  deleteKey(oldKey);  // leaves inside a post: its list is emptied by the sweep
  ASSERT_EQ(Live(carrier, giver, 10), nullptr);
  // Buff 11 joins under a new key right after the old list was emptied, which is when that list
  // can be taken over.
  Offer(carrier, giver, 11);
  EXPECT_EQ(index.ListenerCount(BuffEventIndex::Channel::Delete, oldKey), 0u);
  EXPECT_EQ(index.ListenerCount(BuffEventIndex::Channel::Delete, newKey), 1u);
  deleteKey(oldKey);
  EXPECT_NE(Live(carrier, giver, 11), nullptr) << "a post for the former key reaches no one";
  deleteKey(newKey);
  EXPECT_EQ(Live(carrier, giver, 11), nullptr);
  EXPECT_EQ(index.ListenerCount(BuffEventIndex::Channel::Delete, newKey), 0u);
}

TEST_F(BuffTest, APostSkipsTheBuffsThatEndOrStartWhileItRuns) {
  FakeActor& giver = Actor(1);
  FakeActor& carrier = Actor(2, 2);
  // These records have a duration but no timetable, so each application recorded below was caused
  // by a post.
  const auto triggered = [](int id) {
    return Json{{"id", id}, {"effects", FloatRows({{101}})}, {"buffDuration", 9}, {"triggerCondition", 21}};
  };
  LoadBuffs({triggered(10), triggered(11), triggered(12)});
  Offer(carrier, giver, 10);
  Offer(carrier, giver, 11);
  std::vector<int> applied;
  bool changeTheListeners = true;
  CountingBuff::onDamage = [&](SingleBuff& buff) {
    applied.push_back(buff.KeyPair().buffId);
    // The exchange returns the old flag and clears it, so the listeners change only during the
    // first application and later posts leave them alone.
    if (!std::exchange(changeTheListeners, false)) return;
    Live(carrier, giver, 11)->StopWork();  // stood behind the first when the post began
    Offer(carrier, giver, 12);
  };
  auto& index = BuffEventIndex::Instance();
  carrier.manager->ChangeHeroCKL(5);  // trigger 21
  EXPECT_EQ(applied, std::vector<int>{10});
  // The two listeners are 10 and 12: 11 has left and 12 has joined, though the running post
  // reached neither of them.
  EXPECT_EQ(index.ListenerCount(BuffEventIndex::Channel::Triggered, carrier.actorId), 2u);

  applied.clear();
  carrier.manager->ChangeHeroCKL(5);
  EXPECT_EQ(applied, (std::vector<int>{10, 12})) << "the buff started meanwhile hears the next post";
}

TEST_F(BuffTest, StoryModeHoldsTheClocksAndPresentationIsRecorded) {
  FakeActor& giver = Actor(1);
  FakeActor& carrier = Actor(2, 2);
  // The tag sends the icon calls down the boss path, recorded as "boss-icon" in the list below.
  carrier.tag = "Boss";
  // The second text of each particle entry is read as a number. "x" is not one, so fx/bad is
  // absent from the recorded calls while fx/last appears with 4.
  LoadBuffs({Timed(10, 1, 2, 1, {{101}},
                   {{"buffIcon", "ic"}, {"buffIconArray", records_test::Texts({"a", "b"})}, {"audio1", 1}, {"audio2", 2},
                    {"audio3", 3}, {"particleURL1", records_test::TextLists({{"fx/last", "4"}, {"fx/bad", "x"}})},
                    {"floatingEffect", records_test::Texts({"hit"})}})});
  Offer(carrier, giver, 10);
  services->storyMode = true;
  // Ten frames would be 5 s and outlast the 2 s buff. It is still alive at clock 0, so story mode
  // holds the end as well as the clock.
  Frames(10);
  ASSERT_NE(Live(carrier, giver, 10), nullptr);
  EXPECT_FLOAT_EQ(Live(carrier, giver, 10)->TotalEffectTimer(), 0);
  services->storyMode = false;
  // The clock goes on from 0, so the fifth of these frames runs at 2 s and ends the buff.
  Frames(6);
  EXPECT_EQ(Live(carrier, giver, 10), nullptr);
  std::vector<std::string> calls;
  for (const auto& call : services->Presented) calls.push_back(call.what + ":" + call.asset + ":" + std::to_string(call.number));
  // Order is part of the check. The start gives particles, audio 2, audio 1 and then the icons,
  // and the end stops the sound and clears the particles before audio 3 plays and the icon goes.
  EXPECT_EQ(calls, (std::vector<std::string>{"particle:fx/last:4", "audio::2", "audio::1", "boss-icon:ic:1",
                                              "boss-icon:a:1", "boss-icon:b:1", "audio-stop::0", "particles-clear::1",
                                              "audio::3", "icon-remove::0"}));
  // The floating text goes to the actor itself, so it does not appear among the calls recorded by
  // the services.
  EXPECT_EQ(carrier.floating, (std::vector<std::string>{"hit"}));
}

}  // namespace

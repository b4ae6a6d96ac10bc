#include "shell/ZarnEventArgs.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using ZarnNotification::ArgKeys;
using ZarnNotification::ZarnEventArgs;

namespace {
enum class TriggerCondition { OnHit = 3 };
}

TEST(ZarnEventArgs, ValuesAreReadBackOnlyAsTheirOwnType) {
  ZarnEventArgs args;
  auto& data = args.Data();
  data.Add(ArgKeys::actorId, 12);
  data.Add(ArgKeys::leftCDTime, 1.5f);
  data.Add(ArgKeys::triggerCondition, TriggerCondition::OnHit);
  data.Add(ArgKeys::effects.name, std::any{});  // present, without a value

  EXPECT_EQ(*data.Get(ArgKeys::actorId), 12);
  EXPECT_FLOAT_EQ(*data.Get(ArgKeys::leftCDTime), 1.5f);
  EXPECT_EQ(data.Get<double>("leftCDTime"), nullptr);
  EXPECT_EQ(data.Get<int>("triggerCondition"), nullptr);
  EXPECT_EQ(*data.Get<TriggerCondition>("triggerCondition"), TriggerCondition::OnHit);
  EXPECT_TRUE(data.Contains("effects"));
  EXPECT_EQ(data.Get(ArgKeys::effects), nullptr);
  EXPECT_EQ(data.Get(ArgKeys::gameObjectName), nullptr);  // never added
}

TEST(ZarnEventArgs, AddingAPresentKeyFailsAndKeepsTheOldValue) {
  ZarnEventArgs args;
  args.Data().Add(ArgKeys::skillId, 1);
  EXPECT_THROW(args.Data().Add(ArgKeys::skillId, 2), std::invalid_argument);
  EXPECT_EQ(*args.Data().Get(ArgKeys::skillId), 1);
  args.Data().Clear();  // a reused argument object is cleared and refilled
  args.Data().Add(ArgKeys::skillId, 2);
  EXPECT_EQ(*args.Data().Get(ArgKeys::skillId), 2);
}

TEST(ZarnEventArgs, RemovingAKeyKeepsEveryOtherOne) {
  // The first, a middle and the last entry, each removed from a full table.
  for (std::string_view removed : {"actorId", "skillId", "tag"}) {
    SCOPED_TRACE(removed);
    ZarnEventArgs args;
    auto& data = args.Data();
    data.Add(ArgKeys::actorId, 7);
    data.Add(ArgKeys::skillId, 8);
    data.Add(ArgKeys::triggerCondition, 9);  // a key longer than a short string holds
    data.Add(ArgKeys::tag, std::string("Hero"));
    data.Remove(removed);
    data.Remove("never added");
    EXPECT_EQ(data.Count(), 3u);
    EXPECT_FALSE(data.Contains(removed));
    EXPECT_EQ(data.Get(ArgKeys::actorId) != nullptr, removed != "actorId");
    EXPECT_EQ(data.Get(ArgKeys::skillId) != nullptr, removed != "skillId");
    EXPECT_EQ(*data.Get<int>("triggerCondition"), 9);
    EXPECT_EQ(data.Get(ArgKeys::tag) != nullptr, removed != "tag");
    data.Add(std::string(removed), std::any(2));  // a removed key may be added again
    EXPECT_EQ(*data.Get<int>(removed), 2);
    EXPECT_EQ(data.Count(), 4u);
  }
}

TEST(ZarnEventArgs, AKeyIsTheSameByNameOrByItsConstant) {
  ZarnEventArgs args;
  auto& data = args.Data();
  data.Add("buffKey", std::any(5));  // as the scripts add it
  EXPECT_EQ(*data.Get(ArgKeys::buffKey), 5);
  EXPECT_THROW(data.Add(ArgKeys::buffKey, 6), std::invalid_argument);
  data.Add(ArgKeys::damage, 2.5f);
  EXPECT_FLOAT_EQ(*data.Get<float>("damage"), 2.5f);
  EXPECT_THROW(data.Add("damage", std::any(1.0f)), std::invalid_argument);
  data.Add("customKey", std::any(7));  // a key no constant names
  EXPECT_EQ(*data.Get<int>("customKey"), 7);
  EXPECT_EQ(data.Get<int>("customKe"), nullptr);
}

TEST(ZarnEventArgs, ATableLongerThanItsFirstFewEntriesKeepsThemAll) {
  // Nine keys: more than the table holds in itself, so the last ones lie
  // elsewhere; removing one on either side moves the last entry into its place.
  const std::string keys[] = {"k0", "k1", "k2", "k3", "k4", "k5", "k6", "k7", "k8"};
  for (const std::string& removed : {keys[0], keys[5], keys[6], keys[8]}) {
    SCOPED_TRACE(removed);
    ZarnEventArgs args;
    auto& data = args.Data();
    for (int i = 0; i < 9; ++i) data.Add(keys[i], std::any(i));
    data.Remove(removed);
    EXPECT_EQ(data.Count(), 8u);
    for (int i = 0; i < 9; ++i) {
      const int* value = data.Get<int>(keys[i]);
      if (keys[i] == removed) {
        EXPECT_EQ(value, nullptr);
      } else {
        ASSERT_NE(value, nullptr) << keys[i];
        EXPECT_EQ(*value, i);
      }
    }
    // Cleared and filled again, as a poster reusing one object does.
    data.Clear();
    EXPECT_FALSE(data.Contains(keys[8]));
    for (int i = 0; i < 9; ++i) data.Add(keys[8 - i], std::any(10 + i));
    EXPECT_EQ(*data.Get<int>(keys[0]), 18);
    EXPECT_EQ(*data.Get<int>(keys[8]), 10);
    const ZarnEventArgs::Table copy = data;  // copies both parts
    EXPECT_EQ(copy.Count(), 9u);
    EXPECT_EQ(*copy.Get<int>(keys[1]), 17);
  }
}

#include "shell/ZarnEventArgs.h"

#include <gtest/gtest.h>

#include <stdexcept>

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

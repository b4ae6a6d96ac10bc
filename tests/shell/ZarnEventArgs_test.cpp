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

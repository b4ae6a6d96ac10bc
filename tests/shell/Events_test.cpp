/*
 * Checks the table of event names and the lists of static event handlers. The table is built as a
 * side effect of the first NotificationCenter::GetInstance() call and is shared by the whole
 * process, so tests that read it make that call first and work in whatever order they run. The
 * handler list test is independent of the table and changes one list from several threads.
 */
#include "shell/Events.h"

#include "shell/NotificationCenter.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using ZarnNotification::EventHandler;
using ZarnNotification::Events;
using ZarnNotification::NotificationCenter;
using ZarnNotification::StaticHandlerList;

TEST(Events, TheTableHoldsOneEntryPerDistinctName) {
  (void)NotificationCenter::GetInstance();  // builds the table
  std::set<std::string_view> names;
  for (const auto& e : Events::NamedEvents()) {
    // The set merges equal names, so 58 here as well as in NamedEvents() proves that no two listed
    // entries share a name.
    names.insert(e.name);
    EXPECT_EQ(Events::EventTable().count(e.name), 1u) << e.constant;
  }
  EXPECT_EQ(Events::NamedEvents().size(), 58u);
  EXPECT_EQ(names.size(), 58u);
  EXPECT_EQ(Events::EventTable().size(), 58u);
}

TEST(Events, NamesAreKeptAsTheScriptsSpellThem) {
  struct Case {
    std::string_view constant, expected;
  };
  const Case cases[] = {
      {Events::DEVOUR_EFFET, "devour_effect"},
      {Events::ACTOR_IS_BIRTH, "actor_is_brith"},
      {Events::SCENE_WAS_LOADED_SUCCESS, "scene_was_laoded_success"},
      {Events::Skill_TRIGGERED_BY_CONDITION, "skill_triggered_by_condition"},
      {Events::REFRESH_PLAYER_ENERGY, "refresh_player_energy"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.constant, c.expected);
  // Two constants share one spelling, so a table keyed by name can hold only one entry for the
  // pair.
  static_assert(Events::LUA_EVENT_MINE_END == Events::LUA_EVENT_ABORT_BATTLE);
}

TEST(Events, ASecondTableBuildFailsAndLeavesTheTableAsItWas) {
  (void)NotificationCenter::GetInstance();
  // GetInstance() has already built the table, so this call is the second build whichever test ran
  // first.
  EXPECT_THROW(Events::InitEventTable(), std::logic_error);
  EXPECT_EQ(Events::EventTable().size(), 58u);
}

TEST(Events, StaticHandlerListsKeepEveryConcurrentChange) {
  struct Receiver {
    void On(const std::any*, ZarnNotification::ZarnEventArgs*) {}
  };
  constexpr int kThreads = 8, kEach = 200;
  std::vector<std::shared_ptr<Receiver>> receivers;
  for (int i = 0; i < kThreads * kEach; ++i) receivers.push_back(std::make_shared<Receiver>());

  StaticHandlerList list;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        // Each thread uses its own block of receivers: thread 2 with i = 5 takes index 405. No two
        // handlers share a receiver, so a removal can't hit another thread's handler.
        const auto handler = EventHandler::Bind<&Receiver::On>(receivers[t * kEach + i]);
        list.Add(handler);
        // Odd i are taken out again, which leaves 100 handlers per thread and 800 in total; a lost
        // update would change that count.
        if (i % 2) list.Remove(handler);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  ASSERT_NE(list.Load(), nullptr);
  EXPECT_EQ(list.Load()->size(), std::size_t{kThreads * kEach / 2});
}

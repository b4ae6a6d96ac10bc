/*
 * Pins down how the notification bus delivers events: named events to bound handlers, numbered
 * events to a script sink, and IGB events that can be held back and released later. Most of the
 * rules for named events sit in a table of cases; each builds its listeners in a Scenario, and one
 * parameterized test posts the same event repeatedly and compares the order of calls. The
 * remaining tests use a recording sink or their own receivers. They all work on the one bus
 * instance, so the fixture resets it around each test.
 */
#include "shell/NotificationCenter.h"

#include "ScriptEventSinkRecorder.h"
#include "../platform/engine/ScopedAllocationCount.h"
#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "shell/Events.h"
#include "shell/ZarnEventArgs.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using ZarnNotification::ArgKeys;
using ZarnNotification::EventHandler;
using ZarnNotification::Events;
using ZarnNotification::IGBHoldBack;
using ZarnNotification::NotificationCenter;
using ZarnNotification::ScriptArgs;
using ZarnNotification::ZarnEventArgs;
using zarn::engine::LogCapture;
using zarn::io::Json;
using zarn::test::ScriptEventSinkRecorder;
using Trace = std::vector<std::string>;

namespace {

// The bus outlives every test, so a handler, sink or held event left behind by one test could
// otherwise show up in the next. Resetting on both sides also covers tests of other files that run
// in the same process.
struct NotificationCenterTest : testing::Test {
  void SetUp() override { zarn::test::ResetBus(); }
  void TearDown() override { zarn::test::ResetBus(); }
  NotificationCenter& bus = NotificationCenter::GetInstance();
};

// A listener that writes its name into a shared trace and then does what its
// test asks of it.
struct Listener {
  std::string name;
  Trace* trace = nullptr;
  std::function<void()> action;

  // The name goes in before the action runs. An action that reads the trace size therefore counts
  // its own entry, names from a nested post follow the name of the poster, and a listener that
  // throws is still in the trace.
  void On(const std::any*, ZarnEventArgs*) {
    trace->push_back(name);
    if (action) action();
  }
};

// The listeners of one dispatch case; they live as long as the scenario.
struct Scenario {
  NotificationCenter& bus = NotificationCenter::GetInstance();
  Trace trace;
  // Holds the references that keep the listeners alive, since a bound handler does not own its
  // receiver. Cases destroy a listener by shrinking this vector. It is declared after `trace`, so
  // the listeners go before the trace they point to.
  std::vector<std::shared_ptr<Listener>> listeners;

  // Creates a listener without registering it, for cases that add it later or never. Each listener
  // stores the address of this scenario's trace, so a scenario must stay where it was built.
  std::shared_ptr<Listener> Make(std::string name, std::function<void()> action = {}) {
    listeners.push_back(std::make_shared<Listener>(Listener{std::move(name), &trace, std::move(action)}));
    return listeners.back();
  }
  std::shared_ptr<Listener> Add(std::string_view event, std::string name, std::function<void()> action = {}) {
    auto listener = Make(std::move(name), std::move(action));
    bus.AddEventHandler(event, Handler(listener));
    return listener;
  }
  // Builds a new handler at each call. Removal in the cases thus relies on handlers being equal
  // when receiver and method are the same, not on passing the very object that was added.
  static EventHandler Handler(const std::shared_ptr<Listener>& l) { return EventHandler::Bind<&Listener::On>(l); }
};

// The number of entries in `posts` decides how often the event is posted. An entry that starts
// with `!` stands for an exception that left the post, followed by its message.
struct DispatchCase {
  const char* title;
  std::function<void(Scenario&)> setUp;
  std::vector<Trace> posts;  // the trace of each successive post of SKILL_RELEASED
};

// The setup functions capture nothing. What a case remembers between posts lives in its scenario
// or in the mutable captures of its listeners, so each run starts fresh.
const DispatchCase kDispatchCases[] = {
    {"handlers run in the order they were added",
     [](Scenario& s) {
       s.Add(Events::SKILL_RELEASED, "a");
       s.Add(Events::SKILL_RELEASED, "b");
     },
     {{"a", "b"}}},
    {"a nested post completes before the next outer handler",
     [](Scenario& s) {
       s.Add(Events::SKILL_IS_CD, "inner1");
       s.Add(Events::SKILL_IS_CD, "inner2");
       // The nested post is an ordinary call that returns only after inner1 and inner2 have run,
       // which puts both between `a` and `b`.
       s.Add(Events::SKILL_RELEASED, "a", [&s] { s.bus.PostNotification(Events::SKILL_IS_CD); });
       s.Add(Events::SKILL_RELEASED, "b");
     },
     {{"a", "inner1", "inner2", "b"}}},
    {"a handler that removes itself is still called in that post, not in the next",
     [](Scenario& s) {
       auto self = s.Add(Events::SKILL_RELEASED, "a");
       // The action is stored inside the listener it refers to. A shared pointer captured here
       // would form a cycle and the listener would never be freed; the lock succeeds because the
       // scenario still owns it during the call.
       self->action = [&s, weak = std::weak_ptr(self)] {
         s.bus.RemoveEventHandler(Events::SKILL_RELEASED, Scenario::Handler(weak.lock()));
       };
       s.Add(Events::SKILL_RELEASED, "b");
     },
     {{"a", "b"}, {"b"}}},
    {"a handler added during a post counts from the next post",
     [](Scenario& s) {
       auto late = s.Make("late");
       s.Add(Events::SKILL_RELEASED, "a", [&s, late] {
         // The trace is cleared before each post, so this condition holds in the second post too.
         // `late` is then registered a second time, but that post still calls it once, because the
         // addition counts only from the post after it.
         if (s.trace.size() == 1) s.bus.AddEventHandler(Events::SKILL_RELEASED, Scenario::Handler(late));
       });
     },
     {{"a"}, {"a", "late"}}},
    {"a duplicate runs twice; one removal leaves it once",
     [](Scenario& s) {
       auto twice = s.Add(Events::SKILL_RELEASED, "twice");
       s.bus.AddEventHandler(Events::SKILL_RELEASED, Scenario::Handler(twice));
       s.Add(Events::SKILL_RELEASED, "remover", [&s, twice] {
         // The first post has three entries when the remover runs (twice, twice, remover), so one
         // registration goes. The second has only two, so the remaining one stays.
         if (s.trace.size() == 3) s.bus.RemoveEventHandler(Events::SKILL_RELEASED, Scenario::Handler(twice));
       });
     },
     {{"twice", "twice", "remover"}, {"twice", "remover"}}},
    {"removing a handler that was never added changes nothing",
     [](Scenario& s) {
       s.Add(Events::SKILL_RELEASED, "a");
       // The stranger is alive and its handler well formed; it is simply not in the list, and `a`
       // must not be removed in its place.
       s.bus.RemoveEventHandler(Events::SKILL_RELEASED, Scenario::Handler(s.Make("stranger")));
     },
     {{"a"}}},
    {"a throwing handler stops its post; the next post calls the whole list",
     [](Scenario& s) {
       s.Add(Events::SKILL_RELEASED, "a");
       // The counter lives in the stored action and survives between posts: call 1 throws before
       // `b` is reached, call 2 returns normally. The second trace shows that the exception left
       // the list and the bus usable.
       s.Add(Events::SKILL_RELEASED, "thrower", [calls = 0]() mutable {
         if (++calls == 1) throw std::runtime_error("handler failed");
       });
       s.Add(Events::SKILL_RELEASED, "b");
     },
     {{"a", "thrower", "!handler failed"}, {"a", "thrower", "b"}}},
    {"a receiver destroyed without removing itself is never called",
     [](Scenario& s) {
       s.Add(Events::SKILL_RELEASED, "a");
       s.Add(Events::SKILL_RELEASED, "gone");
       // Add's return value was dropped, so the vector held the last reference and this destroys
       // the listener while its handler is still registered.
       s.listeners.pop_back();
     },
     {{"a"}, {"a"}}},
    {"a receiver destroyed by an earlier handler of the same post is skipped",
     [](Scenario& s) {
       // Shrinking to one keeps the killer itself at index 0, which must survive its own running
       // action, and destroys the victim before the walk gets to it.
       s.Add(Events::SKILL_RELEASED, "killer", [&s] { s.listeners.resize(1); });
       s.Add(Events::SKILL_RELEASED, "victim");
     },
     {{"killer"}}},
    {"a handler removed and added again between posts runs after the others",
     [](Scenario& s) {
       auto a = s.Add(Events::SKILL_RELEASED, "a");
       s.Add(Events::SKILL_RELEASED, "b");
       s.Add(Events::SKILL_RELEASED, "gone");
       // Leaves a dead entry between `b` and whatever follows. Taking `a` out and adding it again
       // then has to work around that entry: the live order becomes b, a, c.
       s.listeners.pop_back();
       s.bus.RemoveEventHandler(Events::SKILL_RELEASED, Scenario::Handler(a));
       s.bus.AddEventHandler(Events::SKILL_RELEASED, Scenario::Handler(a));
       s.Add(Events::SKILL_RELEASED, "c");
     },
     {{"b", "a", "c"}}},
    {"removing the last handler leaves the name with nothing to call",
     [](Scenario& s) {
       // Two empty traces are expected: posting to a name whose list has run empty does nothing,
       // however often it is done.
       auto only = s.Add(Events::SKILL_RELEASED, "only");
       s.bus.RemoveEventHandler(Events::SKILL_RELEASED, Scenario::Handler(only));
     },
     {{}, {}}},
    {"a name that gets handlers again calls none of another name's former handlers",
     [](Scenario& s) {
       // Both lists run empty before `new` arrives. `other` and `old` stay alive in the scenario,
       // so if the new list picked up leftovers of either one, their names would appear in the
       // trace.
       auto other = s.Add(Events::SKILL_IS_CD, "other");
       s.bus.RemoveEventHandler(Events::SKILL_IS_CD, Scenario::Handler(other));
       auto old = s.Add(Events::SKILL_RELEASED, "old");
       s.bus.RemoveEventHandler(Events::SKILL_RELEASED, Scenario::Handler(old));
       s.Add(Events::SKILL_RELEASED, "new");
     },
     {{"new"}}},
    {"the last handler removed and another added during a post: the post ends as it began",
     [](Scenario& s) {
       auto late = s.Make("late");
       auto self = s.Add(Events::SKILL_RELEASED, "a");
       // `done` limits the change to the first post. That post goes on with the handlers it began
       // with, a and b, although the list already reads b, late.
       self->action = [&s, late, weak = std::weak_ptr(self), done = false]() mutable {
         if (std::exchange(done, true)) return;
         s.bus.RemoveEventHandler(Events::SKILL_RELEASED, Scenario::Handler(weak.lock()));
         s.bus.AddEventHandler(Events::SKILL_RELEASED, Scenario::Handler(late));
       };
       s.Add(Events::SKILL_RELEASED, "b");
     },
     {{"a", "b"}, {"b", "late"}}},
    {"lists of other names made and dropped during a post leave the walked list whole",
     [](Scenario& s) {
       auto late = s.Make("late");
       // Adding `late` changes the list while it is being walked. The churn that follows gives the
       // bus every chance to reuse storage, so a walk over storage released too early would lose
       // or swap `b` and `c`.
       s.Add(Events::SKILL_RELEASED, "a", [&s, late, done = false]() mutable {
         if (std::exchange(done, true)) return;
         s.bus.AddEventHandler(Events::SKILL_RELEASED, Scenario::Handler(late));
         // Churn: every other name gets a list and loses it again.
         for (std::string_view name : {Events::SKILL_IS_CD, Events::SKILL_IS_READY, Events::ACTOR_IS_DEAD, Events::PLAY_AGAIN}) {
           auto passing = s.Make("passing");
           s.bus.AddEventHandler(name, Scenario::Handler(passing));
           s.bus.RemoveEventHandler(name, Scenario::Handler(passing));
         }
       });
       s.Add(Events::SKILL_RELEASED, "b");
       s.Add(Events::SKILL_RELEASED, "c");
     },
     {{"a", "b", "c"}, {"a", "b", "c", "late"}}},
    {"a nested post of the same name sees what the outer one added; the outer one does not",
     [](Scenario& s) {
       auto late = s.Make("late");
       // The flag is set before the nested post, otherwise `a` would post without end. The inner
       // post walks a, b, late, and the outer one then finishes with its own `b`: a, a, b, late,
       // b.
       s.Add(Events::SKILL_RELEASED, "a", [&s, late, done = false]() mutable {
         if (std::exchange(done, true)) return;
         s.bus.AddEventHandler(Events::SKILL_RELEASED, Scenario::Handler(late));
         s.bus.PostNotification(Events::SKILL_RELEASED);
       });
       s.Add(Events::SKILL_RELEASED, "b");
     },
     {{"a", "a", "b", "late", "b"}, {"a", "b", "late"}}},
    {"an inner post whose list was replaced ends without touching the list the outer post walks",
     [](Scenario& s) {
       // Here two lists change while each is being walked, one post inside the other. `inner late`
       // appears in no trace, because the other name is posted just once, and the outer post must
       // still find `b` and `c` after the inner one has ended.
       auto late = s.Make("late");
       auto innerLate = s.Make("inner late");
       s.Add(Events::SKILL_IS_CD, "inner", [&s, innerLate, done = false]() mutable {
         if (std::exchange(done, true)) return;
         s.bus.AddEventHandler(Events::SKILL_IS_CD, Scenario::Handler(innerLate));
       });
       s.Add(Events::SKILL_RELEASED, "a", [&s, late, done = false]() mutable {
         if (std::exchange(done, true)) return;
         s.bus.AddEventHandler(Events::SKILL_RELEASED, Scenario::Handler(late));
         s.bus.PostNotification(Events::SKILL_IS_CD);
       });
       s.Add(Events::SKILL_RELEASED, "b");
       s.Add(Events::SKILL_RELEASED, "c");
     },
     {{"a", "inner", "b", "c"}, {"a", "b", "c", "late"}}},
    {"a handler removed during a post and added again runs after the others from the next post",
     [](Scenario& s) {
       // `b` is made first so that the action of `a` can capture it, but it is registered after
       // `a`. During the first post the list changes from a, b, c to a, c, b, while that post
       // keeps to the old order.
       auto b = s.Make("b");
       s.Add(Events::SKILL_RELEASED, "a", [&s, b, done = false]() mutable {
         if (std::exchange(done, true)) return;
         s.bus.RemoveEventHandler(Events::SKILL_RELEASED, Scenario::Handler(b));
         s.bus.AddEventHandler(Events::SKILL_RELEASED, Scenario::Handler(b));
       });
       s.bus.AddEventHandler(Events::SKILL_RELEASED, Scenario::Handler(b));
       s.Add(Events::SKILL_RELEASED, "c");
     },
     {{"a", "b", "c"}, {"a", "c", "b"}}},
    {"room made ahead keeps the order of handlers added and removed during a post",
     [](Scenario& s) {
       // With room reserved, the changes during the post must give the same result as without it:
       // a, b, c first gains late1, then loses b, then gains late2, and the running post sees none
       // of this.
       s.bus.ReserveHandlers(Events::SKILL_RELEASED, 6);
       auto late1 = s.Make("late1");
       auto late2 = s.Make("late2");
       auto b = s.Make("b");
       s.Add(Events::SKILL_RELEASED, "a", [&s, late1, late2, b, done = false]() mutable {
         if (std::exchange(done, true)) return;
         s.bus.AddEventHandler(Events::SKILL_RELEASED, Scenario::Handler(late1));
         s.bus.RemoveEventHandler(Events::SKILL_RELEASED, Scenario::Handler(b));
         s.bus.AddEventHandler(Events::SKILL_RELEASED, Scenario::Handler(late2));
       });
       s.bus.AddEventHandler(Events::SKILL_RELEASED, Scenario::Handler(b));
       s.Add(Events::SKILL_RELEASED, "c");
     },
     {{"a", "b", "c"}, {"a", "c", "late1", "late2"}}},
    {"room made ahead during a post, for a name without handlers, and past its room",
     [](Scenario& s) {
       // Room is requested for a name with no handlers, the name is emptied again, and more room
       // is requested from inside a post. The twenty additions then go well past the 2 and 1 asked
       // for, so a reservation must not act as a limit.
       s.bus.ReserveHandlers(Events::SKILL_RELEASED, 2);
       auto gone = s.Add(Events::SKILL_RELEASED, "gone");
       s.bus.RemoveEventHandler(Events::SKILL_RELEASED, Scenario::Handler(gone));
       s.Add(Events::SKILL_RELEASED, "a", [&s, done = false]() mutable {
         if (std::exchange(done, true)) return;
         s.bus.ReserveHandlers(Events::SKILL_RELEASED, 1);
         for (int i = 0; i < 20; ++i) s.bus.AddEventHandler(Events::SKILL_RELEASED, Scenario::Handler(s.Make("late" + std::to_string(i))));
       });
       s.Add(Events::SKILL_RELEASED, "b");
     },
     [] {
       // Posts two and three expect the same list, which shows that the twenty handlers were added
       // once and that nothing is lost afterwards.
       Trace later = {"a", "b"};
       for (int i = 0; i < 20; ++i) later.push_back("late" + std::to_string(i));
       return std::vector<Trace>{{"a", "b"}, later, later};
     }()},
    {"a list grown past its room keeps its handlers in order",
     [](Scenario& s) {
       for (int i = 0; i < 40; ++i) s.Add(Events::SKILL_RELEASED, std::to_string(i));
       // A listener's index equals its number, as Make appends in order and nothing is taken from
       // the vector. Removing 0, 2 up to 38 leaves the 20 odd ones; with 40 to 79 added, the trace
       // has 60 entries.
       for (int i = 0; i < 40; i += 2) {
         s.bus.RemoveEventHandler(Events::SKILL_RELEASED, Scenario::Handler(s.listeners[static_cast<std::size_t>(i)]));
       }
       for (int i = 40; i < 80; ++i) s.Add(Events::SKILL_RELEASED, std::to_string(i));
     },
     {[] {
       Trace t;
       for (int i = 1; i < 40; i += 2) t.push_back(std::to_string(i));
       for (int i = 40; i < 80; ++i) t.push_back(std::to_string(i));
       return t;
     }()}},
};

// GoogleTest finds this through the parameter's namespace, so it has to stay next to DispatchCase.
// A failing case then shows its title instead of raw bytes.
void PrintTo(const DispatchCase& c, std::ostream* os) { *os << c.title; }

class NotificationCenterDispatch : public NotificationCenterTest, public testing::WithParamInterface<DispatchCase> {};

}  // namespace

// The scenario is destroyed at the end of the body, before TearDown resets the bus. For that short
// time the bus holds handlers of dead receivers, and nothing is posted.
TEST_P(NotificationCenterDispatch, TraceOfEachPost) {
  Scenario scenario;
  GetParam().setUp(scenario);
  for (std::size_t i = 0; i < GetParam().posts.size(); ++i) {
    scenario.trace.clear();
    try {
      bus.PostNotification(Events::SKILL_RELEASED);
    } catch (const std::exception& ex) {
      // The exception becomes a trace entry, so a case can state how far the post got, and the
      // loop goes on to check the next post.
      scenario.trace.push_back(std::string("!") + ex.what());
    }
    EXPECT_EQ(scenario.trace, GetParam().posts[i]) << "post " << i + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, NotificationCenterDispatch, testing::ValuesIn(kDispatchCases),
                         [](const testing::TestParamInfo<DispatchCase>& info) {
                           // Test names may hold only letters, digits and underscores, so the
                           // titles cannot serve. Numbers start at 0 and follow the table, which
                           // means a case inserted in the middle renumbers those after it.
                           return "Case" + std::to_string(info.index);
                         });

// With room made ahead for a name, handlers added and removed during its
// posts (the copies those changes fill included) take nothing from the heap.
TEST_F(NotificationCenterTest, RoomMadeAheadTakesChangesDuringPostsWithoutTheHeap) {
  Scenario s;
  constexpr int kEarly = 300, kLate = 100;
  for (int i = 0; i < kEarly; ++i) s.Add(Events::ACTOR_IS_DEAD, "early");
  // Listeners and handlers are made ahead of the rounds, so that the counted stretch contains bus
  // calls alone.
  std::vector<EventHandler> late;
  for (int i = 0; i < kLate; ++i) late.push_back(Scenario::Handler(s.Make("late")));
  bus.ReserveHandlers(Events::ACTOR_IS_DEAD, kLate);
  struct Round {
    const char* what;
    bool add;  // adds the late handlers, or removes them
    std::size_t handlersAfter;
  };
  // The handler count goes from 300 to 400, back to 300 and to 400 again. The third round checks
  // that the room can be used again after the removals.
  for (const Round& round : {Round{"added", true, kEarly + kLate}, Round{"removed", false, kEarly},
                             Round{"added again", true, kEarly + kLate}}) {
    // Starts at 1 so that the check for 0 fails if the changer is never called.
    std::size_t heap = 1;
    auto changer = s.Make("changer", [&] {
      const zarn::engine::testing::ScopedAllocationCount count;
      for (const EventHandler& h : late) {
        if (round.add) bus.AddEventHandler(Events::ACTOR_IS_DEAD, h);
        else bus.RemoveEventHandler(Events::ACTOR_IS_DEAD, h);
      }
      heap = count.Count();
    });
    const EventHandler handler = Scenario::Handler(changer);
    bus.AddEventHandler(Events::ACTOR_IS_DEAD, handler);
    bus.PostNotification(Events::ACTOR_IS_DEAD);
    // This must happen within the same round. The scenario keeps the changer alive, but its action
    // refers to this round's variables, so a later post must not reach it. It also keeps the
    // changer out of the count checked below.
    bus.RemoveEventHandler(Events::ACTOR_IS_DEAD, handler);
    EXPECT_EQ(heap, 0u) << round.what;
    EXPECT_EQ(bus.HandlerCount(), round.handlersAfter) << round.what;
  }
  // The late ones come after the early ones, in the order they were added.
  s.trace.clear();
  // Listeners 0 to 299 are the early ones and 300 to 399 the late ones; the changers come after
  // them. Renaming in place is enough, since the registered handlers point to these same objects.
  for (std::size_t i = 0; i < late.size(); ++i) s.listeners[kEarly + i]->name = "late" + std::to_string(i);
  bus.PostNotification(Events::ACTOR_IS_DEAD);
  // Has to stop the test on failure, because the loop below reads entries up to index 399.
  ASSERT_EQ(s.trace.size(), static_cast<std::size_t>(kEarly + kLate));
  for (int i = 0; i < kLate; ++i) EXPECT_EQ(s.trace[kEarly + i], "late" + std::to_string(i));
}

// A misspelt name is silent when posted but throws when used to add, remove or reserve. The table
// size is checked to show that none of these calls created an entry; the same number appears in
// the last test and has to change with it.
TEST_F(NotificationCenterTest, UnknownNamesReachNothingAndRefuseRegistration) {
  Scenario s;
  auto listener = s.Make("a");
  bus.PostNotification("skill_releasd");
  EXPECT_THROW(bus.AddEventHandler("skill_releasd", Scenario::Handler(listener)), std::out_of_range);
  EXPECT_THROW(bus.RemoveEventHandler("actor_is_birth", Scenario::Handler(listener)), std::out_of_range);
  EXPECT_THROW(bus.ReserveHandlers("skill_releasd", 4), std::out_of_range);
  EXPECT_EQ(Events::EventTable().size(), 58u);
  EXPECT_TRUE(s.trace.empty());
}

TEST_F(NotificationCenterTest, EveryNameHoldsItsOwnHandlersAtOnceAndAfterTheyCameAndWent) {
  Scenario s;
  const auto events = Events::NamedEvents();
  // Two rounds: the lists of the second are made where the first round's went.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::shared_ptr<Listener>> added;
    for (const auto& e : events) {
      added.push_back(s.Add(e.name, std::string(e.name)));
      // The second round gives each name two handlers, so its lists differ in length from those of
      // the first and a leftover handler would show up as an extra or wrong name.
      if (round == 1) added.push_back(s.Add(e.name, std::string(e.name) + " again"));
    }
    for (const auto& e : events) {
      s.trace.clear();
      bus.PostNotification(e.name);
      const Trace expected = round == 0 ? Trace{std::string(e.name)} : Trace{std::string(e.name), std::string(e.name) + " again"};
      EXPECT_EQ(s.trace, expected) << e.name;
    }
    for (std::size_t i = 0; i < added.size(); ++i) {
      const std::string& name = added[i]->name;
      // Cuts the suffix off to get the event name back: `x again` becomes `x`, and a name without
      // a space is kept whole because find returns npos. This relies on event names having no
      // spaces.
      bus.RemoveEventHandler(name.substr(0, name.find(' ')), Scenario::Handler(added[i]));
    }
    EXPECT_EQ(bus.HandlerCount(), 0u);
  }
}

// The poster sets only actorId. The first handler adds casterId to the same object, so the second
// can read 3 and 7 only if it runs later and receives no copy.
TEST_F(NotificationCenterTest, HandlersShareOneArgumentObjectAndSeeEarlierChanges) {
  struct Reader {
    std::vector<int> seen;
    void First(const std::any*, ZarnEventArgs* e) { e->Data().Add(ArgKeys::casterId, 7); }
    void Second(const std::any* sender, ZarnEventArgs* e) {
      EXPECT_EQ(sender, nullptr);
      seen.push_back(*e->Data().Get(ArgKeys::actorId));
      seen.push_back(*e->Data().Get(ArgKeys::casterId));
    }
  };
  auto reader = std::make_shared<Reader>();
  bus.AddEventHandler(Events::ACTOR_IS_DEAD, EventHandler::Bind<&Reader::First>(reader));
  bus.AddEventHandler(Events::ACTOR_IS_DEAD, EventHandler::Bind<&Reader::Second>(reader));
  ZarnEventArgs args;
  args.Data().Add(ArgKeys::actorId, 3);
  bus.PostNotification(Events::ACTOR_IS_DEAD, nullptr, &args);
  EXPECT_EQ(reader->seen, (std::vector<int>{3, 7}));
}

// Both handlers have the same receiver, so removing A must compare the method as well. Were the
// receiver alone compared, the order of adding would decide which one goes.
TEST_F(NotificationCenterTest, HandlersOfOneReceiverAreToldApartByMethod) {
  struct Two {
    int a = 0, b = 0;
    void A(const std::any*, ZarnEventArgs*) { ++a; }
    void B(const std::any*, ZarnEventArgs*) { ++b; }
  };
  auto two = std::make_shared<Two>();
  bus.AddEventHandler(Events::PLAY_AGAIN, EventHandler::Bind<&Two::A>(two));
  bus.AddEventHandler(Events::PLAY_AGAIN, EventHandler::Bind<&Two::B>(two));
  bus.RemoveEventHandler(Events::PLAY_AGAIN, EventHandler::Bind<&Two::A>(two));
  bus.PostNotification(Events::PLAY_AGAIN);
  EXPECT_EQ(two->a, 0);
  EXPECT_EQ(two->b, 1);
}

namespace {

// `calls` must be set before the event is posted, as OnHide dereferences it unchecked. The base
// adds 1 and the override adds 100, so the total tells which body ran.
struct HudWidget : zarn::engine::Component {
  int* calls = nullptr;
  virtual void OnHide(const std::any*, ZarnEventArgs*) { ++*calls; }
};

struct SkillButton : HudWidget {
  void OnHide(const std::any*, ZarnEventArgs*) override { *calls += 100; }
};

}  // namespace

TEST_F(NotificationCenterTest, ComponentHandlersCallOverridesAndStopWhenTheEngineDestroysThem) {
  zarn::engine::Engine engine;
  auto& object = zarn::engine::SceneObject::Create("hud");
  int widgetCalls = 0, buttonCalls = 0;
  auto* widget = object.AddComponent<HudWidget>();
  auto* button = object.AddComponent<SkillButton>();
  widget->calls = &widgetCalls;
  button->calls = &buttonCalls;
  bus.AddEventHandler(Events::HIDE_BATTLE_UI, EventHandler::Bind<&HudWidget::OnHide>(widget));
  // Bound through the base class and its method, yet the call has to end in the override: the
  // button's counter reads 100, not 1.
  bus.AddEventHandler(Events::HIDE_BATTLE_UI, EventHandler::Bind<&HudWidget::OnHide>(static_cast<HudWidget*>(button)));
  bus.PostNotification(Events::HIDE_BATTLE_UI);
  EXPECT_EQ(widgetCalls, 1);
  EXPECT_EQ(buttonCalls, 100);

  zarn::engine::Component::Destroy(widget);  // without removing its handler
  engine.Frame(0.02);                        // released at the end of the frame
  // The widget's handler is still registered, but its receiver is gone, so the widget stays at 1
  // while the button goes on from 100 to 200.
  bus.PostNotification(Events::HIDE_BATTLE_UI);
  EXPECT_EQ(widgetCalls, 1);
  EXPECT_EQ(buttonCalls, 200);
}

TEST_F(NotificationCenterTest, NumberedEventsAreDroppedUntilTheScriptsAreUp) {
  auto sink = ScriptEventSinkRecorder::Install();
  sink->up = false;
  ScriptArgs push;
  push.elements.emplace_back(Json{{"msg", "hi"}});
  bus.PostNotificationToLUA(Events::LUA_EVENT_ONCHAT, &push);
  bus.PostNotificationToLUA(Events::LUA_EVENT_HOURLY_AlARM, nullptr);
  EXPECT_TRUE(sink->calls.empty());

  sink->up = true;
  bus.PostNotificationToLUA(Events::LUA_EVENT_ENTER_GAME, nullptr);
  // An empty array and a null pointer are different things for the scripts. The recorder keeps
  // them apart: no value for null, a value without elements for the empty array.
  const ScriptArgs empty;
  bus.PostNotificationToLUA(Events::LUA_EVENT_ENTER_BATTLEFIELD, &empty);
  bus.PostNotificationToLUA(Events::LUA_EVENT_ONCHAT, &push);

  ASSERT_EQ(sink->calls.size(), 3u);  // nothing dropped earlier comes late
  EXPECT_EQ(sink->calls[0].eventID, Events::LUA_EVENT_ENTER_GAME);
  EXPECT_FALSE(sink->calls[0].param.has_value());  // no array at all
  ASSERT_TRUE(sink->calls[1].param.has_value());
  EXPECT_TRUE(sink->calls[1].param->elements.empty());
  EXPECT_EQ(sink->calls[2].eventID, Events::LUA_EVENT_ONCHAT);
  EXPECT_EQ(std::get<Json>(sink->calls[2].param->elements.at(0))["msg"], "hi");
}

TEST_F(NotificationCenterTest, ScriptErrorsAreLoggedAndDoNotReachThePoster) {
  auto sink = ScriptEventSinkRecorder::Install();
  // Every hand-over throws, for both kinds of event. The bus has to catch the exception and log
  // the dispatcher's name, the event number and the message, so code that posts needs no handling
  // of script failures.
  sink->onCall = [](const ScriptEventSinkRecorder::Call&) { throw std::runtime_error("attempt to index a nil value"); };
  LogCapture log;
  EXPECT_NO_THROW(bus.PostNotificationToLUA(Events::LUA_EVENT_LOGOUT_GAME, nullptr));
  EXPECT_NO_THROW(bus.PostIGBEvents(Events::IGB_EVENT_PLAYER_COIN));
  EXPECT_TRUE(log.Contains(zarn::engine::LogLevel::Error, "DistributeCSEvents of event 999 failed: attempt to index"));
  EXPECT_TRUE(log.Contains(zarn::engine::LogLevel::Error, "DistributeIGBEvents of event 6015 failed"));
}

namespace {

// (id, the one element's JSON) of each IGB hand-over.
std::vector<std::pair<int, Json>> IGBCalls(const ScriptEventSinkRecorder& sink) {
  std::vector<std::pair<int, Json>> out;
  for (const auto& call : sink.calls) {
    EXPECT_EQ(call.function, "DistributeIGBEvents");
    EXPECT_EQ(call.param->elements.size(), 1u);
    out.emplace_back(call.eventID, std::get<Json>(call.param->elements.at(0)));
  }
  return out;
}

}  // namespace

TEST_F(NotificationCenterTest, HeldIGBEventsAreReleasedInOrderWhenTheMergeThrows) {
  auto sink = ScriptEventSinkRecorder::Install();
  try {
    // The hold is tied to this scope, so leaving it by the exception releases the queue just as a
    // normal exit does. By the time the catch is over, both events have arrived in the order they
    // were posted.
    IGBHoldBack hold;
    EXPECT_TRUE(bus.IsIGBBlocking);
    bus.PostIGBEvents(Events::IGB_EVENT_HERO_STAR_UP);
    bus.PostIGBEvents(Events::IGB_EVENT_HERO_LEVEL_UP, Json(10021));
    EXPECT_TRUE(sink->calls.empty());
    throw std::runtime_error("merge failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(bus.IsIGBBlocking);
  EXPECT_EQ(bus.PendingIGBEventCount(), 0u);
  const std::vector<std::pair<int, Json>> expected{{6110, Json()}, {6000, Json(10021)}};
  EXPECT_EQ(IGBCalls(*sink), expected);

  // The next reply holds back again from the start.
  {
    // The recorder already has two calls from the first hold. The count stays at 2 while this one
    // lasts and reaches 3 when its scope closes.
    IGBHoldBack hold;
    bus.PostIGBEvents(Events::IGB_EVENT_PLAYER_COIN);
    EXPECT_EQ(sink->calls.size(), 2u);
  }
  EXPECT_EQ(sink->calls.size(), 3u);
}

TEST_F(NotificationCenterTest, AnIGBEventPostedDuringTheReleaseGoesAheadOfTheQueue) {
  auto sink = ScriptEventSinkRecorder::Install();
  sink->onCall = [this](const ScriptEventSinkRecorder::Call& call) {
    // Only the first released event triggers a post, so there is no recursion. Event 6013 is
    // handed over at once while 6000 still waits, which gives 6110, 6013, 6000 and shows that
    // posts made during the release are no longer held back.
    if (call.eventID == Events::IGB_EVENT_HERO_STAR_UP) bus.PostIGBEvents(Events::IGB_EVENT_EQUIPMENT_CULTURE, Json(5));
  };
  bus.IsIGBBlocking = true;
  bus.PostIGBEvents(Events::IGB_EVENT_HERO_STAR_UP);
  bus.PostIGBEvents(Events::IGB_EVENT_HERO_LEVEL_UP, Json(9));
  bus.CheckIGBEventsQueue();
  const std::vector<std::pair<int, Json>> expected{{6110, Json()}, {6013, Json(5)}, {6000, Json(9)}};
  EXPECT_EQ(IGBCalls(*sink), expected);
}

TEST_F(NotificationCenterTest, IGBEventsHeldWhileTheScriptsAreDownAreLost) {
  auto sink = ScriptEventSinkRecorder::Install();
  sink->up = false;
  bus.IsIGBBlocking = true;
  bus.PostIGBEvents(Events::IGB_EVENT_GET_INVENTORY_ITEM, Json::array({{{"itemId", 1}, {"count", 2}}}));
  // Releasing while the scripts are down empties the queue and drops its event. The second
  // release, with the scripts up, therefore finds nothing to deliver.
  bus.CheckIGBEventsQueue();
  sink->up = true;
  bus.CheckIGBEventsQueue();
  EXPECT_TRUE(sink->calls.empty());
  EXPECT_EQ(bus.PendingIGBEventCount(), 0u);
}

TEST(NotificationCenterInstance, OneInstanceForAllThreadsWithTheTableBuiltOnce) {
  std::vector<NotificationCenter*> seen(8);
  std::vector<std::thread> threads;
  // The vector has its full size before the first thread starts, and each thread writes only its
  // own slot, so no lock is needed. The slots are read after every thread has been joined.
  for (auto& slot : seen) threads.emplace_back([&slot] { slot = &NotificationCenter::GetInstance(); });
  for (auto& t : threads) t.join();
  for (auto* p : seen) EXPECT_EQ(p, seen.front());
  EXPECT_EQ(Events::EventTable().size(), 58u);
}

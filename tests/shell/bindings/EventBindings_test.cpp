/*
 * Tests the notification bus from both sides: scripts and C++ handlers register on the same
 * events, post to each other and share one argument table. The bus is a single instance for the
 * whole process, so the fixture resets it around each test. Events meant for the scripts by number
 * go to a recording sink, where the tests can read their ids and parameters.
 */
#include "../ScriptEventSinkRecorder.h"
#include "BindingTest.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/ZarnEventArgs.h"

#include <nlohmann/json.hpp>

#include <any>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using ZarnNotification::ArgKeys;
using ZarnNotification::EventHandler;
using ZarnNotification::Events;
using ZarnNotification::NotificationCenter;
using ZarnNotification::ZarnEventArgs;
using zarn::io::Json;

namespace {

struct EventBindingsTest : zarn::test::BindingTest {
  EventBindingsTest() { zarn::test::ResetBus(); }
  // This body runs before the base class is destroyed, so the bus is reset while the script state
  // its handlers belong to still exists.
  ~EventBindingsTest() override { zarn::test::ResetBus(); }

  NotificationCenter& bus = NotificationCenter::GetInstance();

  // A host handler that calls `body`, living as long as the process.
  EventHandler HostHandler(std::function<void(const std::any*, ZarnEventArgs*)> body) {
    return EventHandler({this, &hostKey}, std::move(body));
  }
  // Its address, not its value, is used: together with `this` it forms the key given to
  // EventHandler, so handlers made by one fixture all carry the same key.
  char hostKey = 0;
};

}  // namespace

TEST_F(EventBindingsTest, AScriptHandlerIsRemovedByTheSameFunction) {
  // A function added twice is called twice, so the first post gives 2. Removing a different
  // function with the same body changes nothing, and removing onDead takes away one registration,
  // so the next post from C++ gives 3.
  Run(R"(
    calls = 0
    local bus = ZarnNotification.NotificationCenter.GetInstance()
    local E = ZarnNotification.Events
    function onDead(sender, e) calls = calls + 1 end
    bus:AddEventHandler(E.ACTOR_IS_DEAD, onDead)
    bus:AddEventHandler(E.ACTOR_IS_DEAD, onDead)
    bus:PostNotification(E.ACTOR_IS_DEAD)
    bus:RemoveEventHandler(E.ACTOR_IS_DEAD, function(sender, e) calls = calls + 1 end)  -- another function
    bus:RemoveEventHandler(E.ACTOR_IS_DEAD, onDead)
  )");
  EXPECT_EQ(Global<int>("calls"), 2);
  bus.PostNotification(Events::ACTOR_IS_DEAD);
  EXPECT_EQ(Global<int>("calls"), 3);
  // The plain string works in place of the constant, and this removes the second registration, so
  // the count stays at 3 afterwards.
  Run(R"(ZarnNotification.NotificationCenter.GetInstance():RemoveEventHandler("actor_is_dead", onDead))");
  bus.PostNotification(Events::ACTOR_IS_DEAD);
  EXPECT_EQ(Global<int>("calls"), 3);
  // The event keeps its entry in the table once the last handler is gone, but the entry is null;
  // at() would throw if the name itself were missing.
  EXPECT_EQ(Events::EventTable().at("actor_is_dead"), nullptr);
  EXPECT_NE(ErrorOf("ZarnNotification.NotificationCenter.GetInstance():AddEventHandler('actor_is_died', onDead)")
                .find("is not an event name"),
            std::string::npos);
}

TEST_F(EventBindingsTest, HostAndScriptHandlersShareOneArgumentTable) {
  // Host poster -> script handler (changes a value) -> host handler.
  Run(R"(
    ZarnNotification.NotificationCenter.GetInstance():AddEventHandler("skill_is_cd", function(sender, e)
      seen = string.format("%d %.2f %s %s", e.Data.actorId, e.Data.leftCDTime, tostring(e.Data.isInitCD), tostring(sender))
      e.Data.actorId = 7
      e.Data.note = "from the scripts"
      count = #e.Data
      kept = e
    end)
  )");
  std::optional<int> actorId;
  std::string note;
  // Added after the script's handler and called after it, so it sees 7 and the note rather than
  // the 3 that was posted.
  bus.AddEventHandler(Events::SKILL_IS_CD, HostHandler([&](const std::any*, ZarnEventArgs* e) {
    actorId = *e->Data().Get(ArgKeys::actorId);
    note = *e->Data().Get<std::string>("note");
  }));
  ZarnEventArgs args;
  args.Data().Add(ArgKeys::actorId, 3);
  args.Data().Add(ArgKeys::leftCDTime, 1.5f);
  args.Data().Add(ArgKeys::isInitCD, true);
  bus.PostNotification(Events::SKILL_IS_CD, nullptr, &args);

  // The null sender passed by the host reaches the script as nil.
  EXPECT_EQ(Global<std::string>("seen"), "3 1.50 true nil");
  EXPECT_EQ(actorId, 7);
  EXPECT_EQ(note, "from the scripts");
  // Three values from the host plus the script's note; writing actorId again replaces its entry
  // instead of adding one.
  EXPECT_EQ(Global<int>("count"), 4);
  // The host's arguments are gone after the post; the script kept a stale one.
  EXPECT_NE(ErrorOf("return kept.Data.actorId").find("destroyed ZarnNotification.ZarnEventArgs"), std::string::npos);
}

TEST_F(EventBindingsTest, ScriptArgumentsReachHostListenersWithTheKeysTypes) {
  // Kept only to be compared with null. The values are copied out inside the handler, as the
  // arguments may not outlive the post.
  const ZarnEventArgs* got = nullptr;
  std::optional<float> leftCDTime;
  std::optional<std::vector<int>> strategy;
  std::optional<int> mine;
  std::optional<Json> players;
  bus.AddEventHandler(Events::SKILL_IS_CD, HostHandler([&](const std::any* sender, ZarnEventArgs* e) {
    EXPECT_NE(sender, nullptr);
    got = e;
    if (const auto* v = e->Data().Get(ArgKeys::leftCDTime)) leftCDTime = *v;
    if (const auto* v = e->Data().Get(ArgKeys::strategy)) strategy = *v;
    // No ArgKeys entry is used for "mine", so the type is asked for by hand; a whole number from
    // Lua is found as an int.
    if (const auto* v = e->Data().Get<int>("mine")) mine = *v;
    if (const auto* v = e->Data().Get(ArgKeys::players)) players = *v;
  }));
  Run(R"(
    local e = ZarnNotification.ZarnEventArgs.New()
    e.Data = { leftCDTime = 2, strategy = { 1, 3 }, mine = 4, players = { { id = 9 } } }
    ZarnNotification.NotificationCenter.GetInstance():PostNotification("skill_is_cd", "me", e)
  )");
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(leftCDTime, 2.0f);  // a float, as the key says, though the script wrote a whole number
  EXPECT_EQ(strategy, (std::vector<int>{1, 3}));
  EXPECT_EQ(mine, 4);
  EXPECT_EQ(players, Json::parse(R"([{"id": 9}])"));
  // A value that does not fit its key is refused and changes nothing.
  EXPECT_NE(ErrorOf("local e = ZarnNotification.ZarnEventArgs.New(); e.Data.actorId = 'three'").find("number expected"),
            std::string::npos);
}

TEST_F(EventBindingsTest, AScriptSenderComesBackToScriptHandlers) {
  Run(R"(
    local bus = ZarnNotification.NotificationCenter.GetInstance()
    local me = { name = "panel" }
    bus:AddEventHandler("plot_is_end", function(sender, e) same = sender == me and e == nil end)
    bus:PostNotification("plot_is_end", me)
  )");
  // The sender must be the very same table, not a copy, since Lua compares tables by identity.
  // Leaving out the arguments gives the handler nil.
  EXPECT_TRUE(Global<bool>("same"));
}

TEST_F(EventBindingsTest, ScriptsPostNumberedAndHeldBackEvents) {
  // Records what the bus sends to the scripts by event number. It is installed before the first
  // post so that nothing is missed.
  auto sink = zarn::test::ScriptEventSinkRecorder::Install();
  Run(R"(
    local bus = ZarnNotification.NotificationCenter.GetInstance()
    local E = ZarnNotification.Events
    bus:PostNotificationToLUA(E.LUA_EVENT_ENTER_GAME)
    bus:PostNotificationToLUA(E.LUA_EVENT_LEVEL_UP, { 3, 4 })
    bus.IsIGBBlocking = true
    bus:PostIGBEvents(E.IGB_EVENT_HERO_STAR_UP)
    bus:PostIGBEvents(E.IGB_EVENT_HERO_LEVEL_UP, 1001)
    heldBack = bus.IsIGBBlocking
  )");
  // Only the two PostNotificationToLUA calls have arrived; the two IGB events wait in the queue
  // because IsIGBBlocking was set before they were posted.
  ASSERT_EQ(sink->calls.size(), 2u);
  EXPECT_FALSE(sink->calls[0].param.has_value());  // no array at all
  ASSERT_TRUE(sink->calls[1].param.has_value());
  ASSERT_EQ(sink->calls[1].param->elements.size(), 2u);
  EXPECT_EQ(std::get<Json>(sink->calls[1].param->elements[1]), 4);
  EXPECT_TRUE(Global<bool>("heldBack"));
  EXPECT_EQ(bus.PendingIGBEventCount(), 2u);

  // Sends the waiting events in the order they were posted, 6110 and then 6000, and lifts the
  // block. The single value 1001 arrives as element 0 of a parameter array.
  Run("ZarnNotification.NotificationCenter.GetInstance():CheckIGBEventsQueue()");
  ASSERT_EQ(sink->calls.size(), 4u);
  EXPECT_EQ(sink->calls[2].eventID, 6110);
  EXPECT_EQ(sink->calls[3].eventID, 6000);
  EXPECT_EQ(std::get<Json>(sink->calls[3].param->elements.at(0)), 1001);
  EXPECT_FALSE(bus.IsIGBBlocking);
}

TEST_F(EventBindingsTest, HandlersOfAClosedStateAreSkipped) {
  {
    // This second state closes at the end of the block while its handler is still registered on
    // the bus.
    zarn::script::State other;
    RegisterShellBindings(other.L());
    ASSERT_TRUE(other.Run(R"(
      ZarnNotification.NotificationCenter.GetInstance():AddEventHandler("battle_is_win", function() end)
    )", "other"));
    EXPECT_EQ(Events::EventTable().at("battle_is_win")->size(), 1u);
  }
  // The handler's state is closed by now, so the post must pass over it without calling into Lua
  // and without logging anything.
  bus.PostNotification(Events::BATTLE_IS_WIN);
  EXPECT_TRUE(log.Lines().empty()) << LogText();
  // Seen from a script, an EventTable entry is a number, here the count of handlers whose state is
  // still open.
  Run(R"(live = ZarnNotification.Events.EventTable["battle_is_win"])");
  EXPECT_EQ(Global<int>("live"), 0);
}

TEST_F(EventBindingsTest, TheVocabularyIsReadOnly) {
  Run(R"(
    local E = ZarnNotification.Events
    birth, alarm, mineEnd, key = E.ACTOR_IS_BIRTH, E.LUA_EVENT_HOURLY_AlARM, E.LUA_EVENT_MINE_END, ZarnNotification.ArgKeys.leftCDTime
    entries = 0
    for _ in pairs(E.EventTable) do entries = entries + 1 end
  )");
  // The values are compared letter by letter, as handlers are found by these exact strings.
  EXPECT_EQ(Global<std::string>("birth"), "actor_is_brith");
  EXPECT_EQ(Global<int>("alarm"), 81);
  EXPECT_EQ(Global<int>("mineEnd"), 138);
  EXPECT_EQ(Global<std::string>("key"), "leftCDTime");
  // Counts every name in the event table, so adding or removing an event means changing this
  // number.
  EXPECT_EQ(Global<int>("entries"), 58);
  EXPECT_NE(ErrorOf("ZarnNotification.Events.SKILL_IS_CD = 'x'").find("read-only"), std::string::npos);
}

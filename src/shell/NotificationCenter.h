#pragma once
// The process-wide event bus. It carries three kinds of traffic:
// - named events: every handler registered under a name of Events is called at
//   once, on the poster's thread, in the order of registration;
// - numbered script events, handed to the scripts' "DistributeCSEvents";
// - IGB events (notices that watched player data changed), handed to
//   "DistributeIGBEvents" and held back in a queue while a server reply is
//   merged into the player data (see IGBHoldBack).
//
// Everything but GetInstance is used from the main thread only; transport and
// file threads reach the bus through the main-thread queue. GetInstance may be
// called from any thread: the instance is made once, on the first call.
//
// A handler that throws leaves the post: the poster gets the error and later
// handlers of that post are skipped. An error inside the scripts stops at the
// script boundary: it is logged and does not reach the poster.
#include "platform/io/JsonFwd.h"
#include "shell/EventHandler.h"

#include <any>
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ZarnNotification {

class ScriptEventSink;
class ZarnEventArgs;
struct ScriptArgs;

class NotificationCenter {
public:
  // The instance, made on the first call together with the event table.
  [[nodiscard]] static NotificationCenter& GetInstance();

  NotificationCenter(const NotificationCenter&) = delete;
  NotificationCenter& operator=(const NotificationCenter&) = delete;

  // While true, IGB events are queued instead of handed to the scripts. Set by
  // the reply handling of the server connection (IGBHoldBack) and the scripts;
  // cleared by CheckIGBEventsQueue.
  bool IsIGBBlocking = false;

  // The entry of the name gets the handler appended (an absent handler adds
  // nothing); a name that is not an event throws std::out_of_range and changes
  // nothing.
  void AddEventHandler(std::string_view name, const EventHandler& handler);
  // The entry of the name loses its last handler equal to this one, if any; a
  // name that is not an event throws std::out_of_range.
  void RemoveEventHandler(std::string_view name, const EventHandler& handler);

  // Makes room ahead for `more` handlers of the name beyond those it holds:
  // its list takes them without growing, and lists of that room wait for the
  // changed copies that changes during its posts fill. A battle calls it as
  // it sets up for the handlers its later units add, so that they take
  // nothing from the heap in play. Room once made stays (it never shrinks);
  // the handlers and their order are as without it. A name that is not an
  // event throws std::out_of_range.
  void ReserveHandlers(std::string_view name, std::size_t more);

  // Calls the handlers of the name as they were when the post began; handlers
  // added or removed meanwhile count from the next post. A name that is not an
  // event, or one without handlers, calls nothing.
  void PostNotification(std::string_view name) { PostNotification(name, nullptr, nullptr); }
  void PostNotification(std::string_view name, const std::any* sender) { PostNotification(name, sender, nullptr); }
  void PostNotification(std::string_view name, const std::any* sender, ZarnEventArgs* e);

  // Hands a numbered event to the scripts if they are up; otherwise it is
  // dropped, not kept for later. A null array passes no array at all.
  void PostNotificationToLUA(int eventID, const ScriptArgs* param);
  // Queues the event while IsIGBBlocking; otherwise hands it to the scripts
  // with [param] (a null JSON value is the empty element). Taken by value, so
  // that a value made for the post (a large changed list) is moved, not copied.
  void PostIGBEvents(int eventID, zarn::io::Json param);
  void PostIGBEvents(int eventID);
  void PostIGBEventsToLua(int eventID, const ScriptArgs& param);
  // Clears IsIGBBlocking first, then hands the queued events over oldest first.
  // An IGB event posted while this runs is handed over at once, ahead of the
  // entries still queued. With the scripts down the queue is emptied all the
  // same and its events are lost.
  void CheckIGBEventsQueue();

  // The script host sets this when it starts; null hands the scripts nothing.
  void SetScriptEventSink(std::shared_ptr<ScriptEventSink> sink) noexcept;

  // Number of IGB events held back (for tests and tools).
  [[nodiscard]] std::size_t PendingIGBEventCount() const noexcept;
  // Number of handlers of every event together (for tests and tools: what a
  // battle adds must be gone after it).
  [[nodiscard]] std::size_t HandlerCount() const;

private:
  NotificationCenter();
  ~NotificationCenter();
  template <class Call>
  void CallScripts(const char* function, int eventID, Call&& call);

  // The handler list of the name in the event table, or null.
  [[nodiscard]] const HandlerListPtr* ListOf(std::string_view name);
  // The free spare (no post holds it) that has room for `room` handlers with
  // the least to spare, else the roomiest free one; end() when none is free.
  [[nodiscard]] std::vector<std::shared_ptr<HandlerList>>::iterator FreeSpare(std::size_t room);
  // That spare out of the spares, emptied, or a new list for end(); with
  // room for `room` handlers.
  [[nodiscard]] std::shared_ptr<HandlerList> TakeSpare(std::vector<std::shared_ptr<HandlerList>>::iterator spare,
                                                       std::size_t room);
  // Keeps a list the table let go of for reuse; it is free once the posts
  // walking it have ended.
  void KeepSpare(HandlerListPtr list);
  // Empties the spares no post holds any more.
  void ClearFreeSpares() noexcept;
  // A free list of the entry's reserved room taken from its reservation, or
  // null (none reserved, none free, or less room than `room`).
  [[nodiscard]] std::shared_ptr<HandlerList> TakeReserved(const HandlerListPtr& entry, std::size_t room);
  // Keeps a list the entry let go of with its reservation when it has the
  // reserved room and the reservation wants a list; false otherwise.
  bool KeepReserved(const HandlerListPtr& entry, HandlerListPtr& list);
  // Puts `fresh` in the entry, or nothing when it is null or empty, and
  // keeps the list it replaces.
  void Replace(HandlerListPtr& entry, std::shared_ptr<HandlerList> fresh);

  struct IGBQueue;
  std::unique_ptr<IGBQueue> _igbEventsQueue;
  // Names posted lately, by the address of their text: a post by one of the
  // name constants finds its list without hashing the name. A hit needs the
  // same address and the same text as the table's key, so a name in a reused
  // buffer is safe.
  struct RecentName {
    const char* text = nullptr;
    const std::string* key = nullptr;  // the table's own
    const HandlerListPtr* list = nullptr;
  };
  std::array<RecentName, 64> _recentNames{};
  // Lists out of the table, kept with their storage: a change of a list that
  // a post walks fills one of these instead of a new list, and a name that
  // gets handlers again takes one, so that handlers coming and going take
  // nothing from the heap once the lists have grown.
  std::vector<std::shared_ptr<HandlerList>> spares_;
  // Room made ahead for a name (ReserveHandlers): its lists, kept apart from
  // the spares so that no other name takes them.
  struct Reservation {
    const HandlerListPtr* entry = nullptr;  // the table's
    std::size_t room = 0;
    std::vector<std::shared_ptr<HandlerList>> lists;
  };
  [[nodiscard]] Reservation* ReservationOf(const HandlerListPtr& entry) noexcept;
  std::vector<Reservation> reservations_;
  std::shared_ptr<ScriptEventSink> sink_;
};

// Holds IGB events back while a server reply is merged and its callback runs:
// sets IsIGBBlocking when made and releases the held events (CheckIGBEventsQueue)
// when it ends, on every path, also when the merge or the callback throws. The
// reply handling of the server connection keeps one for each reply and sends
// its next request only after it has ended.
class IGBHoldBack {
public:
  IGBHoldBack() { NotificationCenter::GetInstance().IsIGBBlocking = true; }
  ~IGBHoldBack() { NotificationCenter::GetInstance().CheckIGBEventsQueue(); }
  IGBHoldBack(const IGBHoldBack&) = delete;
  IGBHoldBack& operator=(const IGBHoldBack&) = delete;
};

}  // namespace ZarnNotification

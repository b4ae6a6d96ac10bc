#include "shell/NotificationCenter.h"

#include "platform/engine/Log.h"
#include "shell/Events.h"
#include "shell/ScriptEventSink.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <exception>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>

namespace ZarnNotification {

namespace {

Events::Table::iterator FindEntry(std::string_view name) {
  auto& table = Events::EventTable();
  auto it = table.find(name);
  if (it == table.end()) throw std::out_of_range("\"" + std::string(name) + "\" is not an event name");
  return it;
}

// The one-element array in which an IGB event's argument reaches the scripts.
ScriptArgs OneElement(zarn::io::Json param) {
  ScriptArgs args;
  args.elements.emplace_back(std::move(param));
  return args;
}

}  // namespace

struct NotificationCenter::IGBQueue {
  struct IGBEventData {
    int EventID = 0;
    zarn::io::Json Param;
  };
  std::deque<IGBEventData> items;
};

namespace {

// Room for the lists the table lets go of; past it a released list is freed.
constexpr std::size_t kSpareSlots = 96;
// Spares made with the bus, so that the first names to get handlers in a
// battle (a panel shown for the first time) find storage ready.
constexpr std::size_t kSparesAtStart = 32;
constexpr std::size_t kSpareRoomAtStart = 8;

}  // namespace

NotificationCenter::NotificationCenter() : _igbEventsQueue(std::make_unique<IGBQueue>()) {
  spares_.reserve(kSpareSlots);
  for (std::size_t i = 0; i < kSparesAtStart; ++i) {
    spares_.push_back(std::make_shared<HandlerList>());
    spares_.back()->reserve(kSpareRoomAtStart);
  }
}

NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::GetInstance() {
  // Made once, on the first call from any thread; never destroyed, so a post
  // from another static's destructor still finds it.
  static NotificationCenter* const instance = [] {
    auto* center = new NotificationCenter();
    Events::InitEventTable();
    return center;
  }();
  return *instance;
}

namespace {

// The list to change in place when only the table holds it (no post is
// walking it), with the handlers whose receiver is gone left out; null when a
// post holds it, which then gets a changed copy instead. In place the list
// keeps its storage, so handlers that come and go take nothing from the heap.
HandlerList* Sole(const HandlerListPtr& list) {
  if (!list || list.use_count() != 1) return nullptr;
  // Every list is made non-const (WithHandler, WithoutHandler, the spares);
  // the table holds it as const for the posts that share it.
  auto* own = const_cast<HandlerList*>(list.get());
  std::erase_if(*own, [](const EventHandler& h) { return !h.IsAlive(); });
  return own;
}

// The handlers of `list` whose receiver lives, appended to `out`.
void AppendLive(const HandlerListPtr& list, HandlerList& out) {
  if (!list) return;
  for (const auto& h : *list)
    if (h.IsAlive()) out.push_back(h);
}

}  // namespace

std::vector<std::shared_ptr<HandlerList>>::iterator NotificationCenter::FreeSpare(std::size_t room) {
  // Of the free spares, the one that fits with the least room to spare, else
  // the roomiest.
  auto best = spares_.end();
  for (auto it = spares_.begin(); it != spares_.end(); ++it) {
    if (it->use_count() != 1) continue;
    if (best == spares_.end()) {
      best = it;
      continue;
    }
    const std::size_t have = (*it)->capacity();
    const std::size_t kept = (*best)->capacity();
    if (have >= room ? kept < room || have < kept : kept < room && have > kept) best = it;
  }
  return best;
}

std::shared_ptr<HandlerList> NotificationCenter::TakeSpare(std::vector<std::shared_ptr<HandlerList>>::iterator spare,
                                                           std::size_t room) {
  std::shared_ptr<HandlerList> list;
  if (spare == spares_.end()) {
    list = std::make_shared<HandlerList>();
  } else {
    list = std::move(*spare);
    *spare = std::move(spares_.back());
    spares_.pop_back();
    list->clear();  // a list a post walked still holds that post's handlers
  }
  list->reserve(room);
  return list;
}

void NotificationCenter::KeepSpare(HandlerListPtr list) {
  if (!list || spares_.size() == spares_.capacity()) return;
  // Made non-const (see Sole); out of the table, no post reaches it through
  // the bus any more.
  auto own = std::const_pointer_cast<HandlerList>(std::move(list));
  if (own.use_count() == 1) own->clear();  // free now: its handlers go at once, as with a freed list
  spares_.push_back(std::move(own));
}

void NotificationCenter::Replace(HandlerListPtr& entry, std::shared_ptr<HandlerList> fresh) {
  HandlerListPtr old = std::move(entry);
  if (fresh && fresh->empty()) {
    // A name without handlers holds no list.
    HandlerListPtr empty = std::move(fresh);
    if (!KeepReserved(entry, empty)) KeepSpare(std::move(empty));
  }
  entry = std::move(fresh);
  if (!KeepReserved(entry, old)) KeepSpare(std::move(old));
}

// The reserved lists of a name: while the table holds the name's list, one
// waits for the copy a change during a post fills; while it holds none, a
// second waits to become its list.
namespace {
constexpr std::size_t kReservedLists = 2;
}  // namespace

NotificationCenter::Reservation* NotificationCenter::ReservationOf(const HandlerListPtr& entry) noexcept {
  for (Reservation& r : reservations_)
    if (r.entry == &entry) return &r;
  return nullptr;
}

std::shared_ptr<HandlerList> NotificationCenter::TakeReserved(const HandlerListPtr& entry, std::size_t room) {
  Reservation* r = ReservationOf(entry);
  if (!r) return nullptr;
  for (auto it = r->lists.begin(); it != r->lists.end(); ++it) {
    if (it->use_count() != 1 || (*it)->capacity() < room) continue;
    std::shared_ptr<HandlerList> list = std::move(*it);
    r->lists.erase(it);
    list->clear();  // a list a post walked still holds that post's handlers
    return list;
  }
  return nullptr;
}

bool NotificationCenter::KeepReserved(const HandlerListPtr& entry, HandlerListPtr& list) {
  Reservation* r = ReservationOf(entry);
  if (!list || !r || list->capacity() < r->room || r->lists.size() >= kReservedLists) return false;
  // Made non-const (see Sole); out of the table.
  auto own = std::const_pointer_cast<HandlerList>(std::move(list));
  if (own.use_count() == 1) own->clear();  // free now: its handlers go at once
  r->lists.push_back(std::move(own));
  return true;
}

void NotificationCenter::ReserveHandlers(std::string_view name, std::size_t more) {
  auto it = FindEntry(name);
  HandlerListPtr& entry = it->second;
  Reservation* r = ReservationOf(entry);
  if (!r) {
    r = &reservations_.emplace_back();
    r->entry = &entry;
    r->lists.reserve(kReservedLists);
  }
  // A copy during a post takes the room of the list it copies.
  r->room = std::max({r->room, (entry ? entry->size() : 0) + more, entry ? entry->capacity() : 0});
  std::size_t wanted = kReservedLists;
  if (HandlerList* own = Sole(entry)) {
    own->reserve(r->room);
    --wanted;
  }
  // Lists made for less room are let go; the rest get the room.
  std::erase_if(r->lists, [&](const std::shared_ptr<HandlerList>& l) {
    return l.use_count() == 1 && l->capacity() < r->room;
  });
  while (r->lists.size() < wanted) {
    r->lists.push_back(std::make_shared<HandlerList>());
    r->lists.back()->reserve(r->room);
  }
}

void NotificationCenter::AddEventHandler(std::string_view name, const EventHandler& handler) {
  auto it = FindEntry(name);
  if (handler.IsEmpty()) return;
  HandlerListPtr& entry = it->second;
  if (HandlerList* own = Sole(entry)) {
    // A full list moves into a free spare with room for one more, if there
    // is one; else it grows in place.
    if (own->size() == own->capacity()) {
      if (std::shared_ptr<HandlerList> reserved = TakeReserved(entry, own->size() + 1)) {
        reserved->assign(own->begin(), own->end());
        reserved->push_back(handler);
        Replace(entry, std::move(reserved));
        return;
      }
      if (auto spare = FreeSpare(own->size() + 1); spare != spares_.end() && (*spare)->capacity() > own->size()) {
        std::shared_ptr<HandlerList> roomier = TakeSpare(spare, 0);
        roomier->assign(own->begin(), own->end());
        roomier->push_back(handler);
        Replace(entry, std::move(roomier));
        return;
      }
    }
    own->push_back(handler);
    return;
  }
  // No list, or one a post walks, which stays as it is: the entry gets a
  // changed copy with at least the room the list had.
  const std::size_t room = entry ? std::max(entry->size() + 1, entry->capacity()) : 1;
  std::shared_ptr<HandlerList> copy = TakeReserved(entry, room);
  if (!copy) copy = TakeSpare(FreeSpare(room), room);
  AppendLive(entry, *copy);
  copy->push_back(handler);
  Replace(entry, std::move(copy));
}

void NotificationCenter::RemoveEventHandler(std::string_view name, const EventHandler& handler) {
  auto it = FindEntry(name);
  HandlerListPtr& entry = it->second;
  HandlerList* own = Sole(entry);
  if (!own && entry) {
    // A post walks the list: the entry gets a changed copy.
    std::shared_ptr<HandlerList> copy = TakeReserved(entry, entry->capacity());
    if (!copy) copy = TakeSpare(FreeSpare(entry->capacity()), entry->capacity());
    AppendLive(entry, *copy);
    own = copy.get();
    Replace(entry, std::move(copy));
    if (!entry) return;  // none was alive
  }
  if (!own) return;
  const auto last = std::find(own->rbegin(), own->rend(), handler);
  if (last != own->rend()) own->erase(std::next(last).base());
  if (own->empty()) Replace(entry, nullptr);  // kept as a spare
}

void NotificationCenter::PostNotification(std::string_view name, const std::any* sender, ZarnEventArgs* e) {
  const HandlerListPtr* entry = ListOf(name);
  if (!entry || !*entry) return;
  // Holding the list keeps it whole while handlers change the entry. A list
  // they replaced meanwhile waits among the spares; its handlers go as soon
  // as the last post walking it ends, however it ends.
  struct Walk {
    NotificationCenter& bus;
    const HandlerListPtr& entry;
    HandlerListPtr list;
    ~Walk() {
      if (list == entry) return;
      list.reset();
      bus.ClearFreeSpares();
    }
  } walk{*this, *entry, *entry};
  for (const auto& handler : *walk.list) handler.Invoke(sender, e);
}

void NotificationCenter::ClearFreeSpares() noexcept {
  for (const auto& spare : spares_)
    if (spare.use_count() == 1) spare->clear();
  for (const Reservation& r : reservations_)
    for (const auto& list : r.lists)
      if (list.use_count() == 1) list->clear();
}

const HandlerListPtr* NotificationCenter::ListOf(std::string_view name) {
  // The table never gains or loses entries once made, so the address of an
  // entry's list stays good for the life of the process.
  RecentName& recent = _recentNames[(reinterpret_cast<std::uintptr_t>(name.data()) >> 3) % _recentNames.size()];
  if (recent.text == name.data() && recent.key && *recent.key == name) return recent.list;
  auto& table = Events::EventTable();
  auto it = table.find(name);
  if (it == table.end()) return nullptr;
  recent = {name.data(), &it->first, &it->second};
  return &it->second;
}

template <class Call>
void NotificationCenter::CallScripts(const char* function, int eventID, Call&& call) {
  // Held for the call, so a handler that replaces the sink cannot free it.
  std::shared_ptr<ScriptEventSink> sink = sink_;
  if (!sink || !sink->IsLuaStartupSuccess()) return;
  try {
    call(*sink);
  } catch (const std::exception& ex) {
    zarn::engine::Log::Error("{} of event {} failed: {}", function, eventID, ex.what());
  } catch (...) {
    zarn::engine::Log::Error("{} of event {} failed", function, eventID);
  }
}

void NotificationCenter::PostNotificationToLUA(int eventID, const ScriptArgs* param) {
  CallScripts("DistributeCSEvents", eventID, [&](ScriptEventSink& s) { s.DistributeCSEvents(eventID, param); });
}

void NotificationCenter::PostIGBEventsToLua(int eventID, const ScriptArgs& param) {
  CallScripts("DistributeIGBEvents", eventID, [&](ScriptEventSink& s) { s.DistributeIGBEvents(eventID, param); });
}

void NotificationCenter::PostIGBEvents(int eventID, zarn::io::Json param) {
  if (IsIGBBlocking) {
    _igbEventsQueue->items.push_back({eventID, std::move(param)});
    return;
  }
  PostIGBEventsToLua(eventID, OneElement(std::move(param)));
}

void NotificationCenter::PostIGBEvents(int eventID) { PostIGBEvents(eventID, zarn::io::Json()); }

void NotificationCenter::CheckIGBEventsQueue() {
  IsIGBBlocking = false;
  auto& items = _igbEventsQueue->items;
  while (!items.empty()) {
    auto item = std::move(items.front());
    items.pop_front();
    PostIGBEventsToLua(item.EventID, OneElement(std::move(item.Param)));
  }
}

void NotificationCenter::SetScriptEventSink(std::shared_ptr<ScriptEventSink> sink) noexcept { sink_ = std::move(sink); }

std::size_t NotificationCenter::PendingIGBEventCount() const noexcept { return _igbEventsQueue->items.size(); }

std::size_t NotificationCenter::HandlerCount() const {
  std::size_t count = 0;
  for (const auto& [name, list] : Events::EventTable())
    if (list) count += list->size();
  return count;
}

}  // namespace ZarnNotification

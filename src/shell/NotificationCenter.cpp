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

NotificationCenter::NotificationCenter() : _igbEventsQueue(std::make_unique<IGBQueue>()) {}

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
  // Every list is made non-const (WithHandler, WithoutHandler); the table
  // holds it as const for the posts that share it.
  auto* own = const_cast<HandlerList*>(list.get());
  std::erase_if(*own, [](const EventHandler& h) { return !h.IsAlive(); });
  return own;
}

}  // namespace

void NotificationCenter::AddEventHandler(std::string_view name, const EventHandler& handler) {
  auto it = FindEntry(name);
  if (HandlerList* own = handler.IsEmpty() ? nullptr : Sole(it->second)) own->push_back(handler);
  else it->second = WithHandler(it->second, handler);
}

void NotificationCenter::RemoveEventHandler(std::string_view name, const EventHandler& handler) {
  auto it = FindEntry(name);
  if (HandlerList* own = Sole(it->second)) {
    const auto last = std::find(own->rbegin(), own->rend(), handler);
    if (last != own->rend()) own->erase(std::next(last).base());
    if (own->empty()) it->second = nullptr;  // a name without handlers holds no list
  } else {
    it->second = WithoutHandler(it->second, handler);
  }
}

void NotificationCenter::PostNotification(std::string_view name, const std::any* sender, ZarnEventArgs* e) {
  const HandlerListPtr* entry = ListOf(name);
  if (!entry || !*entry) return;
  // Holding the list keeps it whole while handlers change the entry.
  HandlerListPtr list = *entry;
  for (const auto& handler : *list) handler.Invoke(sender, e);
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

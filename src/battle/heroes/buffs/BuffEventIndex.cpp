#include "battle/heroes/buffs/BuffEventIndex.h"

#include "battle/heroes/buffs/SingleBuff.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/ZarnEventArgs.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace ZarnGamePlay {
namespace {

using Channel = BuffEventIndex::Channel;
using ZarnNotification::ArgKeys;
using ZarnNotification::ZarnEventArgs;

constexpr bool KeyedByBuff(Channel channel) { return channel == Channel::Link || channel == Channel::Delete; }

template <Channel C> void OnPost(const std::any*, ZarnEventArgs* e) {
  if (!e) return;
  const int* key = KeyedByBuff(C) ? e->Data().Get(ArgKeys::buffKey) : e->Data().Get(ArgKeys::actorId);
  if (key) BuffEventIndex::Instance().Deliver(C, *key, e);
}

}  // namespace

BuffEventIndex::BuffEventIndex() {
  using ZarnNotification::EventHandler;
  using ZarnNotification::Events;
  auto& bus = ZarnNotification::NotificationCenter::GetInstance();
  bus.AddEventHandler(Events::BUFF_TRIGGERED_BY_CONDITION, EventHandler::Bind<&OnPost<Channel::Triggered>>());
  bus.AddEventHandler(Events::BUFF_INTERRUPT_BY_TYPE, EventHandler::Bind<&OnPost<Channel::Interrupt>>());
  bus.AddEventHandler(Events::ON_LINK_BUFF_EFFECT, EventHandler::Bind<&OnPost<Channel::Link>>());
  bus.AddEventHandler(Events::EXTEND_BUFF_TIME, EventHandler::Bind<&OnPost<Channel::Extend>>());
  bus.AddEventHandler(Events::DEVOUR_EFFET, EventHandler::Bind<&OnPost<Channel::Devour>>());
  bus.AddEventHandler(Events::DELETE_BUFF, EventHandler::Bind<&OnPost<Channel::Delete>>());
}

BuffEventIndex& BuffEventIndex::Instance() {
  static BuffEventIndex index;
  return index;
}

void BuffEventIndex::Join(SingleBuff& buff, int actorId, int buffKey) {
  for (std::size_t c = 0; c < kChannels; ++c) {
    _listeners[c][KeyedByBuff(static_cast<Channel>(c)) ? buffKey : actorId].push_back(&buff);
  }
}

void BuffEventIndex::Leave(SingleBuff& buff, int actorId, int buffKey) {
  for (std::size_t c = 0; c < kChannels; ++c) {
    auto& byKey = _listeners[c];
    const auto entry = byKey.find(KeyedByBuff(static_cast<Channel>(c)) ? buffKey : actorId);
    if (entry == byKey.end()) continue;
    auto& list = entry->second;
    if (const auto at = std::find(list.begin(), list.end(), &buff); at != list.end()) list.erase(at);
    if (list.empty()) byKey.erase(entry);
  }
}

std::size_t BuffEventIndex::ListenerCount(Channel channel, int key) const {
  const auto& byKey = _listeners[static_cast<std::size_t>(channel)];
  const auto entry = byKey.find(key);
  return entry == byKey.end() ? 0 : entry->second.size();
}

void BuffEventIndex::Deliver(Channel channel, int key, ZarnEventArgs* e) {
  const auto& byKey = _listeners[static_cast<std::size_t>(channel)];
  const auto entry = byKey.find(key);
  if (entry == byKey.end()) return;
  // The listeners as they stood when the post began; each is kept alive for
  // the post and called only while it still listens with the same serial.
  std::vector<std::pair<std::shared_ptr<SingleBuff>, std::uint64_t>> listeners;
  listeners.reserve(entry->second.size());
  for (SingleBuff* buff : entry->second) listeners.emplace_back(buff->shared_from_this(), buff->Serial());
  for (const auto& [buff, serial] : listeners) {
    if (!buff->IsListening(serial)) continue;
    switch (channel) {
      case Channel::Triggered: buff->OnBuffTriggered(e); break;
      case Channel::Interrupt: buff->OnBuffInterrupt(e); break;
      case Channel::Link: buff->OnLinkEffect(e); break;
      case Channel::Extend: buff->OnExtendBuffTime(e); break;
      case Channel::Devour: buff->OnDevourEffect(e); break;
      case Channel::Delete: buff->OnDeleteBuff(e); break;
    }
  }
}

}  // namespace ZarnGamePlay

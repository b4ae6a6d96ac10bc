/*
 * Routes each of six bus events to the running buffs registered under the event's actor id or buff
 * key. Join puts a buff into one list per channel, and Leave takes it out again with the same ids.
 * A post goes from the bus to OnPost, which reads the key, and on to Deliver, which walks the list
 * found. While a post is under way, Leave only blanks slots; PostScope counts nested posts and has
 * Sweep remove the blanks at the end. Lists that become empty are recycled through the spares.
 */
#include "battle/heroes/buffs/BuffEventIndex.h"

#include "battle/heroes/buffs/SingleBuff.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/ZarnEventArgs.h"

#include <algorithm>

namespace ZarnGamePlay {
namespace {

using Channel = BuffEventIndex::Channel;
using ZarnNotification::ArgKeys;
using ZarnNotification::ZarnEventArgs;

// Decides which id a channel is looked up by. OnPost, Join and Leave all use it, so that posting,
// registering and removing agree; a mismatch would leave a buff in a list that its events never
// reach.
constexpr bool KeyedByBuff(Channel channel) { return channel == Channel::Link || channel == Channel::Delete; }

// One instance per channel, so the bus can bind a plain function. An event without the expected
// key is dropped, since there is no list to look up.
template <Channel C> void OnPost(const std::any*, ZarnEventArgs* e) {
  if (!e) return;
  const int* key = KeyedByBuff(C) ? e->Data().Get(ArgKeys::buffKey) : e->Data().Get(ArgKeys::actorId);
  if (key) BuffEventIndex::Instance().Deliver(C, *key, e);
}

}  // namespace

BuffEventIndex::BuffEventIndex() {
  // Full capacity at once: Retire never keeps more than this, so its push_back never has to
  // reallocate.
  _spares.reserve(kSparesKept);
  // Spare lists and room in the tables, made once, so that the buffs of a
  // fight join without allocating.
  ListsByKey made;
  // The numbers are placeholder keys; Join overwrites them. A buff alone on its actor and key
  // takes six lists, so 128 spares serve 21 such buffs (126 lists) before a list has to be
  // allocated.
  for (std::size_t i = 0; i < kSparesMade; ++i) {
    const auto entry = made.try_emplace(static_cast<int>(i)).first;
    entry->second.reserve(kListenerRoom);
    _spares.push_back(made.extract(entry));
  }
  for (ListsByKey& byKey : _listeners) byKey.reserve(kSparesMade);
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

// Calling this twice for one buff registers it twice, and each Leave removes just one entry per
// channel.
void BuffEventIndex::Join(SingleBuff& buff, int actorId, int buffKey) {
  for (std::size_t c = 0; c < kChannels; ++c) {
    auto& byKey = _listeners[c];
    const int key = KeyedByBuff(static_cast<Channel>(c)) ? buffKey : actorId;
    auto entry = byKey.find(key);
    if (entry == byKey.end()) {
      if (_spares.empty()) {
        entry = byKey.try_emplace(key).first;
      } else {
        // A node taken out of a map may have its key changed and be inserted again without
        // allocating; the vector inside keeps its capacity.
        ListsByKey::node_type spare = std::move(_spares.back());
        _spares.pop_back();
        spare.key() = key;
        entry = byKey.insert(std::move(spare)).position;
      }
    }
    entry->second.push_back(&buff);
  }
}

// Counts the posts under way; the outermost sweeps the slots emptied under it,
// also when a listener throws.
class BuffEventIndex::PostScope {
public:
  explicit PostScope(BuffEventIndex& index) : _index(index) { ++_index._postDepth; }
  ~PostScope() {
    // Runs in a destructor, so Sweep must not throw; it only erases, extracts nodes and stores
    // them in capacity reserved beforehand.
    if (--_index._postDepth == 0 && !_index._emptied.empty()) _index.Sweep();
  }
  PostScope(const PostScope&) = delete;
  PostScope& operator=(const PostScope&) = delete;

private:
  BuffEventIndex& _index;
};

// Needs the same actor id and buff key as Join. With other values the lists are not found, nothing
// is reported, and the pointer stays behind to be called later.
void BuffEventIndex::Leave(SingleBuff& buff, int actorId, int buffKey) {
  for (std::size_t c = 0; c < kChannels; ++c) {
    const auto channel = static_cast<Channel>(c);
    auto& byKey = _listeners[c];
    const int key = KeyedByBuff(channel) ? buffKey : actorId;
    const auto entry = byKey.find(key);
    if (entry == byKey.end()) continue;
    auto& list = entry->second;
    const auto at = std::find(list.begin(), list.end(), &buff);
    if (at == list.end()) continue;
    if (_postDepth > 0) {  // a post may be walking this list
      *at = nullptr;
      // The same list may be noted several times in one post; Sweep copes with repeats.
      _emptied.emplace_back(channel, key);
      continue;
    }
    list.erase(at);
    if (list.empty()) Retire(byKey, entry);
  }
}

void BuffEventIndex::Retire(ListsByKey& byKey, ListsByKey::iterator entry) {
  ListsByKey::node_type node = byKey.extract(entry);
  // Beyond the limit the node is simply freed when it goes out of scope.
  if (_spares.size() < kSparesKept) _spares.push_back(std::move(node));
}

void BuffEventIndex::Sweep() {
  for (const auto& [channel, key] : _emptied) {
    auto& byKey = _listeners[static_cast<std::size_t>(channel)];
    const auto entry = byKey.find(key);
    if (entry == byKey.end()) continue;  // swept already
    // One pass removes all the blanks of the list, so a repeated note finds nothing to erase. A
    // list that gained a new listener meanwhile is not empty and stays in the table.
    if (std::erase(entry->second, nullptr) > 0 && entry->second.empty()) Retire(byKey, entry);
  }
  _emptied.clear();
}

// Blanked slots are subtracted, so the count is right even when asked in the middle of a post.
std::size_t BuffEventIndex::ListenerCount(Channel channel, int key) const {
  const auto& byKey = _listeners[static_cast<std::size_t>(channel)];
  const auto entry = byKey.find(key);
  if (entry == byKey.end()) return 0;
  return entry->second.size() - static_cast<std::size_t>(std::count(entry->second.begin(), entry->second.end(), nullptr));
}

void BuffEventIndex::Deliver(Channel channel, int key, ZarnEventArgs* e) {
  auto& byKey = _listeners[static_cast<std::size_t>(channel)];
  const auto entry = byKey.find(key);
  if (entry == byKey.end()) return;
  PostScope scope(*this);
  // The list stays in the table while the post runs (nothing is erased before
  // the sweep, and a join elsewhere moves no list), but it may grow: it is
  // read by index, up to the length it had when the post began.
  const auto& list = entry->second;
  // Example: in the list [A, B], A leaves and joins again during its own call. The list becomes
  // [empty, B, A] while the count stays 2, so B is still called and the new entry of A is not.
  const std::size_t count = list.size();
  for (std::size_t i = 0; i < count; ++i) {
    SingleBuff* buff = list[i];
    if (!buff) continue;  // left meanwhile (and may have joined again behind)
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

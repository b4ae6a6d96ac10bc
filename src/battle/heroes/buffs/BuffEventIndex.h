#pragma once
// Delivery of the six buff events to running buffs. One handler per event
// stands on the event bus; it looks the listeners up by the event's actor id
// (or buff key) and calls only those, in the order in which they joined, so a
// post costs the number of buffs of that actor, not of the battle. A post
// calls the listeners that stood when it began and skips any that left (or
// left and joined again) meanwhile, as the bus does for its own handlers.
//
// A post walks the list in place, without a copy of it: a buff that leaves
// while any post runs leaves an empty slot behind, and one that joins is
// appended past the end the post read when it began. The slots are swept once
// the outermost post is over. A buff leaves before it is destroyed, so every
// slot that is not empty holds a live buff.
//
// A list that loses its last listener leaves the table, but its node (with the
// list's storage) is kept as a spare and taken again by the next key that
// joins, so that buffs starting and ending cost no allocation even when each
// has a key of its own. At most kSparesKept spares are kept; the index starts
// with kSparesMade of them, each with room for a few listeners.
#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ZarnNotification {
class ZarnEventArgs;
}

namespace ZarnGamePlay {

class SingleBuff;

class BuffEventIndex {
public:
  enum class Channel : std::uint8_t {
    Triggered,  // BUFF_TRIGGERED_BY_CONDITION, by actorId
    Interrupt,  // BUFF_INTERRUPT_BY_TYPE, by actorId
    Link,       // ON_LINK_BUFF_EFFECT, by buffKey
    Extend,     // EXTEND_BUFF_TIME, by actorId
    Devour,     // DEVOUR_EFFET, by actorId
    Delete,     // DELETE_BUFF, by buffKey
  };
  static constexpr std::size_t kChannels = 6;

  // The index of the process; it joins the bus on first use.
  [[nodiscard]] static BuffEventIndex& Instance();

  // The buff listens to all six events for its carrier and its key.
  void Join(SingleBuff& buff, int actorId, int buffKey);
  void Leave(SingleBuff& buff, int actorId, int buffKey);
  [[nodiscard]] std::size_t ListenerCount(Channel channel, int key) const;

  // Calls the listeners of the key (the bus handlers call this).
  void Deliver(Channel channel, int key, ZarnNotification::ZarnEventArgs* e);

private:
  BuffEventIndex();
  class PostScope;
  using ListsByKey = std::unordered_map<int, std::vector<SingleBuff*>>;
  void Sweep();
  // Takes the emptied list out of the table and keeps its node as a spare.
  void Retire(ListsByKey& byKey, ListsByKey::iterator entry);

  static constexpr std::size_t kSparesKept = 512;
  static constexpr std::size_t kSparesMade = 128;
  static constexpr std::size_t kListenerRoom = 4;

  // By key; only looked up, never walked, so their order decides nothing.
  std::array<ListsByKey, kChannels> _listeners;
  int _postDepth = 0;
  // Emptied lists out of the table, storage kept (the channels share one node type).
  std::vector<ListsByKey::node_type> _spares;
  // The lists that gained an empty slot while a post ran.
  std::vector<std::pair<Channel, int>> _emptied;
};

}  // namespace ZarnGamePlay

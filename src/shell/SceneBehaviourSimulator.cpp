#include "shell/SceneBehaviourSimulator.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <vector>

namespace ZarnDaemon {
namespace {

struct Entry {
  const void* owner;
  SceneBehaviourSimulator::UpdateHandler handler;
  // The number of the latest frame begun when it was removed; 0 while it is
  // subscribed. Frames begun up to then still call it.
  std::uint64_t removedAt = 0;
};

// Room made when the hook's component is created (as the client starts):
// more than the handlers a large battle keeps at once (the cooling skills and
// timed buffs of 100 units a side stay below a hundred and thirty), so that
// subscribing during a battle does not grow the lists. A busier program grows
// them as needed.
constexpr std::size_t kReservedHandlers = 256;

// The list and the changes made to it while frames run. While a frame runs,
// `entries` keeps its place in memory (the frame walks it without the lock):
// additions wait in `joined` and removals only mark their entry; the outermost
// frame applies both when it ends. The vectors keep their storage.
struct Hook {
  std::mutex mutex;
  std::vector<Entry> entries;  // in subscription order
  std::vector<Entry> joined;   // subscribed while a frame ran; they come after `entries`
  std::atomic<int> live{0};    // subscriptions not removed
  int running = 0;             // frames under way (a handler may begin one)
  std::uint64_t frames = 0;    // frames begun
  bool marked = false;         // an entry is marked removed
};

Hook& TheHook() {
  static Hook hook;
  return hook;
}

std::uint64_t RemovedAt(const Entry& entry) {
  return std::atomic_ref<const std::uint64_t>(entry.removedAt).load(std::memory_order_relaxed);
}

}  // namespace

ZARN_COMPONENT(SceneBehaviourSimulator);

void SceneBehaviourSimulator::OnCreated() {
  Hook& hook = TheHook();
  const std::scoped_lock lock(hook.mutex);
  if (hook.running > 0) return;  // a frame is walking the list where it stands
  hook.entries.reserve(kReservedHandlers);
  hook.joined.reserve(kReservedHandlers);
}

void SceneBehaviourSimulator::Subscribe(const void* owner, UpdateHandler handler) {
  if (!handler) return;
  Hook& hook = TheHook();
  const std::scoped_lock lock(hook.mutex);
  (hook.running > 0 ? hook.joined : hook.entries).push_back({owner, std::move(handler)});
  ++hook.live;
}

void SceneBehaviourSimulator::Unsubscribe(const void* owner) {
  Hook& hook = TheHook();
  const std::scoped_lock lock(hook.mutex);
  const auto ownedBy = [owner](const Entry& entry) { return entry.owner == owner && entry.removedAt == 0; };
  // The joined ones are the latest subscriptions; no frame calls them yet.
  if (const auto at = std::find_if(hook.joined.rbegin(), hook.joined.rend(), ownedBy); at != hook.joined.rend()) {
    hook.joined.erase(std::next(at).base());
    --hook.live;
    return;
  }
  const auto at = std::find_if(hook.entries.rbegin(), hook.entries.rend(), ownedBy);
  if (at == hook.entries.rend()) return;
  if (hook.running > 0) {  // a frame may be calling it: mark it, the frame's end drops it
    std::atomic_ref<std::uint64_t>(at->removedAt).store(hook.frames, std::memory_order_relaxed);
    hook.marked = true;
  } else {
    hook.entries.erase(std::next(at).base());
  }
  --hook.live;
}

int SceneBehaviourSimulator::HandlerCount() noexcept { return TheHook().live.load(); }

void SceneBehaviourSimulator::InvokeHandlers() {
  Hook& hook = TheHook();
  std::size_t count = 0;
  std::uint64_t frame = 0;
  {
    const std::scoped_lock lock(hook.mutex);
    ++hook.running;
    frame = ++hook.frames;
    count = hook.entries.size();  // the list that stands as the frame begins
  }
  for (std::size_t i = 0; i < count; ++i) {
    Entry& entry = hook.entries[i];
    const std::uint64_t removed = RemovedAt(entry);
    if (removed != 0 && removed < frame) continue;  // removed before this frame began
    try {
      entry.handler();
    } catch (const std::exception& e) {
      zarn::engine::Log::Error("per-frame handler failed: {}", e.what());
    } catch (...) {
      zarn::engine::Log::Error("per-frame handler failed with an unknown exception");
    }
  }
  const std::scoped_lock lock(hook.mutex);
  if (--hook.running > 0) return;
  if (hook.marked) std::erase_if(hook.entries, [](const Entry& entry) { return entry.removedAt != 0; });
  hook.marked = false;
  for (Entry& entry : hook.joined) hook.entries.push_back(std::move(entry));
  hook.joined.clear();
}

}  // namespace ZarnDaemon

#include "shell/SceneBehaviourSimulator.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"

#include <atomic>
#include <exception>
#include <memory>
#include <vector>

namespace ZarnDaemon {
namespace {

// The handler is held in the entry itself, not behind a pointer of its own:
// a frame walks the list once and reaches each handler without a further
// jump in memory.
struct Entry {
  const void* owner;
  SceneBehaviourSimulator::UpdateHandler handler;
};
using List = std::vector<Entry>;

std::atomic<std::shared_ptr<const List>>& Handlers() {
  static std::atomic<std::shared_ptr<const List>> handlers{std::make_shared<const List>()};
  return handlers;
}

// Replaces the list by change(old) with compare-and-exchange, retrying when
// another thread swapped it in between.
template <class Change>
void Update(Change change) {
  auto& handlers = Handlers();
  auto old = handlers.load();
  for (;;) {
    auto next = std::make_shared<const List>(change(*old));
    if (handlers.compare_exchange_weak(old, std::move(next))) return;
  }
}

}  // namespace

ZARN_COMPONENT(SceneBehaviourSimulator);

void SceneBehaviourSimulator::Subscribe(const void* owner, UpdateHandler handler) {
  if (!handler) return;
  Update([&](const List& old) {
    List next;
    next.reserve(old.size() + 1);
    next.insert(next.end(), old.begin(), old.end());
    next.push_back({owner, handler});
    return next;
  });
}

void SceneBehaviourSimulator::Unsubscribe(const void* owner) {
  Update([&](const List& old) {
    List next = old;
    for (auto it = next.rbegin(); it != next.rend(); ++it) {
      if (it->owner == owner) {
        next.erase(std::next(it).base());
        break;
      }
    }
    return next;
  });
}

int SceneBehaviourSimulator::HandlerCount() noexcept { return static_cast<int>(Handlers().load()->size()); }

void SceneBehaviourSimulator::InvokeHandlers() {
  const auto list = Handlers().load();  // the list that stands as the frame begins
  for (const auto& entry : *list) {
    try {
      entry.handler();
    } catch (const std::exception& e) {
      zarn::engine::Log::Error("per-frame handler failed: {}", e.what());
    } catch (...) {
      zarn::engine::Log::Error("per-frame handler failed with an unknown exception");
    }
  }
}

}  // namespace ZarnDaemon

/*
 * Expands the two definition lists into constant arrays, and the named events once more into
 * insertions that fill the event table from the static handler lists. The table itself is made at
 * its first use.
 */
#include "shell/Events.h"

#include <stdexcept>

namespace ZarnNotification {

namespace {

constexpr Events::NamedEvent kNamedEvents[] = {
#define ZARN_EVENT(constant, name, list) {#constant, name},
#include "shell/Events.def"
#undef ZARN_EVENT
};

constexpr Events::ScriptEvent kScriptEvents[] = {
#define ZARN_EVENT_ID(constant, id, shape) {#constant, id, ScriptArgsShape::shape},
#include "shell/EventIds.def"
#undef ZARN_EVENT_ID
};

}  // namespace

Events::Table& Events::EventTable() {
  static Table table;
  return table;
}

void Events::InitEventTable() {
  auto& table = EventTable();
// Without the # the macro parameter resolves to the class constant, so the key is its string,
// skill_released for SKILL_RELEASED. A repeated string throws, with earlier entries already in
// place.
#define ZARN_EVENT(constant, name, list)                                                    \
  if (!table.try_emplace(std::string(constant), list.Load()).second) {                      \
    throw std::logic_error("the event table already holds \"" + std::string(constant) + "\""); \
  }
#include "shell/Events.def"
#undef ZARN_EVENT
}

std::span<const Events::NamedEvent> Events::NamedEvents() noexcept { return kNamedEvents; }

std::span<const Events::ScriptEvent> Events::ScriptEvents() noexcept { return kScriptEvents; }

}  // namespace ZarnNotification

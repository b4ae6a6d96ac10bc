#pragma once
// The vocabulary of the event bus: the named events with the strings under
// which they are posted, the ids of the numbered script events (handed to the
// scripts' "DistributeCSEvents") and of the IGB events ("DistributeIGBEvents"),
// and the event table that maps each name to its handlers. The strings and ids
// are also the contract with the downloaded scripts and are used as written.
#include "shell/EventHandler.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ZarnNotification {

// The argument array a numbered event reaches the scripts with, when the host
// posts it.
enum class ScriptArgsShape {
  NoArray,     // no array at all, which the scripts tell from an empty one
  EmptyArray,  // an array of length 0
  Values,      // an array of the values the event's poster lists
  NotPosted,   // the host never posts it; the scripts may, with any array
  OneElement,  // an IGB event: a one-element array of its JSON value (or none)
};

class Events {
public:
  // Name constants: SKILL_RELEASED = "skill_released" and the rest.
#define ZARN_EVENT(constant, name, list) static constexpr std::string_view constant = name;
#include "shell/Events.def"
#undef ZARN_EVENT

  // One handler list per name (OnSkillReleased and the rest), safe to change
  // from any thread. InitEventTable copies their content into the event table
  // once; later changes of them do not reach the table.
#define ZARN_EVENT(constant, name, list) static inline StaticHandlerList list;
#include "shell/Events.def"
#undef ZARN_EVENT

  // Numbered script events (handed to "DistributeCSEvents") and IGB events
  // ("DistributeIGBEvents"): LUA_EVENT_ONCHAT = 1 and the rest.
#define ZARN_EVENT_ID(constant, id, shape) static constexpr int constant = id;
#include "shell/EventIds.def"
#undef ZARN_EVENT_ID

  struct StringHash {
    using is_transparent = void;
    [[nodiscard]] std::size_t operator()(std::string_view s) const noexcept {
      return std::hash<std::string_view>{}(s);
    }
  };
  using Table = std::unordered_map<std::string, HandlerListPtr, StringHash, std::equal_to<>>;

  // Name to handler list. Empty until InitEventTable; it never gains or loses
  // entries afterwards. Main thread only.
  [[nodiscard]] static Table& EventTable();

  // Enters one entry per named event, holding its static list's content. The
  // bus calls it once, when its instance is made; a second call fails with
  // std::logic_error on the first name already present.
  static void InitEventTable();

  struct NamedEvent {
    std::string_view constant;  // "SKILL_RELEASED"
    std::string_view name;      // "skill_released"
  };
  // The named events in their order of declaration.
  [[nodiscard]] static std::span<const NamedEvent> NamedEvents() noexcept;

  struct ScriptEvent {
    std::string_view constant;  // "LUA_EVENT_HOURLY_AlARM"
    int id;                     // 81
    ScriptArgsShape shape;      // what the host hands over with it
  };
  // The numbered script events, then the IGB events, in their order of
  // declaration.
  [[nodiscard]] static std::span<const ScriptEvent> ScriptEvents() noexcept;
};

}  // namespace ZarnNotification

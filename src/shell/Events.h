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

  // Numbered script events.
  static constexpr int LUA_EVENT_ONCHAT = 1;
  static constexpr int LUA_EVENT_SECRETMISSIONBATTLE = 2;
  static constexpr int LUA_EVENT_ALLIANCE_ITEM_DONATE = 3;
  static constexpr int LUA_EVENT_FRIEND_INFO = 4;
  static constexpr int LUA_EVENT_PLAYER_INFO_CHANGE = 5;
  static constexpr int LUA_EVENT_ENTER_GAME = 6;
  static constexpr int LUA_EVENT_REENTER_GAME = 7;
  static constexpr int LUA_EVENT_REFRESH_TASK = 8;
  static constexpr int LUA_EVENT_TEAMINFO_CHANGE = 11;
  static constexpr int LUA_EVENT_APPLICANINFO_CHANGE = 12;    // posted only by the scripts
  static constexpr int LUA_EVENT_TEAM_ENTER_INSTANCE = 13;    // posted only by the scripts
  static constexpr int LUA_EVENT_SELF_LEAVE_TEAM = 14;
  static constexpr int LUA_EVENT_TEAM_INVITE = 15;
  static constexpr int LUA_EVENT_CANCEL_INVITE = 16;          // posted only by the scripts
  static constexpr int LUA_EVENT_CONFIRM_READY = 17;
  static constexpr int LUA_EVENT_PREPARE_COMPLETE = 18;
  static constexpr int LUA_EVENT_MEMBER_READY = 19;           // posted only by the scripts
  static constexpr int LUA_EVENT_MEMBER_OFFLINE = 20;         // posted only by the scripts
  static constexpr int LUA_EVENT_ROOMINFO_CHANGE = 21;
  static constexpr int LUA_EVENT_MEMBER_SETFORMATION = 22;
  static constexpr int LUA_EVENT_MEMBER_SWITCH_READYSTATE = 23;
  static constexpr int LUA_EVENT_ENTER_BATTLEFIELD = 24;
  static constexpr int LUA_EVENT_INSTANCE_END = 25;
  static constexpr int LUA_EVENT_LEAVE_ROOM = 26;
  static constexpr int LUA_EVENT_MPVE_BATTLE_WIN = 27;        // posted only by the scripts
  static constexpr int LUA_EVENT_INSTANCE_GET_REWARD = 28;
  static constexpr int LUA_EVENT_HERO_DRUNBY_ANIMATION = 29;
  static constexpr int LUA_EVENT_FRIEND_GIVE_ENERGY = 30;
  static constexpr int LUA_EVENT_START_MATCH = 31;
  static constexpr int LUA_EVENT_FINISH_MATCH = 32;
  static constexpr int LUA_EVENT_BREAK_RANKS = 33;
  static constexpr int LUA_EVENT_CLOSE_LOADINGPANEL = 41;
  static constexpr int LUA_EVENT_REFRESH_LOADING_PROGRESS = 42;
  static constexpr int LUA_EVENT_ANNOUNCEMENT_INGAME = 51;    // posted only by the scripts
  static constexpr int LUA_EVENT_ANNOUNCEMENT_OUTGAME = 52;   // posted only by the scripts
  static constexpr int LUA_EVENT_DOWN_NPUSH_MSG = 53;
  static constexpr int LUA_EVENT_LEVEL_UP = 71;
  static constexpr int LUA_EVENT_MISSION_COMPLETE = 72;
  static constexpr int LUA_EVENT_NEW_FRIEND = 73;
  static constexpr int LUA_EVENT_NEW_FRIEND_APPLY = 74;
  static constexpr int LUA_EVENT_HOURLY_AlARM = 81;
  static constexpr int LUA_EVENT_REFRESH_BOSS_INFO = 82;
  static constexpr int LUA_EVENT_REFRESH_BOSS_VIOLENT = 83;
  static constexpr int LUA_EVENT_ALLIANCE_BOSS_MSG = 84;
  static constexpr int LUA_EVENT_BATTLE_STATISTIC_DATA = 85;
  static constexpr int LUA_EVENT_BATTLE_SURRENDER = 86;
  static constexpr int LUA_EVENT_ALLIANCE_INFO_CHANGE = 87;
  static constexpr int LUA_EVENT_RANK_BATTLE_END = 101;
  static constexpr int LUA_EVENT_CHAOS_BATTLE_END = 102;
  static constexpr int LUA_EVENT_REFRESH_MAIL = 111;
  static constexpr int LUA_EVENT_REFRESH_FRIEND_WISH = 112;
  static constexpr int LUA_EVENT_SET_MAINSCENE_HEROINFO = 113;  // posted only by the scripts
  static constexpr int LUA_EVENT_RACE_CHALLENG_PREPARE = 121;
  static constexpr int LUA_EVENT_RACE_CHALLENG_START_MATCH = 122;
  static constexpr int LUA_EVENT_RACE_CHALLENG_PLAYERINFO = 123;
  static constexpr int LUA_EVENT_RACE_CHALLENG_PREPARE_CHANGED = 124;
  static constexpr int LUA_EVENT_RACE_CHALLENG_FINISH_BATTLE = 125;
  static constexpr int LUA_EVENT_RICH_MAN_MSG = 132;
  static constexpr int LUA_CHANNEL_CUSTOM_EVENT = 134;
  static constexpr int LUA_EVENT_MINE_CAVE_MSG = 135;
  static constexpr int LUA_NOTIFICATION_ENERGY_RECOVER = 136;
  static constexpr int LUA_EVENT_SOCKET_DISCONNECTED = 137;   // posted only by the scripts
  static constexpr int LUA_EVENT_ABORT_BATTLE = 138;
  static constexpr int LUA_EVENT_MINE_END = 138;              // the scripts' name for 138; the host posts
                                                              // 138 only as LUA_EVENT_ABORT_BATTLE
  static constexpr int LUA_EVENT_ONCLICK_HERDER_MAIN = 200;
  static constexpr int LUA_EVENT_AFTER_BATTLE_TO_MAINSCENE = 995;
  static constexpr int LUA_EVENT_IGB_INIT = 996;
  static constexpr int LUA_EVENT_IGB_UNLOAD = 997;
  static constexpr int LUA_EVENT_GAME_ENTER_FOREGROUND = 998;
  static constexpr int LUA_EVENT_LOGOUT_GAME = 999;

  // IGB events.
  static constexpr int IGB_EVENT_HERO_LEVEL_UP = 6000;
  static constexpr int IGB_EVENT_GET_INVENTORY_ITEM = 6002;
  static constexpr int IGB_EVENT_EQUIPMENT_CULTURE = 6013;
  static constexpr int IGB_EVENT_HERO_QUALITY_UP = 6014;
  static constexpr int IGB_EVENT_PLAYER_COIN = 6015;
  static constexpr int IGB_EVENT_HERO_STAR_UP = 6110;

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
};

}  // namespace ZarnNotification

// The event vocabulary is a contract with the downloaded scripts: every name
// string, every id with the arguments it reaches the scripts with, and every
// argument key with the type of its values, pinned as the scripts know them. A
// changed text or number anywhere in the lists fails here.
#include "bindings/BindingTest.h"
#include "platform/io/Json.h"
#include "shell/Events.h"
#include "shell/ZarnEventArgs.h"

#include <gtest/gtest.h>

#include <any>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

using ZarnNotification::ArgKey;
using ZarnNotification::ArgKeys;
using ZarnNotification::Events;
using S = ZarnNotification::ScriptArgsShape;

namespace {

// One expected row, written out by hand and not derived from Events, so that an edit there shows
// up as a difference here. The views point at string literals, which live as long as the program.
struct NamedEvent {
  // The identifier exactly as scripts spell it after `ZarnNotification.Events.`, including its
  // letter case: "Skill_TRIGGERED_BY_CONDITION" is mixed and has to stay so.
  std::string_view constant;
  // The text cannot be computed by putting the constant in lower case. ACTOR_IS_BIRTH holds
  // "actor_is_brith" and DEVOUR_EFFET holds "devour_effect". Scripts may compare with these
  // literal spellings, so tidying one up on a single side breaks the match.
  std::string_view name;
};

// In the order of declaration, which is also the order of the event table.
constexpr NamedEvent kNamedEvents[] = {
    {"SKILL_RELEASED", "skill_released"},
    {"SKILL_IS_CD", "skill_is_cd"},
    {"SKILL_IS_READY", "skill_is_ready"},
    {"SKILL_IS_INTERRUPTING", "skill_is_interrupting"},
    {"SKILL_IS_SILENCE", "skill_is_silence"},
    {"SKILL_SILENCE_END", "skill_silence_end"},
    {"SKILL_IS_DISABLE", "skill_is_disable"},
    {"ACTOR_IS_DEAD", "actor_is_dead"},
    {"ACTOR_IS_BIRTH", "actor_is_brith"},
    {"PLOT_MOVE_RELEASED", "plot_move_released"},
    {"BATTLE_IS_WIN", "battle_is_win"},
    {"WEATHER_PLOT_IS_END", "weather_plot_is_end"},
    {"BATTLE_SCENE_LOADED", "battle_scene_loaded"},
    {"BATTLE_IS_START", "battle_is_start"},
    {"BATTLE_IS_END", "battle_is_end"},
    {"PLOT_IS_END", "plot_is_end"},
    {"CLOSE_LOADING_PANEL", "close_loading_panel"},
    {"ROOM_INFO_CHANGE", "room_info_change"},
    {"APPLICATION_QUIT", "application_quit"},
    {"BATTLE_MODE_QUIT", "battle_mode_quit"},
    {"HIDE_SKILL_BUTTON", "hide_skill_button"},
    {"START_DETONATE_WARHEAD", "start_detonate_warhead"},
    {"WARHEAD_WAS_DETONATED", "warhead_was_detonated"},
    {"SCENE_WAS_LOADED_SUCCESS", "scene_was_laoded_success"},
    {"CHECK_HERO_ENHANCE_STAR", "check_hero_enhance_star"},
    {"CHECK_EQUIP_UPGRADE_QUALITY", "check_equip_upgrade_quality"},
    {"CHECK_HERO_LEVEL_UP", "check_hero_level_up"},
    {"STOP_SKILL_ATTACK", "stop_skill_attack"},
    {"REFRESH_HEADER_ASSETS", "refresh_header_assets"},
    {"REFRESH_PLAYER_ENERGY", "refresh_player_energy"},
    {"SKILLBUTTON_OPERATE_HINT", "skillbutton_operate_hint"},
    {"BUFF_TRIGGERED_BY_CONDITION", "buff_triggered_by_condition"},
    {"Skill_TRIGGERED_BY_CONDITION", "skill_triggered_by_condition"},
    {"BUFF_INTERRUPT_BY_TYPE", "buff_interrupt_by_type"},
    {"LOG_OUT_GAME", "log_out_game"},
    {"GAME_ENTER_FOREGROUND", "game_enter_foreground"},
    {"GAME_ENTER_BACKGROUND", "game_enter_background"},
    {"CLEAR_ACTOR_DEBUFF", "clear_actor_debuff"},
    {"ON_LINK_BUFF_EFFECT", "on_link_buff_effect"},
    {"RETARGET_ACTOR_DEFAULT_TARGET", "retarget_actor_default_target"},
    {"REFRESH_HERO_ATTRIBUTES", "refresh_hero_attributes"},
    {"REFRESH_TEAM_MOVE_SPEED", "refresh_team_move_speed"},
    {"REMOVE_SKILL_EFFECT", "remove_skill_effect"},
    {"BOSS_INTRODUCE_END", "boss_introduce_end"},
    {"HIDE_BATTLE_UI", "hide_battle_ui"},
    {"SHOW_BATTLE_UI", "show_battle_ui"},
    {"PLAY_AGAIN", "play_again"},
    {"CLEAR_ALL_BATTLE_EFFECT", "clear_all_battle_effect"},
    {"CHANGE_ALLIANCE_RENDERER_STATE", "change_alliance_renderer_state"},
    {"RESOURCE_VERSION_CHANGED", "resource_version_changed"},
    {"SKILL_ADD_INTERRUPT_COUNT", "skill_add_interrupt_count"},
    {"EXTEND_BUFF_TIME", "extend_buff_time"},
    {"FIX_CLIENT", "fix_client"},
    {"DEVOUR_EFFET", "devour_effect"},
    {"CHECK_IS_IN_EFFECT_RANGE", "check_is_in_effect_range"},
    {"DELETE_BUFF", "delete_buff"},
    {"ROTATE_BULLET_BASE_ANGLE", "rotate_bullet_base_angle"},
    {"PAUSE_RUNNING_HERO_OBSTACLES", "pause_running_hero_obstacles"},
};

// One expected row for an event that is identified by number. Rows are matched with the code's
// list by position, so a row that moves in one list must move in the other.
struct ScriptEvent {
  std::string_view constant;
  // Neither an index nor a unique key. The numbers have gaps, such as 8 followed by 11, and 138
  // occurs twice, so a lookup by id alone can be ambiguous.
  int id;
  // Says in what form arguments accompany the event. NoArray and EmptyArray are different values,
  // so swapping them fails the test: ids 6 to 8 expect the first, id 24 the second. For the shared
  // id 138, LUA_EVENT_ABORT_BATTLE has EmptyArray while LUA_EVENT_MINE_END is NotPosted.
  S shape;
};

// The numbered script events by id, then the IGB events.
constexpr ScriptEvent kScriptEvents[] = {
    {"LUA_EVENT_ONCHAT", 1, S::Values},
    {"LUA_EVENT_SECRETMISSIONBATTLE", 2, S::Values},
    {"LUA_EVENT_ALLIANCE_ITEM_DONATE", 3, S::Values},
    {"LUA_EVENT_FRIEND_INFO", 4, S::Values},
    {"LUA_EVENT_PLAYER_INFO_CHANGE", 5, S::Values},
    {"LUA_EVENT_ENTER_GAME", 6, S::NoArray},
    {"LUA_EVENT_REENTER_GAME", 7, S::NoArray},
    {"LUA_EVENT_REFRESH_TASK", 8, S::NoArray},
    {"LUA_EVENT_TEAMINFO_CHANGE", 11, S::Values},
    {"LUA_EVENT_APPLICANINFO_CHANGE", 12, S::NotPosted},
    {"LUA_EVENT_TEAM_ENTER_INSTANCE", 13, S::NotPosted},
    {"LUA_EVENT_SELF_LEAVE_TEAM", 14, S::Values},
    {"LUA_EVENT_TEAM_INVITE", 15, S::Values},
    {"LUA_EVENT_CANCEL_INVITE", 16, S::NotPosted},
    {"LUA_EVENT_CONFIRM_READY", 17, S::Values},
    {"LUA_EVENT_PREPARE_COMPLETE", 18, S::Values},
    {"LUA_EVENT_MEMBER_READY", 19, S::NotPosted},
    {"LUA_EVENT_MEMBER_OFFLINE", 20, S::NotPosted},
    {"LUA_EVENT_ROOMINFO_CHANGE", 21, S::Values},
    {"LUA_EVENT_MEMBER_SETFORMATION", 22, S::Values},
    {"LUA_EVENT_MEMBER_SWITCH_READYSTATE", 23, S::Values},
    {"LUA_EVENT_ENTER_BATTLEFIELD", 24, S::EmptyArray},
    {"LUA_EVENT_INSTANCE_END", 25, S::Values},
    {"LUA_EVENT_LEAVE_ROOM", 26, S::Values},
    {"LUA_EVENT_MPVE_BATTLE_WIN", 27, S::NotPosted},
    {"LUA_EVENT_INSTANCE_GET_REWARD", 28, S::Values},
    {"LUA_EVENT_HERO_DRUNBY_ANIMATION", 29, S::EmptyArray},
    {"LUA_EVENT_FRIEND_GIVE_ENERGY", 30, S::EmptyArray},
    {"LUA_EVENT_START_MATCH", 31, S::Values},
    {"LUA_EVENT_FINISH_MATCH", 32, S::Values},
    {"LUA_EVENT_BREAK_RANKS", 33, S::EmptyArray},
    {"LUA_EVENT_CLOSE_LOADINGPANEL", 41, S::EmptyArray},
    {"LUA_EVENT_REFRESH_LOADING_PROGRESS", 42, S::Values},
    {"LUA_EVENT_ANNOUNCEMENT_INGAME", 51, S::NotPosted},
    {"LUA_EVENT_ANNOUNCEMENT_OUTGAME", 52, S::NotPosted},
    {"LUA_EVENT_DOWN_NPUSH_MSG", 53, S::Values},
    {"LUA_EVENT_LEVEL_UP", 71, S::Values},
    {"LUA_EVENT_MISSION_COMPLETE", 72, S::Values},
    {"LUA_EVENT_NEW_FRIEND", 73, S::Values},
    {"LUA_EVENT_NEW_FRIEND_APPLY", 74, S::EmptyArray},
    {"LUA_EVENT_HOURLY_AlARM", 81, S::EmptyArray},
    {"LUA_EVENT_REFRESH_BOSS_INFO", 82, S::Values},
    {"LUA_EVENT_REFRESH_BOSS_VIOLENT", 83, S::EmptyArray},
    {"LUA_EVENT_ALLIANCE_BOSS_MSG", 84, S::Values},
    {"LUA_EVENT_BATTLE_STATISTIC_DATA", 85, S::Values},
    {"LUA_EVENT_BATTLE_SURRENDER", 86, S::Values},
    {"LUA_EVENT_ALLIANCE_INFO_CHANGE", 87, S::EmptyArray},
    {"LUA_EVENT_RANK_BATTLE_END", 101, S::Values},
    {"LUA_EVENT_CHAOS_BATTLE_END", 102, S::Values},
    {"LUA_EVENT_REFRESH_MAIL", 111, S::EmptyArray},
    {"LUA_EVENT_REFRESH_FRIEND_WISH", 112, S::EmptyArray},
    {"LUA_EVENT_SET_MAINSCENE_HEROINFO", 113, S::NotPosted},
    {"LUA_EVENT_RACE_CHALLENG_PREPARE", 121, S::Values},
    {"LUA_EVENT_RACE_CHALLENG_START_MATCH", 122, S::Values},
    {"LUA_EVENT_RACE_CHALLENG_PLAYERINFO", 123, S::Values},
    {"LUA_EVENT_RACE_CHALLENG_PREPARE_CHANGED", 124, S::Values},
    {"LUA_EVENT_RACE_CHALLENG_FINISH_BATTLE", 125, S::Values},
    {"LUA_EVENT_RICH_MAN_MSG", 132, S::Values},
    {"LUA_CHANNEL_CUSTOM_EVENT", 134, S::Values},
    {"LUA_EVENT_MINE_CAVE_MSG", 135, S::Values},
    {"LUA_NOTIFICATION_ENERGY_RECOVER", 136, S::EmptyArray},
    {"LUA_EVENT_SOCKET_DISCONNECTED", 137, S::EmptyArray},
    {"LUA_EVENT_ABORT_BATTLE", 138, S::EmptyArray},
    {"LUA_EVENT_MINE_END", 138, S::NotPosted},
    {"LUA_EVENT_ONCLICK_HERDER_MAIN", 200, S::EmptyArray},
    {"LUA_EVENT_AFTER_BATTLE_TO_MAINSCENE", 995, S::EmptyArray},
    {"LUA_EVENT_IGB_INIT", 996, S::Values},
    {"LUA_EVENT_IGB_UNLOAD", 997, S::Values},
    {"LUA_EVENT_GAME_ENTER_FOREGROUND", 998, S::EmptyArray},
    {"LUA_EVENT_LOGOUT_GAME", 999, S::EmptyArray},
    {"IGB_EVENT_HERO_LEVEL_UP", 6000, S::OneElement},
    {"IGB_EVENT_GET_INVENTORY_ITEM", 6002, S::OneElement},
    {"IGB_EVENT_EQUIPMENT_CULTURE", 6013, S::OneElement},
    {"IGB_EVENT_HERO_QUALITY_UP", 6014, S::OneElement},
    {"IGB_EVENT_PLAYER_COIN", 6015, S::OneElement},
    {"IGB_EVENT_HERO_STAR_UP", 6110, S::OneElement},
};

// Puts what the code declares for a key beside what is expected of it. Holding both sides as plain
// data lets keys with different value types share one array and one loop.
struct KeyContract {
  std::string_view codeName;  // the text the key holds in the code
  std::string_view name;      // the text the scripts and listeners use
  // A type_index can be copied and compared, which type_info on its own does not allow in an array
  // of rows like this.
  std::type_index codeType;   // the type of the values the key holds
  std::type_index type;       // the type listeners read
};

// Keys whose values are enumerations of other modules, or vary by event, hold
// them untyped (std::any).
template <class Expected, class Actual> KeyContract Key(ArgKey<Actual> key, std::string_view name) {
  // `Actual` is deduced from the key, while `Expected` is written at the call. Because the two are
  // independent, a key whose type changes from int to float still compiles as `Key<int>(...)` and
  // is reported by name when the test runs, along with any other mismatches.
  return {key.name, name, typeid(Actual), typeid(Expected)};
}

using EventVocabularyBindings = zarn::test::BindingTest;

}  // namespace

TEST(EventContract, EveryNamedEventWithItsNameString) {
  const auto events = Events::NamedEvents();
  // This must be an ASSERT: the loop is bounded by the code's list but also indexes the expected
  // one, so a longer code list would read past the end of the table. Adding an event therefore
  // means adding a row at the same position.
  ASSERT_EQ(events.size(), std::size(kNamedEvents));
  for (std::size_t i = 0; i < events.size(); ++i) {
    // The message gives the index because the constant itself is in doubt here. After an insertion
    // in the middle of one list, the first index reported is where the two lists part.
    EXPECT_EQ(events[i].constant, kNamedEvents[i].constant) << "event " << i;
    EXPECT_EQ(events[i].name, kNamedEvents[i].name) << kNamedEvents[i].constant;
  }
}

TEST(EventContract, EveryScriptEventIdWithItsNumberAndArguments) {
  const auto events = Events::ScriptEvents();
  // Stops before the loop for the same reason as with the named events. A matching count alone
  // proves little, since a removal and an addition cancel out; the comparison row by row finds
  // that.
  ASSERT_EQ(events.size(), std::size(kScriptEvents));
  for (std::size_t i = 0; i < events.size(); ++i) {
    // Comparing the constant as well as the number matters for rows that share an id: exchanging
    // the two entries for 138 would pass a check of numbers alone.
    EXPECT_EQ(events[i].constant, kScriptEvents[i].constant) << "id " << i;
    EXPECT_EQ(events[i].id, kScriptEvents[i].id) << kScriptEvents[i].constant;
    EXPECT_EQ(events[i].shape, kScriptEvents[i].shape) << kScriptEvents[i].constant;
  }
  // The constants the code posts by, against the list.
  EXPECT_EQ(Events::LUA_EVENT_HOURLY_AlARM, 81);
  // Both constants are 138, so a script listening by number cannot tell them apart. Giving either
  // one a new number fails here as well as in the table.
  EXPECT_EQ(Events::LUA_EVENT_ABORT_BATTLE, Events::LUA_EVENT_MINE_END);
}

// Pins both halves of the agreement between posting code and listeners: the text under which a
// value is stored and the exact type it is stored as. An int and a float count as different here
// even where the value would convert.
TEST(EventContract, EveryArgumentKeyWithTheTypeOfItsValues) {
  // The array takes its size from its rows and is not compared with a count of the declared keys,
  // unlike the two event lists. A new key in ArgKeys is covered only once a row is added here by
  // hand.
  const KeyContract keys[] = {
    Key<int>(ArgKeys::actorId, "actorId"),
    Key<int>(ArgKeys::skillId, "skillId"),
    Key<float>(ArgKeys::leftCDTime, "leftCDTime"),
    Key<bool>(ArgKeys::isInitCD, "isInitCD"),
    Key<std::string>(ArgKeys::gameObjectName, "gameObjectName"),
    Key<std::string>(ArgKeys::tag, "tag"),
    Key<std::any>(ArgKeys::actorType, "actorType"),
    Key<std::any>(ArgKeys::triggerCondition, "triggerCondition"),
    Key<std::vector<std::vector<double>>>(ArgKeys::effects, "effects"),
    Key<int>(ArgKeys::casterId, "casterId"),
    Key<std::any>(ArgKeys::interruptType, "interruptType"),
    Key<int>(ArgKeys::buffKey, "buffKey"),
    Key<float>(ArgKeys::damage, "damage"),
    Key<bool>(ArgKeys::isRenderer, "isRenderer"),
    Key<std::vector<int>>(ArgKeys::strategy, "strategy"),
    Key<bool>(ArgKeys::isHintStart, "isHintStart"),
    Key<int>(ArgKeys::buffType, "buffType"),
    Key<int>(ArgKeys::effectId, "effectId"),
    Key<bool>(ArgKeys::isNeedEffect, "isNeedEffect"),
    Key<float>(ArgKeys::time, "time"),
    Key<int>(ArgKeys::extendType, "extendType"),
    Key<float>(ArgKeys::angle, "angle"),
    Key<float>(ArgKeys::duration, "duration"),
    Key<zarn::io::Json>(ArgKeys::players, "players"),
    Key<std::string>(ArgKeys::flag, "flag"),
    Key<int>(ArgKeys::plotIsEnd, "plotIsEnd"),
    Key<int>(ArgKeys::battleId, "battleId"),
  };
  // Uses EXPECT throughout, so one changed key does not hide others further down.
  for (const KeyContract& key : keys) {
    EXPECT_EQ(key.codeName, key.name);
    // Prints the key's name because a bare comparison of type_index values would not tell which
    // row failed.
    EXPECT_EQ(key.codeType, key.type) << key.name;
  }
}

// The scripts read the same constants as the code.
TEST_F(EventVocabularyBindings, ScriptsSeeTheEventVocabularyAsTheCodeHasIt) {
  // Walks the code's own list and not the expected table. The earlier tests tie that list to the
  // table, and this one ties the scripts' view to the list, so together they cover the whole way
  // from script to pinned text.
  for (const auto& event : Events::NamedEvents()) {
    // Builds a one-line script that copies the constant into the global `value`. The constant is a
    // string_view, which has to become a std::string before it can be joined to the literal.
    Run("value = ZarnNotification.Events." + std::string(event.constant));
    // `value` is overwritten on each round, so it has to be read back before the next script runs.
    EXPECT_EQ(Global<std::string>("value"), event.name);
  }
  for (const auto& event : Events::ScriptEvents()) {
    Run("value = ZarnNotification.Events." + std::string(event.constant));
    // Read as int, not as text: the numbered events reach scripts as numbers. Both constants for
    // 138 pass, since each is looked up by its own name.
    EXPECT_EQ(Global<int>("value"), event.id);
  }
}

#pragma once
// The player data store: everything the game server has told the client about
// the signed-in player, in one tree of shared JSON nodes addressed by key paths
// ("player_info&&level"). The enter-game reply fills it, replies and pushes
// merge into it, and battle code and the scripts read and write single nodes.
// A write by key path announces itself to the scripts as the IGB event that the
// table "igb_events" binds to that exact path. Beside the tree it keeps a few
// derived lists and flags that screens read.
//
// Nodes are shared, not copied: a node read, changed and written back changes
// the tree, and writing it back costs nothing more (see JsonNode).
//
// Faults of the old store that are mended here: a read through a node that is
// not an object gives null with a log line instead of failing; a write through
// null or a non-object replaces it with an object, with a log line; a reply
// without "tableDataKeys__" is refused before anything changes; values written
// before sign-in ("joinQQZoneInfo") survive the first fill; "user_stone" may be
// a table-form object as well as an array.
//
// Main thread only; GetInstance locks while it creates the store.
#include "net/data/KeyPath.h"
#include "platform/io/JsonNode.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ZarnGamePlay {

class PlayerDataServices;

class DataCenterManager {
public:
  static constexpr std::string_view CRUSADEDATA_KEY = "crusadeData";
  static constexpr std::string_view IZ_MEMBER_INFO = "iz_member_info";
  static constexpr std::string_view IZ_ROOM_INFO = "iz_room_info";
  static constexpr std::string_view SECRET_MISSION_KEY = "SecretMission";
  static constexpr std::string_view RACE_CHALLENGE_SELFDATA_KEY = "RaceChallengeData";
  static constexpr std::string_view WORLD_BOSS_SELFDATA_KEY = "WorldBossData";

  // Keys of the start-up reply written before sign-in, which a first fill keeps.
  static constexpr std::string_view kKeptOverFirstFill[] = {"joinQQZoneInfo"};

  // The fixed IGB events: inventory, coin and hero list changed.
  static constexpr int kInventoryChanged = 6002;
  static constexpr int kCoinChanged = 6015;
  static constexpr int kHeroesChanged = 6110;

  [[nodiscard]] static DataCenterManager& GetInstance();

  DataCenterManager();
  ~DataCenterManager();
  DataCenterManager(const DataCenterManager&) = delete;
  DataCenterManager& operator=(const DataCenterManager&) = delete;

  // The services above the store; null restores the doing-nothing default.
  void SetServices(std::shared_ptr<PlayerDataServices> services);

  zarn::io::JsonNode PlayerInfo;
  std::int32_t ArenaReportCount = 0;
  std::int32_t IsDarkAreaComing = 0;
  std::int32_t LastHolyStoneId = 0;
  bool IsPlayerLevelUp = false;
  std::vector<std::int32_t> FunctionList;
  // Activity keys by "activityType"; each list is one object for its whole life.
  std::map<std::int32_t, std::shared_ptr<std::vector<std::string>>> UserActivity;

  // The node at path, itself (an empty handle when absent). Throws KeyPathError
  // for a path over the limits.
  [[nodiscard]] zarn::io::JsonNode GetUserDataByKey(std::string_view path);
  // Stores data at path, making missing objects on the way, and posts the IGB
  // event bound to the path. Throws KeyPathError (the tree unchanged).
  void UpdateUserDataByKey(std::string_view path, const zarn::io::JsonNode& data);
  void UpdateUserDataByKey(std::string_view path, const zarn::io::Json& data);

  // The enter-game reply of a first sign-in (the tree cleared first) and of a
  // repeated one. False, with a log line and nothing changed, for a reply that
  // is not an object or has no array "tableDataKeys__".
  bool InitGameData(const zarn::io::Json& reply);
  bool UpdateGameData(const zarn::io::Json& reply);
  // One top-level key of a reply.
  void DoUpdateGameDataJob(std::string_view key, const zarn::io::JsonNode& currentData);

  void UpdatePlayerInfo(const zarn::io::JsonNode& data);
  void UpdateInventory(const zarn::io::JsonNode& data);
  void InitUserHeros(const zarn::io::JsonNode& data);
  void UpdateUserMsg(const zarn::io::JsonNode& data);
  void UpdateTask(const zarn::io::JsonNode& data);
  void UpdateAlliance(const zarn::io::JsonNode& data);
  void UpdateSuit(const zarn::io::JsonNode& data);
  void UpdateRecipe(const zarn::io::JsonNode& data);
  void ConfigIGBEvents();

  // The list of activity keys of a type (the same object each time), or null.
  [[nodiscard]] std::shared_ptr<std::vector<std::string>> GetActivityListByType(std::int32_t type) const;
  void UpdateTeamInformation(const zarn::io::JsonNode& teamInfo) { teamInfo_ = teamInfo; }
  [[nodiscard]] zarn::io::JsonNode GetTeamInfo() const { return teamInfo_; }

  // The IGB event bound to a path (0 when none), for tools and tests.
  [[nodiscard]] int BoundIGBEvent(std::string_view path) const;
  // The arena-report list stored under "arena_report"; pushes append to it.
  [[nodiscard]] const zarn::io::JsonNode& ArenaReports() const noexcept { return arenaReports_; }
  // The root of the tree.
  [[nodiscard]] const zarn::io::JsonNode& Root() const noexcept { return root_; }

private:
  [[nodiscard]] static bool IsValidReply(const zarn::io::Json& reply);
  void MergeReply(const zarn::io::Json& reply);
  void InitFunctionList(const zarn::io::JsonNode& data);
  void InitUserActivity(const zarn::io::JsonNode& data);
  void OverrideGFXConfig();
  void PostBoundEvent(std::string_view path);

  zarn::io::JsonNode root_ = zarn::io::JsonNode::Object();
  zarn::io::JsonNode arenaReports_ = zarn::io::JsonNode::Array();
  zarn::io::JsonNode teamInfo_;
  std::map<std::string, int, std::less<>> igbEvents_;
  KeyPathSplitter splitter_;
  std::shared_ptr<PlayerDataServices> services_;
};

}  // namespace ZarnGamePlay

#pragma once
// Team instances of two and three players, the chapters of the two-, three- and five-player modes, the
// instance-zone menu and the bounty chapters.
// Each record is built from its row of one table and cached by the record
// cache; its properties never change after construction.
#include "records/SharedRecord.h"
#include "records/ValueRecord.h"

#include "config/TableObject.h"

#include <string>
#include <vector>

namespace ZarnGamePlay {

// The team instances of two players (table "team_2p_instance"; the record's
// name carries no player count) and of three (table "team_3p_instance"), both
// shared records with the same properties.
struct TeamInstanceData {
  int ItemID = 0;
  std::string Name;
  std::string Description;
  std::vector<int> Levels;
  int Difficulty = 0;
  int PlayerMode = 0;
  int MinPlayerLevel = 0;
  int TypeId = 0;
  int RecommendBattlePower = 0;
  std::vector<int> Rewards;
  TableObject<int> Recommend;
  std::vector<int> QuickChat;
};
class TeamInstanceItem : public SharedRecord<TeamInstanceItem, TeamInstanceData> {
public:
  explicit TeamInstanceItem(int id);
};
class Team3pInstanceItem : public SharedRecord<Team3pInstanceItem, TeamInstanceData> {
public:
  explicit Team3pInstanceItem(int id);
};

// The chapters of the two- and three-player modes (tables "team_2p_chapter"
// and "team_3p_chapter").
struct TeamChapterData {
  int ItemID = 0;
  std::string Name;
  std::string Desc;
  std::vector<int> InstanceIds;
};
class Team2pChapterItem : public ValueRecord<TeamChapterData> {
public:
  static constexpr const char* kScriptNamespace = "";
  Team2pChapterItem() = default;
  explicit Team2pChapterItem(int id);
};
class Team3pChapterItem : public ValueRecord<TeamChapterData> {
public:
  static constexpr const char* kScriptNamespace = "";
  Team3pChapterItem() = default;
  explicit Team3pChapterItem(int id);
};

// table "team_5p_chapter"
struct Team5pChapterItemData {
  int ItemID = 0;
  std::vector<int> MapIds;
  std::vector<int> DisplayRewards;
  std::vector<int> QuickChat;
  std::vector<int> ChallengeMapIds;
};
class Team5pChapterItem : public ValueRecord<Team5pChapterItemData> {
public:
  static constexpr const char* kScriptNamespace = "";
  Team5pChapterItem() = default;
  explicit Team5pChapterItem(int id);
};

// table "instance_zone_menu"
struct InstanceZoneMenuItemData {
  int ItemID = 0;
  std::string Name;
  std::string Desc;
  std::vector<int> Reward;
};
class InstanceZoneMenuItem : public ValueRecord<InstanceZoneMenuItemData> {
public:
  InstanceZoneMenuItem() = default;
  explicit InstanceZoneMenuItem(int id);
};

// table "map_bounty_chapter"
struct BountyChapterItemData {
  int ItemID = 0;
  std::vector<int> WeekDay;
  std::vector<int> MissionIds;
};
class BountyChapterItem : public ValueRecord<BountyChapterItemData> {
public:
  static constexpr const char* kScriptNamespace = "";
  BountyChapterItem() = default;
  explicit BountyChapterItem(int id);
};

}  // namespace ZarnGamePlay

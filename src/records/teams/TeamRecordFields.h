/*
 * Maps the properties of the team, chapter, menu and bounty records to table columns or text
 * prefixes. Tables with the same layout share a function template that takes the column map as its
 * parameter, and the others spell out their own tuple. Each tuple is called kFields and sits in a
 * namespace named for its record, which keeps the equal names and the D and M aliases apart.
 */
#pragma once
// The field tables of the team records: every property in the record's order with
// its source. Read by the records and walked by their script bindings.
#include "records/teams/TeamRecords.h"
#include "records/FieldTable.h"

#include "config/IndexMappers.h"

#include <tuple>

namespace ZarnGamePlay {

// The fields of a team instance, from the table of column map M.
template <class M> constexpr auto TeamInstanceFields(const char* namePrefix, const char* descriptionPrefix) {
  using D = TeamInstanceData;
  // M must offer each column named below, or the instantiation fails to compile. A property added
  // here therefore needs its column in both the two-player and the three-player map.
  return std::tuple{
      Id("ItemID", &D::ItemID),
      LocalText("Name", &D::Name, namePrefix),
      LocalText("Description", &D::Description, descriptionPrefix),
      Cell("Levels", &D::Levels, &M::levels),
      Cell("Difficulty", &D::Difficulty, &M::difficulty),
      Cell("PlayerMode", &D::PlayerMode, &M::playerMode),
      Cell("MinPlayerLevel", &D::MinPlayerLevel, &M::minPlayerLevel),
      Cell("TypeId", &D::TypeId, &M::typeId),
      Cell("RecommendBattlePower", &D::RecommendBattlePower, &M::recommendBattlePower),
      Cell("Rewards", &D::Rewards, &M::rewards),
      Cell("Recommend", &D::Recommend, &M::recommend),
      Cell("QuickChat", &D::QuickChat, &M::quickChat),
  };
}

// The fields of a team chapter, from the table of column map M.
template <class M> constexpr auto TeamChapterFields(const char* namePrefix, const char* descPrefix) {
  using D = TeamChapterData;
  // The prefixes are parameters because the text keys differ by table while the properties are the
  // same.
  return std::tuple{
      Id("ItemID", &D::ItemID),
      LocalText("Name", &D::Name, namePrefix),
      LocalText("Desc", &D::Desc, descPrefix),
      Cell("InstanceIds", &D::InstanceIds, &M::instanceIds),
  };
}

namespace team_instance_item {
// The namespace carries no player count, but this is the two-player table: the column map and both
// prefixes say 2p. All three arguments must change together, since a prefix of another table would
// still compile.
inline constexpr auto kFields =
    TeamInstanceFields<Team2pInstanceIndexMapper>("team_2p_instance_name_", "team_2p_instance_description_");
}
namespace team3p_instance_item {
inline constexpr auto kFields =
    TeamInstanceFields<Team3pInstanceIndexMapper>("team_3p_instance_name_", "team_3p_instance_description_");
}
namespace team2p_chapter_item {
inline constexpr auto kFields = TeamChapterFields<Team2pChapterIndexMapper>("team_2p_chapter_name_", "team_2p_chapter_desc_");
}
namespace team3p_chapter_item {
inline constexpr auto kFields = TeamChapterFields<Team3pChapterIndexMapper>("team_3p_chapter_name_", "team_3p_chapter_desc_");
}

namespace team5p_chapter_item {
using D = Team5pChapterItemData;
using M = Team5pChapterIndexMapper;
// DisplayRewards is filled from the column showReward. This record has no text properties, so no
// prefix appears.
inline constexpr std::tuple kFields{
    Id("ItemID", &D::ItemID),
    Cell("MapIds", &D::MapIds, &M::mapIds),
    Cell("DisplayRewards", &D::DisplayRewards, &M::showReward),
    Cell("QuickChat", &D::QuickChat, &M::quickChat),
    Cell("ChallengeMapIds", &D::ChallengeMapIds, &M::challengeMapIds),
};
}  // namespace team5p_chapter_item

namespace instance_zone_menu_item {
using D = InstanceZoneMenuItemData;
using M = InstanceZoneMenuIndexMapper;
// ItemID is read from the id column here, unlike the other tuples in this header, which use Id.
inline constexpr std::tuple kFields{
    Cell("ItemID", &D::ItemID, &M::id),
    LocalText("Name", &D::Name, "instance_zone_menu_name_"),
    LocalText("Desc", &D::Desc, "instance_zone_menu_desc_"),
    Cell("Reward", &D::Reward, &M::reward),
};
}  // namespace instance_zone_menu_item

namespace bounty_chapter_item {
using D = BountyChapterItemData;
using M = MapBountyChapterIndexMapper;
inline constexpr std::tuple kFields{
    Id("ItemID", &D::ItemID),
    Cell("WeekDay", &D::WeekDay, &M::weekDay),
    Cell("MissionIds", &D::MissionIds, &M::missionIds),
};
}  // namespace bounty_chapter_item

}  // namespace ZarnGamePlay

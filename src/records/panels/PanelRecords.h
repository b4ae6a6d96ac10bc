#pragma once
// The frame of the user interface: panels, function entrances and unlock notes, modules, icons and
// avatars, name parts, activity pictures and the running-hero tuning.
// Each record is built from its row of one table and cached by the record
// cache; its properties never change after construction.
#include "records/ValueRecord.h"

#include <string>
#include <vector>

namespace ZarnGamePlay {

// table "panel", by the panel's name (its text id). A sound id of -1 in the
// table means no sound (the Need flag is false), 0 the default sound (1003 on
// opening, 1004 on closing). IsLua is true for an `isLua` cell of 0.
struct PanelItemData {
  std::string PanelName;
  std::string Path;
  std::string ScenePath;
  std::string DarkAreaDesc;
  int ShowAudioId = 0;
  int CloseAudioId = 0;
  bool NeedShowAudio = false;
  bool NeedCloseAudio = false;
  bool IsFullScreen = false;
  bool IsLua = false;
};
class PanelItem : public ValueRecord<PanelItemData> {
public:
  // The folder of every panel's assets, put before its paths.
  static constexpr const char* Prefix = "ZarnTemplates/UI/";

  PanelItem() = default;
  // Throws TableKeyNotFound when the panel table has no row of that name.
  explicit PanelItem(const std::string& name);
};

// table "function_entrance"
struct FunctionEntranceItemData {
  int ItemID = 0;
  int Group = 0;
  int DisplayCondition = 0;
  int UnlockID = 0;
  int SortID = 0;
  std::vector<int> Task;
  std::vector<int> Count;
  std::vector<int> Reward;
  std::vector<int> Tag;
  std::string Icon;
  std::string Name;
  std::string DescType;
  std::string DescTime;
  std::string DescFunction;
};
class FunctionEntranceItem : public ValueRecord<FunctionEntranceItemData> {
public:
  static constexpr const char* kScriptNamespace = "";
  FunctionEntranceItem() = default;
  explicit FunctionEntranceItem(int id);
};

// table "function_unlock"
struct FunctionUnlockItemData {
  int ItemID = 0;
  std::string Name;
  std::string UnlockDesc;
  std::string UnlockLevel;
  std::string UnlockMission;
  std::string Icon;
};
class FunctionUnlockItem : public ValueRecord<FunctionUnlockItemData> {
public:
  static constexpr const char* kScriptNamespace = "";
  FunctionUnlockItem() = default;
  explicit FunctionUnlockItem(int id);
};

// table "module_list"
struct ModuleListItemData {
  int ItemID = 0;
  int Level = 0;
  int MissionId = 0;
  int VipLevel = 0;
  int SwitchId = 0;
};
class ModuleListItem : public ValueRecord<ModuleListItemData> {
public:
  static constexpr const char* kScriptNamespace = "";
  ModuleListItem() = default;
  explicit ModuleListItem(int id);
};

// table "icon"
struct IconItemData {
  int ItemID = 0;
  int Type = 0;
  std::string Icon;
};
class IconItem : public ValueRecord<IconItemData> {
public:
  IconItem() = default;
  explicit IconItem(int id);
};

// table "user_icon"; an id of 100001 or more reads the row of id 1, and Id is 1
struct UserIconItemData {
  int Id = 0;
  std::string Icon;
  std::string Desc;
  std::vector<std::vector<int>> UnlockCondition;
  int Type = 0;
  std::string IconFrame;
  std::string IconFrameEffect;
  int Time = 0;
  std::string Name;
};
class UserIconItem : public ValueRecord<UserIconItemData> {
public:
  UserIconItem() = default;
  explicit UserIconItem(int id);
};

// table "first_name"
struct FirstNameItemData {
  int ItemID = 0;
  std::string Name;
};
class FirstNameItem : public ValueRecord<FirstNameItemData> {
public:
  static constexpr const char* kScriptNamespace = "";
  FirstNameItem() = default;
  explicit FirstNameItem(int id);
};

// table "last_name"
struct LastNameItemData {
  int ItemID = 0;
  std::string Name;
};
class LastNameItem : public ValueRecord<LastNameItemData> {
public:
  static constexpr const char* kScriptNamespace = "";
  LastNameItem() = default;
  explicit LastNameItem(int id);
};

// table "activity_texture"
struct ActivityTextureItemData {
  int ItemID = 0;
  int Type = 0;
  std::string Path;
};
class ActivityTextureItem : public ValueRecord<ActivityTextureItemData> {
public:
  ActivityTextureItem() = default;
  explicit ActivityTextureItem(int id);
};

// table "running_hero"
struct RunningHeroItemData {
  int ItemID = 0;
  std::vector<int> ObstaclesInterval;
  std::vector<float> TrackProb;
  std::vector<float> ObstaclesTypeProb;
};
class RunningHeroItem : public ValueRecord<RunningHeroItemData> {
public:
  RunningHeroItem() = default;
  explicit RunningHeroItem(int id);
};

}  // namespace ZarnGamePlay

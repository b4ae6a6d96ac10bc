#pragma once
// What the player sees and hears around a battle: the text format and font
// size of floating battle numbers ("battle_floating"), the icon and screen
// target of items that fly to the HUD ("item_fly_to_ui"), the asset path of a
// sound ("audio") and the template, title and skip rule of a story scene
// ("story_base"). None of them is read by the scripts.
#include "records/vocabulary/ScreenPosType.h"
#include "records/ValueRecord.h"

#include <string>

namespace ZarnGamePlay {

struct BattleFloatingItemData {
  int ItemID = 0;
  std::string Format;
  int FontSize = 0;
};

class BattleFloatingItem : public ValueRecord<BattleFloatingItemData> {
public:
  BattleFloatingItem() = default;
  explicit BattleFloatingItem(int id);
};

struct FlyToUIItemData {
  int ItemID = 0;
  ZarnGameUI::ScreenPosType FlyTargetType = ZarnGameUI::ScreenPosType::None;
  std::string Icon;  // the asset path of the flying object
};

class FlyToUIItem : public ValueRecord<FlyToUIItemData> {
public:
  FlyToUIItem() = default;
  explicit FlyToUIItem(int id);
};

struct AudioItemData {
  int ItemID = 0;
  std::string Path;  // the asset path of the sound
};

class AudioItem : public ValueRecord<AudioItemData> {
public:
  AudioItem() = default;
  explicit AudioItem(int id);
};

struct StoryItemData {
  int ItemID = 0;
  std::string Title;
  std::string TemplateURL;  // "ZarnTemplates/Story/" followed by the row's url
  int IsCanSkip = 0;        // 1: the player may skip the story
};

class StoryItem : public ValueRecord<StoryItemData> {
public:
  StoryItem() = default;
  explicit StoryItem(int id);
};

}  // namespace ZarnGamePlay

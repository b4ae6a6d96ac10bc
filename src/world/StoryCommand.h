#pragma once
// One step of a story: a line of dialogue, a narration or guide line, a sound,
// an animation or a battle action. Stories are authored as a list of these in
// a story template (StoryContainer); the story player hands each to the story
// panel, which performs it.
#include "platform/engine/Handle.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/io/JsonFwd.h"

#include <string>
#include <vector>

namespace ZarnGamePlay {

class StoryPanel;

enum class StoryCommandType : int {
  Dialog = 0,
  PlaySound = 1,
  Animation = 2,
  Create = 3,
  Movement = 4,
  SplashScreen = 5,
  FlashToNextBattle = 6,
  StartNextBattleSection = 7,
  StartCheckPointBattle = 8,
  HideStroyDialog = 9,
  GuideDialog = 10,
  AsideDialog = 11,
  ShowNextButton = 12,
  HideCharacterInScene = 13,
  PauseBGM = 14,
  PlayBGM = 15,
};

// True for the lines that hold the story up, as its last command, until a touch.
[[nodiscard]] constexpr bool WaitsForTouchAtEnd(StoryCommandType type) noexcept {
  return type == StoryCommandType::Dialog || type == StoryCommandType::GuideDialog;
}

struct StoryCommand {
  enum class Direction : int { LEFT = 0, RIGHT = 1 };

  StoryCommandType Type = StoryCommandType::Dialog;
  zarn::engine::Handle<StoryPanel> Panel;  // set by the player just before execution
  bool IsCanChangePSR = false;             // a new character takes Position, Rotation, Scale
  Direction Dir = Direction::LEFT;
  zarn::engine::Vector3 Position{0.0f, 0.0f, 0.0f};
  zarn::engine::Vector3 Scale{1.0f, 1.0f, 1.0f};
  zarn::engine::Vector3 Rotation{0.0f, 0.0f, 0.0f};
  int ID = -1;              // hero character id, or monster id for scene commands
  std::string Content;      // text key of the line
  std::string Animation;    // animator trigger
  std::string Audio;        // voice clip (asset path)
  std::vector<int> ItemIDs;  // monster ids brought in by Create
  std::vector<zarn::engine::Vector2> NPCPositionOffsets;
  bool IsInScene = false;  // Animation acts on the scene actors
  zarn::engine::Vector3 CastPosition{0.0f, 0.0f, 0.0f};
  bool IsUseTypewriter = true;
  std::string ButtonTexture;  // picture of the next button
  float Delay = 0.0f;         // seconds after execution before moving on
  bool IsAuto = true;         // executed without a touch
  float Duration = 0.0f;      // delay handed to the splash screen
  bool ShowDetail = true;
  bool IsExcuted = false;

  // Hands the command to its panel; nothing without one.
  void Execute();

  // A command from its authored description; fields absent keep their
  // defaults, a field of the wrong shape is logged and also keeps its default.
  [[nodiscard]] static StoryCommand FromJson(const zarn::io::Json& fields);
};

}  // namespace ZarnGamePlay

#pragma once
// The component of a story template: the story's commands in order, and
// whether it is a narration-only story that leaves the battle running.
// Fields: "StoryCommandList" (list of command descriptions), "IsAsideStory".
#include "world/StoryCommand.h"

#include "platform/engine/Component.h"

#include <memory>
#include <vector>

namespace ZarnGamePlay {

class StoryContainer : public zarn::engine::Component {
public:
  // Shared with the player's queue, so a command's marks are the container's.
  std::vector<std::shared_ptr<StoryCommand>> StoryCommandList;
  bool IsAsideStory = false;

  void Deserialize(const zarn::io::Json& fields) override;
};

}  // namespace ZarnGamePlay

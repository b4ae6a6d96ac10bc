#include "world/StoryContainer.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/ui/UIFields.h"

#include <nlohmann/json.hpp>

namespace ZarnGamePlay {

ZARN_COMPONENT(StoryContainer);

void StoryContainer::Deserialize(const zarn::io::Json& fields) {
  const zarn::ui::Fields f(fields, "StoryContainer");
  f.Read("IsAsideStory", IsAsideStory);
  const auto* list = f.Find("StoryCommandList");
  if (!list) return;
  if (!list->is_array()) {
    f.Bad("StoryCommandList", "must be a list of commands");
    return;
  }
  StoryCommandList.clear();
  for (const auto& item : *list) {
    if (!item.is_object()) {
      f.Bad("StoryCommandList", "holds an entry that is not a command; it is left out");
      continue;
    }
    StoryCommandList.push_back(std::make_shared<StoryCommand>(StoryCommand::FromJson(item)));
  }
}

}  // namespace ZarnGamePlay

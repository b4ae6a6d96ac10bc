/*
 * Turns the JSON form of a story step into a StoryCommand and hands the finished command to its
 * panel to be carried out. FromJson starts from a default command and fills it field by field,
 * using the local helpers for the type, the whole-number list and the offset pairs. It does not
 * set Panel, so that handle has to be filled in before Execute can have an effect.
 */
#include "world/StoryCommand.h"

#include "world/StoryPanel.h"

#include "platform/ui/UIFields.h"

#include <array>
#include <nlohmann/json.hpp>
#include <string_view>

namespace ZarnGamePlay {

namespace {

// The position in this table is the enum value: "Dialog" gives 0 and "Movement" gives 4. The order
// must therefore match StoryCommandType, and the spellings must match the data exactly,
// "HideStroyDialog" included.
constexpr std::array<std::string_view, 16> kTypeNames = {
    "Dialog",         "PlaySound",         "Animation",   "Create",        "Movement",
    "SplashScreen",   "FlashToNextBattle", "StartNextBattleSection", "StartCheckPointBattle",
    "HideStroyDialog", "GuideDialog",      "AsideDialog", "ShowNextButton", "HideCharacterInScene",
    "PauseBGM",       "PlayBGM"};

// By name, or by any number: a number outside the table is kept and executes
// as nothing.
void ReadType(const zarn::ui::Fields& f, StoryCommandType& out) {
  // Without a "Type" key the command keeps its default type. The number 99 is stored as it is,
  // while 3.5 or an unknown name is reported through Bad and leaves the type unchanged.
  const auto* v = f.Find("Type");
  if (!v) return;
  if (v->is_number_integer()) {
    out = static_cast<StoryCommandType>(v->get<int>());
    return;
  }
  if (v->is_string()) {
    const auto text = v->get<std::string>();
    for (std::size_t i = 0; i < kTypeNames.size(); ++i) {
      if (kTypeNames[i] == text) {
        out = static_cast<StoryCommandType>(i);
        return;
      }
    }
  }
  f.Bad("Type", "names no command type");
}

void ReadInts(const zarn::ui::Fields& f, const char* key, std::vector<int>& out) {
  const auto* v = f.Find(key);
  if (!v) return;
  // Items are collected in a separate list and moved to out only when all of them are valid. So
  // [1, 2, "x"] is reported and leaves out as it was, not holding 1 and 2, while [] empties it.
  std::vector<int> read;
  if (v->is_array()) {
    for (const auto& item : *v) {
      if (!item.is_number_integer()) {
        f.Bad(key, "must be a list of whole numbers");
        return;
      }
      read.push_back(item.get<int>());
    }
    out = std::move(read);
    return;
  }
  f.Bad(key, "must be a list of whole numbers");
}

void ReadOffsets(const zarn::ui::Fields& f, const char* key, std::vector<zarn::engine::Vector2>& out) {
  const auto* v = f.Find(key);
  if (!v) return;
  std::vector<zarn::engine::Vector2> read;
  if (v->is_array()) {
    for (const auto& item : *v) {
      // One malformed pair rejects the whole list: [[1, 2], [3]] is reported and out keeps its
      // former value. The size is tested before item[0] and item[1] are read.
      if (!item.is_array() || item.size() != 2 || !item[0].is_number() || !item[1].is_number()) {
        f.Bad(key, "must be a list of [x, y] pairs");
        return;
      }
      read.emplace_back(item[0].get<float>(), item[1].get<float>());
    }
    out = std::move(read);
    return;
  }
  f.Bad(key, "must be a list of [x, y] pairs");
}

}  // namespace

// If the panel no longer exists or was never set, the command does nothing.
void StoryCommand::Execute() {
  if (StoryPanel* panel = Panel.Get()) panel->OnStoryExecute(*this);
}

StoryCommand StoryCommand::FromJson(const zarn::io::Json& json) {
  StoryCommand c;
  const zarn::ui::Fields f(json, "StoryCommand");
  ReadType(f, c.Type);
  f.Read("IsCanChangePSR", c.IsCanChangePSR);
  f.ReadEnum("Dir", c.Dir, {"LEFT", "RIGHT"});
  f.Read("Position", c.Position);
  f.Read("Scale", c.Scale);
  f.Read("Rotation", c.Rotation);
  f.Read("ID", c.ID);
  f.Read("Content", c.Content);
  f.Read("Animation", c.Animation);
  f.Read("Audio", c.Audio);
  ReadInts(f, "ItemIDs", c.ItemIDs);
  ReadOffsets(f, "NPCPositionOffsets", c.NPCPositionOffsets);
  f.Read("IsInScene", c.IsInScene);
  f.Read("CastPosition", c.CastPosition);
  f.Read("IsUseTypewriter", c.IsUseTypewriter);
  f.Read("ButtonTexture", c.ButtonTexture);
  f.Read("Delay", c.Delay);
  f.Read("IsAuto", c.IsAuto);
  f.Read("Duration", c.Duration);
  f.Read("ShowDetail", c.ShowDetail);
  return c;
}

}  // namespace ZarnGamePlay

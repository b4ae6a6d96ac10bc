#pragma once
// Inline pictures in a label's text. A marker "%p<sprite name>$" in the text
// of the label on the same object is replaced by enough blanks to leave room
// for the sprite of that name in `atlas` (ceil(width / font size x 4) of
// them); where the blanks would cross the label's right edge a line break goes
// in before them, and a picture taller than a line opens the lines it needs
// above the line it stands on. Each picture is a child sprite of the label
// ("(clone)emotion_sprite", bottom-left pivot, the label's depth), placed from
// the printer's character positions so that its bottom-left corner sits at
// the bottom of the line where its blanks begin; pictures that share a line
// take the y of the last of them. The positions are the label's local
// coordinates, so text and pictures line up for a label with a top-left pivot.
//
// A "%p" without a "$" after it stays in the text, with everything after it.
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Vector3.h"

#include <memory>
#include <string>
#include <vector>

namespace zarn::ui {

class UIAtlas;
class UILabel;

struct EmotionData {
  int start_index = 0;
  int end_index = 0;
  std::string sprite_name;
  int line_index = 0;
  engine::Vector3 pos;
  engine::Handle<engine::SceneObject> go;
};

class UIEmotionLabel : public engine::Component {
public:
  static constexpr const char* kSpriteObjectName = "(clone)emotion_sprite";

  std::shared_ptr<UIAtlas> atlas;

  // Processes the label's current text (see above), writes the result back to
  // the label, shows or hides the pictures and returns the text.
  std::string ShowEmotionLabel(bool show);
  void ShowPictureAll();
  void ShowPictureAtIndex(int index);

  [[nodiscard]] const std::vector<EmotionData>& Pictures() const noexcept { return m_spriteList; }
  [[nodiscard]] const std::string& NewEmotionText() const noexcept { return m_newEmotionText; }

private:
  void ReSet();
  // Places the picture of the last marker found, whose "%p" is at `s` in the
  // head text (which ends with the marker); leaves the processed head in
  // m_newEmotionText.
  void PlacePicture(UILabel& label, std::string head, int s);

  std::string m_newEmotionText;
  std::vector<EmotionData> m_spriteList;
  int lastScale = 1;
  int lastIndex = 0;
};

}  // namespace zarn::ui

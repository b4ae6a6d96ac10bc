#pragma once
// Types a label's text out, on the label's own object. On its first frame
// after being added or reset it takes the label's text as the full text and
// empties the label; from then on it reveals charsPerSecond characters per
// second of unscaled frame time (whole characters; a markup code appears
// together with the character after it, and the codes at the very end with
// the last one). A character ".", "!" or "?" adds delayOnPeriod seconds before
// the next, a line break delayOnNewLine. With keepFullDimensions the label is
// sized by the full text while typing. When everything is shown the effect
// stops (IsActive false) and runs its finished handlers once.
//
// Fields: "charsPerSecond" (20), "delayOnPeriod", "delayOnNewLine",
// "keepFullDimensions", "onFinished" (delegates).
#include "platform/engine/Component.h"
#include "platform/io/JsonFwd.h"
#include "platform/ui/UIEvents.h"

#include <string>
#include <vector>

namespace zarn::ui {

class UILabel;

class TypewriterEffect : public engine::Component {
public:
  int charsPerSecond = 20;
  float delayOnPeriod = 0.0f;
  float delayOnNewLine = 0.0f;
  bool keepFullDimensions = false;
  std::vector<UIEventDelegate> onFinished;

  [[nodiscard]] bool IsActive() const noexcept { return active_; }
  // Whether the label's text is still to be taken (on the next frame the
  // effect's object is active).
  [[nodiscard]] bool IsWaitingForText() const noexcept { return reset_; }
  // Shows the whole text now (and runs the finished handlers when typing).
  void Finish();
  // Shows the whole text and types the label's text anew from the next frame.
  void ResetToBeginning();

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnFrame() override;

private:
  void Show(UILabel& label);

  std::string full_;
  std::size_t shown_ = 0;
  float budget_ = 0.0f;  // characters that may appear
  bool reset_ = true;
  bool active_ = false;
};

}  // namespace zarn::ui

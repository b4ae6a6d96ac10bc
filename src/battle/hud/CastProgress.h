#pragma once
// The progress of one cast on a cast bar's slider, as both cast bars show it:
// a skill with a sing fills the slider over the sing, then, when it also has
// a guide (channel), drains it over the guide; a skill without a sing drains
// it over the guide plus the time to its first hit; a skill without a guide
// ends when its sing does. The durations are the actor's rates of the skill
// (divided by the skill's expedite speed where its record allows). While the
// client battle plays a story the progress stands still.
#include <vector>

namespace zarn::ui {
class UIProgressBar;
}
namespace ZarnGamePlay {
class Actor;
class Skill;
}  // namespace ZarnGamePlay

namespace ZarnGameUI {

class CastProgress {
public:
  enum class Mode : int { None = 0, SingMode = 1, OutputMode = 2 };
  // What a start or a frame led to.
  enum class Step { Going, OutputStarted, Ended };

  // Binds the cast of `skill` by `actor` to `slider` (may be null) and begins
  // its first phase: Going for a sing, OutputStarted for a drain, Ended when
  // there is nothing to show.
  Step Start(const ZarnGamePlay::Actor& actor, const ZarnGamePlay::Skill& skill, zarn::ui::UIProgressBar* slider);
  // One frame of `dt` seconds.
  Step Advance(float dt);
  void Stop() noexcept { mode_ = Mode::None; }
  // A cast bar asks the skill buttons whose skills counter a skill of these
  // operation hints to draw attention (true at its start, false at its end);
  // nothing for a skill without hints.
  static void PostOperateHint(const std::vector<int>& operationHint, bool isHintStart);

  [[nodiscard]] Mode Current() const noexcept { return mode_; }
  [[nodiscard]] zarn::ui::UIProgressBar* Slider() const noexcept { return slider_; }
  // Seconds the drain takes.
  [[nodiscard]] float OutputingDuration() const noexcept { return outputing_; }

private:
  Step OutputStart();

  Mode mode_ = Mode::None;
  zarn::ui::UIProgressBar* slider_ = nullptr;
  float sing_ = 0;
  float guide_ = 0;
  float outputing_ = 0;
};

}  // namespace ZarnGameUI

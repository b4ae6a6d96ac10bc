#pragma once
// One list of short texts that rise, fade and grow above a point of the
// screen and then disappear (the floating numbers over an actor hold five).
//
// Add puts a text on a label of its own, a child of the list's object. Each
// frame the list reads its clock (real time, so texts keep moving while the
// battle is paused or sped up) and, for every active entry, evaluates
//   offset = offsetCurve(t - movement start), alpha = alphaCurve(same),
//   scale  = max(scaleCurve(t - time added), 0.001),
// where the movement starts `stay` seconds after the text was added. An entry
// whose movement has run past the last key of the three curves is parked:
// its label is hidden at scale 0 and reused by a later Add. Then the entries
// are stacked, latest movement start lowest: a running height h starts at 0,
// each entry sits at h = max(h, its offset) and pushes h up by
// Space x its scale x its font size.
//
// Nothing is allocated once the list is active: the labels of the most texts
// it shows are made when it is activated, parked entries and their labels
// are reused, and the lists keep their capacity.
#include "battle/actors/ActorDamageTypes.h"
#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Vector3.h"
#include "platform/ui/AnimationCurve.h"
#include "platform/ui/UILabel.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ZarnGamePlay {
class TimeManagerClock;
}

namespace ZarnGameUI {

class FloatingTextList : public zarn::engine::Component {
public:
  using Clock = std::shared_ptr<const ZarnGamePlay::TimeManagerClock>;

  struct Entry {
    double time = 0;   // real time when added
    float stay = 0;    // seconds before it moves
    float offset = 0;  // current rise
    float val = 0;
    zarn::engine::Handle<zarn::ui::UILabel> label;
    ZarnGamePlay::DamageResultTypes type = ZarnGamePlay::DamageResultTypes::Normal;
    zarn::engine::Vector3 startPosition;
    [[nodiscard]] double MovementStart() const noexcept { return time + stay; }
  };

  FloatingTextList();
  ~FloatingTextList() override;

  // Authored on the template (defaults as the list starts).
  std::string font;  // legacy font, moved into one of the two below when activated
  bool fontIsDynamic = true;
  std::string bitmapFont;
  std::string trueTypeFont;
  int fontSize = 16;
  zarn::ui::UILabel::FontStyle fontStyle = zarn::ui::UILabel::FontStyle::Normal;
  bool applyGradient = false;
  zarn::engine::Color gradientTop = zarn::engine::Color::White();
  zarn::engine::Color gradienBottom{0.7f, 0.7f, 0.7f, 1.0f};
  zarn::ui::UILabel::Effect effect = zarn::ui::UILabel::Effect::None;
  zarn::engine::Color effectColor = zarn::engine::Color::Black();
  zarn::ui::AnimationCurve offsetCurve{{{0, 0}, {3, 40}}};
  zarn::ui::AnimationCurve alphaCurve{{{1, 1}, {3, 0}}};
  zarn::ui::AnimationCurve scaleCurve{{{0, 0}, {0.25f, 1}}};
  float FilterSameTextTime = 0.2f;  // 0 or less: no filter
  zarn::ui::Pivot pivot = zarn::ui::Pivot::Center;
  float OffsetY = 0;
  float RateX = 0;
  float Space = 1;
  float RandomMinX = 0, RandomMaxX = 0, RandomMinY = 0, RandomMaxY = 0;
  float StayDuration = 0;
  int MaxCount = 3;

  // Adds a text (see the header comment). A stay of 0 or less takes
  // StayDuration, a font size of 0 the list's fontSize. Nothing is added while
  // the list is disabled, nor when the same text was added less than
  // FilterSameTextTime seconds ago and still shows.
  void Add(std::string_view text, const zarn::engine::Color& color, float stay, ZarnGamePlay::DamageResultTypes type,
           int size = 0);
  // Parks an active entry.
  void Delete(Entry& entry);

  // The clock of the list's real time; the engine's unscaled time unless a
  // test sets one (null goes back to it).
  void SetClock(Clock clock);

  [[nodiscard]] const std::vector<Entry*>& ActiveEntries() const noexcept { return mList; }
  [[nodiscard]] std::size_t ParkedCount() const noexcept { return mUnused.size(); }
  [[nodiscard]] bool IsNew() const noexcept { return _isNew; }

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnCreated() override;
  void OnActivated() override;
  void OnDeactivated() override;
  void OnFrame() override;

private:
  [[nodiscard]] double Now() const;
  Entry& TakeEntry(double now);
  void MakeLabel(Entry& entry);
  void Style(zarn::ui::UILabel& label) const;
  // The most entries the list holds at once: MaxCount and the one being added.
  [[nodiscard]] std::size_t Room() const noexcept { return static_cast<std::size_t>(std::max(MaxCount, 0) + 1); }
  void SortByMovementStart();
  void Park(std::size_t index);  // the active entry at `index`

  std::vector<std::unique_ptr<Entry>> owned_;
  std::size_t fresh_ = 0;  // owned_ from here on made ahead and never shown
  std::vector<Entry*> mList;
  std::vector<Entry*> mUnused;
  int counter = 0;
  int topDepth_ = 0;
  bool _isNew = false;
  float end_ = 0;  // the largest time of the curves' last keys
  Clock clock_;
  std::chrono::nanoseconds origin_{};
  double originSeconds_ = 0;
};

}  // namespace ZarnGameUI

#pragma once
// The numeric count-down of skill buttons, artifact buttons and cast bars.
// Two displays: whole seconds in LeftTimeLabel (one decimal below a second),
// or seconds and hundredths split over LeftLabel ("12") and RightLabel
// (".34"). Each frame while counting it shows the time left and then takes
// the frame time off; during a story of a client battle the count stands
// still. It never shows a negative time: at 0 it stops and hides its labels.
// With showing-in-last-second set the labels stay hidden until one second is
// left.
//
// Fields: "LeftLabel", "RightLabel", "LeftTimeLabel" (paths below the
// object). Owners may set the public fields and call ConfigLabelByShowType,
// which is the same as StartCountDown.
#include "platform/engine/Component.h"
#include "platform/io/JsonFwd.h"

#include <string>

namespace zarn::ui {
class UILabel;
}

namespace ZarnGameUI {

class CountDownLabel : public zarn::engine::Component {
public:
  enum class CountDownType : int { None = 0, ShowSecondsType = 1, ShowMilliSecondsType = 2 };

  zarn::ui::UILabel* LeftLabel = nullptr;
  zarn::ui::UILabel* RightLabel = nullptr;
  zarn::ui::UILabel* LeftTimeLabel = nullptr;

  bool _isStart = false;
  float _leftTime = 0;
  CountDownType _showType = CountDownType::None;
  bool _showingInLastOneSecond = false;

  // The texts' buffers are made with the label: a label first shown in the
  // middle of a battle takes nothing from the heap for them.
  CountDownLabel() {
    _sb.reserve(16);
    _leftSb.reserve(16);
    _rightSb.reserve(8);
  }

  void StartCountDown(float duration, CountDownType showType, bool showingInLast);
  void StopCountDown();
  // Alpha 0 on all three labels.
  void HideTimeLabel();
  // The labels of the show type at alpha 1, the others at 0 (None: no change).
  void ConfigLabelByShowType();

  // The texts of the two displays for a time left (the seconds display's text;
  // the hundredths display's whole and fraction parts).
  [[nodiscard]] static std::string SecondsText(float leftTime);
  static void MilliSecondsText(float leftTime, std::string& whole, std::string& fraction);

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnCreated() override;
  void OnFrame() override;

private:
  void Refresh();

  std::string leftPath_, rightPath_, timePath_;
  // Reused for every refresh.
  std::string _sb, _leftSb, _rightSb;
};

}  // namespace ZarnGameUI

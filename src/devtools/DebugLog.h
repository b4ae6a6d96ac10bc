#pragma once
// The debug window's log content: coloured lines in a scroll view, one label
// per line, at most 64 labels. From the 65th line on, the oldest label is
// moved below the newest line and takes the new text, so the log never grows
// past 64 objects.
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Template.h"
#include "platform/engine/Vector2.h"

#include <deque>
#include <string>
#include <string_view>

namespace zarn::ui {
class UILabel;
class UIScrollBar;
class UIScrollView;
}  // namespace zarn::ui

namespace DeviceRuntimeDebug {

// Inline colour codes put in front of a line's text.
struct LabelColor {
  static constexpr std::string_view red = "[FF0000]";
  static constexpr std::string_view green = "[00FF00]";
  static constexpr std::string_view blue = "[0000FF]";
  static constexpr std::string_view white = "[FFFFFF]";
};

struct LogItem {
  zarn::engine::Handle<zarn::engine::SceneObject> sceneObject;
  zarn::engine::Handle<zarn::ui::UILabel> uiLabel;
};

class Log : public zarn::engine::Component {
public:
  static constexpr int MAX_LOG_COUNT = 64;
  static constexpr std::string_view kLabelTemplate = "UI/Debugger_LogLabel";
  static constexpr std::string_view kScrollBarPath = "ScrollView_Group/Vertical Scroll Bar";
  static constexpr std::string_view kScrollViewPath = "ScrollView_Group/ScrollView";

  float boxWidth = 0;  // width of the scroll bar's box

  void Setup(zarn::engine::Vector2 origin, zarn::engine::Vector2 innerPanelSize);
  void WriteLine(std::string_view message) { WriteLineWithColor(message, LabelColor::white); }
  void WriteLineError(std::string_view message) { WriteLineWithColor(message, LabelColor::red); }
  void WriteLineWithColor(std::string_view message, std::string_view color);
  // The scroll view back to its start position.
  void RefreshLayout();
  void SetupLocalCoordinate(zarn::engine::Vector2 origin) { _position = origin; }
  void SetupInnerPanelSize(zarn::engine::Vector2 size) { _innerPanelSize = size; }

  // The line labels, the least recently written first.
  [[nodiscard]] const std::deque<LogItem>& Items() const noexcept { return _queue; }

private:
  LogItem GetItem(float x, float y);

  zarn::engine::Handle<zarn::engine::SceneObject> _scrollViewTrans;
  zarn::engine::Handle<zarn::ui::UIScrollBar> _uiScrollBarCom;
  zarn::engine::Handle<zarn::ui::UIScrollView> _uiScrollViewComp;
  zarn::engine::Template _logTextTemplate;
  std::deque<LogItem> _queue;
  zarn::engine::Vector2 _position;
  zarn::engine::Vector2 _innerPanelSize;
};

}  // namespace DeviceRuntimeDebug

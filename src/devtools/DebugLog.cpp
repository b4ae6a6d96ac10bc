/*
 * Writes coloured lines into a scroll view and recycles the labels once the limit is reached.
 * Setup comes before the first write: it finds or makes the scroll bar and view, loads the label
 * template and sets where the first line goes. Each write takes a label from GetItem, sets its
 * text, moves _position down by the label's height and puts the item at the back of _queue, so the
 * front is the one to reuse next.
 */
#include "devtools/DebugLog.h"

#include "devtools/ResourceTemplate.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIProgressBar.h"
#include "platform/ui/UIScrollView.h"

#include <cmath>

namespace DeviceRuntimeDebug {

ZARN_COMPONENT(Log);

using zarn::engine::SceneObject;

namespace {

// The child at the path, made when the window lacks it.
SceneObject& ChildOrMade(SceneObject& parent, std::string_view path) {
  if (auto* found = parent.FindChild(path)) return *found;
  SceneObject* at = &parent;
  std::string_view rest = path;
  // Walks the path one part at a time and creates only what is lacking. For
  // "ScrollView_Group/ScrollView" with just the group present, the group is reused and
  // "ScrollView" is made under it.
  while (!rest.empty()) {
    const auto slash = rest.find('/');
    const auto part = rest.substr(0, slash);
    auto* next = at->FindChild(part);
    at = next ? next : &SceneObject::Create(std::string(part), at);
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
  }
  return *at;
}

}  // namespace

void Log::Setup(zarn::engine::Vector2 origin, zarn::engine::Vector2 innerPanelSize) {
  SceneObject& bar = ChildOrMade(Object(), kScrollBarPath);
  _uiScrollBarCom = bar.GetComponent<zarn::ui::UIScrollBar>();
  if (!_uiScrollBarCom.Get()) _uiScrollBarCom = bar.AddComponent<zarn::ui::UIScrollBar>();
  SceneObject& view = ChildOrMade(Object(), kScrollViewPath);
  _scrollViewTrans = &view;
  _uiScrollViewComp = view.GetComponent<zarn::ui::UIScrollView>();
  if (!_uiScrollViewComp.Get()) _uiScrollViewComp = view.AddComponent<zarn::ui::UIScrollView>();
  _logTextTemplate = LoadResourceTemplate(kLabelTemplate);
  SetupLocalCoordinate(origin);
  SetupInnerPanelSize(innerPanelSize);
  // The bar's box is its widget's area.
  if (auto* box = bar.GetComponent<zarn::ui::UIWidget>()) boxWidth = static_cast<float>(box->Width());
}

// The item returned is not in _queue; the caller puts it back once the line is written. An item
// with an empty sceneObject means that no line can be shown.
LogItem Log::GetItem(float x, float y) {
  const zarn::engine::Vector3 at{x, y, 0};
  if (static_cast<int>(_queue.size()) < MAX_LOG_COUNT) {
    // A template that was not there during Setup is tried again here.
    if (!_logTextTemplate) _logTextTemplate = LoadResourceTemplate(kLabelTemplate);
    LogItem item;
    auto* parent = _scrollViewTrans.Get();
    SceneObject* made = parent ? InstantiateUnder(_logTextTemplate, *parent, at) : nullptr;
    if (!made) {
      zarn::engine::Log::Warning("debug window: no log label template \"{}\"", kLabelTemplate);
      return item;
    }
    item.sceneObject = made;
    item.uiLabel = made->GetComponent<zarn::ui::UILabel>();
    return item;
  }
  LogItem item = _queue.front();
  _queue.pop_front();
  // If the label's object is gone, the caller drops this line and the item with it. The queue is
  // then at 63, so the next write makes a new label.
  if (auto* object = item.sceneObject.Get()) object->GetTransform().SetLocalPosition(at);
  return item;
}

void Log::WriteLineWithColor(std::string_view message, std::string_view color) {
  LogItem item = GetItem(_position.x + 3, _position.y);
  if (!item.sceneObject.Get()) return;
  if (auto* label = item.uiLabel.Get()) {
    label->SetText(std::string(color) + std::string(message));
    _position.y -= static_cast<float>(label->Height());
  }
  RefreshLayout();
  _queue.push_back(item);
  // The 3 is the same left indent that the label's x got above. A panel 300.5 wide with a bar of
  // 20 leaves 277.5, cut to 277.
  if (auto* label = item.uiLabel.Get()) label->SetWidth(static_cast<int>(std::trunc(_innerPanelSize.x - boxWidth - 3)));
  if (auto* bar = _uiScrollBarCom.Get()) {
    bar->SetValue(1);
    if (auto* widget = bar->Object().GetComponent<zarn::ui::UIWidget>()) widget->SetAlpha(1);
  }
}

void Log::RefreshLayout() {
  if (auto* view = _uiScrollViewComp.Get()) view->ResetPosition();
}

}  // namespace DeviceRuntimeDebug

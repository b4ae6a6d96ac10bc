#pragma once
// The god-mode tuning panel: browses the JSON table "god_mode" as a tree.
// Each level shows a numbered button per key (keypad digits 1 to 9 act as a
// click on items 1 to 9); a key whose node is a leaf (its first key is
// "handle", "type", "min" or "max") opens the slider board; any other node
// goes one level down, and the return button one level up. Releasing the
// slider stores the value for the item while the panel lives and, for a
// leaf of type "float", calls the tuning hook its "handle" names
// (GodModeUIHandle; the hooks change nothing yet).
//
// Fields (paths below the panel): "StateBtn", "Main", "Up", "UpSelected",
// "UpUnselected", "ReturnBtn", "Down". The item and board templates are asset
// content (kItemTemplate, kBoardTemplate). Main thread.
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/io/Json.h"
#include "ui/TemplatePanel.h"

#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace zarn::ui {
class UILabel;
class UISlider;
}  // namespace zarn::ui

namespace ZarnAux {

class GodModeUI;

// The tuning hooks, by name.
class GodModeUIHandle {
public:
  [[nodiscard]] static GodModeUIHandle& GetInstance();
  void F0Handle(float value);
  void F1Handle(float value);
  void F2Handle(float value);
  void F3Handle(float value);
  void S0Handle(float value);
  void Ss0Handle(float value);
  // Calls the hook of that name; false when there is none.
  bool Call(std::string_view handle, float value);

private:
  GodModeUIHandle() = default;
  static std::mutex locker;
};

class GodModeUIBoard : public zarn::engine::Component {
public:
  std::string sliderPath = "Slider";
  std::string sliderLabelPath = "SliderLabel";

  void Deserialize(const zarn::io::Json& fields) override;
  void ShowBoard(const std::string& itemName, const zarn::io::Json& node);
  void HideBoard();
  void ReadJsonData(const zarn::io::Json& node);
  void InitSliderValue();
  void SaveSliderValue(float value);
  // The slider's value shown in the label with two decimals.
  void OnChangeHandle();
  // The slider was released: store the label's value and call the hook.
  void OnDragFinishedHandle();
  void ItemHandle(const std::string& itemName, float itemValue);

  [[nodiscard]] zarn::ui::UISlider* Slider() const noexcept { return slider_.Get(); }
  [[nodiscard]] zarn::ui::UILabel* SliderLabel() const noexcept { return sliderLabel_.Get(); }
  [[nodiscard]] const std::map<int, float>& StoredValues() const noexcept { return _dataDic; }

protected:
  void OnCreated() override;

private:
  [[nodiscard]] static int HashOf(const std::string& itemName);

  std::string _itemName;
  const zarn::io::Json* _jsonData = nullptr;
  float _min = 0;
  float _max = 0;
  std::string _type;
  std::string _handle;
  std::map<int, float> _dataDic;
  zarn::engine::Handle<zarn::ui::UISlider> slider_;
  zarn::engine::Handle<zarn::ui::UILabel> sliderLabel_;
};

class GodModeUIItem : public zarn::engine::Component {
public:
  void Init(const std::string& itemName, GodModeUIBoard* board, GodModeUI* parent);
  void SetIndex(int index);
  void OnClickHandle();
  // The first node named `itemName` in depth-first order below `node`,
  // recording each child's parent in the panel's map; keys of a leaf are not
  // searched, nor nodes deeper than level 5. Null when none.
  const zarn::io::Json* SearchJson(const zarn::io::Json& node, const std::string& itemName, int level);
  [[nodiscard]] static bool IsJsonLeafNode(const zarn::io::Json& node);

  [[nodiscard]] const std::string& ItemName() const noexcept { return _itemName; }
  [[nodiscard]] int Index() const noexcept { return index_; }

protected:
  void OnFrame() override;

private:
  zarn::engine::Handle<GodModeUIBoard> _board;
  std::string _itemName;
  zarn::engine::Handle<GodModeUI> _godModeUI;
  int index_ = 0;
};

class GodModeUI : public ZarnGameUI::TemplatePanel {
public:
  static constexpr std::string_view kItemTemplate = "ZarnTemplates/UI/GodModeUI/GodModeUIItem.template";
  static constexpr std::string_view kBoardTemplate = "ZarnTemplates/UI/GodModeUI/GodModeUIBoard.template";
  static constexpr std::string_view kConfigName = "god_mode";

  void Deserialize(const zarn::io::Json& fields) override;
  void ShowItems(const zarn::io::Json& node);
  void RelabelHandle();
  void OnReturnBtnHandle();
  void OnShowGodModeHandle();

  // The "god_mode" table (the loader keeps it); null when it cannot be read.
  [[nodiscard]] static const zarn::io::Json* Config();

  [[nodiscard]] const zarn::io::Json* CurrentLevel() const noexcept { return _currentJsonNodeLevel; }
  [[nodiscard]] GodModeUIBoard* Board() const noexcept { return _board.Get(); }
  [[nodiscard]] zarn::engine::SceneObject* MainArea() const noexcept { return main_.Get(); }
  // The item buttons of the current level, in order.
  [[nodiscard]] std::vector<GodModeUIItem*> Items() const;
  // Child node to parent node, filled by the items' searches.
  std::map<const zarn::io::Json*, const zarn::io::Json*> JsonDic;

protected:
  void OnFirstFrame() override;

private:
  struct Paths {
    std::string stateBtn = "StateBtn", main = "Main", up = "Up", upSelected = "Up/UpSelected",
                upUnselected = "Up/UpUnselected", returnBtn = "ReturnBtn", down = "Down";
  } paths_;
  const zarn::io::Json* _currentJsonNodeLevel = nullptr;
  zarn::engine::Handle<GodModeUIBoard> _board;
  zarn::engine::Handle<zarn::engine::SceneObject> main_, upSelected_, upUnselected_, down_;
};

}  // namespace ZarnAux

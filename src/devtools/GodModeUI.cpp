/*
 * Browses a JSON table of tuning values as a tree. ShowItems turns the keys of one node into
 * clickable rows; a click searches the table from its root for the row's name, and the node found
 * becomes the next level or, if it is a leaf, opens the slider board. When a drag ends, the board
 * stores the value and passes it to a named hook of GodModeUIHandle. Levels are held as pointers
 * into the loaded table, and SearchJson gathers the parent links that the return button needs.
 */
#include "devtools/GodModeUI.h"

#include "devtools/ResourceTemplate.h"

#include "config/JsonLoader.h"
#include "platform/engine/Asset.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/ui/UIEvents.h"
#include "platform/ui/UIFields.h"
#include "platform/ui/UIGrid.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIProgressBar.h"
#include "shell/AssetLoader.h"
#include "ui/PanelWidgets.h"

#include <fmt/format.h>

#include <charconv>
#include <functional>

namespace ZarnAux {

using DeviceRuntimeDebug::BindClick;

ZARN_COMPONENT(GodModeUI);
ZARN_COMPONENT(GodModeUIItem);
ZARN_COMPONENT(GodModeUIBoard);

using zarn::engine::Log;
using zarn::engine::SceneObject;
using zarn::io::Json;

namespace {

// The keys a leaf node starts with.
bool IsLeafKey(std::string_view key) { return key == "handle" || key == "type" || key == "min" || key == "max"; }

// A float parsed from the whole text (surrounding blanks allowed); 0 when it is none.
float ParseFloat(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  float value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Leftover text counts as failure, so "1.5" gives 1.5 but "1.5x" gives 0. std::from_chars also
  // rejects a leading plus sign and reports values outside the float range, and both end as 0.
  if (ec != std::errc{} || end != text.data() + text.size()) return 0;
  return value;
}

// A cell as text: a string as it is, a number in its JSON form.
std::string CellText(const Json& cell) {
  if (cell.is_string()) return cell.get<std::string>();
  if (cell.is_number()) return zarn::io::DumpJson(cell);
  return {};
}

zarn::engine::Template LoadTemplate(std::string_view path) {
  auto asset = AssetBundleManagement::AssetLoader::LoadAsset<zarn::engine::TemplateAsset>(path);
  return asset ? asset->Value() : zarn::engine::Template{};
}


}  // namespace

// --- GodModeUIHandle ---

std::mutex GodModeUIHandle::locker;

GodModeUIHandle& GodModeUIHandle::GetInstance() {
  std::lock_guard lock(locker);
  static GodModeUIHandle instance;
  return instance;
}

// The hooks are named tuning points; they change nothing in the game yet.
void GodModeUIHandle::F0Handle(float value) { Log::Debug("god mode: F0Handle({})", value); }
void GodModeUIHandle::F1Handle(float value) { Log::Debug("god mode: F1Handle({})", value); }
void GodModeUIHandle::F2Handle(float value) { Log::Debug("god mode: F2Handle({})", value); }
void GodModeUIHandle::F3Handle(float value) { Log::Debug("god mode: F3Handle({})", value); }
void GodModeUIHandle::S0Handle(float value) { Log::Debug("god mode: S0Handle({})", value); }
void GodModeUIHandle::Ss0Handle(float value) { Log::Debug("god mode: Ss0Handle({})", value); }

bool GodModeUIHandle::Call(std::string_view handle, float value) {
  using Hook = void (GodModeUIHandle::*)(float);
  // Pairs the names a "handle" cell may hold with member functions. A new hook needs an entry here
  // to be reachable, and names must match exactly, including case.
  static constexpr std::pair<std::string_view, Hook> kHooks[] = {
      {"F0Handle", &GodModeUIHandle::F0Handle}, {"F1Handle", &GodModeUIHandle::F1Handle},
      {"F2Handle", &GodModeUIHandle::F2Handle}, {"F3Handle", &GodModeUIHandle::F3Handle},
      {"S0Handle", &GodModeUIHandle::S0Handle}, {"Ss0Handle", &GodModeUIHandle::Ss0Handle}};
  for (const auto& [name, hook] : kHooks) {
    if (name == handle) {
      (this->*hook)(value);
      return true;
    }
  }
  return false;
}

// --- GodModeUIBoard ---

void GodModeUIBoard::Deserialize(const Json& fields) {
  const zarn::ui::Fields f(fields, "GodModeUIBoard");
  f.Read("Slider", sliderPath);
  f.Read("SliderLabel", sliderLabelPath);
}

void GodModeUIBoard::OnCreated() {
  if (auto* object = ZarnGameUI::WidgetObject(Object(), sliderPath)) slider_ = object->GetComponent<zarn::ui::UISlider>();
  if (auto* object = ZarnGameUI::WidgetObject(Object(), sliderLabelPath)) sliderLabel_ = object->GetComponent<zarn::ui::UILabel>();
  if (auto* slider = slider_.Get()) {
    // The slider may outlive the board, so both callbacks test a handle before they use the
    // captured this.
    slider->onChange.emplace_back([this, life = zarn::engine::Handle<GodModeUIBoard>(this)] {
      if (life.Get()) OnChangeHandle();
    });
    slider->onDragFinished.emplace_back([this, life = zarn::engine::Handle<GodModeUIBoard>(this)] {
      if (life.Get()) OnDragFinishedHandle();
    });
  }
}

int GodModeUIBoard::HashOf(const std::string& itemName) {
  // std::hash promises equal results only within one run of the program, so these keys suit the
  // in-memory _dataDic but must not be saved.
  return static_cast<int>(std::hash<std::string>{}(itemName));
}

void GodModeUIBoard::ShowBoard(const std::string& itemName, const Json& node) {
  _itemName = itemName;
  _jsonData = &node;
  Object().SetActive(true);
  ReadJsonData(node);
  // The range must be read by now: InitSliderValue divides by it, and OnChangeHandle then builds
  // the label from range and slider.
  InitSliderValue();
  OnChangeHandle();
}

void GodModeUIBoard::HideBoard() { Object().SetActive(false); }

void GodModeUIBoard::ReadJsonData(const Json& node) {
  if (!node.is_object()) return;
  for (const auto& [key, value] : node.items()) {
    if (key == "handle") _handle = CellText(value);
    else if (key == "type") _type = CellText(value);
    else if (key == "min") _min = ParseFloat(CellText(value));
    else if (key == "max") _max = ParseFloat(CellText(value));
  }
}

void GodModeUIBoard::InitSliderValue() {
  auto* slider = slider_.Get();
  if (!slider) return;
  const auto stored = _dataDic.find(HashOf(_itemName));
  // Reverses the label's formula: with min 1, max 3 and a stored 2.5 the slider goes to (2.5 - 1)
  // / 2 = 0.75. The _max != _min test prevents a division by zero; without a usable stored value
  // the slider starts at 0.01.
  if (stored != _dataDic.end() && _max != _min) slider->SetValue((stored->second - _min) / (_max - _min));
  else slider->SetValue(0.01f);
}

void GodModeUIBoard::OnChangeHandle() {
  auto* slider = slider_.Get();
  auto* label = sliderLabel_.Get();
  if (!slider || !label) return;
  label->SetText(fmt::format("{:.2f}", _min + slider->Value() * (_max - _min)));
}

void GodModeUIBoard::SaveSliderValue(float value) {
  const auto [it, added] = _dataDic.insert_or_assign(HashOf(_itemName), value);
  if (added) Log::Message("god mode: {} stored values", _dataDic.size());
}

void GodModeUIBoard::OnDragFinishedHandle() {
  auto* label = sliderLabel_.Get();
  if (!label) return;
  // The value comes from the label and not from the slider, so the stored number is the
  // two-decimal one on screen: 1.996 shows as "2.00" and is stored as 2.
  const float value = ParseFloat(label->Text());
  SaveSliderValue(value);
  ItemHandle(_itemName, value);
}

void GodModeUIBoard::ItemHandle(const std::string& itemName, float itemValue) {
  // For other types the value has already been stored by OnDragFinishedHandle, but no hook runs.
  if (_type != "float") return;
  if (!GodModeUIHandle::GetInstance().Call(_handle, itemValue))
    Log::Warning("god mode: \"{}\" names no tuning hook", _handle);
}

// --- GodModeUIItem ---

void GodModeUIItem::Init(const std::string& itemName, GodModeUIBoard* board, GodModeUI* parent) {
  _itemName = itemName;
  _board = board;
  _godModeUI = parent;
  Object().SetName(itemName);
  if (auto* button = Object().FindChild("Btn")) {
    if (auto labels = button->GetComponentsInChildren<zarn::ui::UILabel>(true); !labels.empty()) labels.front()->SetText(itemName);
    BindClick(button, [this, life = zarn::engine::Handle<GodModeUIItem>(this)] {
      if (life.Get()) OnClickHandle();
    });
  }
}

void GodModeUIItem::SetIndex(int index) {
  index_ = index;
  if (auto* object = Object().FindChild("Index")) {
    if (auto* label = object->GetComponent<zarn::ui::UILabel>()) label->SetText(std::to_string(index));
  }
}

void GodModeUIItem::OnFrame() {
  // The keypad's digits 1 to 9 click items 1 to 9.
  if (index_ < 1 || index_ > 9) return;
  const auto key = static_cast<zarn::engine::KeyCode>(static_cast<int>(zarn::engine::KeyCode::Keypad1) + index_ - 1);
  if (zarn::engine::Input::GetKeyDown(key)) OnClickHandle();
}

bool GodModeUIItem::IsJsonLeafNode(const Json& node) {
  // Only the first key in iteration order decides. An empty object is no leaf and opens as a level
  // without rows.
  return node.is_object() && !node.empty() && IsLeafKey(node.begin().key());
}

const Json* GodModeUIItem::SearchJson(const Json& node, const std::string& itemName, int level) {
  if (!node.is_object()) return nullptr;
  GodModeUI* panel = _godModeUI.Get();
  for (const auto& [key, child] : node.items()) {
    // The parent link is stored before the tests below, so each node on the path to a match has
    // one when the match is returned. Links from earlier searches stay as they are.
    if (panel) panel->JsonDic.try_emplace(&child, &node);
    // A leaf key ends the scan of this object. Levels count from 0 at the root, so names are
    // matched on levels 0 to 4, and a call on level 5 gives up at its first key.
    if (level > 4 || IsLeafKey(key)) return nullptr;
    if (key == itemName) return &child;
    // The search goes depth first, so when a name occurs twice the one met first wins, even if it
    // lies deeper.
    if (const Json* found = SearchJson(child, itemName, level + 1)) return found;
  }
  return nullptr;
}

void GodModeUIItem::OnClickHandle() {
  GodModeUI* panel = _godModeUI.Get();
  const Json* config = GodModeUI::Config();
  if (!panel || !config) return;
  const Json* node = SearchJson(*config, _itemName, 0);
  if (!node) return;
  if (IsJsonLeafNode(*node)) {
    if (auto* board = _board.Get()) board->ShowBoard(_itemName, *node);
    return;
  }
  if (auto* board = _board.Get()) board->HideBoard();
  // ShowItems destroys the current rows, this one among them, so it has to stay the last step. The
  // node lies in the config table and does not depend on the row.
  panel->ShowItems(*node);
}

// --- GodModeUI ---

void GodModeUI::Deserialize(const Json& fields) {
  const zarn::ui::Fields f(fields, "GodModeUI");
  f.Read("StateBtn", paths_.stateBtn);
  f.Read("Main", paths_.main);
  f.Read("Up", paths_.up);
  f.Read("UpSelected", paths_.upSelected);
  f.Read("UpUnselected", paths_.upUnselected);
  f.Read("ReturnBtn", paths_.returnBtn);
  f.Read("Down", paths_.down);
}

const Json* GodModeUI::Config() {
  const Json* config = JsonLoader::GetInstance().GetConfigByName(kConfigName);
  // Callers keep pointers into this table, in JsonDic and _currentJsonNodeLevel, so it must stay
  // at the same address while the panel is in use.
  return config && config->is_object() ? config : nullptr;
}

void GodModeUI::OnFirstFrame() {
  main_ = ZarnGameUI::WidgetObject(Object(), paths_.main);
  upSelected_ = ZarnGameUI::WidgetObject(Object(), paths_.upSelected);
  upUnselected_ = ZarnGameUI::WidgetObject(Object(), paths_.upUnselected);
  down_ = ZarnGameUI::WidgetObject(Object(), paths_.down);
  if (const Json* config = Config()) ShowItems(*config);
  else Log::Error("god mode: no \"{}\" table", kConfigName);
  if (auto* main = main_.Get()) main->SetActive(false);
  BindClick(ZarnGameUI::WidgetObject(Object(), paths_.returnBtn), [this] { OnReturnBtnHandle(); });
  BindClick(ZarnGameUI::WidgetObject(Object(), paths_.stateBtn), [this] { OnShowGodModeHandle(); });
}

void GodModeUI::ShowItems(const Json& node) {
  const auto item = LoadTemplate(kItemTemplate);
  const auto board = LoadTemplate(kBoardTemplate);
  SceneObject* selected = upSelected_.Get();
  SceneObject* unselected = upUnselected_.Get();
  if (!selected || !unselected) {
    Log::Error("god mode: the panel lacks its item grid \"{}\" or holding area \"{}\"", paths_.upSelected, paths_.upUnselected);
    return;
  }
  const auto old = selected->Children();
  // Old rows leave the grid before they are destroyed, so RelabelHandle meets only the new ones,
  // whenever the destruction takes effect. The child list is taken beforehand because SetParent
  // changes it.
  for (SceneObject* child : old) child->SetParent(unselected, false);
  for (SceneObject* child : unselected->Children()) SceneObject::Destroy(child);
  // The board is made once, hidden, and reused for later levels. It comes before the rows because
  // Init hands it to each of them.
  if (!_board.Get() && down_.Get() && board) {
    if (auto* made = zarn::engine::SceneManager::Instantiate(board, down_.Get())) {
      _board = made->GetComponent<GodModeUIBoard>();
      made->SetActive(false);
    }
  }
  if (node.is_object()) {
    for (const auto& [key, value] : node.items()) {
      auto* made = item ? zarn::engine::SceneManager::Instantiate(item, selected) : nullptr;
      if (!made) {
        Log::Error("god mode: no item template \"{}\"", kItemTemplate);
        break;
      }
      auto* component = made->GetComponent<GodModeUIItem>();
      if (!component) component = made->AddComponent<GodModeUIItem>();
      component->Init(key, _board.Get(), this);
    }
  }
  RelabelHandle();
  _currentJsonNodeLevel = &node;
}

std::vector<GodModeUIItem*> GodModeUI::Items() const {
  std::vector<GodModeUIItem*> items;
  if (auto* selected = upSelected_.Get()) {
    for (SceneObject* child : selected->Children()) {
      if (auto* item = child->GetComponent<GodModeUIItem>()) items.push_back(item);
    }
  }
  return items;
}

void GodModeUI::RelabelHandle() {
  SceneObject* selected = upSelected_.Get();
  if (!selected) return;
  auto* grid = selected->GetComponent<zarn::ui::UILayout>();
  // With a layout the numbers follow its own child list. Children without a GodModeUIItem use up
  // no number, so the keypad digits run from 1 without gaps.
  const auto children = grid ? grid->GetChildList() : selected->Children();
  int index = 1;
  for (SceneObject* child : children) {
    if (auto* item = child->GetComponent<GodModeUIItem>()) item->SetIndex(index++);
  }
  if (grid) grid->Reposition();
}

void GodModeUI::OnReturnBtnHandle() {
  if (_currentJsonNodeLevel) {
    // The root never enters JsonDic as a child, so on the top level the lookup fails and the rows
    // stay. One level down, the link leads to the root and its rows are built again.
    if (const auto parent = JsonDic.find(_currentJsonNodeLevel); parent != JsonDic.end()) ShowItems(*parent->second);
  }
  if (auto* board = _board.Get()) board->HideBoard();
}

void GodModeUI::OnShowGodModeHandle() {
  if (auto* main = main_.Get()) main->SetActive(!main->ActiveSelf());
  // Hidden on opening as well as on closing, so the panel never reopens with the board of an
  // earlier item.
  if (auto* board = _board.Get()) board->HideBoard();
}

}  // namespace ZarnAux

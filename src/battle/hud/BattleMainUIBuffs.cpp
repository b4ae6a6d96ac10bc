// The battle panel's boss buff icons (a fixed set of slots from the template,
// the one whose buff ends soonest giving way when they run out, the boss's own
// buffs last) and the energy balls (a row that fills as energy flies in and
// bursts when full).
#include "battle/hud/BattleMainUI.h"
#include "battle/hud/BattleMainUIHelpers.h"
#include "battle/hud/WidgetCopy.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/ui/UIGrid.h"
#include "platform/ui/UISprite.h"

#include <algorithm>

namespace ZarnGameUI {

using namespace hud;
using zarn::engine::Log;
using zarn::engine::SceneObject;

namespace {

// Buffs the boss cast on itself give way only after every other buff.
constexpr float kOwnBuffSortOffset = 100000;

// Moves a fixed stock of icon slots between a free list and a used list, and counts energy against
// a row of balls. A slot is in one list at a time: InitBossBuffIcon puts them all in the free one,
// showing a buff takes one out or reuses a used one, and removing a buff hands it back. The used
// list stays in order of arrival, from which RefreshBuffIcon derives the names the grid sorts by.
// For the balls, ConfigEnergyBallContainer must set the size first; AddEnergy then counts at once,
// while AddEnergyShownCount lights a ball later, when its flying icon has landed.
void SetSlotActive(const BattleMainUI::BuffIconData& slot, bool active) { SetActive(slot.Texture, active); }

void ClearSlotTexture(const BattleMainUI::BuffIconData& slot) {
  if (slot.Texture) slot.Texture->texture.clear();
}

// The name is the sort key of the grid. With at most eight used slots the names are single digits,
// for which text order and number order agree.
void NameSlot(const BattleMainUI::BuffIconData& slot, int name) {
  if (slot.Texture) slot.Texture->Object().SetName(std::to_string(name));
}

}  // namespace

// --- buff icons

void BattleMainUI::InitBossBuffIcon() {
  // Both lists are emptied before the children are read again, otherwise a second boss would enter
  // every slot twice.
  _buffUnUsedTextureList.clear();
  _buffIconTextureList.clear();
  _buffUnUsedTextureList.reserve(8);
  _buffIconTextureList.reserve(8);
  if (!BuffIconGrid) return;
  // Counts accepted slots only, so a child without a texture leaves no gap in the names.
  int j = 1;
  for (SceneObject* child : BuffIconGrid->Object().Children()) {
    BuffIconData slot;
    slot.Texture = child->GetComponent<zarn::ui::UITexture>();
    slot.LayerCount = Find<zarn::ui::UILabel>(child, "Count");
    if (!slot.Texture) {
      Log::Warning("battle panel: buff icon slot \"{}\" has no texture", child->Name());
      continue;
    }
    child->SetName(std::to_string(j++));
    child->SetActive(false);
    _buffUnUsedTextureList.push_back(slot);
  }
}

// Tries four ways in turn: a buff already shown only gets its new layer count, otherwise a free
// slot is taken, otherwise a used one is taken over, and with no slots at all nothing happens.
void BattleMainUI::ShowBuffIcon(int buffKey, const std::string& path, float time, int attackerId, int layerCount,
                                int iconIndex) {
  // One layer or fewer shows no number.
  auto layerText = [layerCount] { return layerCount > 1 ? std::to_string(layerCount) : std::string(); };
  for (const BuffIconData& used : _buffIconTextureList) {
    // The same buff may show several icons, so key and icon index must both match. The slot keeps
    // its place, time and order.
    if (used.BuffKey == buffKey && used.BuffIconIndex == iconIndex) {
      SetText(used.LayerCount, layerText());
      return;
    }
  }
  BuffIconData slot;
  if (!_buffUnUsedTextureList.empty()) {
    // Freed slots join at the back, so the one free longest is used first.
    slot = _buffUnUsedTextureList.front();
    _buffUnUsedTextureList.erase(_buffUnUsedTextureList.begin());
  } else if (!_buffIconTextureList.empty()) {
    // The earliest of equal orders gives way.
    auto evicted = std::min_element(_buffIconTextureList.begin(), _buffIconTextureList.end(),
                                    [](const BuffIconData& a, const BuffIconData& b) { return a.SortOrder < b.SortOrder; });
    // Copied before the erase, which destroys the element and makes the iterator invalid.
    slot = *evicted;
    _buffIconTextureList.erase(evicted);
  } else {
    return;
  }
  if (slot.Texture) slot.Texture->texture = path;
  SetSlotActive(slot, true);
  NameSlot(slot, static_cast<int>(_buffIconTextureList.size()));
  SetText(slot.LayerCount, layerText());
  const auto now = static_cast<float>(Services().ServerTimeStamp());
  slot.InvalidationTime = now + time;
  slot.BuffKey = buffKey;
  slot.BuffIconIndex = iconIndex;
  // At time 1000, another actor's buff lasting 10 gets order 1010, and the boss's own buff lasting
  // 5 gets 101005. The first gives way although it ends later.
  slot.SortOrder = now + time + (attackerId == _currentBossActorId ? kOwnBuffSortOffset : 0);
  // Added at the end, which RefreshBuffIcon takes as the newest.
  _buffIconTextureList.push_back(slot);
  RefreshBuffIcon();
}

// Answers true in every case, also when ShowBuffIcon found no slot to use.
bool BattleMainUI::ShowBossBuffIcon(int buffKey, const std::string& path, float time, int attackerId, int layerCount,
                                   int iconIndex) {
  ShowBuffIcon(buffKey, path, time, attackerId, layerCount, iconIndex);
  return true;
}

// Answers true whether or not a buff with this key was shown.
bool BattleMainUI::RemoveBossBuffIcon(int buffKey) {
  RemoveBuffIcon(buffKey);
  return true;
}

// Three used slots are named 8, 7 and 6 from oldest to newest, so the newest sorts first. The
// names must be set before Reposition, which lays the grid out by them.
void BattleMainUI::RefreshBuffIcon() {
  // Newest first in a grid that orders its children by name.
  for (std::size_t i = 0; i < _buffIconTextureList.size(); ++i) NameSlot(_buffIconTextureList[i], 8 - static_cast<int>(i));
  if (BuffIconGrid) BuffIconGrid->Reposition();
}

// Frees all slots of the buff, whatever their icon index. Going backwards, an erase shifts only
// elements already visited, so none is skipped.
void BattleMainUI::RemoveBuffIcon(int buffKey) {
  for (std::size_t i = _buffIconTextureList.size(); i-- > 0;) {
    // A copy, because the slot is still needed for the free list after its element is erased.
    const BuffIconData slot = _buffIconTextureList[i];
    if (slot.BuffKey != buffKey) continue;
    ClearSlotTexture(slot);
    SetSlotActive(slot, false);
    // Sorts a free slot behind the used ones, whose names start at 8 and go down.
    NameSlot(slot, 9);
    _buffIconTextureList.erase(_buffIconTextureList.begin() + static_cast<std::ptrdiff_t>(i));
    _buffUnUsedTextureList.push_back(slot);
  }
  RefreshBuffIcon();
}

// Frees everything at once. The used slots are joined to the free list first, so one loop then
// clears and hides them all.
void BattleMainUI::RemoveUsedIconTexture() {
  _buffUnUsedTextureList.insert(_buffUnUsedTextureList.end(), _buffIconTextureList.begin(), _buffIconTextureList.end());
  _buffIconTextureList.clear();
  for (const BuffIconData& slot : _buffUnUsedTextureList) {
    ClearSlotTexture(slot);
    SetSlotActive(slot, false);
  }
}

// --- energy balls

void BattleMainUI::ConfigEnergyBallContainer(int count) {
  SetActive(EnergyBallContainer, true);
  SetText(EnergyBallTip, Text("ui_battleMainUIPanel_energyTip", {std::to_string(count)}));
  // A negative count is treated as an empty row.
  const int wanted = std::max(count, 0);
  // An unchanged size needs only the new tip. The second test lets the first call through even if
  // the size already matches.
  if (wanted == _maxEnergyCount && !_energyBallPosTransform.empty()) return;
  _maxEnergyCount = wanted;
  // Keeps the count below the size, as AddEnergy expects: with 4 collected and a new size of 3,
  // counting starts again at 0.
  if (_currentEnergyCount >= _maxEnergyCount) _currentEnergyCount = 0;
  SceneObject* model = Object().FindChild("EnergyBall/Grid/Ball");
  if (!model) {
    Log::Error("battle panel: the template has no energy ball \"EnergyBall/Grid/Ball\"");
    return;
  }
  auto record = [](SceneObject& ball) {
    return EneryBall{&ball, &ball.GetTransform(), ball.FindChild("Light"), ball.FindChild("Bomb")};
  };
  // The template's own ball is the first of the row, so a row of 5 needs 4 copies.
  if (_energyBallPosTransform.empty()) _energyBallPosTransform.push_back(record(*model));
  // Balls are made once and kept: a smaller set hides the surplus.
  SceneObject* grid = EnergyBallGrid ? &EnergyBallGrid->Object() : model->Parent();
  while (grid && static_cast<int>(_energyBallPosTransform.size()) < _maxEnergyCount) {
    SceneObject& copy = CopyWidgetObject(*model, *grid);
    copy.GetTransform().SetLocalPosition(zarn::engine::Vector3::Zero());
    copy.GetTransform().SetLocalScale(zarn::engine::Vector3::One());
    _energyBallPosTransform.push_back(record(copy));
  }
  for (std::size_t i = 0; i < _energyBallPosTransform.size(); ++i) {
    _energyBallPosTransform[i].sceneObject->SetActive(static_cast<int>(i) < _maxEnergyCount);
  }
  if (EnergyBallGrid) EnergyBallGrid->Reposition();
}

zarn::engine::Vector3 BattleMainUI::CKLProgressBarPosition() const {
  return CKLProgressBar ? CKLProgressBar->GetTransform().Position() : zarn::engine::Vector3::Zero();
}

// Returns the number of the ball just earned, or 0 when the row has burst or has no balls. For a
// size of 3, successive calls give 1, 2, 0, 1.
int BattleMainUI::AddEnergy() {
  if (_maxEnergyCount < 1) return 0;
  ++_currentEnergyCount;
  if (_currentEnergyCount < _maxEnergyCount) return _currentEnergyCount;
  // The set bursts.
  _currentEnergyCount = 0;
  // Covers surplus hidden balls too, so none comes back lit when a larger row is set.
  for (const EneryBall& ball : _energyBallPosTransform) {
    Replay(ball.bombEffect);
    SetActive(ball.lightSceneObj, false);
  }
  return 0;
}

// The place of the ball counted last: count 1 means index 0. Right after a burst the count is 0
// and the result is the zero vector, the same as when that ball does not exist.
zarn::engine::Vector3 BattleMainUI::GetCurrentEnergyBallPosition() const {
  const int i = _currentEnergyCount - 1;
  if (i < 0 || i >= static_cast<int>(_energyBallPosTransform.size())) return zarn::engine::Vector3::Zero();
  return _energyBallPosTransform[static_cast<std::size_t>(i)].transform->Position();
}

// `index` starts at 1, like the result of AddEnergy. If the icon for ball 2 lands after a burst
// has put the count back to 0, then 0 < 2 and nothing is lit.
void BattleMainUI::AddEnergyShownCount(int index) {
  // A ball emptied before the flying icon arrived stays off.
  if (index < 1 || _currentEnergyCount < index || index > static_cast<int>(_energyBallPosTransform.size())) return;
  Replay(_energyBallPosTransform[static_cast<std::size_t>(index - 1)].lightSceneObj);
}

void BattleMainUI::ClearEnergyBall() {
  // With the count at 0, icons still in flight are turned away by AddEnergyShownCount.
  _currentEnergyCount = 0;
  const int n = std::min(_maxEnergyCount - 1, static_cast<int>(_energyBallPosTransform.size()));
  for (int i = 0; i < n; ++i) {
    SetActive(_energyBallPosTransform[static_cast<std::size_t>(i)].bombEffect, false);
    SetActive(_energyBallPosTransform[static_cast<std::size_t>(i)].lightSceneObj, false);
  }
}

}  // namespace ZarnGameUI
